#include "GlimmetTouchTail.h"

#include <algorithm>
#include <cmath>

#include "CorvaneMath.h"
#include "GlimmetImage.h"
#include "GlimmetOwnImage.h"
#include "GlimmetRenderCache.h"

namespace Glimmet {

using Corvane::Rect;
using Corvane::Vector2;

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(TouchTail);

TouchTail::TouchTail() = default;

TouchTail::~TouchTail() { ReleaseImage(); }

// --- points ----------------------------------------------------------------------------------------------------

void TouchTail::DropBeyondLimit() {
  while (m_Points.size() > m_PointLimit) m_Points.pop_front();
}

void TouchTail::Append(const Vector2& position, float life) {
  m_Points.push_back({position, life});
  if (m_Points.size() > m_PointLimit) m_Points.pop_front();
}

void TouchTail::Push(const Vector2& position) {
  if (!std::isfinite(position.x) || !std::isfinite(position.y)) return;
  // Smoothing needs a gap to fill in steps; without one the push is plain.
  if (!m_Smooth || m_InterpolateDis <= 0) {
    Append(position, m_MaxLife);
    InvalidateUpdate(this);
    return;
  }
  if (m_Points.empty()) {
    m_Points.push_back({position, m_MaxLife});
    return;
  }
  const Point last = m_Points.back();
  const float distance = Corvane::Math::Distance(position, last.position);
  if (distance < float(m_InterpolateDis)) {
    Append(position, m_MaxLife);
  } else {
    // count points, the last one at the push, of which only the newest
    // PointLimit would stay: only those are made.
    const double count = std::trunc(double(distance) / m_InterpolateDis) + 1.0;
    const double kept = std::min(count, double(m_PointLimit));
    if (kept >= double(m_PointLimit)) m_Points.clear();
    const Vector2 gap = position - last.position;
    const float lifeGap = m_MaxLife - last.life;
    // Counted down by an integer: past 2^53 a double would step by nothing.
    for (size_t left = size_t(kept); left-- > 0;) {
      const float share = float((count - double(left)) / count);
      m_Points.push_back({last.position + gap * share, last.life + lifeGap * share});
    }
    // Exactly at the push, at full life, whatever the rounding on the way.
    if (kept > 0.0) m_Points.back() = {position, m_MaxLife};
    DropBeyondLimit();
  }
  InvalidateUpdate(this);
}

void TouchTail::Pop(int count) {
  for (int i = 0; i < count && !m_Points.empty(); ++i) m_Points.pop_front();
}

void TouchTail::Reset() {
  m_Points.clear();
  Flags() |= FLAG_BACKGROUND_DIRTY;
}

void TouchTail::Update(float dt) {
  const KeepAlive alive(*this);
  UIControl::Update(dt);
  if (m_Points.empty()) return;
  for (Point& point : m_Points) point.life -= dt;
  // A frame time that is no number leaves lives that are none: they go too.
  m_Points.erase(std::remove_if(m_Points.begin(), m_Points.end(), [](const Point& p) { return !(p.life > 0.0f); }),
                 m_Points.end());
  Flags() |= FLAG_BACKGROUND_DIRTY;
  if (!m_Points.empty()) InvalidateUpdate(this);
}

// --- settings --------------------------------------------------------------------------------------------------

void TouchTail::SetMaxLife(float seconds) {
  if (std::isfinite(seconds)) m_MaxLife = seconds;
}

float TouchTail::HalfWidth(float life) const {
  if (!(m_MaxLife > 0.0f)) return 0.0f;
  return life / m_MaxLife * float(m_MaxWidth);
}

// --- the image -------------------------------------------------------------------------------------------------

void TouchTail::ReleaseImage() { ReleaseOwnImage(m_Image); }

void TouchTail::SetImage(const std::string& fileName, const Rect& area) {
  if (fileName == m_ImageName) {
    if (area != m_Area && m_Image) {
      m_Area = area;
      m_Image->SetArea(area);
      Flags() |= FLAG_BACKGROUND_DIRTY;
    }
    return;
  }
  const KeepAlive alive(*this);
  Flags() |= FLAG_BACKGROUND_DIRTY;
  ReleaseImage();
  m_ImageName = fileName;
  m_Area = area;
  if (fileName.empty()) return;
  m_Image = TakeOwnImage(fileName, area);
  if (area == Rect::ZERO) {
    const Corvane::Size size = m_Image->GetSize();
    m_Area = Rect(0.0f, 0.0f, size.width, size.height);
  }
}

// --- the ribbon ------------------------------------------------------------------------------------------------

void TouchTail::BuildBackgroundLayer() {
  const size_t n = m_Points.size();
  if (n < 3) return;
  // Texture coordinates are the image's own pixels: the renderer adds the
  // area's place in the texture.
  const float left = 0.0f, top = 0.0f, right = m_Area.right - m_Area.left, bottom = m_Area.bottom - m_Area.top;
  const float width = right - left;
  const float x0 = left + width / 4.0f;
  const float x1 = left + 3.0f * width / 4.0f;
  const float middle = top + (bottom - top) / 2.0f;

  // The two side points of every inner point: upper (texture top) and
  // lower (texture bottom), square to the way from the point before.
  std::vector<Vector2> upper(n), lower(n);
  for (size_t i = 1; i + 1 < n; ++i) {
    const Vector2 r = m_Points[i].position;
    const Vector2 way = r - m_Points[i - 1].position;
    const float angle = Corvane::Math::ATan2Value(way.y, way.x);
    const float w = HalfWidth(m_Points[i].life);
    upper[i] = r + Vector2(std::cos(angle - Corvane::Math::HALF_PI), std::sin(angle - Corvane::Math::HALF_PI)) * w;
    lower[i] = r + Vector2(std::cos(angle + Corvane::Math::HALF_PI), std::sin(angle + Corvane::Math::HALF_PI)) * w;
  }

  RenderCache& cache = *GetRenderCache();
  const Corvane::QuadColor& colours = GetVertexColor();
  {
    const Vector2 points[3] = {m_Points.front().position, upper[1], lower[1]};
    const Vector2 texCoords[3] = {{left, middle}, {x0, top}, {x0, bottom}};
    cache.AddTriangleElement(RenderCache::Background, points, texCoords, colours, m_Image.Get());
  }
  for (size_t i = 2; i + 1 < n; ++i) {
    const Vector2 positions[4] = {upper[i - 1], lower[i - 1], upper[i], lower[i]};
    const Vector2 texCoords[4] = {{x0, top}, {x0, bottom}, {x1, top}, {x1, bottom}};
    cache.AddElement(RenderCache::Background, positions, texCoords, colours, m_Image.Get(), false);
  }
  {
    const Vector2 points[3] = {upper[n - 2], lower[n - 2], m_Points.back().position};
    const Vector2 texCoords[3] = {{x1, top}, {x1, bottom}, {right, middle}};
    cache.AddTriangleElement(RenderCache::Background, points, texCoords, colours, m_Image.Get());
  }
}

}  // namespace Glimmet
