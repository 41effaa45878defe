/*
 * Draws a map image with a turned hero icon over it, in two ways: a rectangular map, fitted whole
 * into the control or shown one map pixel per unit, and a round radar that shows the stretch of
 * map around the hero. Setters store the value, tell observers and set dirty flags; the drawing
 * itself happens in the Build…Layer methods. The rectangular map has a step between: a change of
 * map, size or mode marks its layout stale, and the next Update computes the source and
 * destination rectangles that both layers read. The radar has no such step and works from its
 * clamped centre, radius, zoom and render size at build time.
 */
#include "GlimmetMapControl.h"

#include <algorithm>
#include <cmath>

#include "CorvaneMath.h"
#include "GlimmetImage.h"
#include "GlimmetOwnImage.h"
#include "GlimmetRenderCache.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"

namespace Glimmet {

using Corvane::QuadColor;
using Corvane::Rect;
using Corvane::Size;
using Corvane::Vector2;

namespace {

// Two directions closer than this are one.
constexpr float kDirectionTolerance = 1e-6f;
// The radar's outline: four quarters of eight steps each.
constexpr int kStepsPerQuarter = 8;
constexpr float kQuarterTurn = 1.5707964f;

// NaN and both infinities become 0. Setters pass their numbers through here first, so StoreValue
// never compares against a stored NaN, which would differ from itself and count as a change on
// every call.
float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }
Vector2 FiniteOrZero(const Vector2& v) { return Vector2(FiniteOrZero(v.x), FiniteOrZero(v.y)); }

// Stores a changed value and tells the row's observers; false, doing
// nothing, for the stored value. The caller keeps the control alive.
template <typename T>
bool StoreValue(UIPropertySet& control, T& stored, const T& value, UIProperty& row) {
  if (value == stored) return false;
  // Stored before the observers run, so one that reads the property back gets the new value.
  stored = value;
  control.NotifyPropertyObservers(row);
  return true;
}

// The same for a direction in radians: no finite number counts as 0, and
// one within the tolerance of the stored one is no change.
bool StoreDirection(UIPropertySet& control, float& stored, float radians, UIProperty& row) {
  radians = FiniteOrZero(radians);
  // Compared with the stored direction, which stays as it was: after 1.0, a call with 1.0000005
  // leaves 1.0 and tells nobody. Whole turns are not folded, so 0 and a full circle are two
  // values.
  if (Corvane::Math::RealEqual(radians, stored, kDirectionTolerance)) return false;
  return StoreValue(control, stored, radians, row);
}

// A map of no size (or of no finite size) is no map: nothing divides by it.
bool HasArea(const Image* image) {
  if (!image) return false;
  const Size size = image->GetSize();
  // A NaN already fails the comparisons with 0; the finite tests are there for infinity, which
  // passes them.
  return size.width > 0.0f && size.height > 0.0f && std::isfinite(size.width) && std::isfinite(size.height);
}

// The icon's corners about its centre, turned clockwise on screen by
// `radians`: left-top, left-bottom, right-top, right-bottom.
void TurnedCorners(const Size& icon, float radians, Vector2 (&corners)[4]) {
  const float c = std::cos(radians), s = std::sin(radians);
  const float x = icon.width * 0.5f, y = icon.height * 0.5f;
  // With y running down the screen this rotation is clockwise. A 20 by 10 icon at a quarter turn
  // (c = 0, s = 1) sends its left-top corner (-10, -5) to (5, -10), which is the right-top of the
  // upright 10 by 20 shape.
  const Vector2 plain[4] = {{-x, -y}, {-x, y}, {x, -y}, {x, y}};
  for (int i = 0; i < 4; ++i)
    corners[i] = Vector2(plain[i].x * c - plain[i].y * s, plain[i].x * s + plain[i].y * c);
}

// The icon as two triangles over its four corners (left-top, left-bottom,
// right-top, right-bottom), the whole image mapped.
void AddIcon(RenderCache& cache, int layer, Image* icon, const Vector2 (&at)[4]) {
  const Size size = icon->GetSize();
  // Texel corners are in image pixels, not in 0 to 1.
  const Vector2 lt(0.0f, 0.0f), lb(0.0f, size.height), rt(size.width, 0.0f), rb(size.width, size.height);
  // Both triangles share the left-top to right-bottom diagonal and run the same way round, so
  // together they cover the icon without gap or overlap at any angle.
  const Vector2 first[3] = {at[0], at[1], at[3]}, firstTexels[3] = {lt, lb, rb};
  const Vector2 second[3] = {at[0], at[3], at[2]}, secondTexels[3] = {lt, rb, rt};
  cache.AddTriangleElement(layer, first, firstTexels, QuadColor(), icon);
  cache.AddTriangleElement(layer, second, secondTexels, QuadColor(), icon);
}

}  // namespace

