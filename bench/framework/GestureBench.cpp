// Recognising a stroke among 16 templates, against the bare kernel of the
// same search: the stroke normalised once, then the same rotations and
// point distances over plain arrays without any allocation.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "CorvaneGeometricRecognizer.h"

namespace {

using Corvane::GeometricRecognizer;
using Corvane::Path2D;
using Corvane::Vector2;

constexpr int kTemplates = 16;

// Closed and open curves of different shapes: a rose with k petals, then
// spirals.
Path2D Shape(int k, int points) {
  // Both angles run off t, which stops one step short of a full turn, so the last point never
  // repeats the first.
  Path2D path;
  for (int i = 0; i < points; ++i) {
    const float t = 6.2831853f * static_cast<float>(i) / static_cast<float>(points);
    // For k below 8 the radius swings between 20 and 80, k + 1 times a turn. From k = 8 on it
    // grows with t instead: at k = 8 it starts at 10 and gains 10 per radian.
    const float r = k < 8 ? 50.0f + 30.0f * std::cos(static_cast<float>(k + 1) * t) : 10.0f + 5.0f * t * (k - 6);
    path.push_back(Vector2(r * std::cos(t) + k * 3.0f, r * std::sin(t * (1.0f + 0.1f * k))));
  }
  return path;
}

struct Fixture {
  Fixture() {
    for (int k = 0; k < kTemplates; ++k) {
      const Path2D path = Shape(k, 60 + k);
      recognizer.addTemplate("shape" + std::to_string(k), &path);
      // Kept in template order, so normalised[k] is the path behind "shape" + k, and put through
      // the same Normalize as the stroke.
      normalised.push_back(recognizer.Normalize(path));
    }
    stroke = Shape(5, 48);
    // The stroke follows the outline of template 5, but with 48 points instead of 65, 1.5 times as
    // large and moved by (200, -40), so its raw points do not line up with the template's.
    for (Vector2& p : stroke) p = Vector2(p.x * 1.5f + 200.0f, p.y * 1.5f - 40.0f);
  }
  GeometricRecognizer recognizer;
  std::vector<Path2D> normalised;
  Path2D stroke;
};

void BM_Recognize(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) benchmark::DoNotOptimize(f.recognizer.recognize(f.stroke));
}
BENCHMARK(BM_Recognize);

// Mean distance between s, turned by angle about (cx, cy), and t, paired by index up to the
// shorter path. Both need at least one point, or the division is 0 / 0.
float KernelDistance(const Vector2* s, size_t n, float cx, float cy, float angle, const Vector2* t, size_t m) {
  const float c = std::cos(angle), sn = std::sin(angle);
  const size_t count = n < m ? n : m;
  float sum = 0.0f;
  for (size_t i = 0; i < count; ++i) {
    const float dx = s[i].x - cx, dy = s[i].y - cy;
    const float x = dx * c - dy * sn + cx - t[i].x;
    const float y = dx * sn + dy * c + cy - t[i].y;
    sum += std::sqrt(x * x + y * y);
  }
  return sum / static_cast<float>(count);
}

void BM_Recognize_Baseline(benchmark::State& state) {
  Fixture f;
  // About 0.618, the ratio for which phi * phi = 1 - phi. That lets each narrowing step below
  // reuse one of its two earlier probes.
  const float phi = 0.5f * (std::sqrt(5.0f) - 1.0f);
  for (auto _ : state) {
    const Path2D s = f.recognizer.Normalize(f.stroke);
    const Vector2 centre = GeometricRecognizer::Centroid(s);
    float best = FLT_MAX;
    int index = -1;
    for (int k = 0; k < kTemplates; ++k) {
      const Path2D& t = f.normalised[k];
      auto d = [&](float angle) { return KernelDistance(s.data(), s.size(), centre.x, centre.y, angle, t.data(), t.size()); };
      float a = -15.0f, b = 15.0f;
      float x1 = phi * a + (1 - phi) * b, f1 = d(x1);
      float x2 = (1 - phi) * a + phi * b, f2 = d(x2);
      // Golden-section search: each round keeps 0.618 of the interval, so 30 shrinks to about 1.67
      // in six rounds, with one new distance per round.
      while (std::fabs(b - a) > 2.0f) {
        if (f1 < f2) {
          // The order matters: the old x1 and its distance move to x2 before x1 is computed from
          // the new b.
          b = x2, x2 = x1, f2 = f1, x1 = phi * a + (1 - phi) * b, f1 = d(x1);
        } else {
          a = x1, x1 = x2, f1 = f2, x2 = (1 - phi) * a + phi * b, f2 = d(x2);
        }
      }
      // Angle 0 is tried as well, since the probes start near -3.5 and 3.5 and need not land on
      // it.
      const float distance = std::fmin(std::fmin(f1, f2), d(0.0f));
      if (distance < best) best = distance, index = k;
    }
    benchmark::DoNotOptimize(best);
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BM_Recognize_Baseline);

}  // namespace
