#include "CorvaneGeometricRecognizer.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "CorvaneException.h"
#include "CorvaneLog.h"

namespace Corvane {

namespace {

const char kNullTemplateMessage[] = "GeometricRecognizer::addTemplate: no point list given";

float Distance(const Vector2& a, const Vector2& b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

// PathDistance(RotateBy(stroke, angle), points) with `centre` the stroke's
// centroid, computed point by point in the same order, without the rotated
// copy: the search runs it nine times per template.
float DistanceAtAngle(const Path2D& stroke, const Vector2& centre, float angle, const Path2D& points) {
  const size_t n = stroke.size() < points.size() ? stroke.size() : points.size();
  if (n == 0) return std::numeric_limits<float>::quiet_NaN();
  const float cosine = std::cos(angle);
  const float sine = std::sin(angle);
  float sum = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    const float dx = stroke[i].x - centre.x;
    const float dy = stroke[i].y - centre.y;
    const Vector2 rotated(dx * cosine - dy * sine + centre.x, dx * sine + dy * cosine + centre.y);
    sum += Distance(rotated, points[i]);
  }
  return sum / static_cast<float>(n);
}

}  // namespace

GeometricRecognizer::GeometricRecognizer()
    : m_HalfDiagonal(0.5f * std::sqrt(250.0f * 250.0f + 250.0f * 250.0f)),
      m_AngleRange(15.0f),
      m_AnglePrecision(2.0f),
      m_GoldenRatio(0.5f * (std::sqrt(5.0f) - 1.0f)),
      m_NumPointsInGesture(128),
      m_SquareSize(250) {}

int GeometricRecognizer::addTemplate(const std::string& name, const Path2D* points) {
  if (!points) CORVANE_THROW(kNullTemplateMessage);
  m_Templates.push_back(GestureTemplate{name, Normalize(*points)});
  return 0;
}

void GeometricRecognizer::AddGesturePoint(float x, float y) { m_Stroke.push_back(Vector2(x, y)); }

void GeometricRecognizer::ClearGesturePoint() { m_Stroke.clear(); }

RecognitionResult GeometricRecognizer::RecognizeGesture() { return recognize(m_Stroke); }

RecognitionResult GeometricRecognizer::recognize(const Path2D& points) {
  if (points.size() < kMinimumPoints) return RecognitionResult(kUnknown, 0.0f);
  if (m_Templates.empty()) {
    LogFront::Write(kNoTemplatesMessage);
    return RecognitionResult(kUnknown, 0.0f);
  }
  const Path2D stroke = Normalize(points);
  float best = FLT_MAX;
  int index = -1;
  for (size_t i = 0; i < m_Templates.size(); ++i) {
    const float distance = DistanceAtBestAngle(stroke, m_Templates[i]);
    if (distance < best) {  // ties keep the earlier template; NaN never wins
      best = distance;
      index = static_cast<int>(i);
    }
  }
  if (index < 0) return RecognitionResult(kUnknown, 1.0f);
  return RecognitionResult(m_Templates[index].name, 1.0f - best / m_HalfDiagonal);
}

Path2D GeometricRecognizer::Normalize(const Path2D& points) const {
  return TranslateToOrigin(ScaleToSquare(Resample(points)));
}

Path2D GeometricRecognizer::Resample(const Path2D& points) const {
  const size_t count = static_cast<size_t>(m_NumPointsInGesture);
  Path2D result;
  if (points.empty()) return result;
  result.reserve(count);
  const float interval = PathLength(points) / static_cast<float>(count - 1);
  float accumulated = 0.0f;
  result.push_back(points.front());
  // `previous` is where the current segment starts: the last input point,
  // or the point just placed on the segment. The walk stops at `count`
  // points, so a step too small to move a large coordinate cannot place
  // points at one spot for ever.
  Vector2 previous = points.front();
  size_t i = 1;
  while (i < points.size() && result.size() < count) {
    const Vector2& next = points[i];
    const float d = Distance(previous, next);
    if (accumulated + d >= interval) {
      const float t = (interval - accumulated) / d;
      const Vector2 q(previous.x + t * (next.x - previous.x), previous.y + t * (next.y - previous.y));
      result.push_back(q);
      previous = q;
      accumulated = 0.0f;
    } else {
      accumulated += d;
      previous = next;
      ++i;
    }
  }
  if (result.size() == count - 1) result.push_back(points.back());
  return result;
}

Path2D GeometricRecognizer::ScaleToSquare(const Path2D& points) const {
  if (points.empty()) return points;
  float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
  for (const Vector2& p : points) {
    minX = std::fmin(minX, p.x);
    minY = std::fmin(minY, p.y);
    maxX = std::fmax(maxX, p.x);
    maxY = std::fmax(maxY, p.y);
  }
  // A stroke without width or height gives infinite or NaN points: they
  // never match anything.
  const float scaleX = static_cast<float>(m_SquareSize) / (maxX - minX);
  const float scaleY = static_cast<float>(m_SquareSize) / (maxY - minY);
  Path2D scaled;
  scaled.reserve(points.size());
  for (const Vector2& p : points) scaled.push_back(Vector2(p.x * scaleX, p.y * scaleY));
  return scaled;
}

Path2D GeometricRecognizer::TranslateToOrigin(const Path2D& points) {
  const Vector2 c = Centroid(points);
  Path2D moved;
  moved.reserve(points.size());
  for (const Vector2& p : points) moved.push_back(Vector2(p.x - c.x, p.y - c.y));
  return moved;
}

Path2D GeometricRecognizer::RotateBy(const Path2D& points, float radians) {
  const Vector2 c = Centroid(points);
  const float cosine = std::cos(radians);
  const float sine = std::sin(radians);
  Path2D rotated;
  rotated.reserve(points.size());
  for (const Vector2& p : points) {
    const float dx = p.x - c.x;
    const float dy = p.y - c.y;
    rotated.push_back(Vector2(dx * cosine - dy * sine + c.x, dx * sine + dy * cosine + c.y));
  }
  return rotated;
}

Vector2 GeometricRecognizer::Centroid(const Path2D& points) {
  float x = 0.0f, y = 0.0f;
  for (const Vector2& p : points) {
    x += p.x;
    y += p.y;
  }
  const float n = static_cast<float>(points.size());
  return Vector2(x / n, y / n);
}

float GeometricRecognizer::PathLength(const Path2D& points) {
  float length = 0.0f;
  for (size_t i = 1; i < points.size(); ++i) length += Distance(points[i - 1], points[i]);
  return length;
}

float GeometricRecognizer::PathDistance(const Path2D& a, const Path2D& b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  if (n == 0) return std::numeric_limits<float>::quiet_NaN();
  float sum = 0.0f;
  for (size_t i = 0; i < n; ++i) sum += Distance(a[i], b[i]);
  return sum / static_cast<float>(n);
}

float GeometricRecognizer::DistanceAtBestAngle(const Path2D& stroke, const GestureTemplate& candidate) const {
  // The range and precision are used as radians.
  const float phi = m_GoldenRatio;
  const Vector2 centre = Centroid(stroke);
  float a = -m_AngleRange;
  float b = m_AngleRange;
  float x1 = phi * a + (1.0f - phi) * b;
  float f1 = DistanceAtAngle(stroke, centre, x1, candidate.points);
  float x2 = (1.0f - phi) * a + phi * b;
  float f2 = DistanceAtAngle(stroke, centre, x2, candidate.points);
  while (std::fabs(b - a) > m_AnglePrecision) {
    if (f1 < f2) {
      b = x2;
      x2 = x1;
      f2 = f1;
      x1 = phi * a + (1.0f - phi) * b;
      f1 = DistanceAtAngle(stroke, centre, x1, candidate.points);
    } else {
      a = x1;
      x1 = x2;
      f1 = f2;
      x2 = (1.0f - phi) * a + phi * b;
      f2 = DistanceAtAngle(stroke, centre, x2, candidate.points);
    }
  }
  const float searched = f1 > f2 ? f2 : f1;
  // The search's probes never fall on angle 0 (nor on any whole turn), so
  // on its own it cannot see a stroke that needs no rotation: an exact copy
  // of a template would score about 0.98. The unrotated distance joins it.
  const float unrotated = PathDistance(stroke, candidate.points);
  return unrotated < searched ? unrotated : searched;
}

}  // namespace Corvane
