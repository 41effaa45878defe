/*
 * Turns an image, a size or custom shape, colours and the node's world transform into one textured
 * quad, kept in a render item inside the sprite. Colour changes are worked into the item at once,
 * while size, anchor and shape changes only raise a geometry bit that Draw acts on. SetImage
 * creates and loads an image, AttachImage installs it and ReleaseImage undoes both steps. Draw
 * rebuilds the corners when a bit asks for it and then hands the renderer the item's address,
 * which is why the destructor withdraws the item before anything else.
 */
#include "GlimmetSprite.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

#include "CorvaneConverter.h"
#include "GlimmetGraphicsContext.h"
#include "GlimmetImage.h"

using Corvane::Converter;
using Corvane::QuadColor;
using Corvane::Rect;
using Corvane::Size;
using Corvane::Transform3;
using Corvane::Vector2;
using Corvane::Vector3;

namespace Glimmet {

CORVANE_IMPLEMENT_CLASS_TYPE(Sprite, "Sprite", SceneNode::GetStaticClassType());

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
// The letters only label the four corners in array order: left-top, left-bottom, right-top,
// right-bottom. Reading and writing share this string, so a change alters both.
constexpr const char* kBaseShapeForm = "L:%f,%f T:%f,%f R:%f,%f B:%f,%f";

// Whole-number alpha of opacity x alpha, held to a byte: an opacity above 1
// or below 0 must not wrap into another alpha (NaN reads 0).
inline uint32_t ScaleAlpha(float opacity, uint32_t alpha) {
  // Both tests come before the cast, since converting a negative, NaN or too large float to an
  // integer is undefined. 0.5 x 255 gives 127, and 1.5 x 200 = 300 is held at 255.
  const float scaled = opacity * float(alpha);
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return uint32_t(scaled);
}

// The sprite's own file image: the file names both the image and its
// texture, which the image cache shares with every other user of the file.
Image* NewFileImage(const Rect& area, const std::string& fileName) { return new FileImage(area, fileName, fileName); }
void SetImageArea(Image* image, const Rect& area) {
  // The kind is tested before the cast because a subclass may attach another kind of image, which
  // is then left alone.
  if (image && image->IsKindOf(FileImage::GetStaticType())) static_cast<FileImage*>(image)->SetArea(area);
}

}  // namespace

Sprite::Sprite() {
  m_RenderItem.Kind = RenderItem::KIND_SPRITE_QUAD;
  m_RenderItem.ShaderType = IRenderer::Scene_NormalShader;
  Flags() |= FLAG_AUTO_SIZE | FLAG_GEOMETRY_DIRTY;
  UpdateDrawColor();
}

Sprite::~Sprite() {
  // The item is withdrawn while it still names its image, since a renderer's list may hold its
  // address.
  m_Queued.Release(&m_RenderItem, 1);
  ReleaseImage();
}

void Sprite::ReleaseImage() {
  Image* image = m_RenderItem.Image;
  if (!image) return;
  m_RenderItem.Image = nullptr;
  image->DecRefCount();
  image->UnLoad();
  // Reset comes last, because it may delete the image that the two calls above still use.
  m_Image.Reset();
}

void Sprite::AttachImage(Image* image) {
  ReleaseImage();
  m_Image.Reset(image);
  m_RenderItem.Image = image;
  if (!image) return;
  const Size size = image->GetSize();
  SetTexCoords(size);
  if (GetFlags() & FLAG_AUTO_SIZE) {
    m_Size = size;
    Flags() |= FLAG_GEOMETRY_DIRTY;
  }
}

void Sprite::SetTexCoords(const Size& size) {
  // The coordinates run to the image's size, not to 1, in the same corner order as the colours: a
  // 64 by 32 image ends at (64, 32).
  m_RenderItem.TexCoords[0] = Vector2(0.0f, 0.0f);
  m_RenderItem.TexCoords[1] = Vector2(0.0f, size.height);
  m_RenderItem.TexCoords[2] = Vector2(size.width, 0.0f);
  m_RenderItem.TexCoords[3] = Vector2(size.width, size.height);
}

void Sprite::SetImage(const std::string& fileName) { SetImage(fileName, Rect()); }

void Sprite::SetImage(const std::string& fileName, const Rect& area) {
  if (fileName == m_FileName) {
    Image* image = m_RenderItem.Image;
    // The same name with no image, such as an empty name on a new sprite, leaves nothing to
    // change.
    if (!image || area == m_ImageArea) return;
    // Another area of the same file: the size stays, even with auto-size.
    m_ImageArea = area;
    SetImageArea(image, area);
    SetTexCoords(image->GetSize());
    return;
  }
  ReleaseImage();
  m_FileName = fileName;
  m_ImageArea = area;
  if (fileName.empty()) return;
  // An unreadable file still gives an image: the renderer's empty texture.
  Image* image = NewFileImage(area, fileName);
  if (!image) return;
  // AttachImage expects the use count raised and the image loaded; ReleaseImage later takes back
  // both.
  image->IncRefCount();
  image->Load();
  AttachImage(image);
}

