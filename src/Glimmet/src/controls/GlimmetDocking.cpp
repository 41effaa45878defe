#include "GlimmetDocking.h"

#include <algorithm>

#include "GlimmetDesktop.h"

namespace Glimmet {

using Corvane::Rect;
using Corvane::Size;
using Corvane::Vector2;

namespace {

bool Empty(const Rect& box) { return !(box.right > box.left) || !(box.bottom > box.top); }

// One axis: the place as docked, the target's edges on it, the box's
// length and the screen's. A box fits from 0 on up to the screen's edge,
// that edge included.
float Fit(float at, float targetStart, float targetEnd, float length, float screen, float gap) {
  if (at >= 0.0f && at + length <= screen) return at;
  at = at < 0.0f ? targetEnd + gap : targetStart - length - gap;
  if (at >= 0.0f && at + length <= screen) return at;
  return std::max(0.0f, std::min(at, screen - length));
}

}  // namespace

Rect DockingBoxOf(UIControl& control, const Size& screen) {
  const Desktop* desktop = Desktop::Of(&control);
  if (!desktop) {
    control.UpdateAbsTransform();
    const Vector2 origin = control.GetAbsTransform().TransformPoint(Vector2(0.0f, 0.0f));
    const Size& size = control.GetRenderSize();
    return Rect(origin.x, origin.y, origin.x + size.width, origin.y + size.height);
  }
  const Rect shown = Rect::Intersection(desktop->BoxOf(control, true), Rect(0.0f, 0.0f, screen.width, screen.height));
  return Empty(shown) ? desktop->BoxOf(control, false) : shown;
}

Vector2 DockBeside(const Rect& target, const Size& size, DockType::TYPE dock, float gap, const Size& screen) {
  Vector2 at(target.left, target.top);
  switch (dock) {
    case DockType::Left: at.x = target.left - size.width - gap; break;
    case DockType::Right: at.x = target.right + gap; break;
    case DockType::Top: at.y = target.top - size.height - gap; break;
    case DockType::Bottom: at.y = target.bottom + gap; break;
    default: break;
  }
  // Without a screen (no desktop shows) there is nothing to keep inside.
  if (!(screen.width > 0.0f && screen.height > 0.0f)) return at;
  return Vector2(Fit(at.x, target.left, target.right, size.width, screen.width, gap),
                 Fit(at.y, target.top, target.bottom, size.height, screen.height, gap));
}

}  // namespace Glimmet
