// Single-stroke gesture recognition: a drawn stroke is matched against named
// template strokes after both are resampled to the same number of points,
// scaled to a square (each axis on its own) and moved to the origin; the
// distance to each template is minimised over rotations by a golden-section
// search (and taken without rotation), and the best template gives the name and a score (1 for a perfect
// match, lower as the mean point distance grows).
#pragma once

#include <string>
#include <vector>

#include "CorvaneVector.h"

namespace Corvane {

using Path2D = std::vector<Vector2>;

struct RecognitionResult {
  std::string name;
  float score = 0.0f;

  RecognitionResult() = default;
  RecognitionResult(const std::string& name_, float score_) : name(name_), score(score_) {}
};

struct GestureTemplate {
  std::string name;
  Path2D points;  // normalised
};

class GeometricRecognizer {
 public:
  static constexpr const char* kUnknown = "Unknown";
  static constexpr const char* kNoTemplatesMessage = "No templates loaded so no symbols to match.";
  // Strokes with fewer points are not recognised.
  static constexpr size_t kMinimumPoints = 4;

  GeometricRecognizer();

  // Normalises a copy of the points and appends the template (names need
  // not be unique); 0. Null points are a script error (Exception).
  int addTemplate(const std::string& name, const Path2D* points);
  void AddGesturePoint(float x, float y);
  void ClearGesturePoint();
  // The current stroke, which stays as it is.
  RecognitionResult RecognizeGesture();

  RecognitionResult recognize(const Path2D& points);

  const Path2D& GetGesturePoints() const { return m_Stroke; }
  size_t GetTemplateCount() const { return m_Templates.size(); }

  // The steps, for tests and benchmarks.
  Path2D Normalize(const Path2D& points) const;
  Path2D Resample(const Path2D& points) const;
  Path2D ScaleToSquare(const Path2D& points) const;
  static Path2D TranslateToOrigin(const Path2D& points);
  static Path2D RotateBy(const Path2D& points, float radians);
  static Vector2 Centroid(const Path2D& points);
  static float PathLength(const Path2D& points);
  // The mean distance of corresponding points, over the shorter path.
  static float PathDistance(const Path2D& a, const Path2D& b);
  // The smaller of the distance without rotation and the smallest one the
  // golden-section search over rotations finds.
  float DistanceAtBestAngle(const Path2D& stroke, const GestureTemplate& candidate) const;

 private:
  float m_HalfDiagonal;
  float m_AngleRange;
  float m_AnglePrecision;
  float m_GoldenRatio;
  int m_NumPointsInGesture;
  int m_SquareSize;
  std::vector<GestureTemplate> m_Templates;
  Path2D m_Stroke;
};

}  // namespace Corvane