void Sprite::SetOpacity(float opacity) {
  if (opacity == m_Opacity) return;
  m_Opacity = opacity;
  UpdateDrawColor();
}

void Sprite::SetVertexColor(const QuadColor& color) {
  if (color == m_BaseColor) return;
  m_BaseColor = color;
  UpdateDrawColor();
}

void Sprite::UpdateDrawColor() {
  // Starting from the base colours keeps the opacity from compounding: with alpha 200, setting 0.5
  // and then 0.25 gives 100 and then 50, not 25.
  m_DrawColor = m_BaseColor;
  Corvane::Color* corners[4] = {&m_DrawColor.LeftTop, &m_DrawColor.LeftBottom, &m_DrawColor.RightTop,
                                &m_DrawColor.RightBottom};
  for (int i = 0; i < 4; ++i) {
    if (m_Opacity != 1.0f) corners[i]->SetA(int(ScaleAlpha(m_Opacity, corners[i]->GetA())));
    m_RenderItem.Colors[i] = corners[i]->GetColor();
  }
}

void Sprite::SetAutoSize(bool autoSize) {
  if (autoSize)
    Flags() |= FLAG_AUTO_SIZE;
  else
    Flags() &= ~uint32_t(FLAG_AUTO_SIZE);
}

void Sprite::SetSize(const Size& size) {
  m_Size = size;
  Flags() |= FLAG_GEOMETRY_DIRTY;
}

void Sprite::SetWidth(float width) {
  m_Size.width = width;
  Flags() |= FLAG_GEOMETRY_DIRTY;
}

void Sprite::SetHeight(float height) {
  m_Size.height = height;
  Flags() |= FLAG_GEOMETRY_DIRTY;
}

void Sprite::SetTransformPoint(const Vector2& point) {
  m_TransformPoint = point;
  Flags() |= FLAG_GEOMETRY_DIRTY;
}

void Sprite::SetRotationZ(const Corvane::Degree& angle) {
  SetRotationZ(Corvane::Radian(angle.Value() * kDegreesToRadians));
}

void Sprite::SetRotationZ(const Corvane::Radian& angle) { SetRotation(angle, Vector3(0.0f, 0.0f, 1.0f)); }

void Sprite::SetBaseShape(const Vector2& leftTop, const Vector2& leftBottom, const Vector2& rightTop,
                          const Vector2& rightBottom) {
  Quad2D shape;
  shape.Corners[0] = leftTop;
  shape.Corners[1] = leftBottom;
  shape.Corners[2] = rightTop;
  shape.Corners[3] = rightBottom;
  SetBaseShape(shape);
}

void Sprite::SetBaseShape(const Quad2D& shape) {
  m_BaseShape = shape;
  // From here on the corners ignore the size and the transform point.
  Flags() |= FLAG_CUSTOM_VERTEX | FLAG_GEOMETRY_DIRTY;
}

void Sprite::SortChildren() {
  auto zOrder = [](const Corvane::RefPointer<SceneNode>& node) {
    const Sprite* sprite = dynamic_cast<const Sprite*>(node.Get());
    return sprite ? sprite->m_ZOrder : 0;
  };
  ChildList& children = Children();
  // Render walks the children in list order, so a higher z-order is queued later. Children with
  // z-order 2, a plain node and z-order -1 end up as -1, the plain node, 2; equal values keep
  // their order.
  std::stable_sort(children.begin(), children.end(),
                   [&](const Corvane::RefPointer<SceneNode>& a, const Corvane::RefPointer<SceneNode>& b) {
                     return zOrder(a) < zOrder(b);
                   });
}