// --- MapControl -------------------------------------------------------------------------------------------------

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(MapControl);

// Statics of one source file are initialised from top to bottom, so the declaration stands before
// the rows that are constructed with it.
UIDeclaration MapControl::ms_Declaration{"MapControl"};
decltype(MapControlProperty::BackgroundImage) MapControlProperty::BackgroundImage{
    MapControl::ms_Declaration, "BackgroundImage"};
decltype(MapControlProperty::HeroImage) MapControlProperty::HeroImage{MapControl::ms_Declaration, "HeroImage"};
decltype(MapControlProperty::WayPointImage) MapControlProperty::WayPointImage{
    MapControl::ms_Declaration, "WayPointImage"};
decltype(MapControlProperty::HeroPosition) MapControlProperty::HeroPosition{MapControl::ms_Declaration, "HeroPosition"};
decltype(MapControlProperty::HeroDirection) MapControlProperty::HeroDirection{
    MapControl::ms_Declaration, "HeroDirection"};
decltype(MapControlProperty::FullScreen) MapControlProperty::FullScreen{MapControl::ms_Declaration, "FullScreen"};

MapControl::MapControl() {
  // The class's own bits are cleared first, so the control starts with full screen as the one bit
  // of them set.
  Flags() &= ~kClassFlags;
  Flags() |= FLAG_FULL_SCREEN;
}

MapControl::~MapControl() {
  StoreImageUse(m_BackgroundImage, nullptr);
  StoreImageUse(m_HeroImage, nullptr);
  StoreImageUse(m_WayPointImage, nullptr);
}

// Defers the work to Update: several changes before the next update cost one computation, not one
// each.
void MapControl::InvalidateMapTransform() {
  Flags() |= FLAG_LAYOUT_STALE;
  InvalidateUpdate(this);
}

bool MapControl::HasMap() const { return HasArea(m_BackgroundImage.Get()); }

void MapControl::SetBackgroundImage(const Image* image) {
  // Observers run inside the store and may let go of the control; the flags below are still
  // written afterwards, so it has to be held until the setter returns. The other setters do the
  // same.
  const KeepAlive alive(*this);
  if (!StoreShownImage(*this, m_BackgroundImage, image, MapControlProperty::BackgroundImage)) return;
  Flags() |= FLAG_BACKGROUND_DIRTY;
  // The map's size enters the fit, so a new image makes the rectangles stale as well as the
  // background. The hero's setters touch the content layer alone, because nothing of the hero
  // enters the transform.
  InvalidateMapTransform();
}

void MapControl::SetHeroImage(const Image* image) {
  const KeepAlive alive(*this);
  if (StoreShownImage(*this, m_HeroImage, image, MapControlProperty::HeroImage)) Flags() |= FLAG_CONTENT_DIRTY;
}

void MapControl::SetWayPointImage(const Image* image) {
  const KeepAlive alive(*this);
  if (StoreShownImage(*this, m_WayPointImage, image, MapControlProperty::WayPointImage)) Flags() |= FLAG_CONTENT_DIRTY;
}

void MapControl::SetHeroPosition(const Vector2& position) {
  const KeepAlive alive(*this);
  // The position is kept in map pixels and not limited to the map; BuildContentLayer decides
  // where, or whether, it shows.
  if (StoreValue(*this, m_HeroPosition, FiniteOrZero(position), MapControlProperty::HeroPosition))
    Flags() |= FLAG_CONTENT_DIRTY;
}

void MapControl::SetHeroDirection(float radians) {
  const KeepAlive alive(*this);
  if (StoreDirection(*this, m_HeroDirection, radians, MapControlProperty::HeroDirection)) Flags() |= FLAG_CONTENT_DIRTY;
}

