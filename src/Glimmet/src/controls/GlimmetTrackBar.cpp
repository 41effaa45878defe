/*
 * Turns an integer into a thumb position and a pointer position back into an integer. Presses and
 * drags pass through ValueAt to SetCurValue, which clamps, stores and announces the value and then
 * has PlaceThumb move the button. A new minimum or maximum sends the current value through
 * SetCurValue again, except while a layout loads, when the value waits for OnLoaded. The thumb is
 * created in the constructor and may be null, so code that touches it tests for that first. Saving
 * and cloning leave it out of the ordinary children and carry it over by a path of its own.
 */
#include "GlimmetTrackBar.h"

#include <tinyxml.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "CorvaneException.h"
#include "GlimmetControlManager.h"
#include "GlimmetDesktop.h"
#include "GlimmetUIEvent.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"
#include "XmlWarnings.h"

namespace Glimmet {

using Corvane::RefPointer;
using Corvane::Vector2;

namespace {

const char* const kInnerControlElement = "InnerControl";
const char* const kThumbElement = "Button";
const char* const kEmptyInnerNode = "an InnerControl child of TrackBar without a type";
const char* const kUnknownInnerNode = "an InnerControl child TrackBar does not know";

// Saturates instead of wrapping: 2147483647 plus a step of 5 is 2147483652 in 64 bits and comes
// back as 2147483647.
int NarrowToInt(int64_t value) { return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

}  // namespace

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(TrackBar);

UIDeclaration TrackBar::ms_Declaration{"TrackBar"};
UIEventHandle TrackBar::ValueChangedEvent{ms_Declaration, "TrackBar::ValueChangedEvent"};
decltype(TrackBarProperty::MaxValue) TrackBarProperty::MaxValue{TrackBar::ms_Declaration, "MaxValue"};
decltype(TrackBarProperty::MinValue) TrackBarProperty::MinValue{TrackBar::ms_Declaration, "MinValue"};
decltype(TrackBarProperty::StepValue) TrackBarProperty::StepValue{TrackBar::ms_Declaration, "StepValue"};
decltype(TrackBarProperty::CurValue) TrackBarProperty::CurValue{TrackBar::ms_Declaration, "CurValue"};
decltype(TrackBarProperty::Orientation) TrackBarProperty::Orientation{TrackBar::ms_Declaration, "Orientation"};

TrackBar::TrackBar() {
  UIControlManager* manager = UIControlManager::Instance();
  UIControl* thumb = manager ? manager->CreateControl(kThumbElement) : nullptr;
  m_Thumb = RefPointer<Button>(static_cast<Button*>(thumb));
  // Without a thumb the value, range and events still work; the destructor stops at the same test,
  // as nothing was subscribed or inserted.
  if (!m_Thumb) return;
  NoteKept(m_Thumb.Get());
  // Drawn and picked as a child, never a logic child.
  InsertChildAt(this, m_Thumb.Get(), true);
  Flags() |= FLAG_CHILDREN_CHANGED;
  m_Thumb->SubscribeEvent(UIControl::MouseMoveEvent, {UIEventHandler(this, &TrackBar::OnThumbMouseMove)});
}

TrackBar::~TrackBar() {
  if (!m_Thumb) return;
  // A script may hold the thumb past the track bar: it must not call back.
  m_Thumb->UnsubscribeEvent({UIEventHandler(this, &TrackBar::OnThumbMouseMove)}, UIControl::MouseMoveEvent);
  // Removed only while this is still its visual parent; a thumb put elsewhere meanwhile stays
  // there.
  if (m_Thumb->GetVisualParent() == this) RemoveChildAt(this, m_Thumb.Get());
}

// --- value -----------------------------------------------------------------------------------------------------

float TrackBar::GetRatio() const {
  // Widened before subtracting: INT_MAX less INT_MIN is 4294967295, which no int holds.
  const int64_t range = int64_t(m_MaxValue) - m_MinValue;
  // Also catches a maximum below the minimum, for which std::clamp below would be undefined.
  if (range <= 0) return 1.0f;
  // While loading, the stored value is raw and may lie outside the range. With a range of
  // -50..150, a value of 0 gives 50 / 200 = 0.25.
  const int64_t clamped = std::clamp<int64_t>(m_CurValue, m_MinValue, m_MaxValue);
  return float(double(clamped - m_MinValue) / double(range));
}

void TrackBar::SetCurValue(int value) {
  // Stored unclamped because the range may be read later: 150 given before a MaxValue of 200 would
  // otherwise be cut to the default maximum of 100.
  if (IsLoading()) {
    m_CurValue = value;
    m_LoadedValuePending = true;
    return;
  }
  // The maximum is applied first so that the minimum wins: with minimum 10 and maximum 5, a value
  // of 7 becomes 5 and then 10.
  const int clamped = NarrowToInt(std::max<int64_t>(std::min<int64_t>(value, m_MaxValue), m_MinValue));
  if (clamped == m_CurValue) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  UITrackBarValueChangedEventArgs args;
  args.m_pControl = this;
  args.m_OldValue = m_CurValue;
  args.m_NewValue = clamped;
  // Stored before anyone is told, so handlers read the new value. If one sets another value, the
  // thumb is still placed right at the end, since its place is worked out from the value as it
  // then stands.
  m_CurValue = clamped;
  NotifyPropertyObservers(TrackBarProperty::CurValue);
  RaiseEvent(ValueChangedEvent, &args);
  InvalidateThumb();
}

// A step past the end stops at it: 98 + 5 gives 100 in the default range, and a further step
// changes nothing and raises no event.
void TrackBar::PerformStep() { SetCurValue(NarrowToInt(int64_t(m_CurValue) + m_StepValue)); }

void TrackBar::OnLoaded(UIVisualEventArgs& args) {
  const KeepAlive alive(*this);
  if (m_LoadedValuePending) {
    m_LoadedValuePending = false;
    const int loaded = m_CurValue;
    // Reset so that SetCurValue sees a change and announces it, with 0 as the old value. A loaded
    // 0 that lies within the range is therefore not announced.
    m_CurValue = 0;
    SetCurValue(loaded);
  } else {
    // The range the layout gave may leave out the value it had.
    KeepValueInRange();
  }
  UIControl::OnLoaded(args);
}

void TrackBar::FinishClone() {
  const KeepAlive alive(*this);
  UIControl::FinishClone();
  // A flag left set would make a later OnLoaded reset the value to 0 and announce it again.
  m_LoadedValuePending = false;
  InvalidateThumb();
}

// --- properties ------------------------------------------------------------------------------------------------

void TrackBar::StoreShape(int& stored, int value, UIProperty& descriptor) {
  if (value == stored) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  stored = value;
  NotifyPropertyObservers(descriptor);
  Flags() |= FLAG_BACKGROUND_DIRTY;
  InvalidateThumb();
}

void TrackBar::SetMaxValue(int value) {
  const KeepAlive alive(*this);
  // Held around both steps, so an observer that fails in StoreShape does not keep the value from
  // being brought into the new range.
  const Script::FailureHold failures;
  StoreShape(m_MaxValue, value, TrackBarProperty::MaxValue);
  // With a value of 80, lowering the maximum to 50 moves the value to 50 and raises the event; a
  // value that still fits returns early.
  KeepValueInRange();
}

void TrackBar::SetMinValue(int value) {
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  StoreShape(m_MinValue, value, TrackBarProperty::MinValue);
  KeepValueInRange();
}

void TrackBar::KeepValueInRange() {
  // A layout's value waits for its whole range (OnLoaded).
  if (!IsLoading() && !IsReleasedDuringWalk()) SetCurValue(m_CurValue);
}

void TrackBar::SetOrientation(Orientation::TYPE orientation) {
  if (orientation == m_Orientation) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_Orientation = orientation;
  NotifyPropertyObservers(TrackBarProperty::Orientation);
  Flags() |= FLAG_BACKGROUND_DIRTY;
  InvalidateThumb();
}

void TrackBar::SetStepValue(int value) {
  // The step affects neither the range nor the thumb's place, so the value needs no new clamping.
  StoreProperty(m_StepValue, value, TrackBarProperty::StepValue, FLAG_BACKGROUND_DIRTY);
}

// --- thumb -----------------------------------------------------------------------------------------------------

float TrackBar::TrackLength() const {
  const Corvane::Size& size = GetRenderSize();
  return m_Orientation == Orientation::Horizontal ? size.width : size.height;
}

float TrackBar::ThumbLength() const {
  if (!m_Thumb) return 0.0f;
  const Corvane::Size& size = m_Thumb->GetRenderSize();
  return m_Orientation == Orientation::Horizontal ? size.width : size.height;
}

void TrackBar::InvalidateThumb() {
  // Placed at once: its size along the track is known, and the next
  // arrangement places it again.
  PlaceThumb();
  InvalidateUpdate(this);
}

void TrackBar::PlaceThumb() {
  if (!m_Thumb) return;
  // A track of 200 with a thumb of 20 and a ratio of 0.25 puts the thumb's near edge at 45.
  const float at = GetRatio() * (TrackLength() - ThumbLength());
  Vector2 point = m_Thumb->GetLayoutPoint();
  float& along = m_Orientation == Orientation::Horizontal ? point.x : point.y;
  if (along == at) return;
  along = at;
  m_Thumb->SetLayoutPoint(point);
}

void TrackBar::ArrangeChildren() {
  const KeepAlive alive(*this);
  UIControl::ArrangeChildren();
  // Must follow the generic arrangement, which places the thumb like any other child.
  PlaceThumb();
}

void TrackBar::ArrangeChild(UIControl* child) {
  const KeepAlive alive(*this);
  UIControl::ArrangeChild(child);
  if (child && child == m_Thumb.Get()) PlaceThumb();
}

// --- input -----------------------------------------------------------------------------------------------------

bool TrackBar::ValueAt(float along, int& value) const {
  const float free = TrackLength() - ThumbLength();
  // Written as a negation so that a NaN length is refused too, along with the zero that would
  // divide below.
  if (!(free > 0.0f)) return false;
  const double range = double(int64_t(m_MaxValue) - m_MinValue);
  // Half the thumb is taken off so that its centre lands on the point: at 100 on a track of 200
  // with a thumb of 20, the share is 90 / 180 = 0.5.
  const double share = (double(along) - ThumbLength() / 2.0) / double(free);
  const double offset = std::trunc(share * range + 0.5);
  // A pointer moved to no number (a script's) gives no value.
  if (std::isnan(offset)) return false;
  // Far outside the range the offset may pass any int: clamped here, the
  // setter clamps to the range.
  value = NarrowToInt(int64_t(m_MinValue) + int64_t(std::clamp(offset, -4.3e9, 4.3e9)));
  return true;
}

void TrackBar::OnMouseDown(UIMouseButtonEventArgs& args) {
  // Another button moves nothing: its press is the game's (a menu of its
  // own) and reaches the handlers.
  if (args.m_MouseKey != Mouse::LeftButton) return UIControl::OnMouseDown(args);
  const KeepAlive alive(*this);
  const Vector2 local = args.GetPosition(this);
  int value = 0;
  if (ValueAt(m_Orientation == Orientation::Horizontal ? local.x : local.y, value)) SetCurValue(value);
}

void TrackBar::OnThumbMouseMove(UIEventArgs* event) {
  if (!m_Thumb || !Desktop::HoldsLeftPress(m_Thumb.Get())) return;
  const KeepAlive alive(*this);
  const Vector2 local = static_cast<UIMouseEventArgs*>(event)->GetPosition(this);
  // Both ends stay reachable although the thumb's centre stops short of them: at 200 on that track
  // of 200, a range of 0..100 gives 106, which SetCurValue cuts to 100.
  const float along = std::clamp(m_Orientation == Orientation::Horizontal ? local.x : local.y, 0.0f, TrackLength());
  int value = 0;
  if (ValueAt(along, value)) SetCurValue(value);
}

// --- layout files and clones -----------------------------------------------------------------------------------

void TrackBar::LoadInnerControlsXML(const TiXmlElement* element) {
  if (!element) return;
  for (const TiXmlNode* node = element->FirstChild(); node; node = node->NextSibling()) {
    if (node->Type() == TiXmlNode::TINYXML_COMMENT) continue;
    const char* name = node->Value();
    const XmlWarningPlace at(node);
    if (!name || !*name) CORVANE_THROW(kEmptyInnerNode);
    const TiXmlElement* thumb = node->ToElement();
    // Text between the tags is no element, so it throws as well.
    if (!thumb || std::strcmp(name, kThumbElement) != 0)
      CORVANE_THROW(UnknownElementText(kUnknownInnerNode, node, {kThumbElement}));
    // Tested after the name checks, so a wrong layout throws even when there is no thumb to load.
    if (!m_Thumb) continue;
    const RefPointer<Button> held = m_Thumb;
    held->LoadXML(thumb);
  }
}

void TrackBar::SaveInnerControlsXML(TiXmlElement* element) {
  if (!element || !m_Thumb) return;
  auto inner = std::make_unique<TiXmlElement>(kInnerControlElement);
  m_Thumb->SaveXML(inner.get(), false);
  // LinkEndChild takes ownership; until then the unique_ptr frees the element if SaveXML throws.
  element->LinkEndChild(inner.release());
}

void TrackBar::SaveSubscribersAndChildrenXML(TiXmlElement* element) {
  SavePropertySubscribersXML(element);
  SaveEventSubscribersXML(element);
  // The thumb is written by SaveInnerControlsXML; saved here too, it would load as an extra
  // ordinary child.
  for (int i = 0; i < GetVisualChildrenCount(); ++i)
    if (Visual* child = GetVisualChild(i); child != m_Thumb.Get()) child->SaveXML(element, true);
}

void TrackBar::CloneChildrenTo(Visual* to) {
  if (!to) return;
  // Collected and held first, so the walk does not depend on the child list staying unchanged
  // while clones are made and added.
  std::vector<RefPointer<Visual>> children;
  for (int i = 0; i < GetVisualChildrenCount(); ++i)
    if (Visual* child = GetVisualChild(i); child != m_Thumb.Get()) children.emplace_back(child);
  for (const RefPointer<Visual>& child : children) to->AddChildDefault(child->Clone());
}

void TrackBar::CopyExtrasTo(Visual* clone) {
  auto* other = dynamic_cast<TrackBar*>(clone);
  if (!m_Thumb || !other || !other->m_Thumb) return;
  const UIPropertyTable* table = m_Thumb->GetPropertyTable();
  if (!table) return;
  for (const auto& entry : table->Entries()) {
    if (entry.first == "UID") continue;
    const std::string text = entry.second->Get(m_Thumb.Get());
    // An empty text is not passed on: the clone's thumb keeps what it already has for that
    // property.
    if (!text.empty()) entry.second->Set(other->m_Thumb.Get(), text);
  }
}

bool TrackBar::Keeps(const Visual* visual) const {
  return IsOrKeeps(m_Thumb.Get(), visual);
}

}  // namespace Glimmet
