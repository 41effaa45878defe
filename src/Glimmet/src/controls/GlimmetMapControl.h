// Two mini-maps that show a map image with a hero icon on it, the icon at
// the hero's position in map pixels, at its own size, turned clockwise by
// HeroDirection (radians). Both are driven through their properties alone:
// scripts reach them as UIControl.
//
// MapControl fits the map into the control in full-screen mode (scaled
// uniformly and centred) or shows it one map pixel per unit; in that mode
// the icon disappears as soon as one of its corners leaves the part of the
// map shown. RadarMapControl shows the disc of the map within Radius x Zoom
// pixels of the hero (the hero clamped into the map) stretched onto the
// ellipse inscribed in the control, with the icon where the hero stands
// inside that disc.
//
// Each holds one use of each of its three images (the way-point image is
// kept and reported, not drawn), given back when it goes. An image of no
// size counts as no map.
#pragma once

#include "CorvaneRect.h"
#include "CorvaneVector.h"
#include "GlimmetUIControl.h"

namespace Glimmet {

class Image;

class MapControl : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  enum : uint64_t {
    FLAG_FULL_SCREEN = FLAG_CLASS_BIT26,
    // The fit must be worked out again at the next update.
    FLAG_LAYOUT_STALE = FLAG_CLASS_BIT27,
  };
  // The class bits MapControl and its bases take.
  static constexpr uint64_t kClassFlags = FLAG_FULL_SCREEN | FLAG_LAYOUT_STALE;
  static_assert(ClassBitsFree<UIControl>(kClassFlags), "MapControl's bits are UIControl's");

  MapControl();
  ~MapControl() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (MapControlProperty); it raises no event of
  // its own.
  static UIDeclaration ms_Declaration;

  // UIControl's update, then the fit when it is stale.
  void Update(float dt) override;
  // RenderSizeChangedEvent as UIControl raises it; the fit follows at the
  // next update.
  void OnRenderSizeChanged(UIControlEventArgs& args) override;
  // The map's shown part over the destination rectangle.
  void BuildBackgroundLayer() override;
  // The hero's icon.
  void BuildContentLayer() override;

  // Works the destination, the source, the scale and the offset out from
  // the render size and the map's size, and marks every layer dirty.
  void UpdateMapTransform();

  // --- properties ----------------------------------------------------------------------
  // Values that are no finite number count as 0.

  const Image* GetBackgroundImage() const { return m_BackgroundImage.Get(); }
  void SetBackgroundImage(const Image* image);
  const Image* GetHeroImage() const { return m_HeroImage.Get(); }
  void SetHeroImage(const Image* image);
  const Image* GetWayPointImage() const { return m_WayPointImage.Get(); }
  void SetWayPointImage(const Image* image);
  const Corvane::Vector2& GetHeroPosition() const { return m_HeroPosition; }
  void SetHeroPosition(const Corvane::Vector2& position);
  float GetHeroDirection() const { return m_HeroDirection; }
  // A change of 1e-6 or less is none.
  void SetHeroDirection(float radians);
  bool GetFullScreen() const { return HasFlag(FLAG_FULL_SCREEN); }
  void SetFullScreen(bool fullScreen);

  // --- the fit, as the last UpdateMapTransform left it --------------------------------

  // Where the map is drawn, in control units.
  const Corvane::Rect& GetDestination() const { return m_Destination; }
  // Which part of the map is drawn, in map pixels; in the 1:1 mode always
  // inside the map, one pixel per unit.
  const Corvane::Rect& GetSource() const { return m_Source; }
  float GetMapScale() const { return m_Scale; }
  const Corvane::Vector2& GetMapOffset() const { return m_Offset; }

 private:
  // Marks the fit stale and asks for the update that works it out.
  void InvalidateMapTransform();
  bool HasMap() const;

  Corvane::RefPointer<Image> m_BackgroundImage;
  Corvane::RefPointer<Image> m_HeroImage;
  Corvane::RefPointer<Image> m_WayPointImage;
  Corvane::Vector2 m_HeroPosition;
  float m_HeroDirection = 0.0f;

  Corvane::Vector2 m_Offset;
  float m_Scale = 1.0f;
  Corvane::Rect m_Destination{0.0f, 0.0f, 0.0f, 0.0f};
  Corvane::Rect m_Source{0.0f, 0.0f, 0.0f, 0.0f};
};