void MapControl::SetFullScreen(bool fullScreen) {
  if (fullScreen == GetFullScreen()) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  // The bit changes before the notification, so observers asking GetFullScreen see the new mode.
  if (fullScreen) Flags() |= FLAG_FULL_SCREEN;
  else Flags() &= ~uint64_t(FLAG_FULL_SCREEN);
  NotifyPropertyObservers(MapControlProperty::FullScreen);
  InvalidateMapTransform();
}

void MapControl::OnRenderSizeChanged(UIControlEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnRenderSizeChanged(args);
  InvalidateMapTransform();
}

void MapControl::Update(float dt) {
  const KeepAlive alive(*this);
  UIControl::Update(dt);
  // Comes after the base update, so a layout that the base update makes stale is settled in this
  // same call.
  if (HasFlag(FLAG_LAYOUT_STALE)) UpdateMapTransform();
}

void MapControl::UpdateMapTransform() {
  const Size& size = GetRenderSize();
  m_Scale = 1.0f;
  if (!HasMap()) {
    // Without a map the rectangles are emptied but the offset is left alone, and the divisions by
    // the map's size below are never reached.
    m_Destination = m_Source = Rect(0.0f, 0.0f, 0.0f, 0.0f);
  } else {
    const Size map = m_BackgroundImage->GetSize();
    m_Destination = Rect(0.0f, 0.0f, size.width, size.height);
    m_Source = Rect(0.0f, 0.0f, map.width, map.height);
    if (GetFullScreen()) {
      const float sx = size.width / map.width, sy = size.height / map.height;
      // The smaller ratio fits the whole map in. A 400 by 400 map in a 200 by 100 control gives sx
      // = 0.5 and sy = 0.25, so the scale is 0.25, the map is drawn 100 wide, and left and right
      // become 50 and 150.
      m_Scale = sx <= sy ? sx : sy;
      // An exact comparison of floats works here because the scale is a copy of one of the two.
      // Equal ratios take this branch, where the margin comes out as about 0.
      if (m_Scale == sx) {
        m_Destination.top = (size.height - map.height * m_Scale) * 0.5f;
        m_Destination.bottom = m_Destination.top + map.height * m_Scale;
      } else {
        m_Destination.left = (size.width - map.width * m_Scale) * 0.5f;
        m_Destination.right = m_Destination.left + map.width * m_Scale;
      }
      m_Offset = Vector2(m_Destination.left, m_Destination.top);
    } else {
      // One map pixel per unit: a map smaller than the control is not
      // stretched over it, and the part shown (from the offset the last fit
      // left) stays inside the map.
      const float width = std::min(size.width, map.width), height = std::min(size.height, map.height);
      // Since the width is at most the map's, the upper bound is never below 0, as std::clamp
      // requires. A 150 wide map in a 200 wide control gives width 150 and bounds 0 to 0, so left
      // is 0 whatever the offset.
      const float left = std::clamp(m_Offset.x, 0.0f, map.width - width);
      const float top = std::clamp(m_Offset.y, 0.0f, map.height - height);
      m_Source = Rect(left, top, left + width, top + height);
      m_Destination = Rect(0.0f, 0.0f, width, height);
    }
  }
  Flags() &= ~uint64_t(FLAG_LAYOUT_STALE);
  // Both layers are built from these rectangles, so a new layout redraws them together.
  Flags() |= FLAG_LAYERS_DIRTY;
}

void MapControl::BuildBackgroundLayer() {
  if (!HasMap()) return;
  const Rect& d = m_Destination;
  const Rect& s = m_Source;
  // Positions and texels list their corners in the same order (left-top, left-bottom, right-top,
  // right-bottom); changing one list alone would twist or mirror the map.
  const Vector2 positions[4] = {{d.left, d.top}, {d.left, d.bottom}, {d.right, d.top}, {d.right, d.bottom}};
  const Vector2 texels[4] = {{s.left, s.top}, {s.left, s.bottom}, {s.right, s.top}, {s.right, s.bottom}};
  GetRenderCache()->AddElement(RenderCache::Background, positions, texels, QuadColor(), m_BackgroundImage.Get(),
                               false);
}

