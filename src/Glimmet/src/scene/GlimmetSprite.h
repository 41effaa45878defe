// The scene node that draws one textured, coloured quad. It carries its
// render item inside itself: drawing fills the item's world-space corners
// when the transform or the geometry changed, and queues it by address, so a
// sprite that did not move costs one append and no allocation.
#pragma once

#include <string>

#include "CorvaneColor.h"
#include "CorvaneRect.h"
#include "GlimmetRenderer.h"
#include "GlimmetSceneNode.h"

namespace Glimmet {

class Image;

class Sprite : public SceneNode {
  CORVANE_DECLARE_CLASS_TYPE()

 public:
  // Bits of the node's flag word.
  enum : uint32_t {
    // A newly set image gives its size to the sprite.
    FLAG_AUTO_SIZE = 0x80,
    // The corners come from the base shape.
    FLAG_CUSTOM_VERTEX = 0x100,
    // The corners must be rebuilt at the next draw.
    FLAG_GEOMETRY_DIRTY = 0x200,
  };

  Sprite();
  // Releases the image: its use count drops, it is unloaded and let go.
  ~Sprite() override;

  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }
  // The node's attributes, then the sprite's in the order they depend on
  // each other (the image is set after "Size", so auto-size wins).
  void LoadPropertiesXML(TiXmlElement* element) override;
  void SavePropertiesXML(TiXmlElement* element) override;
  // Queues the embedded item (nothing without an image or when the opacity
  // leaves no visible alpha).
  void Draw() override;
  virtual void SetShaderType(int shaderType) { m_RenderItem.ShaderType = shaderType; }

  int GetShaderType() const { return m_RenderItem.ShaderType; }
  int GetZOrder() const { return m_ZOrder; }
  // Does not reorder the parent's children: SortChildren does.
  void SetZOrder(int zOrder) { m_ZOrder = zOrder; }
  float GetOpacity() const { return m_Opacity; }
  void SetOpacity(float opacity);
  bool GetAutoSize() const { return (GetFlags() & FLAG_AUTO_SIZE) != 0; }
  // Takes effect with the next new image.
  void SetAutoSize(bool autoSize);
  const Corvane::Size& GetSize() const { return m_Size; }
  void SetSize(const Corvane::Size& size);
  float GetWidth() const { return m_Size.width; }
  void SetWidth(float width);
  float GetHeight() const { return m_Size.height; }
  void SetHeight(float height);
  // The anchor, as fractions of the size from the left-bottom corner.
  const Corvane::Vector2& GetTransformPoint() const { return m_TransformPoint; }
  void SetTransformPoint(const Corvane::Vector2& point);
  // The angle about (0, 0, 1).
  void SetRotationZ(const Corvane::Degree& angle);
  void SetRotationZ(const Corvane::Radian& angle);
  // Custom corners in node units (left-top, left-bottom, right-top,
  // right-bottom); only the XML turns custom vertices off again.
  void SetBaseShape(const Corvane::Vector2& leftTop, const Corvane::Vector2& leftBottom,
                    const Corvane::Vector2& rightTop, const Corvane::Vector2& rightBottom);
  void SetBaseShape(const Quad2D& shape);
  const Quad2D& GetBaseShape() const { return m_BaseShape; }
  // The drawn colours: the base colours with the opacity applied to alpha.
  const Corvane::QuadColor& GetVertexColor() const { return m_DrawColor; }
  const Corvane::QuadColor& GetBaseColor() const { return m_BaseColor; }
  void SetVertexColor(const Corvane::QuadColor& color);
  void SetVertexColor(Corvane::Color color) { SetVertexColor(Corvane::QuadColor(color)); }
  // The whole image of a texture file, or an area of it in the file's
  // pixels. The same file again only changes the area (and keeps the size);
  // an empty name leaves the sprite without an image.
  void SetImage(const std::string& fileName);
  void SetImage(const std::string& fileName, const Corvane::Rect& area);
  const std::string& GetFileName() const { return m_FileName; }
  const Corvane::Rect& GetImageArea() const { return m_ImageArea; }
  Image* GetImage() const { return m_RenderItem.Image; }
  // Stable sort of the children by ascending z-order; nodes that are not
  // sprites count as z-order 0.
  void SortChildren();

  const RenderItem& GetRenderItem() const { return m_RenderItem; }

 protected:
  // Takes ownership of an image whose use count the caller has raised and
  // which it has loaded: sets the texture coordinates over its whole size
  // and, with auto-size on, the sprite's size.
  void AttachImage(Image* image);
  // Lowers the image's use count, unloads it and lets it go (it is deleted
  // unless another holder keeps it).
  void ReleaseImage();

 private:
  void UpdateDrawColor();
  void SetTexCoords(const Corvane::Size& size);

  std::string m_FileName;
  Corvane::Rect m_ImageArea;
  Corvane::Size m_Size{10.0f, 10.0f};
  int m_ZOrder = 0;
  Corvane::Vector2 m_TransformPoint{0.5f, 0.5f};
  Quad2D m_BaseShape;
  float m_Opacity = 1.0f;
  Corvane::QuadColor m_BaseColor;
  Corvane::QuadColor m_DrawColor;
  // Holds the image the render item draws for as long as it draws it.
  Corvane::RefPointer<Image> m_Image;
  // Queued by address: it must not change until the list has been drawn.
  RenderItem m_RenderItem;
  // The sprite's end takes the item off a list that may still hold it.
  QueuedItemsNote m_Queued;
};

}  // namespace Glimmet
