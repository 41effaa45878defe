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

Vector2 MouseCursor::HotOffset() const {
  const Size& size = GetSize();
  return Vector2(size.width * m_HotPoint.x, size.height * m_HotPoint.y);
}

Vector2 MouseCursor::GetAbsHotPoint() const {
  const Vector2 offset = HotOffset();
  // The point last placed, as it was given, while nothing has moved the
  // cursor or its hot point since: (p - offset) + offset in floats may
  // miss p by a rounding, a pixel's row read as the one before.
  if (m_Placed.set && GetTranslate() == m_Placed.translate && offset == m_Placed.offset) return m_Placed.point;
  return GetTranslate() + offset;
}

CORVANE_HOT_PATH
void MouseCursor::SetAbsHotPointVector(const Vector2& point) {
  const Vector2 offset = HotOffset();
  m_Placed = Placed{true, point, point - offset, offset};
  SetTranslateVector(m_Placed.translate);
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
