// One image shown by a control: a file, or an area of it, drawn over the
// control's rectangle or onto four free corner points (the base shape), so
// that the picture can be skewed, turned or mirrored with no transform.
//
// The image is the control's own: no resource group knows it, and it goes
// when it is replaced or the control is destroyed. The Background brush is
// never drawn; without an image the control shows nothing at all.
#pragma once

#include <string>

#include "CorvaneRect.h"
#include "CorvaneVector.h"
#include "GlimmetRenderer.h"
#include "GlimmetUIControl.h"

namespace Glimmet {

class FileImage;

class SpriteUI : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  enum : uint64_t {
    // Resize to the image whenever a new one is set.
    FLAG_AUTO_SIZE = FLAG_CLASS_BIT26,
    // Draw onto the base shape instead of the rectangle.
    FLAG_CUSTOM_VERTEX = FLAG_CLASS_BIT27,
  };
  static constexpr uint64_t kClassFlags = FLAG_AUTO_SIZE | FLAG_CUSTOM_VERTEX;
  static_assert(ClassBitsFree<UIControl>(kClassFlags), "SpriteUI's bits are UIControl's");

  SpriteUI();
  ~SpriteUI() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // One textured quad over the base shape or the render rectangle; nothing
  // without an image.
  void BuildBackgroundLayer() override;
  // Rebuilds the quad in place when it is all the control shows.
  void Draw(float opacity, const Corvane::Rect* clip) override;

  // --- the image -------------------------------------------------------------------

  void SetImage(const std::string& fileName) { SetImageEx(fileName, Corvane::Rect::ZERO); }
  // A new name replaces the image (an empty one leaves none) and, with
  // AutoSize, resizes the control to it. The same name only moves the area
  // and never resizes; an all-zero area shows the whole file. A file that
  // gives no picture leaves the control empty and its size as it was.
  void SetImageEx(const std::string& fileName, const Corvane::Rect& area);
  const std::string& GetImageName() const { return m_ImageName; }
  const Corvane::Rect& GetArea() const { return m_Area; }
  FileImage* GetImage() const { return m_Image.Get(); }

  // Takes effect at the next image change.
  bool GetAutoSize() const { return HasFlag(FLAG_AUTO_SIZE); }
  void SetAutoSize(bool autoSize) { SetFlag(FLAG_AUTO_SIZE, autoSize); }
  // Takes effect at the next rebuild of the picture.
  bool GetCustomVertex() const { return HasFlag(FLAG_CUSTOM_VERTEX); }
  void SetCustomVertex(bool customVertex) { SetFlag(FLAG_CUSTOM_VERTEX, customVertex); }

  // --- the base shape: corner points in the control's units -----------------------

  void SetBaseShape(const Corvane::Vector2& leftTop, const Corvane::Vector2& leftBottom,
                    const Corvane::Vector2& rightTop, const Corvane::Vector2& rightBottom);
  // Stores the corners and turns CustomVertex on.
  void SetBaseShapeEx(const Quad2D& shape);
  const Quad2D& GetBaseShape() const { return m_BaseShape; }

 private:
  void ReleaseImage();
  // The picture's corners (the base shape or the render rectangle) and the
  // whole image's texture coordinates; an image must be set.
  void QuadPoints(Corvane::Vector2 positions[4], Corvane::Vector2 texCoords[4]);

  std::string m_ImageName;
  Corvane::Rect m_Area;
  Quad2D m_BaseShape;
  Corvane::RefPointer<FileImage> m_Image;
};

}  // namespace Glimmet
