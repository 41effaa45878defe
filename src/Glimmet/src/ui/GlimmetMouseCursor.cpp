#include "GlimmetMouseCursor.h"

#include "CorvaneHotPath.h"
#include "GlimmetUIEvent.h"
#include "GlimmetUIValue.h"

namespace Glimmet {

using Corvane::Size;
using Corvane::Vector2;

namespace {

// Opacities at or below this draw nothing.
constexpr float kVisibleOpacity = 0.000001f;

}  // namespace

UIDeclaration MouseCursor::ms_Declaration{"MouseCursor"};
decltype(UIMouseCursorProperty::HotPoint) UIMouseCursorProperty::HotPoint{MouseCursor::ms_Declaration, "HotPoint"};

// The tables of the class it reports, "ImageElement": made empty now when
// the control manager does not exist yet, and filled when it starts. A
// scheme's cursor element loads its attributes through them.
MouseCursor::MouseCursor() { AttachClassTables(); }

MouseCursor::~MouseCursor() { ShowSystemPointer(true); }

void MouseCursor::SetHotPointVector(const Vector2& hotPoint) {
  StoreProperty(m_HotPoint, hotPoint, UIMouseCursorProperty::HotPoint);
}

Vector2 MouseCursor::GetAbsHotPoint() const {
  const Size& size = GetSize();
  return GetTranslate() + Vector2(size.width * m_HotPoint.x, size.height * m_HotPoint.y);
}

CORVANE_HOT_PATH
void MouseCursor::SetAbsHotPointVector(const Vector2& point) {
  const Size& size = GetSize();
  SetTranslateVector(point - Vector2(size.width * m_HotPoint.x, size.height * m_HotPoint.y));
}

void MouseCursor::RenderClipped(float opacity, const Corvane::Rect* clip) {
  ShowSystemPointer(!(GetImage() && IsVisible() && GetOpacity() * opacity > kVisibleOpacity));
  ImageElement::RenderClipped(opacity, clip);
}

void MouseCursor::ShowSystemPointer(bool show) {
  if (show != m_SystemPointerHidden) return;
  m_SystemPointerHidden = !show;
  if (ms_SystemPointerHook) ms_SystemPointerHook(show);
}

Vector2 UIMouseEventArgs::GetPosition(UIControl* control) const {
  const MouseCursor* cursor = MouseCursor::Instance();
  const Vector2 point = cursor ? cursor->GetAbsHotPoint() : Vector2();
  if (!control) return point;
  control->UpdateAbsTransform();
  return Visual::TransformPointToLocal(control->GetAbsTransform(), point);
}

}  // namespace Glimmet
