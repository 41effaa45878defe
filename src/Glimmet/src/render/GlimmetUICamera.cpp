#include "GlimmetUICamera.h"

using Corvane::Matrix4;
using Corvane::Rect;
using Corvane::Vector2;
using Corvane::Vector4;

namespace Glimmet {

void UICamera::ResetViewport() { SetViewport(CameraViewport::WholeWindow(GetWindowSize())); }

Vector2 UICamera::ScreenToWorldPT(const Vector2& screen) {
  const Rect& v = GetViewport();
  const float halfWidth = (v.right - v.left) * 0.5f;
  const float halfHeight = (v.bottom - v.top) * 0.5f;
  const Vector4 n((screen.x - v.left) / halfWidth - 1.0f, 1.0f - (screen.y - v.top) / halfHeight, 0.0f, 1.0f);
  Matrix4 inverse = GetViewPrjMatrix();
  inverse.InverseSelf();
  const Vector4 world = inverse.TransformVector4(n);
  return Vector2(world.x, world.y);
}

}  // namespace Glimmet
