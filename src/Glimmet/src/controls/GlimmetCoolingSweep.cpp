#include "GlimmetCoolingSweep.h"

#include <cmath>

#include "GlimmetBrush.h"

namespace Glimmet {

using Corvane::Vector2;

namespace {

// Points of the unit square, y downwards; E is where the sweep's edge meets
// the border.
enum Point : unsigned char { TL, T, TR, R, BR, B, BL, L, C, E };
const Vector2 kUnitPoints[] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.5f}, {1.0f, 1.0f},
                               {0.5f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.5f}, {0.5f, 0.5f}};

struct Octant {
  float upTo;  // inclusive
  unsigned char count;
  Point triangles[8][3];
};

// The covered part by the octant the angle falls in, triangles in drawing
// order, each ending with the one that reaches the sweep's edge.
const Octant kOctants[] = {
    {0.7853982f, 8, {{TL, C, L}, {T, C, TL}, {L, B, BL}, {C, B, L}, {C, BR, B}, {R, BR, C}, {C, TR, R}, {E, TR, C}}},
    {1.5707964f, 7, {{TL, C, L}, {T, C, TL}, {L, B, BL}, {C, B, L}, {C, BR, B}, {R, BR, C}, {E, R, C}}},
    {2.3561945f, 6, {{TL, C, L}, {T, C, TL}, {L, B, BL}, {C, B, L}, {C, BR, B}, {E, BR, C}}},
    {3.1415927f, 5, {{TL, C, L}, {T, C, TL}, {L, B, BL}, {C, B, L}, {E, B, C}}},
    {3.926991f, 4, {{TL, C, L}, {T, C, TL}, {C, BL, L}, {E, BL, C}}},
    {4.712389f, 3, {{TL, C, L}, {T, C, TL}, {E, L, C}}},
    {5.4977875f, 2, {{TL, T, C}, {E, TL, C}}},
    {kCoolingTurn, 1, {{E, T, C}}},
};

// tan on 0..pi/4 as a rational function: within 1.4e-8 of it there, below
// a float's rounding, and several times cheaper than the library's, which
// a screen of skill buttons calls once per button and frame.
inline float OctantTan(float x) {
  const float x2 = x * x;
  return x * (945.0f - 105.0f * x2 + x2 * x2) / (945.0f - 420.0f * x2 + 15.0f * x2 * x2);
}

// Where the ray from the centre at `angle` (clockwise from twelve o'clock)
// meets the border of the unit square. Every tangent taken lies in 0..1.
Vector2 EdgePoint(int octant, float a) {
  const float quarter = 1.5707964f, half = 3.1415927f, threeQuarters = 4.712389f;
  switch (octant) {
    case 0: return {(1.0f + OctantTan(a)) * 0.5f, 0.0f};
    case 1: return {1.0f, (1.0f - OctantTan(quarter - a)) * 0.5f};
    case 2: return {1.0f, (1.0f + OctantTan(a - quarter)) * 0.5f};
    case 3: return {(1.0f + OctantTan(half - a)) * 0.5f, 1.0f};
    case 4: return {(1.0f - OctantTan(a - half)) * 0.5f, 1.0f};
    case 5: return {0.0f, (1.0f + OctantTan(threeQuarters - a)) * 0.5f};
    case 6: return {0.0f, (1.0f - OctantTan(a - threeQuarters)) * 0.5f};
    default: return {(1.0f - OctantTan(kCoolingTurn - a)) * 0.5f, 0.0f};
  }
}

}  // namespace

void DrawCoolingCover(Brush& brush, const Corvane::Size& size, const Corvane::QuadColor& colors, float angle,
                      RenderElementList& list) {
  // Past a whole turn the tangent would send the edge point off the square.
  const float a = angle > 0.0f ? std::fmin(angle, kCoolingTurn) : 0.0f;
  int octant = 0;
  while (octant < 7 && a > kOctants[octant].upTo) ++octant;
  const Octant& row = kOctants[octant];
  const Vector2 scale(size.width, size.height);
  Vector2 points[10];
  for (int i = 0; i < E; ++i) points[i] = kUnitPoints[i] * scale;
  points[E] = EdgePoint(octant, a) * scale;
  const Corvane::Rect rect(0.0f, 0.0f, size.width, size.height);
  for (int i = 0; i < row.count; ++i) {
    const Point* t = row.triangles[i];
    brush.DrawClipped(rect, colors, points[t[0]], points[t[1]], points[t[2]], list);
  }
}

}  // namespace Glimmet