class RadarMapControl : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  RadarMapControl();
  ~RadarMapControl() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (RadarMapControlProperty); it raises no event
  // of its own.
  static UIDeclaration ms_Declaration;

  // The map's disc around the radar's centre as a fan of 32 triangles.
  void BuildBackgroundLayer() override;
  // The hero's icon, while the hero lies strictly inside the disc.
  void BuildContentLayer() override;

  // The radar's centre: the hero clamped into the map (nothing without a
  // map); a new centre marks every layer dirty.
  void ClampHeroPosition();
  const Corvane::Vector2& GetRadarCenter() const { return m_Center; }

  // --- properties ----------------------------------------------------------------------
  // Values that are no finite number count as 0.

  const Image* GetBackgroundImage() const { return m_BackgroundImage.Get(); }
  void SetBackgroundImage(const Image* image);
  const Image* GetHeroImage() const { return m_HeroImage.Get(); }
  void SetHeroImage(const Image* image);
  const Image* GetWayPointImage() const { return m_WayPointImage.Get(); }
  void SetWayPointImage(const Image* image);
  // The disc's radius in map pixels before Zoom.
  float GetRadius() const { return m_Radius; }
  void SetRadius(float radius);
  float GetZoom() const { return m_Zoom; }
  void SetZoom(float zoom);
  const Corvane::Vector2& GetHeroPosition() const { return m_HeroPosition; }
  void SetHeroPosition(const Corvane::Vector2& position);
  float GetHeroDirection() const { return m_HeroDirection; }
  // A change of 1e-6 or less is none.
  void SetHeroDirection(float radians);

 private:
  bool HasMap() const;

  Corvane::RefPointer<Image> m_BackgroundImage;
  Corvane::RefPointer<Image> m_HeroImage;
  Corvane::RefPointer<Image> m_WayPointImage;
  float m_Radius = 0.0f;
  float m_Zoom = 1.0f;
  Corvane::Vector2 m_HeroPosition;
  float m_HeroDirection = 0.0f;
  Corvane::Vector2 m_Center;
};

// MapControl's rows of the catalogue.
struct MapControlProperty {
  static UIValueProperty<UIValue::Image, &MapControl::GetBackgroundImage, &MapControl::SetBackgroundImage>
      BackgroundImage;
  static UIValueProperty<UIValue::Image, &MapControl::GetHeroImage, &MapControl::SetHeroImage> HeroImage;
  static UIValueProperty<UIValue::Image, &MapControl::GetWayPointImage, &MapControl::SetWayPointImage> WayPointImage;
  static UIValueProperty<UIValue::Vector2, &MapControl::GetHeroPosition, &MapControl::SetHeroPosition> HeroPosition;
  static UIValueProperty<UIValue::Real, &MapControl::GetHeroDirection, &MapControl::SetHeroDirection> HeroDirection;
  static UIValueProperty<UIValue::Bool, &MapControl::GetFullScreen, &MapControl::SetFullScreen> FullScreen;
};

// RadarMapControl's rows of the catalogue.
struct RadarMapControlProperty {
  static UIValueProperty<UIValue::Image, &RadarMapControl::GetBackgroundImage, &RadarMapControl::SetBackgroundImage>
      BackgroundImage;
  static UIValueProperty<UIValue::Image, &RadarMapControl::GetHeroImage, &RadarMapControl::SetHeroImage> HeroImage;
  static UIValueProperty<UIValue::Image, &RadarMapControl::GetWayPointImage, &RadarMapControl::SetWayPointImage>
      WayPointImage;
  static UIValueProperty<UIValue::Real, &RadarMapControl::GetRadius, &RadarMapControl::SetRadius> Radius;
  static UIValueProperty<UIValue::Real, &RadarMapControl::GetZoom, &RadarMapControl::SetZoom> Zoom;
  static UIValueProperty<UIValue::Vector2, &RadarMapControl::GetHeroPosition, &RadarMapControl::SetHeroPosition>
      HeroPosition;
  static UIValueProperty<UIValue::Real, &RadarMapControl::GetHeroDirection, &RadarMapControl::SetHeroDirection>
      HeroDirection;
};

}  // namespace Glimmet
