#include "GlimmetSpriteUI.h"

#include "CorvaneLog.h"
#include "GlimmetImage.h"
#include "GlimmetImageManager.h"
#include "GlimmetOwnImage.h"
#include "GlimmetRenderCache.h"

namespace Glimmet {

using Corvane::Rect;
using Corvane::Size;
using Corvane::Vector2;

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(SpriteUI);

namespace {

// Whether a loaded image has a picture of its own: a file that could not be
// read gets the empty image's texture, or none at all.
bool HasPicture(FileImage& image) {
  ImageFile* file = image.GetImageFile();
  ITexture* texture = file ? file->GetTexture() : nullptr;
  if (!texture) return false;
  ImageManager* manager = ImageManager::Instance();
  FileImage* empty = manager ? manager->GetEmptyImage() : nullptr;
  ImageFile* emptyFile = empty ? empty->GetImageFile() : nullptr;
  return !emptyFile || emptyFile->GetTexture() != texture;
}

}  // namespace

SpriteUI::SpriteUI() { Flags() |= FLAG_AUTO_SIZE; }

SpriteUI::~SpriteUI() { ReleaseImage(); }

void SpriteUI::ReleaseImage() { ReleaseOwnImage(m_Image); }

void SpriteUI::SetImageEx(const std::string& fileName, const Rect& area) {
  if (fileName == m_ImageName) {
    if (!m_Image || area == m_Area) return;
    Flags() |= FLAG_BACKGROUND_DIRTY;
    m_Area = area;
    // A loaded image keeps the area it is given; all zero still means the
    // whole file here, as it does for a new image.
    Rect shown = area;
    if (shown == Rect::ZERO) {
      ImageFile* file = m_Image->GetImageFile();
      if (ITexture* texture = file ? file->GetTexture() : nullptr)
        shown = Rect(0.0f, 0.0f, float(texture->Width()), float(texture->Height()));
    }
    m_Image->SetArea(shown);
    return;
  }
  const KeepAlive alive(*this);
  Flags() |= FLAG_BACKGROUND_DIRTY;
  ReleaseImage();
  m_ImageName = fileName;
  m_Area = area;
  if (fileName.empty()) return;
  m_Image = TakeOwnImage(fileName, area);
  if (!HasPicture(*m_Image)) {
    Corvane::LogFront::Write("SpriteUI: \"" + fileName + "\" is missing or no image the engine reads; the control stays empty");
    ReleaseImage();
    return;
  }
  if (GetAutoSize()) SetSizeValue(m_Image->GetSize());
}

void SpriteUI::SetBaseShape(const Vector2& leftTop, const Vector2& leftBottom, const Vector2& rightTop,
                            const Vector2& rightBottom) {
  Quad2D shape;
  shape.Corners[0] = leftTop;
  shape.Corners[1] = leftBottom;
  shape.Corners[2] = rightTop;
  shape.Corners[3] = rightBottom;
  SetBaseShapeEx(shape);
}

void SpriteUI::SetBaseShapeEx(const Quad2D& shape) {
  m_BaseShape = shape;
  Flags() |= FLAG_CUSTOM_VERTEX | FLAG_BACKGROUND_DIRTY;
}

void SpriteUI::QuadPoints(Vector2 positions[4], Vector2 texCoords[4]) {
  const Size image = m_Image->GetSize();
  if (GetCustomVertex()) {
    for (int i = 0; i < 4; ++i) positions[i] = m_BaseShape.Corners[i];
  } else {
    const Size& render = GetRenderSize();
    positions[0] = Vector2(0.0f, 0.0f);
    positions[1] = Vector2(0.0f, render.height);
    positions[2] = Vector2(render.width, 0.0f);
    positions[3] = Vector2(render.width, render.height);
  }
  texCoords[0] = Vector2(0.0f, 0.0f);
  texCoords[1] = Vector2(0.0f, image.height);
  texCoords[2] = Vector2(image.width, 0.0f);
  texCoords[3] = Vector2(image.width, image.height);
}

void SpriteUI::BuildBackgroundLayer() {
  if (!m_Image) return;
  Vector2 positions[4], texCoords[4];
  QuadPoints(positions, texCoords);
  GetRenderCache()->AddElement(RenderCache::Background, positions, texCoords, GetVertexColor(), m_Image.Get(),
                               false);
}

void SpriteUI::Draw(float opacity, const Rect* clip) {
  // A bone's sprite takes new corners and a new colour every frame: its one
  // quad is written over where it lies instead of emptying and refilling
  // the layers. This class alone: a derived one may draw more.
  if (m_Image && HasFlag(FLAG_BACKGROUND_DIRTY) && GetClassType() == &ms_ClassType) {
    RenderCache& cache = *GetRenderCache();
    if (cache.IsLayerBare(RenderCache::Content) && cache.IsLayerBare(RenderCache::Overlay)) {
      if (HasFlag(FLAG_ABS_TRANSFORM_DIRTY | FLAG_PARENT_TRANSFORM_DIRTY)) UpdateAbsTransform();
      Vector2 positions[4], texCoords[4];
      QuadPoints(positions, texCoords);
      if (cache.ReplaceSoleQuad(RenderCache::Background, positions, texCoords, GetVertexColor(), m_Image.Get(),
                                GetOpacity() * opacity, GetShaderType(), clip, DataEx().absTransform)) {
        Flags() &= ~uint64_t(FLAG_LAYERS_DIRTY | FLAG_REDRAW);
        return;
      }
    }
  }
  UIControl::Draw(opacity, clip);
}

}  // namespace Glimmet
