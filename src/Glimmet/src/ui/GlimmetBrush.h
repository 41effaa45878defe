// Brushes: named user-interface resources that cover a rectangle (or a
// triangle inside one) with a colour gradient or an image. They never draw
// themselves: Draw and DrawClipped append RenderElements to one layer of a
// control's render cache, and AlphaHitTest tells whether a point of the
// rectangle is opaque.
//
// Brushes are counted resources (IResource): their group holds one count,
// and whoever keeps one past its group's destroy (a control, a style) holds
// it through a RefPointer. A texture brush holds its image the same way, so
// neither a brush nor an image is ever freed under a user. The named colours
// live in static storage and are built with Brush::StaticLifetime, which
// keeps one count for good. Main thread only.
#pragma once

#include <string>

#include "CorvaneColor.h"
#include "CorvaneRect.h"
#include "CorvaneResource.h"
#include "CorvaneVector.h"
#include "GlimmetRenderElement.h"
#include "GlimmetUIEnums.h"

namespace Glimmet {

class Image;

class Brush : public Corvane::IResource {
  CORVANE_DECLARE_RESOURCE_TYPE()

 public:
  // Selects the constructors of brushes in static storage.
  struct StaticLifetime {};

  explicit Brush(const std::string& name) : Corvane::IResource(name) {}
  // One count kept for good: no group destroy and no holder deletes it.
  Brush(const std::string& name, StaticLifetime) : Corvane::IResource(name) { IncRefCount(); }

  // Covers the triangle p0, p1, p2, which lies in `rect` (whose left-top
  // corner is normally the origin), with the part of what Draw would show
  // under it.
  virtual void DrawClipped(const Corvane::Rect& rect, const Corvane::QuadColor& colors, const Corvane::Vector2& p0,
                           const Corvane::Vector2& p1, const Corvane::Vector2& p2, RenderElementList& list) = 0;
  // Covers `rect`; `colors` tints the corners of a texture brush.
  virtual void Draw(const Corvane::Rect& rect, const Corvane::QuadColor& colors, RenderElementList& list) = 0;
  // Whether the point, relative to rect's left-top corner, is opaque.
  virtual bool AlphaHitTest(const Corvane::Rect& rect, const Corvane::Vector2& point) = 0;

  // The colour at `p` of a rectangle whose corners have `colors`: the
  // gradient of the triangle (left-top, right-top, right-bottom) when p lies
  // in it, else of (left-top, right-bottom, left-bottom). Channels are
  // weighed one by one, clamped to 0..255 and truncated.
  static Corvane::Color CornerColor(const Corvane::Rect& rect, const Corvane::QuadColor& colors,
                                    const Corvane::Vector2& p);
  // The same with the triangle chosen by the caller: the upper one
  // (left-top, right-top, right-bottom) or the lower one.
  static Corvane::Color CornerColorIn(bool upper, const Corvane::Rect& rect, const Corvane::QuadColor& colors,
                                      const Corvane::Vector2& p);
};

// One colour per corner, kept by the brush: the caller's colours are not used.
class SolidColorBrush : public Brush {
  CORVANE_DECLARE_RESOURCE_TYPE()

 public:
  SolidColorBrush(const std::string& name, const Corvane::QuadColor& colors) : Brush(name), m_Colors(colors) {}
  SolidColorBrush(const std::string& name, const Corvane::QuadColor& colors, StaticLifetime)
      : Brush(name, StaticLifetime()), m_Colors(colors) {}

  bool Load() override {
    SetLoaded(true);
    return true;
  }
  void UnLoad() override { SetLoaded(false); }

  // A coloured triangle, each vertex taking the brush's gradient there.
  void DrawClipped(const Corvane::Rect& rect, const Corvane::QuadColor& colors, const Corvane::Vector2& p0,
                   const Corvane::Vector2& p1, const Corvane::Vector2& p2, RenderElementList& list) override;
  // A coloured quad, even over an empty rectangle.
  void Draw(const Corvane::Rect& rect, const Corvane::QuadColor& colors, RenderElementList& list) override;
  bool AlphaHitTest(const Corvane::Rect&, const Corvane::Vector2&) override { return true; }