void Sprite::Draw() {
  // The dirty bits stay set, so the corners are built at the first draw that has an image.
  if (!m_RenderItem.Image) return;
  uint32_t& flags = Flags();
  // A node moved since the last update (the sprite, or a parent a script
  // moved after the scene's update, or in a game that never updates it)
  // has its world transform still to make: the corners follow it now, not
  // at the next update.
  constexpr uint32_t kMoved = FLAG_LOCAL_DIRTY | FLAG_WORLD_DIRTY | FLAG_PARENT_MOVED;
  if (flags & (FLAG_WORLD_UPDATED | FLAG_GEOMETRY_DIRTY | kMoved)) {
    // This call clears the moved bits but raises FLAG_WORLD_UPDATED, so that bit can be dropped
    // only after it.
    const Transform3& world = GetAbsTransform();
    const float z = GetTranslate().z;
    Vector3* corners = m_RenderItem.Quad.Corners;
    if (flags & FLAG_CUSTOM_VERTEX) {
      for (int i = 0; i < 4; ++i)
        corners[i] = world.MapRowPoint(m_BaseShape.Corners[i].x, m_BaseShape.Corners[i].y, z);
    } else {
      // y grows upwards: the top edge has the larger y.
      const float w = m_Size.width, h = m_Size.height;
      const float ax = m_TransformPoint.x, ay = m_TransformPoint.y;
      // The anchor sits at the node's origin: a size of 100 by 50 with the point (0.5, 0) gives
      // left -50, right 50, top 50 and bottom 0.
      const float left = -w * ax, right = w * (1.0f - ax), top = h * (1.0f - ay), bottom = -h * ay;
      corners[Quad3D::LeftTop] = world.MapRowPoint(left, top, z);
      corners[Quad3D::LeftBottom] = world.MapRowPoint(left, bottom, z);
      corners[Quad3D::RightTop] = world.MapRowPoint(right, top, z);
      corners[Quad3D::RightBottom] = world.MapRowPoint(right, bottom, z);
    }
    flags &= ~uint32_t(FLAG_GEOMETRY_DIRTY | FLAG_WORLD_UPDATED);
  }
  // Nothing visible is left below one whole step of alpha.
  if (!(m_Opacity * 255.0f >= 1.0f)) return;
  if (IRenderer* renderer = GraphicsContext::GetRenderer()) {
    renderer->AddRenderItem(&m_RenderItem);
    // Records which renderer holds the address, for the Release call in the destructor.
    m_Queued.Queued(*renderer);
  }
}

void Sprite::LoadPropertiesXML(TiXmlElement* element) {
  SceneNode::LoadPropertiesXML(element);
  if (!element) return;
  if (const char* text = element->Attribute("CustomVertex")) {
    if (Converter::String2Bool(text))
      Flags() |= FLAG_CUSTOM_VERTEX;
    else
      Flags() &= ~uint32_t(FLAG_CUSTOM_VERTEX);
  }
  // Tested after CustomVertex has been read. Without that attribute the flag's present value picks
  // the branch, and attributes of the other branch are ignored.
  if (GetFlags() & FLAG_CUSTOM_VERTEX) {
    if (const char* text = element->Attribute("BaseShape")) {
      Quad2D shape;
      Vector2* p = shape.Corners;
      Converter::ScanFormat(text, kBaseShapeForm, &p[0].x, &p[0].y, &p[1].x, &p[1].y, &p[2].x, &p[2].y, &p[3].x,
                            &p[3].y);
      SetBaseShape(shape);
    }
    if (const char* text = element->Attribute("QuadColor")) SetVertexColor(Converter::String2QuadColor(text));
  } else {
    if (const char* text = element->Attribute("TransformPoint")) SetTransformPoint(Converter::String2Vector2(text));
    if (const char* text = element->Attribute("AutoSize")) SetAutoSize(Converter::String2Bool(text));
    if (const char* text = element->Attribute("Size")) SetSize(Converter::String2Size(text));
  }
  const char* file = element->Attribute("FileName");
  const char* area = element->Attribute("ImageArea");
  // Unlike the other attributes, a missing FileName is not passed over: it becomes the empty name,
  // which releases the current image. A missing ImageArea becomes a default Rect.
  SetImage(file ? file : "", area ? Converter::String2Rect(area) : Rect());
  if (const char* text = element->Attribute("ZOrder")) m_ZOrder = Converter::String2Int(text);
  if (const char* text = element->Attribute("Opacity")) SetOpacity(Converter::String2Real(text));
}

void Sprite::SavePropertiesXML(TiXmlElement* element) {
  SceneNode::SavePropertiesXML(element);
  if (!element) return;
  const bool custom = (GetFlags() & FLAG_CUSTOM_VERTEX) != 0;
  // Written in both cases, because the reader uses it to choose between the same two groups of
  // attributes as the branches below.
  element->SetAttribute("CustomVertex", Converter::Bool2String(custom));
  if (custom) {
    const Vector2* p = m_BaseShape.Corners;
    element->SetAttribute("BaseShape",
                          Converter::PrintFormat(kBaseShapeForm, double(p[0].x), double(p[0].y), double(p[1].x),
                                                 double(p[1].y), double(p[2].x), double(p[2].y), double(p[3].x),
                                                 double(p[3].y)));
    // The base colours: the opacity is written on its own and applied again
    // when the file is read.
    element->SetAttribute("QuadColor", Converter::QuadColor2String(m_BaseColor));
  } else {
    element->SetAttribute("TransformPoint", Converter::Vector22String(m_TransformPoint));
    element->SetAttribute("AutoSize", Converter::Bool2String(GetAutoSize()));
    // With auto-size on, a new image set while loading replaces this size.
    element->SetAttribute("Size", Converter::Size2String(m_Size));
  }
  element->SetAttribute("FileName", m_FileName);
  element->SetAttribute("ImageArea", Converter::Rect2String(m_ImageArea));
  element->SetAttribute("ZOrder", Converter::Int2String(m_ZOrder));
  element->SetAttribute("Opacity", Converter::Real2String(m_Opacity, 2));
}

}  // namespace Glimmet
