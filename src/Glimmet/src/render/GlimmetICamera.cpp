/*
 * Projects a point with the matrix's first two output columns and scales the result to window
 * pixels; in an 800 x 600 viewport at the origin, (1, -1) lands at (800, 600).
 */
#include "GlimmetICamera.h"

using Corvane::Matrix4;
using Corvane::Rect;
using Corvane::Vector2;
using Corvane::Vector3;

namespace Glimmet {

Vector2 ProjectToViewport(const Matrix4& m, const Rect& viewport, const Vector3& p) {
  const float qx = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
  const float qy = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
  return Vector2((viewport.right - viewport.left) * 0.5f * (qx + 1.0f) + viewport.left,
                 (viewport.bottom - viewport.top) * 0.5f * (1.0f - qy) + viewport.top);
}

}  // namespace Glimmet