void MapControl::BuildContentLayer() {
  if (!HasMap() || !m_HeroImage) return;
  Vector2 corners[4];
  TurnedCorners(m_HeroImage->GetSize(), m_HeroDirection, corners);
  if (GetFullScreen()) {
    // Only the position is scaled, not the icon, which keeps its own size at any fit. With scale
    // 0.25 and the map's left-top at (50, 0), a hero at (200, 400) is centred at (100, 100).
    const Vector2 centre(m_Destination.left + m_Scale * m_HeroPosition.x,
                         m_Destination.top + m_Scale * m_HeroPosition.y);
    for (Vector2& corner : corners) corner += centre;
  } else {
    for (Vector2& corner : corners) {
      corner += m_HeroPosition;
      // One corner outside the shown part drops the whole icon. Nothing has reached the cache yet,
      // so no half icon is left behind.
      if (!m_Source.Contain(corner)) return;
      // At one map pixel per unit, and with the destination starting at 0, taking off the source's
      // origin is the whole conversion to control coordinates.
      corner -= Vector2(m_Source.left, m_Source.top);
    }
  }
  AddIcon(*GetRenderCache(), RenderCache::Content, m_HeroImage.Get(), corners);
}

// --- RadarMapControl -------------------------------------------------------------------------------------------

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(RadarMapControl);

UIDeclaration RadarMapControl::ms_Declaration{"RadarMapControl"};
decltype(RadarMapControlProperty::BackgroundImage) RadarMapControlProperty::BackgroundImage{
    RadarMapControl::ms_Declaration, "BackgroundImage"};
decltype(RadarMapControlProperty::HeroImage) RadarMapControlProperty::HeroImage{
    RadarMapControl::ms_Declaration, "HeroImage"};
decltype(RadarMapControlProperty::WayPointImage) RadarMapControlProperty::WayPointImage{
    RadarMapControl::ms_Declaration, "WayPointImage"};
decltype(RadarMapControlProperty::Radius) RadarMapControlProperty::Radius{RadarMapControl::ms_Declaration, "Radius"};
decltype(RadarMapControlProperty::Zoom) RadarMapControlProperty::Zoom{RadarMapControl::ms_Declaration, "Zoom"};
decltype(RadarMapControlProperty::HeroPosition) RadarMapControlProperty::HeroPosition{
    RadarMapControl::ms_Declaration, "HeroPosition"};
decltype(RadarMapControlProperty::HeroDirection) RadarMapControlProperty::HeroDirection{
    RadarMapControl::ms_Declaration, "HeroDirection"};

RadarMapControl::RadarMapControl() = default;

RadarMapControl::~RadarMapControl() {
  StoreImageUse(m_BackgroundImage, nullptr);
  StoreImageUse(m_HeroImage, nullptr);
  StoreImageUse(m_WayPointImage, nullptr);
}

bool RadarMapControl::HasMap() const { return HasArea(m_BackgroundImage.Get()); }

// Keeps the radar's centre on the map while m_HeroPosition keeps the value it was given. On a 400
// by 400 map a hero at (-30, 100) gives the centre (0, 100), and the icon is then drawn to the
// left of the middle. Without a map the centre stays as it was.
void RadarMapControl::ClampHeroPosition() {
  if (!HasMap()) return;
  const Size map = m_BackgroundImage->GetSize();
  const Vector2 centre(std::clamp(m_HeroPosition.x, 0.0f, map.width), std::clamp(m_HeroPosition.y, 0.0f, map.height));
  if (centre == m_Center) return;
  m_Center = centre;
  // The background's texels and the icon's offset both start from the centre, so both layers go.
  // An unchanged centre spares the background a rebuild.
  Flags() |= FLAG_LAYERS_DIRTY;
}

void RadarMapControl::SetBackgroundImage(const Image* image) {
  const KeepAlive alive(*this);
  if (!StoreShownImage(*this, m_BackgroundImage, image, RadarMapControlProperty::BackgroundImage)) return;
  // A map of another size has other limits, so the centre is worked out again from the unclamped
  // hero position.
  ClampHeroPosition();
  Flags() |= FLAG_BACKGROUND_DIRTY;
}

void RadarMapControl::SetHeroImage(const Image* image) {
  const KeepAlive alive(*this);
  if (StoreShownImage(*this, m_HeroImage, image, RadarMapControlProperty::HeroImage)) Flags() |= FLAG_CONTENT_DIRTY;
}

void RadarMapControl::SetWayPointImage(const Image* image) {
  const KeepAlive alive(*this);
  if (StoreShownImage(*this, m_WayPointImage, image, RadarMapControlProperty::WayPointImage))
    Flags() |= FLAG_OVERLAY_DIRTY;
}

