#include "GlimmetMouseCursor.h"

#include "GlimmetConverter.h"
#include "GlimmetUICatalogue.h"
#include "GlimmetUIEvent.h"
#include "GlimmetVisualProperty.h"

namespace Glimmet {

using Corvane::Size;
using Corvane::Vector2;

namespace {

std::string GetHotPointText(const MouseCursor& c) { return Converter::Vector22String(c.GetHotPoint()); }
void SetHotPointText(MouseCursor& c, const std::string& text) {
  c.SetHotPointVector(Converter::String2Vector2(text));
}

// Opacities at or below this draw nothing.
constexpr float kVisibleOpacity = 0.000001f;

}  // namespace

BoundUIProperty& MouseCursorProperty::HotPoint() {
  static BoundUIProperty& descriptor = *UIPropertyCatalogue::Find("MouseCursor", "HotPoint");
  return descriptor;
}

void MouseCursorProperty::BindOperations() {
  static const UIPropertyOps kHotPoint = MakePropertyOps<MouseCursor, &GetHotPointText, &SetHotPointText>(
      &UIVisualProperty::Translate::Interpolation);
  HotPoint().BindOperations(&kHotPoint);
}

// The tables of the class it reports, "ImageElement": made empty now when
// the control manager does not exist yet, and filled when it starts. A
// scheme's cursor element loads its attributes through them.
MouseCursor::MouseCursor() { AttachClassTables(); }

MouseCursor::~MouseCursor() { ShowSystemPointer(true); }

void MouseCursor::SetHotPointVector(const Vector2& hotPoint) {
  if (hotPoint == m_HotPoint) return;
  m_HotPoint = hotPoint;
  NotifyPropertyObservers(MouseCursorProperty::HotPoint());
}

Vector2 MouseCursor::GetAbsHotPoint() const {
  const Size& size = GetSize();
  return GetTranslate() + Vector2(size.width * m_HotPoint.x, size.height * m_HotPoint.y);
}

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
