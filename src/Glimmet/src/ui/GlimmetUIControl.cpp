#include "GlimmetUIControl.h"

namespace Glimmet {

CORVANE_IMPLEMENT_CLASS_TYPE(UIControl, "UIControl", Visual::GetStaticClassType());

bool UIControl::HitTest(const Corvane::Vector2& point) {
  return point.x >= 0.0f && point.x < m_RenderSize.width && point.y >= 0.0f && point.y < m_RenderSize.height;
}

void UIControl::SetRenderSize(const Corvane::Size& size) {
  if (size == m_RenderSize) return;
  m_RenderSize = size;
  InvalidateTransform();
}

}  // namespace Glimmet
