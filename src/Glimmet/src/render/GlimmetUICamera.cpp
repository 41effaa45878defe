#include "GlimmetUICamera.h"

using Corvane::Rect;
using Corvane::Vector2;

namespace Glimmet {

void UICamera::ResetViewport() { SetViewport(CameraViewport::WholeWindow(GetWindowSize())); }

Vector2 UICamera::ScreenToWorldPT(const Vector2& screen) {
  // Scaled by the ratio of the two rectangles rather than carried back
  // through the inverse of the matrix, whose half turns and division leave
  // a pixel a rounding short: where the viewport is as large as what it
  // shows, the ratio is 1 and a window pixel is that point exactly.
  const Rect shown = GetShownRect();
  const Rect& v = GetViewport();
  const float scaleX = (shown.right - shown.left) / (v.right - v.left);
  const float scaleY = (shown.bottom - shown.top) / (v.bottom - v.top);
  return Vector2(shown.left + (screen.x - v.left) * scaleX, shown.top + (screen.y - v.top) * scaleY);
}

}  // namespace Glimmet
