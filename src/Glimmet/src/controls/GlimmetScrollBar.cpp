/*
 * Keeps a scroll position between a minimum and a maximum and shows it through three child
 * buttons: two at the ends and a thumb between them. Presses and drags on the parts arrive as
 * events, pass through the handlers to the direction's own overrides, and end in shared code that
 * takes a vertical flag. The position changes only in SetValue, which clamps it, moves the thumb
 * and raises ScrolledEvent. A changed range clamps the position again the same way and marks the
 * children for a new layout, at whose end PlaceBar works out the thumb from the current numbers.
 */
#include "GlimmetScrollBar.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "CorvaneException.h"
#include "GlimmetButton.h"
#include "GlimmetControlManager.h"
#include "GlimmetDesktop.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"
#include "XmlWarnings.h"

namespace Glimmet {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Vector2;

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(ScrollBar);
CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(HScrollBar);
CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(VScrollBar);

// Must stay ahead of the event and the rows, which take it as an argument while the statics are
// set up in order.
UIDeclaration ScrollBar::ms_Declaration{"ScrollBar"};
UIEventHandle ScrollBar::ScrolledEvent{ms_Declaration, "ScrollBar::ScrolledEvent"};
decltype(ScrollBarProperty::Maximum) ScrollBarProperty::Maximum{ScrollBar::ms_Declaration, "Maximum"};
decltype(ScrollBarProperty::Minimum) ScrollBarProperty::Minimum{ScrollBar::ms_Declaration, "Minimum"};
decltype(ScrollBarProperty::LargeChange) ScrollBarProperty::LargeChange{ScrollBar::ms_Declaration, "LargeChange"};
decltype(ScrollBarProperty::SmallChange) ScrollBarProperty::SmallChange{ScrollBar::ms_Declaration, "SmallChange"};
decltype(ScrollBarProperty::Value) ScrollBarProperty::Value{ScrollBar::ms_Declaration, "Value"};
decltype(ScrollBarProperty::BarAutoSize) ScrollBarProperty::BarAutoSize{ScrollBar::ms_Declaration, "BarAutoSize"};

namespace {

const char kInnerElement[] = "InnerControl";
const char kNoType[] = "an InnerControl child of ScrollBar without a type";
const char kNoName[] = "an InnerControl child of ScrollBar without Name";
const char kUnknownPart[] = "an InnerControl child ScrollBar does not know";
const char kPartType[] = "Button";
// MakePart gives the parts these names and LoadInnerControlsXML finds them by the same ones, so a
// layout that uses another name is refused.
const char kUpName[] = "UpButton";
const char kDownName[] = "DownButton";
const char kBarName[] = "Bar";

// Infinity minus infinity and any sum with a NaN give NaN, which equals nothing, so both fail the
// test.
bool IsFinite(float v) { return v - v == 0.0f; }

// The axis of a vector or a size.
float Along(bool vertical, const Vector2& v) { return vertical ? v.y : v.x; }
float Along(bool vertical, const Size& s) { return vertical ? s.height : s.width; }
// Replaces only the coordinate along the bar's direction, so moving the thumb keeps its offset
// across the track.
Vector2 With(bool vertical, const Vector2& v, float along) {
  return vertical ? Vector2(v.x, along) : Vector2(along, v.y);
}

// Gives null when there is no manager or it makes something other than a Button; the callers
// therefore test each part before using it.
RefPointer<Button> MakePart(const char* name) {
  UIControlManager* manager = UIControlManager::Instance();
  RefPointer<Button> part(manager ? dynamic_cast<Button*>(manager->CreateControl("Button")) : nullptr);
  if (!part) return part;
  part->SetName(name);
  return part;
}

}  // namespace

// --- ScrollBar ----------------------------------------------------------------------------------------------------

ScrollBar::ScrollBar() {
  Flags() |= FLAG_BAR_AUTO_SIZE;
  m_UpButton = MakePart(kUpName);
  m_DownButton = MakePart(kDownName);
  m_Bar = MakePart(kBarName);
  for (Button* part : {m_UpButton.Get(), m_DownButton.Get(), m_Bar.Get()}) {
    if (!part) continue;
    NoteKept(part);
    InsertChildAt(this, part, true);
  }
  if (m_Bar) {
    // The base class listens to its own parts and passes the events on to the overrides of the
    // horizontal or vertical bar. Each subscription made here has its counterpart in the
    // destructor.
    m_Bar->SubscribeEvent(MouseMoveEvent, {UIEventHandler(this, &ScrollBar::HandleBarMouseMove)});
    m_Bar->SubscribeEvent(MouseDownEvent, {UIEventHandler(this, &ScrollBar::HandleBarMouseDown)});
  }
  // The end buttons act on the press, not on the finished click.
  if (m_UpButton) m_UpButton->SubscribeEvent(MouseDownEvent, {UIEventHandler(this, &ScrollBar::HandleUpButtonDown)});
  if (m_DownButton)
    m_DownButton->SubscribeEvent(MouseDownEvent, {UIEventHandler(this, &ScrollBar::HandleDownButtonDown)});
}

ScrollBar::~ScrollBar() {
  // A script may keep a part after the bar is gone: it must call nothing
  // of the bar any more.
  if (m_Bar) {
    m_Bar->UnsubscribeEvent({UIEventHandler(this, &ScrollBar::HandleBarMouseMove)}, MouseMoveEvent);
    m_Bar->UnsubscribeEvent({UIEventHandler(this, &ScrollBar::HandleBarMouseDown)}, MouseDownEvent);
  }
  if (m_UpButton) m_UpButton->UnsubscribeEvent({UIEventHandler(this, &ScrollBar::HandleUpButtonDown)}, MouseDownEvent);
  if (m_DownButton)
    m_DownButton->UnsubscribeEvent({UIEventHandler(this, &ScrollBar::HandleDownButtonDown)}, MouseDownEvent);
  // A part that has been given another parent meanwhile is left where it is.
  for (Button* part : {m_UpButton.Get(), m_DownButton.Get(), m_Bar.Get()})
    if (part && part->GetVisualParent() == this) RemoveChildAt(this, part);
}

// The handlers take the general event type; arguments of another kind than the cast expects are
// dropped without effect.
void ScrollBar::HandleBarMouseDown(UIEventArgs* args) {
  if (auto* mouse = dynamic_cast<UIMouseButtonEventArgs*>(args)) OnBarMouseDown(*mouse);
}
void ScrollBar::HandleBarMouseMove(UIEventArgs* args) {
  if (auto* mouse = dynamic_cast<UIMouseEventArgs*>(args)) OnBarMouseMove(*mouse);
}
void ScrollBar::HandleUpButtonDown(UIEventArgs* args) {
  if (auto* mouse = dynamic_cast<UIMouseButtonEventArgs*>(args)) OnUpButtonClick(*mouse);
}
void ScrollBar::HandleDownButtonDown(UIEventArgs* args) {
  if (auto* mouse = dynamic_cast<UIMouseButtonEventArgs*>(args)) OnDownButtonClick(*mouse);
}

// --- properties ----------------------------------------------------------------------------------------------------

void ScrollBar::StoreRange(float& stored, float value, UIProperty& row) {
  // An unchanged or non-finite number is dropped before anything is told. Otherwise the new number
  // is stored first, so observers read it, and then a new layout is requested, since the thumb's
  // length and place depend on it. The position itself is not clamped here; that is left to the
  // callers that change the range.
  if (value == stored || !IsFinite(value)) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  stored = value;
  NotifyPropertyObservers(row);
  Flags() |= FLAG_CHILDREN_CHANGED;
  InvalidateUpdate(this);
}

void ScrollBar::SetMaximum(float maximum) {
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  StoreRange(m_Maximum, maximum, ScrollBarProperty::Maximum);
  KeepValueInRange();
}

// As with the maximum, the new limit is stored first and the position clamped after it. The bar is
// kept alive across both, because observers told by the first step may release it.
void ScrollBar::SetMinimum(float minimum) {
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  StoreRange(m_Minimum, minimum, ScrollBarProperty::Minimum);
  KeepValueInRange();
}

// Passing the stored position through SetValue again clamps it: at 80, with Maximum lowered from
// 100 to 50, it becomes 50 and ScrolledEvent is raised. A position still within the range ends in
// SetValue's equality test and raises nothing.
void ScrollBar::KeepValueInRange() {
  // A list that got shorter must not leave its position past the end, read
  // by the game and drawn past the track.
  if (!IsReleasedDuringWalk()) SetValue(m_Value);
}
void ScrollBar::SetLargeChange(float change) { StoreRange(m_LargeChange, change, ScrollBarProperty::LargeChange); }
void ScrollBar::SetSmallChange(float change) { StoreRange(m_SmallChange, change, ScrollBarProperty::SmallChange); }

void ScrollBar::SetMaxMinimum(float maximum, float minimum) {
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  // The value is brought into the new range once, not into the half-made
  // one between the two.
  StoreRange(m_Maximum, maximum, ScrollBarProperty::Maximum);
  // From 0..100 at position 50 to -100..-50, the position goes straight to -50 with one event.
  // SetMaximum followed by SetMinimum would take it to 0 first and raise two.
  StoreRange(m_Minimum, minimum, ScrollBarProperty::Minimum);
  KeepValueInRange();
}

// Neither number limits the position, so no clamping follows.
void ScrollBar::SetLargeSmallChange(float largeChange, float smallChange) {
  const KeepAlive alive(*this);
  SetLargeChange(largeChange);
  SetSmallChange(smallChange);
}

// Zero stands for no known span, and ValueDistance then leaves distances as they are; a negative
// or non-finite span is stored as zero too.
void ScrollBar::SetScrolledSpan(float span) { m_ScrolledSpan = IsFinite(span) && span > 0.0f ? span : 0.0f; }

// Converts a distance in the scrolled content into units of the position. With a span of 200 and a
// range of 0..100, a distance of 20 becomes 10. Without a span or a usable range it is returned
// unchanged.
float ScrollBar::ValueDistance(float distance) const {
  const float range = m_Maximum - m_Minimum;
  if (!(m_ScrolledSpan > 0.0f) || !(range > 0.0f) || !IsFinite(range)) return distance;
  return distance * (range / m_ScrolledSpan);
}

// Switching this off does not restore an earlier length: PlaceBar merely stops setting one and
// works with the size the layout gives the thumb.
void ScrollBar::SetBarAutoSize(bool autoSize) {
  if (autoSize == GetBarAutoSize()) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  SetFlag(FLAG_BAR_AUTO_SIZE, autoSize);
  NotifyPropertyObservers(ScrollBarProperty::BarAutoSize);
  Flags() |= FLAG_CHILDREN_CHANGED;
  InvalidateUpdate(this);
}

void ScrollBar::SetValue(float value) {
  if (!IsFinite(value)) return;
  // The minimum is applied last and so wins in an inverted range: with Maximum 10 and Minimum 20,
  // a request for 15 gives 20.
  value = std::max(std::min(value, m_Maximum), m_Minimum);
  if (value == m_Value) return;
  // The handlers may let the bar go: it stays until the raise is over.
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  UIScrollBarEventArgs args;
  args.m_pControl = this;
  args.m_OldValue = m_Value;
  args.m_NewValue = value;
  // Stored before anyone is told, so that observers, the thumb's placing and the event's handlers
  // all read the new position. The event comes last, when the thumb already stands at its new
  // place.
  m_Value = value;
  NotifyPropertyObservers(ScrollBarProperty::Value);
  UpdateBarPosition();
  // The thumb's handlers may have freed the bar: no event then.
  if (IsReleasedDuringWalk()) return;
  OnScrolled(args);
}

void ScrollBar::OnScrolled(UIScrollBarEventArgs& args) { RaiseEvent(ScrolledEvent, &args); }

// --- inner parts ---------------------------------------------------------------------------------------------------

void ScrollBar::LoadInnerControlsXML(const TiXmlElement* element) {
  // Applies each child element to the existing part of that Name rather than creating controls, so
  // the order of the children does not matter and a part left out keeps its settings. An unknown
  // type or name throws; parts loaded before that keep what they were given.
  if (!element) return;
  const KeepAlive alive(*this);
  for (const TiXmlNode* node = element->FirstChild(); node; node = node->NextSibling()) {
    // Comments and stray text are nothing of the layout.
    const TiXmlElement* child = node->ToElement();
    if (!child) continue;
    const char* type = child->Value();
    const XmlWarningPlace at(child);
    if (!type || !*type) CORVANE_THROW(kNoType);
    const char* name = child->Attribute("Name");
    if (!name) CORVANE_THROW(kNoName);
    Button* part = nullptr;
    if (std::strcmp(type, kPartType) == 0) {
      if (std::strcmp(name, kUpName) == 0) part = m_UpButton.Get();
      else if (std::strcmp(name, kDownName) == 0) part = m_DownButton.Get();
      else if (std::strcmp(name, kBarName) == 0) part = m_Bar.Get();
    }
    if (!part) {
      if (std::strcmp(type, kPartType) != 0) CORVANE_THROW(UnknownElementText(kUnknownPart, child, {kPartType}));
      // A Button whose Name is none of the three parts'.
      CORVANE_THROW(UnknownNameText(kUnknownPart, "Button Name=", name, {kUpName, kDownName, kBarName}));
    }
    // Keeps the part alive while its own loading runs.
    const RefPointer<Button> held(part);
    part->LoadXML(child);
  }
}

void ScrollBar::SaveInnerControlsXML(TiXmlElement* element) {
  if (!element) return;
  // Owned here until LinkEndChild takes it over, so the element is freed if saving a part throws.
  auto inner = std::make_unique<TiXmlElement>(kInnerElement);
  for (Button* part : {m_UpButton.Get(), m_DownButton.Get(), m_Bar.Get()})
    if (part) part->SaveXML(inner.get(), false);
  element->LinkEndChild(inner.release());
}

// Copies part by part into the other bar's own buttons; the two bars never share a part.
void ScrollBar::CopyInnerControls(ScrollBar* other) {
  if (!other) return;
  CopyPropertiesTo(m_UpButton.Get(), other->m_UpButton.Get());
  CopyPropertiesTo(m_DownButton.Get(), other->m_DownButton.Get());
  CopyPropertiesTo(m_Bar.Get(), other->m_Bar.Get());
}

void ScrollBar::CopyExtrasTo(Visual* clone) {
  if (auto* other = dynamic_cast<ScrollBar*>(clone)) CopyInnerControls(other);
}

void ScrollBar::BuildBackgroundLayer() { DrawBackground(); }

// --- layout and input, both directions ----------------------------------------------------------------------

void ScrollBar::ArrangeChildren() {
  const KeepAlive alive(*this);
  const Size& own = GetRenderSize();
  const Rect available(0.0f, 0.0f, own.width, own.height);
  // Held: a part told of its new size runs its handlers.
  const RefPointer<Button> parts[] = {m_UpButton, m_DownButton, m_Bar};
  for (const RefPointer<Button>& part : parts) {
    if (!part) continue;
    Vector2 at;
    Size size;
    part->CalculateChildLayout(available, at, size);
    part->MarkLaidOut();
    part->SetLayoutPoint(at);
    part->SetRenderSize(size);
  }
  // Must follow the loop: PlaceBar reads the first button's size, the last button's place and the
  // thumb's size, which have only now been set.
  UpdateBarPosition();
}

// Whichever child changed, the whole bar is arranged, because the thumb's place depends on both
// end buttons.
void ScrollBar::ArrangeChild(UIControl*) { arrange(); }

// Works out the thumb's length and place along the track between the end buttons. For a bar 100
// long with buttons of 20, top is 20, bottom 80 and the track 60. With a range of 0..100,
// LargeChange 10 and position 50, the thumb is 10 / 100 * 60 = 6 long and starts at 20 + 0.5 * (60
// - 6) = 47.
void ScrollBar::PlaceBar(bool vertical) {
  if (!m_UpButton || !m_DownButton || !m_Bar) return;
  const float top = Along(vertical, m_UpButton->GetRenderSize());
  const float bottom = Along(vertical, m_DownButton->GetLayoutPoint());
  // A bar shorter than its two buttons has a track of zero, not a negative one.
  const float track = std::max(bottom - top, 0.0f);
  const float range = m_Maximum - m_Minimum;
  const Vector2& translate = m_Bar->GetTranslate();
  if (!(range > 0.0f) || !IsFinite(range)) {
    // No length or place follows from an empty or inverted range: the bar
    // stays, kept inside its track.
    const float length = std::min(Along(vertical, m_Bar->GetRenderSize()), track);
    const float at = std::min(std::max(Along(vertical, translate), top), top + track - length);
    m_Bar->SetTranslateVector(With(vertical, translate, at));
    return;
  }
  if (GetBarAutoSize()) {
    const float page = std::max(std::min(m_LargeChange, m_Maximum), m_Minimum);
    const float length = std::min(page / range * track, track);
    if (vertical) m_Bar->SetRenderHeight(length);
    else m_Bar->SetRenderWidth(length);
  }
  // Read back from the thumb, so the same formula serves an automatic length and a fixed one.
  const float length = Along(vertical, m_Bar->GetRenderSize());
  // A Value left outside a range changed since shows at the track's end.
  const float ratio = std::min(std::max((m_Value - m_Minimum) / range, 0.0f), 1.0f);
  // Only the track less the thumb's own length is free to travel; at ratio 1 the thumb's end meets
  // the last button.
  m_Bar->SetTranslateVector(With(vertical, translate, top + ratio * (track - length)));
}

// Moves the position by one page towards the press. With the thumb starting at 47 and a page of
// 10, a press at 30 takes position 50 to 40 and a press at 70 takes it to 60; SetValue stops it at
// the limits.
void ScrollBar::PageTowards(bool vertical, UIMouseButtonEventArgs& args) {
  // Another button pages nothing and reaches the bar's handlers.
  if (args.m_MouseKey != Mouse::LeftButton) return UIControl::OnMouseDown(args);
  const KeepAlive alive(*this);
  args.m_bHandled = true;
  const Vector2 at = args.GetPosition(this);
  if (!m_Bar || !IsFinite(at.x) || !IsFinite(at.y)) return;
  const float page = ValueDistance(m_LargeChange);
  if (Along(vertical, m_Bar->GetTranslate()) > Along(vertical, at)) SetValue(m_Value - page);
  else SetValue(m_Value + page);
}

// Records where the cursor and the thumb stood at the press. DragBar measures from these two
// numbers, so the thumb does not jump to the cursor.
void ScrollBar::PressBar(bool vertical, UIMouseButtonEventArgs& args) {
  if (args.m_MouseKey != Mouse::LeftButton || !m_Bar) return;
  const Vector2 at = args.GetPosition(this);
  if (IsFinite(at.x) && IsFinite(at.y)) m_PressCursor = Along(vertical, at);
  m_PressTranslate = Along(vertical, m_Bar->GetTranslate());
  args.m_bHandled = true;
}

// Turns the cursor's way since the press into a place and the place into a position. With the
// numbers from PlaceBar, a press at 50 dragged to 63.5 puts the thumb at 47 + 13.5 = 60.5; its
// start may run from 20 to 74, so the ratio is 40.5 / 54 = 0.75 and the position 75.
void ScrollBar::DragBar(bool vertical, UIMouseEventArgs& args) {
  if (!m_Bar || !m_UpButton || !m_DownButton || !Desktop::HoldsLeftPress(m_Bar.Get())) return;
  const KeepAlive alive(*this);
  args.m_bHandled = true;
  const Vector2 at = args.GetPosition(this);
  if (!IsFinite(at.x) || !IsFinite(at.y)) return;
  const float top = Along(vertical, m_UpButton->GetRenderSize());
  const float bottom = Along(vertical, m_DownButton->GetLayoutPoint()) - Along(vertical, m_Bar->GetRenderSize());
  const float place = std::min(std::max(m_PressTranslate + (Along(vertical, at) - m_PressCursor), top), bottom);
  // Moved here as well, since SetValue returns before placing the thumb when the position comes
  // out unchanged.
  m_Bar->SetTranslateVector(With(vertical, m_Bar->GetTranslate(), place));
  // A thumb that fills its track has no way to travel; the test avoids dividing zero by zero and
  // gives the minimum.
  const float ratio = bottom == top ? 0.0f : (place - top) / (bottom - top);
  SetValue(m_Minimum + ratio * (m_Maximum - m_Minimum));
}

// Up means towards Minimum, in both directions. The step stops at the limit, so a press at the end
// of the range changes nothing, though it still counts as handled.
void ScrollBar::Step(bool up, UIMouseButtonEventArgs& args) {
  if (args.m_MouseKey != Mouse::LeftButton) return;
  const KeepAlive alive(*this);
  args.m_bHandled = true;
  const float step = ValueDistance(m_SmallChange);
  const float value = up ? std::max(m_Value - step, m_Minimum) : std::min(m_Value + step, m_Maximum);
  if (value != m_Value) SetValue(value);
}

// --- HScrollBar and VScrollBar ----------------------------------------------------------------------------------

namespace {

// The parts of a new bar: buttons 20 x 20 at the two ends, the bar across
// the whole breadth of the track.
void LayOutParts(ScrollBar& bar, bool vertical) {
  // Only the end buttons get a fixed size. The thumb is stretched across the track, while its
  // length and place along it come from PlaceBar.
  for (Button* button : {bar.GetInnerUpButton(), bar.GetInnerDownButton()})
    if (button) button->SetSize(20.0f, 20.0f);
  if (vertical) {
    if (Button* up = bar.GetInnerUpButton()) up->SetVertical(ControlLayout::V_TOP);
    if (Button* down = bar.GetInnerDownButton()) down->SetVertical(ControlLayout::V_BOTTOM);
    if (Button* thumb = bar.GetInnerBar()) thumb->SetHorizontal(ControlLayout::H_STRETCH);
  } else {
    if (Button* up = bar.GetInnerUpButton()) up->SetHorizontal(ControlLayout::H_LEFT);
    if (Button* down = bar.GetInnerDownButton()) down->SetHorizontal(ControlLayout::H_RIGHT);
    if (Button* thumb = bar.GetInnerBar()) thumb->SetVertical(ControlLayout::V_STRETCH);
  }
}

}  // namespace

// The base constructor has already made the parts, so they can be laid out here. The starting size
// leaves a track of 60 between the two buttons.
HScrollBar::HScrollBar() {
  SetSize(100.0f, 20.0f);
  LayOutParts(*this, false);
}
HScrollBar::~HScrollBar() = default;
void HScrollBar::OnMouseDown(UIMouseButtonEventArgs& args) { PageTowards(false, args); }
void HScrollBar::UpdateBarPosition() { PlaceBar(false); }
void HScrollBar::OnBarMouseDown(UIMouseButtonEventArgs& args) { PressBar(false, args); }
void HScrollBar::OnBarMouseMove(UIMouseEventArgs& args) { DragBar(false, args); }
// The up button is the left one here, so it steps towards Minimum.
void HScrollBar::OnUpButtonClick(UIMouseButtonEventArgs& args) { Step(true, args); }
void HScrollBar::OnDownButtonClick(UIMouseButtonEventArgs& args) { Step(false, args); }

// The same set-up turned by a quarter: breadth and length change places, and the up button sits at
// the top.
VScrollBar::VScrollBar() {
  SetSize(20.0f, 100.0f);
  LayOutParts(*this, true);
}
VScrollBar::~VScrollBar() = default;
void VScrollBar::OnMouseDown(UIMouseButtonEventArgs& args) { PageTowards(true, args); }
void VScrollBar::UpdateBarPosition() { PlaceBar(true); }
void VScrollBar::OnBarMouseDown(UIMouseButtonEventArgs& args) { PressBar(true, args); }
void VScrollBar::OnBarMouseMove(UIMouseEventArgs& args) { DragBar(true, args); }
void VScrollBar::OnUpButtonClick(UIMouseButtonEventArgs& args) { Step(true, args); }
void VScrollBar::OnDownButtonClick(UIMouseButtonEventArgs& args) { Step(false, args); }

// True for the three parts and also for whatever a part keeps in its turn.
bool ScrollBar::Keeps(const Visual* visual) const {
  return IsOrKeeps(m_UpButton.Get(), visual) || IsOrKeeps(m_DownButton.Get(), visual) || IsOrKeeps(m_Bar.Get(), visual);
}

}  // namespace Glimmet