void RadarMapControl::SetRadius(float radius) {
  const KeepAlive alive(*this);
  // Radius and zoom count only through their product, which sets the background's reach and the
  // icon's scale, hence both layers.
  if (StoreValue(*this, m_Radius, FiniteOrZero(radius), RadarMapControlProperty::Radius)) Flags() |= FLAG_LAYERS_DIRTY;
}

void RadarMapControl::SetZoom(float zoom) {
  const KeepAlive alive(*this);
  if (StoreValue(*this, m_Zoom, FiniteOrZero(zoom), RadarMapControlProperty::Zoom)) Flags() |= FLAG_LAYERS_DIRTY;
}

void RadarMapControl::SetHeroPosition(const Vector2& position) {
  const KeepAlive alive(*this);
  if (!StoreValue(*this, m_HeroPosition, FiniteOrZero(position), RadarMapControlProperty::HeroPosition)) return;
  ClampHeroPosition();
  // Needed even when the centre did not move: a hero beyond the map's edge still shifts the icon
  // against it.
  Flags() |= FLAG_CONTENT_DIRTY;
}

void RadarMapControl::SetHeroDirection(float radians) {
  const KeepAlive alive(*this);
  if (StoreDirection(*this, m_HeroDirection, radians, RadarMapControlProperty::HeroDirection))
    Flags() |= FLAG_CONTENT_DIRTY;
}

void RadarMapControl::BuildBackgroundLayer() {
  if (!HasMap()) return;
  const Size& size = GetRenderSize();
  // A square radar's outline is the inscribed circle; any other follows the
  // inscribed ellipse in all four quarters.
  const Vector2 half(size.width * 0.5f, size.height * 0.5f);
  // Map pixels from the centre to the rim: radius 100 at zoom 0.5 shows 50, so a larger zoom shows
  // more of the map, each pixel smaller.
  const float shown = m_Radius * m_Zoom;
  // Sine is subtracted because y runs down, so angles run counter-clockwise on screen. onMap uses
  // the same sign; with differing signs the map would appear upside down.
  auto onScreen = [&](float a) { return Vector2(half.x + half.x * std::cos(a), half.y - half.y * std::sin(a)); };
  auto onMap = [&](float a) { return Vector2(m_Center.x + shown * std::cos(a), m_Center.y - shown * std::sin(a)); };
  RenderCache& cache = *GetRenderCache();
  Image* map = m_BackgroundImage.Get();
  // A sixteenth of a half turn, 11.25 degrees; the four quarters make 32 triangles, all meeting in
  // the middle.
  const float step = kQuarterTurn / float(kStepsPerQuarter);
  // The quarters' triangles interleaved: step i of each quarter in turn.
  for (int i = 1; i <= kStepsPerQuarter; ++i) {
    for (int quarter = 0; quarter < 4; ++quarter) {
      const float from = float(quarter) * kQuarterTurn + float(i - 1) * step;
      const float to = float(quarter) * kQuarterTurn + float(i) * step;
      const Vector2 points[3] = {half, onScreen(to), onScreen(from)};
      const Vector2 texels[3] = {m_Center, onMap(to), onMap(from)};
      cache.AddTriangleElement(RenderCache::Background, points, texels, QuadColor(), map);
    }
  }
}

void RadarMapControl::BuildContentLayer() {
  if (!m_HeroImage) return;
  const Vector2 d = m_HeroPosition - m_Center;
  const float shown = m_Radius * m_Zoom;
  // The distance is in map pixels, like the reach. A reach of 0 or less lets nothing pass, which
  // also keeps the divisions below from dividing by zero.
  if (!(d.Length() < shown)) return;
  const Size& size = GetRenderSize();
  // Each axis scaled by its own half size, so that on a radar that is not
  // square the icon stays over the map pixel it stands on.
  const Vector2 centre(size.width * 0.5f + d.x * (size.width * 0.5f) / shown,
                       size.height * 0.5f + d.y * (size.height * 0.5f) / shown);
  Vector2 corners[4];
  TurnedCorners(m_HeroImage->GetSize(), m_HeroDirection, corners);
  for (Vector2& corner : corners) corner += centre;
  AddIcon(*GetRenderCache(), RenderCache::Content, m_HeroImage.Get(), corners);
}

}  // namespace Glimmet