  const Corvane::QuadColor& GetColor() const { return m_Colors; }
  void SetColor(const Corvane::QuadColor& colors) { m_Colors = colors; }

 private:
  Corvane::QuadColor m_Colors;
};

// The whole image stretched over the rectangle. The image is held, never
// owned, and is never null while an image manager exists: a name that no
// image has, or no image at all, gives the shared "Empty" image.
class TextureBrush : public Brush {
  CORVANE_DECLARE_RESOURCE_TYPE()

 public:
  // The image of that name in the user interface's images.
  TextureBrush(const std::string& name, const std::string& imageName);
  // A loaded brush gives its image's use back.
  ~TextureBrush() override;

  // Raises the image's use count and loads it; true.
  bool Load() override;
  void UnLoad() override;

  void DrawClipped(const Corvane::Rect& rect, const Corvane::QuadColor& colors, const Corvane::Vector2& p0,
                   const Corvane::Vector2& p1, const Corvane::Vector2& p2, RenderElementList& list) override;
  void Draw(const Corvane::Rect& rect, const Corvane::QuadColor& colors, RenderElementList& list) override;
  bool AlphaHitTest(const Corvane::Rect& rect, const Corvane::Vector2& point) override;

  Image* GetImage() const { return m_Image.Get(); }
  // The name of the image asked for: kept when no image had it and "Empty"
  // stands in, so that the brush is written back with the reference it was
  // read with.
  const std::string& GetImageName() const { return m_ImageName; }
  // Moves a loaded brush's use from the old image to the new one.
  virtual void SetImage(Image* image);
  // The image of that name, as the constructor resolves it.
  virtual void SetImageByName(const std::string& name);

 protected:
  // The image's alpha at (u, v), both from 0 to 1; a position outside that
  // or not a number is no hit, and the image is not asked.
  bool HitImage(float u, float v) const;
  // One textured quad: target and image rectangles, corner by corner.
  void AppendPiece(const Corvane::Rect& target, const Corvane::Rect& texels, const Corvane::QuadColor& colors,
                   RenderElementList& list) const;
  // a / b, or not a number when b is 0.
  static float Ratio(float a, float b);

 private:
  Corvane::RefPointer<Image> m_Image;
  std::string m_ImageName;
  // Whether this brush holds one use of m_Image: Load and UnLoad stay
  // balanced whatever a script did to the loaded flag.
  bool m_bImageInUse = false;
};

// The image cut, not squeezed: a progress bar passes a rectangle that shrinks
// with its value and the brush shows that much of the image.
class ClipTextureBrush : public TextureBrush {
  CORVANE_DECLARE_RESOURCE_TYPE()

 public:
  ClipTextureBrush(const std::string& name, const std::string& imageName, StepOrientation::TYPE orientation)
      : TextureBrush(name, imageName), m_StepOrientation(orientation) {}

  // Pie sweeps draw through the forward brush's DrawClipped, not this one.
  void DrawClipped(const Corvane::Rect&, const Corvane::QuadColor&, const Corvane::Vector2&, const Corvane::Vector2&,
                   const Corvane::Vector2&, RenderElementList&) override {}
  void Draw(const Corvane::Rect& rect, const Corvane::QuadColor& colors, RenderElementList& list) override;
  bool AlphaHitTest(const Corvane::Rect& rect, const Corvane::Vector2& point) override;

  StepOrientation::TYPE GetStretchOrientation() const { return m_StepOrientation; }
  void SetStretchOrientation(StepOrientation::TYPE orientation) { m_StepOrientation = orientation; }

 private:
  StepOrientation::TYPE m_StepOrientation;
};

}  // namespace Glimmet
