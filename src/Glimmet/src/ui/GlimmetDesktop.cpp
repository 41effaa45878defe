#include "GlimmetDesktop.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "CorvaneException.h"
#include "CorvaneHotPath.h"
#include "CorvaneTimeSystem.h"
#include "CorvaneWarning.h"
#include "GlimmetConverter.h"
#include "GlimmetGraphicsContext.h"
#include "GlimmetMouseCursor.h"
#include "GlimmetRenderer.h"
#include "GlimmetTouch.h"
#include "GlimmetUIClassRegistry.h"
#include "GlimmetUICamera.h"
#include "GlimmetUIServices.h"
#include "GlimmetUIValue.h"
#include "ScriptCore.h"
#include "ScriptFailureHold.h"
#include "XmlWarnings.h"

namespace Glimmet {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Transform2;
using Corvane::Vector2;

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(Desktop);

// --- the declaration: the desktop's catalogue rows and events ----------------------------------

UIDeclaration Desktop::ms_Declaration{"Desktop"};
UIEventHandle Desktop::DragStartEvent{ms_Declaration, "Desktop::DragStartEvent"};
UIEventHandle Desktop::DragDropEvent{ms_Declaration, "Desktop::DragDropEvent"};
UIEventHandle Desktop::DragDropCancelEvent{ms_Declaration, "Desktop::DragDropCancelEvent"};
decltype(DesktopProperty::ClickBringToFront) DesktopProperty::ClickBringToFront{
    Desktop::ms_Declaration, "ClickBringToFront"};
decltype(DesktopProperty::ShowTooltip) DesktopProperty::ShowTooltip{Desktop::ms_Declaration, "ShowTooltip"};

namespace {

const char* const kUnknownButton = "an unknown system key";
constexpr int kUnknownButtonLine = 1556;
const char* const kEmptyInnerNode = "an InnerControl child of Desktop without a type";
constexpr int kEmptyInnerNodeLine = 1657;
const char* const kUnknownInnerNode = "an InnerControl child Desktop does not know";
constexpr int kUnknownInnerNodeLine = 1667;
const char* const kInnerControlElement = "InnerControl";
const char* const kSimpleTooltipType = "SimpleTooltip";
// Moves of the focus or the keys that handlers make inside the events of
// other moves, nested: past these, handlers pass them round without end (a
// lost handler taking them back, a got handler passing them on), and the
// move is a script error well before the script's calls nest too deep.
constexpr int kMaxNestedFocusMoves = 16;
const char* const kFocusMovesWithoutEnd =
    "focus handlers pass the focus or the keys round without end: 16 moves nested";
// A move to a control of another desktop: "FocusControl = TextBox 'E': it
// lies under 'D2', not under 'D'; the focus stays where it is".
const char* const kFocusControlName = "FocusControl";
const char* const kKeyFocusControlName = "KeyFocusControl";
const char* const kUnderAnotherDesktop = ": it lies under ";
const char* const kNotUnderThisDesktop = ", not under ";
const char* const kFocusStays = "; the focus stays where it is";
// The keys given to a control that cannot hear them end the same way:
// "KeyFocusControl = TextBox 'B': it is disabled; the keys stay where they
// are" (the reasons are KeyHearing's).
const char* const kKeysStay = "; the keys stay where they are";
const char* const kUnnamedDesktop = "an unnamed desktop";

// A modifier key: its own down bit, its partner's, and the SystemKey bit of
// the pair.
struct ModifierKey {
  uint32_t scanCode;
  uint64_t own;
  uint64_t other;
  uint32_t systemKey;
};

const ModifierKey kModifierKeys[] = {
    {42, Desktop::FLAG_LEFT_SHIFT, Desktop::FLAG_RIGHT_SHIFT, Desktop::Shift},
    {54, Desktop::FLAG_RIGHT_SHIFT, Desktop::FLAG_LEFT_SHIFT, Desktop::Shift},
    {29, Desktop::FLAG_LEFT_CONTROL, Desktop::FLAG_RIGHT_CONTROL, Desktop::Control},
    {157, Desktop::FLAG_RIGHT_CONTROL, Desktop::FLAG_LEFT_CONTROL, Desktop::Control},
    {56, Desktop::FLAG_LEFT_ALT, Desktop::FLAG_RIGHT_ALT, Desktop::Alt},
    {184, Desktop::FLAG_RIGHT_ALT, Desktop::FLAG_LEFT_ALT, Desktop::Alt},
};

MouseClickTrackerImpl::Clock g_Clock = nullptr;

// Whether a press gives any control the keyboard focus (without a running
// interface, as with one that has not been told otherwise).
bool PressesGiveFocus() {
  const UIServices* ui = UIServices::Instance();
  return !ui || ui->GetFocusable();
}

// "TextBox 'E'", or the type alone for a control without a name.
std::string Described(const UIControl& control) {
  const char* type = control.GetTypeNameForMessages();
  std::string text = type ? type : "control";
  if (!control.GetName().empty()) text += " '" + control.GetName() + "'";
  return text;
}

// The places of a visual and of its ancestors among their siblings, from
// the top of its tree down: visuals of one tree compare in the order the
// tree draws them, an ancestor before its descendants.
std::vector<size_t> TreePlace(const Visual* visual) {
  std::vector<size_t> place;
  for (const Visual *v = visual, *parent; (parent = v->GetVisualParent()) != nullptr; v = parent) {
    size_t at = 0;
    for (auto it = parent->GetVisualChildrenBegin(); it != parent->GetVisualChildrenEnd() && it->Get() != v; ++it) ++at;
    place.push_back(at);
  }
  std::reverse(place.begin(), place.end());
  return place;
}

// The desktops that have opened pop-ups, while they live. A frame of any
// desktop has each of them forget what left it: the desktop a bar left
// with a sub-menu open may never draw again. Never freed: a desktop may
// outlive the program's statics.
std::vector<Desktop*>& PopupDesktops() {
  static auto* const desktops = new std::vector<Desktop*>();
  return *desktops;
}

// The desktops that have told controls GotFocus or GotKeyboardFocus,
// while they live. A control taken with them to another desktop has heard
// them from the first: the second takes that over instead of telling it
// again, and answers it with the lost event when the focus leaves it
// there. Never freed, as PopupDesktops.
std::vector<Desktop*>& HeardDesktops() {
  static auto* const desktops = new std::vector<Desktop*>();
  return *desktops;
}

void NoteTelling(Desktop* desktop) {
  std::vector<Desktop*>& telling = HeardDesktops();
  if (std::find(telling.begin(), telling.end(), desktop) == telling.end()) telling.push_back(desktop);
}

// A control that heard GotFocus (or, with `keys`, GotKeyboardFocus) from a
// desktop that let go of it while it lived on elsewhere: the desktop went
// or left the interface, and can tell it nothing any more.
struct OwedLost {
  std::unique_ptr<WatchedPointer<UIControl>> control;
  bool keys;
};
// Those controls, innermost first, until a frame tells them their lost
// events or a desktop that gives them the focus or the keys takes them
// over. Never freed, as PopupDesktops.
std::vector<OwedLost>& OwedLostEvents() {
  static auto* const owed = new std::vector<OwedLost>();
  return *owed;
}

// Pop-ups a desktop forgets while they still show, each with the control
// that closes it.
using Closing = std::vector<std::pair<RefPointer<UIControl>, RefPointer<UIControl>>>;

// A pop-up forgotten while it shows is closed by its opener (by its scope
// when the opener went), as a press outside would close it, unless the
// desktop it lies under now has it open itself: forgotten open, it would
// show again unregistered (put back, or on the desktop its control joins).
void NoteClosing(UIControl* popup, UIControl* opener, UIControl* scope, Closing& closing) {
  if (!popup || !popup->IsVisible()) return;
  UIControl* closer = opener ? opener : scope;
  const Desktop* under = Desktop::Of(popup);
  if (closer && !(under && under->IsPopupOpen(popup))) closing.emplace_back(closer, popup);
}

void Close(const Closing& closing) {
  for (const auto& [closer, popup] : closing) closer->DismissPopup(popup.Get());
}

// Arguments of a routed event: the handled flag clear, the control where
// the event arose, no current control yet.
template <typename Args>
Args RoutedArgs(UIControl* original) {
  Args args(original);
  args.m_pControl = nullptr;
  return args;
}

// The end of a move a script may have made (its FocusControl or
// KeyFocusControl, a press it hands the desktop), where the move's hold
// hands its first failure on. A script that made the move gets a failing
// handler's own text, as the script error it was: the description of the
// engine exception that carries it, not the engine's report ("An exception
// has been thrown!" and the engine's file), which is no script's text.
// Anything else, and any failure with no script calling (a player's
// click), goes on as it is.
template <typename F>
void HandOnToScript(F&& move) {
  try {
    move();
  } catch (const Corvane::Exception& failure) {
    if (!Script::CallingState()) throw;
    throw Script::LuaError(failure.GetDescription());
  }
}

// A handler's failure in a move, kept by the move's hold in the form a
// calling script gets it: it goes on at the move's end, or at the end of
// the work or the script's call that holds the move's failures in turn.
template <typename F>
void RunForScript(Script::FailureHold& failures, F&& work) {
  failures.Run([&] { HandOnToScript(work); });
}

}  // namespace

// --- the click tracker ------------------------------------------------------------------------

MouseClickTrackerImpl::Entry* MouseClickTrackerImpl::GetEntry(int button) {
  return button >= 0 && button < Mouse::MouseButtonCount ? &m_Entries[button] : nullptr;
}

uint64_t MouseClickTrackerImpl::Now() { return uint64_t(g_Clock ? g_Clock() : Corvane::TimeSystem::GetMilliseconds()); }

float MouseClickTrackerImpl::GetElapsedSeconds(const Entry& entry) {
  return float(int64_t(Now() - entry.timeStamp)) * 0.001f;
}

void MouseClickTrackerImpl::SetClock(Clock clock) { g_Clock = clock; }

void MouseClickTrackerImpl::Clear() {
  for (Entry& entry : m_Entries) entry.control.Reset();
}

// --- references -------------------------------------------------------------------------------

Desktop::ControlRef& Desktop::ControlRef::operator=(ControlRef&& other) noexcept {
  if (this != &other) {
    Reset();
    m_Control = other.m_Control;
    m_Counted = other.m_Counted;
    other.m_Control = nullptr;
    other.m_Counted = false;
  }
  return *this;
}

CORVANE_HOT_PATH
void Desktop::ControlRef::Set(UIControl* control, const Desktop* owner) {
  if (control == m_Control) return;
  const bool counted = control && control != owner;
  if (counted) control->IncRefCountOnOneThread();
  UIControl* old = m_Control;
  const bool oldCounted = m_Counted;
  m_Control = control;
  m_Counted = counted;
  if (oldCounted) old->DecRefCountOnOneThread();
}

void Desktop::ControlRef::Reset() {
  UIControl* old = m_Control;
  const bool oldCounted = m_Counted;
  m_Control = nullptr;
  m_Counted = false;
  // (Counted implies a control; the test of both keeps the optimiser from
  // warning of a write through null.)
  if (oldCounted && old) old->DecRefCountOnOneThread();
}

// --- passes -------------------------------------------------------------------------------------

struct Desktop::PassStorage {
  // In the order taken; a vector whose room stays from pass to pass.
  std::vector<KeepAlive> holds;
  // Each route apart: one stays where it is while the pass makes more.
  std::vector<std::unique_ptr<Route>> routes;
  size_t routesInUse = 0;
};

// A move of the focus or of the keys while its events run. A handler of
// them may move them again: during the lost walk of a move not yet
// decided, its move decides where they go (it stands in for the move that
// raised the event, which goes no further but to tell the rest of the old
// route it lost them), and counts as that move; any other is a move of its
// own, nested, and counted. Past the bound, a counted move is a script
// error before any change, and so is every move until the outermost one
// ends: the moves it interrupted go on to their ends, and their handlers
// start no new rounds.
struct Desktop::Move {
  Move(Desktop& desktop, Move*& slot, bool counted) : m_Desktop(desktop), m_Slot(slot), m_Outer(slot) {
    Move* outer = slot;
    deciding = outer && outer->losing && !outer->decided;
    m_Counted = counted && !deciding;
    if (m_Desktop.m_RunningMoves > 0 && m_Desktop.m_MovesWithoutEnd)
      CORVANE_THROW_SILENT_AT(__LINE__, kFocusMovesWithoutEnd);
    if (m_Counted && m_Desktop.m_NestedMoves >= kMaxNestedFocusMoves) {
      m_Desktop.m_MovesWithoutEnd = true;
      CORVANE_THROW(kFocusMovesWithoutEnd);
    }
    if (outer) {
      outer->moved = true;
      outer->decided = outer->decided || deciding;
    }
    m_Desktop.m_NestedMoves += m_Counted ? 1 : 0;
    ++m_Desktop.m_RunningMoves;
    slot = this;
  }
  ~Move() {
    m_Slot = m_Outer;
    m_Desktop.m_NestedMoves -= m_Counted ? 1 : 0;
    if (--m_Desktop.m_RunningMoves == 0) m_Desktop.m_MovesWithoutEnd = false;
  }
  Move(const Move&) = delete;
  Move& operator=(const Move&) = delete;

  // A handler's move without events (to none) decides or stops the
  // innermost move as any other would.
  static void Note(Move* innermost) {
    if (!innermost) return;
    innermost->moved = true;
    innermost->decided = innermost->decided || innermost->losing;
  }

  // This move decides the one whose lost walk runs.
  bool deciding = false;
  // Its lost walk runs.
  bool losing = true;
  // A handler moved them during its lost walk: where they go is decided.
  bool decided = false;
  // A handler moved them at all.
  bool moved = false;

 private:
  Desktop& m_Desktop;
  Move*& m_Slot;
  Move* const m_Outer;
  bool m_Counted = false;
};

// One input pass: the desktop and every control it calls stay alive until
// the pass ends (a control whose last reference goes meanwhile is deleted
// then), and each route it walks is its own.
class Desktop::Pass {
 public:
  explicit Pass(Desktop& desktop) : m_Self(desktop), m_Desktop(desktop) {
    // A desktop taken off the interface and put back takes input again.
    if (desktop.m_PassesInUse == 0) desktop.m_LetGo = false;
    if (desktop.m_PassesInUse == desktop.m_PassPool.size()) GrowPool(desktop);
    m_Storage = desktop.m_PassPool[desktop.m_PassesInUse++].get();
  }
  ~Pass() {
    // The controls first, in the order taken; the desktop, held apart,
    // last.
    m_Storage->holds.clear();
    for (size_t i = 0; i < m_Storage->routesInUse; ++i) m_Storage->routes[i]->clear();
    m_Storage->routesInUse = 0;
    --m_Desktop.m_PassesInUse;
  }
  Pass(const Pass&) = delete;
  Pass& operator=(const Pass&) = delete;

  // The desktop is held apart for the whole pass: a hold of it here would
  // end before that one and change nothing.
  template <typename T>
  T* Hold(T* visual) {
    if (visual && visual != &m_Desktop) m_Storage->holds.emplace_back(*visual);
    return visual;
  }

  // Raise the named event method on each element of the route from the
  // outermost (tunnel) or from the first (bubble), pointing m_pControl at
  // each, until one leaves the arguments handled; whether one did. A
  // handler that took the desktop away (destroyed it, or took it off the
  // interface) ends the walk as a handled one.
  template <typename Args>
  bool Tunnel(const Route& route, void (UIControl::*method)(Args&), Args& args) const {
    for (size_t i = route.size(); i-- > 0;) {
      args.m_pControl = route[i];
      (route[i]->*method)(args);
      if (args.m_bHandled || m_Desktop.Gone()) return true;
    }
    return false;
  }
  template <typename Args>
  bool Bubble(const Route& route, void (UIControl::*method)(Args&), Args& args) const {
    for (UIControl* control : route) {
      args.m_pControl = control;
      (control->*method)(args);
      if (args.m_bHandled || m_Desktop.Gone()) return true;
    }
    return false;
  }

  // The control and its visual ancestors, held; with `enabledOnly`, up to
  // (not including) the first disabled one, and empty when the control
  // itself is disabled. Plain visuals on the way are skipped.
  const Route& RouteFrom(Visual* visual, bool enabledOnly) {
    Route& route = NewRoute();
    for (Visual* v = visual; v; v = v->GetVisualParent()) {
      UIControl* control = UIControl::CastIfKindOf(v);
      if (!control) continue;
      if (enabledOnly && !control->GetEnable()) break;
      route.push_back(Hold(control));
    }
    return route;
  }
  // The route of the pointer's press, moves under it, release and wheel: a
  // disabled control takes none of them, but the enabled controls above it
  // hear them as a press on their bare part (a scroll panel drags and
  // scrolls over its greyed buttons, a window comes to the front). So the
  // enabled route of the first enabled control at or above it; for an
  // enabled control, its own.
  const Route& PointerRouteFrom(Visual* visual) {
    Visual* from = visual;
    for (; from; from = from->GetVisualParent())
      if (const UIControl* control = UIControl::CastIfKindOf(from); control && control->GetEnable()) break;
    return RouteFrom(from, true);
  }
  // A key's route from a holder that hears it: the holder and the
  // controls above it that hear keys (KeyHearing). They all show, lie on
  // the desktop and (the desktop aside) inside a modal control with the
  // holder, so a disabled one (a panel greyed alone) is the only one
  // passed over: the desktop always hears what its holders leave.
  const Route& KeysRouteFrom(UIControl* holder) {
    Route& route = NewRoute();
    for (Visual* v = holder; v; v = v->GetVisualParent()) {
      UIControl* control = UIControl::CastIfKindOf(v);
      if (control && (control == &m_Desktop || control->GetEnable())) route.push_back(Hold(control));
      if (v == &m_Desktop) break;
    }
    return route;
  }

 private:
  Route& NewRoute() {
    if (m_Storage->routesInUse == m_Storage->routes.size()) AddRoute(*m_Storage);
    return *m_Storage->routes[m_Storage->routesInUse++];
  }
  // The growth of the pool and of a pass's routes, apart: it happens in
  // the first few passes only, and inline it would weigh on every pass.
  [[gnu::noinline]] static void GrowPool(Desktop& desktop) {
    desktop.m_PassPool.push_back(std::make_unique<PassStorage>());
  }
  [[gnu::noinline]] static void AddRoute(PassStorage& storage) { storage.routes.push_back(std::make_unique<Route>()); }

  KeepAlive m_Self;
  Desktop& m_Desktop;
  PassStorage* m_Storage;
};

// --- construction -------------------------------------------------------------------------------

Desktop::Desktop() : m_ClickTracker(std::make_unique<MouseClickTrackerImpl>()) {
  Data().size = Size(kDefaultWidth, kDefaultHeight);
  Flags() |= FLAG_CLICK_BRING_TO_FRONT;
  if (IRenderer* renderer = GraphicsContext::GetRenderer()) {
    ICamera* camera = renderer->CreateUICamera();
    if (auto* uiCamera = dynamic_cast<UICamera*>(camera)) {
      m_Camera = uiCamera;
      m_Camera->SetOwner(this);
      m_Camera->SetAspect(kDefaultWidth / kDefaultHeight);
      m_Camera->SetOrthographicSize(kDefaultHeight * 0.5f);
    } else {
      delete camera;
    }
  }
  const UIClassRegistry* registry = UIClassRegistry::Instance();
  if (UIControl* tooltip = registry ? registry->CreateControl(kSimpleTooltipType) : nullptr) {
    m_SimpleTooltip = tooltip;
    tooltip->SetVisibility(Visibility::Hidden);
    m_DefaultTooltip.Set(tooltip, this);
  }
}

Desktop::~Desktop() {
  std::vector<Desktop*>& holding = PopupDesktops();
  holding.erase(std::remove(holding.begin(), holding.end(), this), holding.end());
  std::vector<Desktop*>& telling = HeardDesktops();
  telling.erase(std::remove(telling.begin(), telling.end(), this), telling.end());
  m_ClickTracker.reset();
  ReleaseControlReferences();
  m_SimpleTooltip.Reset();
  if (m_Camera) m_Camera->SetOwner(nullptr);
  m_Camera.Reset();
}

void Desktop::RegisterProperties(UIPropertyTable* table) {
  if (table) UIClassRegistry::RegisterProperties(GetStaticClassType()->GetTypeName(), table);
}

void Desktop::RegisterEvents(UIEventTable* table) {
  if (table) UIClassRegistry::RegisterEvents(GetStaticClassType()->GetTypeName(), table);
}

void Desktop::ReleaseControlReferences() {
  m_LetGo = true;
  // Letting go may delete controls, whose destructors must find nothing of
  // theirs here.
  ControlRef focus = std::move(m_FocusControl), over = std::move(m_MouseOverControl);
  ControlRef keyFocus = std::move(m_KeyFocusControl), capture = std::move(m_CaptureControl);
  ControlRef tooltip = std::move(m_DefaultTooltip), dragOver = std::move(m_DragOverControl);
  ControlRef source = std::move(m_DragSource), target = std::move(m_DragTarget);
  ControlRef tooltipOwner = std::move(m_TooltipOwner);
  HandOverHeard();
  m_FocusHeard.clear();
  m_KeysHeard.Reset(nullptr);
  std::vector<std::unique_ptr<OpenPopupEntry>> popups;
  popups.swap(m_Popups);
  std::vector<std::unique_ptr<WatchedPointer<UIControl>>> lifted;
  lifted.swap(m_Lifted);
  for (const std::unique_ptr<WatchedPointer<UIControl>>& control : lifted)
    if (UIControl* alive = control->Get()) alive->SetLifted(false);
  std::vector<ModalEntry> modal;
  modal.swap(m_ModalStack);
  m_DragArgs.m_pSrcControl = nullptr;
  m_DragArgs.m_pDesControl = nullptr;
  if (UIControl* tooltip = m_SimpleTooltip.Get()) tooltip->ForgetTooltipTarget();
  if (m_ClickTracker) m_ClickTracker->Clear();
  // Forgotten open, a bar's sub-menu would stay shown on the next desktop
  // the bar joins, which knows nothing of it.
  Closing closing;
  for (const std::unique_ptr<OpenPopupEntry>& entry : popups)
    NoteClosing(entry->popup.Get(), entry->opener.Get(), entry->scope.Get(), closing);
  Close(closing);
}

void Desktop::HandOverHeard() {
  std::vector<OwedLost>& owed = OwedLostEvents();
  for (const std::unique_ptr<WatchedPointer<UIControl>>& heard : m_FocusHeard) {
    UIControl* control = heard->Get();
    // What still lies under this desktop goes with it, and hears nothing.
    const Desktop* under = control ? Of(control) : nullptr;
    if (!control || control == this || under == this) continue;
    if (under && Leads(control, under->m_FocusControl.Get(), false)) {
      if (!under->HeardGotFocus(control)) const_cast<Desktop*>(under)->AddHeard(control);
      continue;
    }
    owed.push_back({std::make_unique<WatchedPointer<UIControl>>(control), false});
  }
  UIControl* keys = m_KeysHeard.Get();
  Desktop* under = keys ? Of(keys) : nullptr;
  if (!keys || under == this) return;
  if (under && under->m_KeyFocusControl.Get() == keys) {
    if (under->m_KeysHeard.Get() != keys) {
      under->m_KeysHeard.Reset(keys);
      NoteTelling(under);
    }
    return;
  }
  owed.push_back({std::make_unique<WatchedPointer<UIControl>>(keys), true});
}

// --- state --------------------------------------------------------------------------------------

void Desktop::SetIsClickBringToFront(bool on) {
  if (on == GetIsClickBringToFront()) return;
  KeepAlive alive(*this);
  SetFlag(FLAG_CLICK_BRING_TO_FRONT, on);
  NotifyPropertyObservers(DesktopProperty::ClickBringToFront);
}

void Desktop::SetIsShowTooltip(bool on) {
  if (on == GetIsShowTooltip()) return;
  KeepAlive alive(*this);
  SetFlag(FLAG_SHOW_TOOLTIP, on);
  // A tooltip shown stays as it is; the next one opened is a new one.
  if (!on) m_TooltipOwner.Reset();
  NotifyPropertyObservers(DesktopProperty::ShowTooltip);
}

uint32_t Desktop::UpdateModifierKey(bool pressed, uint32_t scanCode) {
  for (const ModifierKey& key : kModifierKeys) {
    if (key.scanCode != scanCode) continue;
    SetFlag(key.own, pressed);
    return HasFlag(key.other) ? 0 : key.systemKey;
  }
  return 0;
}

uint32_t Desktop::ButtonBit(Mouse::MouseButton button) {
  switch (button) {
    case Mouse::LeftButton: return LeftMouse;
    case Mouse::RightButton: return RightMouse;
    case Mouse::MiddleButton: return MiddleMouse;
    case Mouse::X1Button: return X1Mouse;
    case Mouse::X2Button: return X2Mouse;
    default: CORVANE_THROW_AT(kUnknownButtonLine, kUnknownButton);
  }
}

void Desktop::HoldButton(Mouse::MouseButton button) {
  m_SystemKeys |= ButtonBit(button);
  m_PressShownUntil[button] = ms_InputFrame + 1;
}

uint32_t Desktop::GetFrameSystemKeys() const {
  uint32_t keys = m_SystemKeys;
  for (int button = Mouse::LeftButton; button < Mouse::MouseButtonCount; ++button)
    if (ms_InputFrame <= m_PressShownUntil[button]) keys |= ButtonBit(Mouse::MouseButton(button));
  return keys;
}

Vector2 Desktop::PointerPosition() {
  const MouseCursor* cursor = MouseCursor::Instance();
  return cursor ? cursor->GetAbsHotPoint() : Vector2();
}

// --- picking ------------------------------------------------------------------------------------

CORVANE_HOT_PATH
Visual* Desktop::PickTopControl(const Vector2& point) {
  if (!m_Popups.empty() && IsVisible())
    if (Visual* hit = PickPopup(point, m_ModalStack.empty() ? nullptr : m_ModalStack.back().Get())) return hit;
  if (m_ModalStack.empty()) return IsVisible() ? GetVisualChildAtPositionRecursive(point) : nullptr;
  UIControl* top = TopModal();
  Vector2 local = point;
  if (Visual* parent = top->GetVisualParent()) {
    parent->UpdateAbsTransform();
    local = TransformPointToLocal(parent->GetAbsTransform(), point);
  }
  return top->GetVisualChildAtPositionRecursive(local);
}

UIControl* Desktop::PickLogicControl(float x, float y) {
  const Vector2 point(x, y);
  UIControl* found = nullptr;
  if (m_ModalStack.empty()) {
    if (!IsVisible()) return nullptr;
    found = GetLogicChildAtPositionRecursive(point);
  } else {
    found = m_ModalStack.back().Get()->GetLogicChildAtPositionRecursive(point);
  }
  return found == this ? nullptr : found;
}

UIControl* Desktop::TargetOf(const Vector2& point) { return UIControl::CastIfKindOf(PickTopControl(point)); }

// --- the pointer --------------------------------------------------------------------------------

CORVANE_HOT_PATH
bool Desktop::HandleMouseMove(float x, float y) {
  Pass pass(*this);
  const Vector2 world = m_Camera ? m_Camera->ScreenToWorldPT(Vector2(x, y)) : Vector2(x, y);
  if (MouseCursor* cursor = MouseCursor::Instance()) cursor->SetAbsHotPointVector(world);
  UIControl* target = pass.Hold(TargetOf(world));
  if (target != m_MouseOverControl.Get()) ChangeMouseOver(pass, target);
  if (m_CaptureControl.Get() == this) m_CaptureControl.Reset();
  if (Gone()) return true;
  DropLeftPress(pass);
  if (m_Dragging) {
    DragOver(pass, target);
    DropLeftPress(pass);
    return true;
  }
  if (UIControl* capture = pass.Hold(m_CaptureControl.Get())) {
    // Up the route the press and the release take: a control pressed
    // while disabled (it keeps the capture) drags no thumb, no selection
    // and no window of its own, while a panel above it drags its content.
    auto args = RoutedArgs<UIMouseEventArgs>(capture);
    pass.Bubble(pass.PointerRouteFrom(capture), &UIControl::OnMouseMove, args);
    // Only the left press that took the capture drags, while it is down.
    // The drag-start square is in desktop units, so is the point it is
    // tested with.
    if (!args.m_bHandled && !m_Dragging && m_CaptureButton == Mouse::LeftButton && (m_CaptureButtons & LeftMouse) &&
        !m_DragStartRect.Contain(world) && ShowsPressed(capture)) {
      if (UIControl* source = DragSourceOf(pass, capture)) {
        m_DragOverControl.Set(source, this);
        DoDragDropWithData(source, nullptr);
      }
    }
    DropLeftPress(pass);
  } else if (target && target == m_MouseOverControl.Get()) {
    auto args = RoutedArgs<UIMouseEventArgs>(target);
    pass.Bubble(pass.RouteFrom(target, false), &UIControl::OnMouseMove, args);
  }
  return target != this;
}

UIControl* Desktop::DragSourceOf(Pass& pass, UIControl* pressed) {
  // A press on what a control shows inside it (a row's caption, a slot's
  // icon) drags that control; along the press's route only, so a control
  // disabled before or during its press is not dragged (an enabled one
  // above it, which heard the press, may be).
  for (UIControl* control : pass.PointerRouteFrom(pressed))
    if (control != this && control->GetAllowDrag()) return control;
  return nullptr;
}

CORVANE_HOT_PATH
void Desktop::ChangeMouseOver(Pass& pass, UIControl* target) {
  const bool tooltips = GetIsShowTooltip();
  // The parts of one control share its tooltip: a move between them keeps
  // it open as it is.
  UIControl* owner = tooltips && target ? pass.Hold(TooltipOwnerOf(target)) : nullptr;
  if (tooltips && m_TooltipOwner.Get() && m_TooltipOwner.Get() != owner) CloseOpenTooltip(pass);
  if (UIControl* old = pass.Hold(m_MouseOverControl.Get())) {
    auto args = RoutedArgs<UIMouseEventArgs>(old);
    pass.Bubble(pass.RouteFrom(old, false), &UIControl::OnMouseLeave, args);
    if (m_MouseOverControl.Get() == old) m_MouseOverControl.Reset();
  }
  if (!target) return;
  auto args = RoutedArgs<UIMouseEventArgs>(target);
  pass.Bubble(pass.RouteFrom(target, false), &UIControl::OnMouseEnter, args);
  m_MouseOverControl.Set(target, this);
  // A control whose list or menu is open keeps its tooltip off it.
  if (tooltips && owner && owner != m_TooltipOwner.Get() && !HasOpenPopup(owner)) OpenTooltip(pass, owner);
}

void Desktop::RefreshHover() {
  if (!GetIsShowTooltip() || !m_MouseOverControl.Get()) return;
  Pass pass(*this);
  UIControl* target = pass.Hold(TargetOf(PointerPosition()));
  if (target != m_MouseOverControl.Get()) ChangeMouseOver(pass, target);
}

bool Desktop::HandleMouseDown(Mouse::MouseButton button) {
  Pass pass(*this);
  const Vector2 point = PointerPosition();
  const bool known = button >= 0 && button < Mouse::MouseButtonCount;
  // Another button is down on a control: this one goes there too, and the
  // capture stays until the last of them is let go.
  if (UIControl* capture = pass.Hold(m_CaptureControl.Get()); known && capture && m_CaptureButtons != 0 &&
                                                               !(m_CaptureButtons & ButtonBit(button)) &&
                                                               ShowsPressed(capture))
    return PressOntoCapture(pass, capture, button);
  UIControl* target = pass.Hold(TargetOf(point));
  // A press outside an open pop-up's menu or box closes it, on nothing or
  // the bare desktop too; a button of no known value throws first. The
  // button is held there as anywhere: the button properties read what is
  // down wherever it went down (a game drags its world with them).
  if (!target || target == this) {
    if (known) HoldButton(button);
    if (!m_Popups.empty()) DismissPopupsOutside(pass, target);
    return target ? false : IsHaveDoModal();
  }
  const uint32_t bit = ButtonBit(button);
  if (!m_Popups.empty()) DismissPopupsOutside(pass, target);
  HoldButton(button);
  if (button == Mouse::LeftButton)
    m_DragStartRect = Rect(point.x - kDragStartDistance, point.y - kDragStartDistance, point.x + kDragStartDistance,
                           point.y + kDragStartDistance);

  MouseClickTrackerImpl::Entry& entry = *m_ClickTracker->GetEntry(button);
  if (!m_DoubleClick && MouseClickTrackerImpl::GetElapsedSeconds(entry) <= MouseClickTrackerImpl::kDoubleClickSeconds &&
      entry.control.Get() == target) {
    m_DoubleClick = true;
  } else {
    // A third quick press starts a new sequence.
    m_DoubleClick = false;
    const float half = MouseClickTrackerImpl::kClickHalfSize;
    entry.clickRect = Rect(point.x - half, point.y - half, point.x + half, point.y + half);
    entry.control = target;
  }

  const Route& route = pass.PointerRouteFrom(target);
  // The last element is normally the desktop: this raises its top-level
  // window that holds the target.
  if (GetIsClickBringToFront() && route.size() >= 2) route[route.size() - 2]->BringToFront();

  // Each step goes on only with a target its handlers left on the desktop
  // (and a desktop they did not destroy).
  auto preview = RoutedArgs<UIMouseButtonEventArgs>(target);
  preview.m_MouseKey = button;
  if (pass.Tunnel(route, &UIControl::OnPreviewMouseDown, preview) || !ShowsPressed(target)) return true;
  // Who is about to take the keys hears it along the target's own enabled
  // route: a disabled target takes none, and the keys stay where they were.
  auto keyboard = RoutedArgs<UIControlEventArgs>(target);
  const bool keepKeyboardFocus =
      pass.Tunnel(pass.RouteFrom(target, true), &UIControl::OnPreviewGotKeyboardFocus, keyboard);
  if (!ShowsPressed(target)) return true;
  // The focus and the keys move as one: a handler that fails leaves both
  // whole, and its failure goes on once both are done, which ends the
  // press there. (A press inside other work that holds failures, a touch
  // a frame replays, leaves its failure to that work and goes on, as held
  // work does.) A focus handler that moved the focus itself decides where
  // it and the keys go. Its moves bound its nesting, so it completes
  // inside another work's completion too.
  HandOnToScript([&] {
    Script::FailureHold failures(Script::FailureHold::kBounded);
    // The focus moves to a new control, and also to the focus control
    // itself when it never heard GotFocus (pressed while disabled, it took
    // the focus without it): pressed enabled, its route hears it now.
    if (target != m_FocusControl.Get() || (target->GetEnable() && !HeardGotFocus(target)))
      RunForScript(failures, [&] { MoveFocus(pass, target, true); });
    // Also to one that kept the pointer focus while the keys went
    // elsewhere (a script moved them, or its window closed around a key).
    if (target == m_FocusControl.Get() && !keepKeyboardFocus && ShowsPressed(target) &&
        (PressesGiveFocus() || target->GetFocusable()))
      RunForScript(failures, [&] { GiveKeys(target, KeysBy::Press); });
  });
  if (!ShowsPressed(target)) return true;

  m_CaptureControl.Set(target, this);
  m_CaptureButtons = bit;
  m_CaptureButton = button;
  UIControlEventArgs capture(target);
  target->OnGotMouseCapture(capture);
  if (ShowsPressed(target)) {
    // Over the route as the handlers left it: a control they disabled
    // hears no MouseDown, as one disabled before its press.
    auto down = RoutedArgs<UIMouseButtonEventArgs>(target);
    down.m_MouseKey = button;
    pass.Bubble(pass.PointerRouteFrom(target), &UIControl::OnMouseDown, down);
  }
  DropLeftPress(pass);
  entry.timeStamp = MouseClickTrackerImpl::Now();
  return true;
}

bool Desktop::PressOntoCapture(Pass& pass, UIControl* capture, Mouse::MouseButton button) {
  HoldButton(button);
  m_CaptureButtons |= ButtonBit(button);
  if (!m_Popups.empty()) DismissPopupsOutside(pass, capture);
  // The press and its release go to the control that holds the pointer,
  // wherever the pointer is, as the moves do: it moves neither the focus
  // nor the capture, starts no click and, with the drag under way, takes
  // nothing from it.
  const Route& route = pass.PointerRouteFrom(capture);
  auto preview = RoutedArgs<UIMouseButtonEventArgs>(capture);
  preview.m_MouseKey = button;
  if (!pass.Tunnel(route, &UIControl::OnPreviewMouseDown, preview) && ShowsPressed(capture)) {
    auto down = RoutedArgs<UIMouseButtonEventArgs>(capture);
    down.m_MouseKey = button;
    pass.Bubble(pass.PointerRouteFrom(capture), &UIControl::OnMouseDown, down);
  }
  DropLeftPress(pass);
  return true;
}

bool Desktop::ShowsPressed(const UIControl* control) const {
  return !Gone() && control && IsVisible() && (control == this || KeyHearing::ShowsUnder(*control, *this));
}

void Desktop::ReleaseCapture(Pass& pass) {
  UIControl* capture = pass.Hold(m_CaptureControl.Get());
  m_CaptureControl.Reset();
  if (!capture || Gone()) return;
  UIControlEventArgs lost(capture);
  capture->OnLostMouseCapture(lost);
}

bool Desktop::DragSourceLeft() const { return m_DragFromHere && !Gone() && !ShowsPressed(m_DragSource.Get()); }

void Desktop::DropLeftPress(Pass& pass) {
  if (Gone()) return;
  if (m_Dragging && DragSourceLeft()) CancelDragDrop();
  if (UIControl* capture = m_CaptureControl.Get(); capture && capture != this && !ShowsPressed(capture))
    ReleaseCapture(pass);
}

bool Desktop::HandleMouseUp(Mouse::MouseButton button) {
  const uint32_t bit = ButtonBit(button);
  Pass pass(*this);
  m_SystemKeys &= ~bit;
  const Vector2 point = PointerPosition();
  UIControl* target = pass.Hold(TargetOf(point));
  // The pressed control left the desktop since the press: the release ends
  // a press on nothing.
  DropLeftPress(pass);
  UIControl* capture = pass.Hold(m_CaptureControl.Get());
  // Whether this button's press went to the control that holds the
  // pointer, and whether it is the press that took it, the only one that
  // clicks.
  const bool onCapture = capture && (m_CaptureButtons & bit) != 0;
  const bool taking = onCapture && button == m_CaptureButton;
  MouseClickTrackerImpl::Entry& entry = *m_ClickTracker->GetEntry(button);
  const bool click = taking && !m_DoubleClick && entry.clickRect.Contain(point) && target == entry.control.Get();
  const bool doubleClick = taking && m_DoubleClick;
  // A drag ends at the release of the button that drags, whatever other
  // button went down and up meanwhile, and wherever it went down.
  if (button == Mouse::LeftButton && m_Dragging && !Gone()) {
    EndDragAt(pass, target);
    if (Gone()) return true;
  }
  if (!onCapture || Gone()) return IsHaveDoModal();
  m_CaptureButtons &= ~bit;

  const Route& route = pass.PointerRouteFrom(capture);
  auto args = RoutedArgs<UIMouseButtonEventArgs>(target);
  args.m_MouseKey = button;
  // A handled PreviewMouseUp keeps the capture.
  if (pass.Tunnel(route, &UIControl::OnPreviewMouseUp, args)) return true;
  // One arguments object for the three: a handled click leaves MouseUp to
  // the capture control alone. None reaches the route of a capture control
  // that left the desktop before it is raised.
  if (ShowsPressed(capture)) {
    if (doubleClick) pass.Bubble(route, &UIControl::OnMouseDoubleClick, args);
    else if (click) pass.Bubble(route, &UIControl::OnMouseClick, args);
  }
  if (ShowsPressed(capture)) pass.Bubble(route, &UIControl::OnMouseUp, args);
  if (Gone()) return true;
  // Another button still down on it keeps the pointer there.
  if (m_CaptureButtons != 0 && m_CaptureControl.Get() == capture) return target != this;
  UIControlEventArgs lost(capture);
  capture->OnLostMouseCapture(lost);
  if (target != capture && !Gone()) {
    auto leave = RoutedArgs<UIMouseEventArgs>(capture);
    pass.Bubble(route, &UIControl::OnMouseLeave, leave);
    if (target && !Gone()) {
      m_MouseOverControl.Set(target, this);
      auto enter = RoutedArgs<UIMouseEventArgs>(target);
      pass.Bubble(pass.RouteFrom(target, false), &UIControl::OnMouseEnter, enter);
    }
  }
  if (m_CaptureControl.Get() == capture) m_CaptureControl.Reset();
  return target != this;
}

bool Desktop::HandleMouseWheelChanged(float delta) {
  Pass pass(*this);
  Visual* visual = pass.Hold(PickTopControl(PointerPosition()));
  if (!visual) return IsHaveDoModal();
  const Route& route = pass.PointerRouteFrom(visual);
  auto args = RoutedArgs<UIMouseButtonEventArgs>(UIControl::CastIfKindOf(visual));
  args.m_MouseKey = Mouse::NoButton;
  args.m_WheelChange = delta;
  if (pass.Tunnel(route, &UIControl::OnPreviewMouseWheel, args)) return true;
  args.m_bHandled = false;
  return pass.Bubble(route, &UIControl::OnMouseWheel, args);
}

bool Desktop::TouchBegan(Touch* touch, TouchEvent*) {
  if (!touch) return false;
  KeepAlive alive(*this);
  HandleMouseMove(touch->LocationInView().x, touch->LocationInView().y);
  return HandleMouseDown(Mouse::LeftButton);
}

bool Desktop::TouchMoved(Touch* touch, TouchEvent*) {
  return touch && HandleMouseMove(touch->LocationInView().x, touch->LocationInView().y);
}

bool Desktop::TouchEnded(Touch*, TouchEvent*) { return HandleMouseUp(Mouse::LeftButton); }

bool Desktop::TouchCancelled(Touch*, TouchEvent*) {
  // The release of the press that took the capture (a touch's is the
  // left button's).
  if (m_CaptureControl.Get()) HandleMouseUp(m_CaptureButton);
  return true;
}

// --- keys ---------------------------------------------------------------------------------------

bool Desktop::HandleKeyChar(uint32_t ch) {
  return RouteKey(&UIControl::OnPreviewKeyChar, &UIControl::OnKeyChar, ch, 0, false);
}

bool Desktop::HandleKeyDown(uint32_t scanCode, uint32_t virtualCode) {
  m_SystemKeys |= UpdateModifierKey(true, scanCode);
  return RouteKey(&UIControl::OnPreviewKeyDown, &UIControl::OnKeyDown, scanCode, virtualCode, true);
}

bool Desktop::HandleKeyUp(uint32_t scanCode, uint32_t virtualCode) {
  m_SystemKeys &= ~UpdateModifierKey(false, scanCode);
  return RouteKey(&UIControl::OnPreviewKeyUp, &UIControl::OnKeyUp, scanCode, virtualCode, true);
}

bool Desktop::RouteKey(void (UIControl::*preview)(UIKeyEventArgs&), void (UIControl::*plain)(UIKeyEventArgs&),
                       uint32_t scanCode, uint32_t virtualCode, bool toDesktop) {
  Pass pass(*this);
  GiveUpLeftKeyFocus(pass, false);
  // Its handler destroyed the desktop: the key goes nowhere.
  if (Gone()) return false;
  // A holder that cannot hear the key (hidden, disabled or outside the
  // modal control since it took the keys) is passed over: the key goes
  // where a key with no holder goes, in every frame alike, and the holder
  // gives the keys up at the frame.
  UIControl* focus = pass.Hold(m_KeyFocusControl.Get());
  if (focus && !HearsKeys(focus)) focus = nullptr;
  auto args = RoutedArgs<UIKeyEventArgs>(focus);
  args.m_ScanCode = scanCode;
  args.m_VirtualCode = virtualCode;
  if (focus) {
    const Route& route = pass.KeysRouteFrom(focus);
    if (pass.Tunnel(route, preview, args)) return true;
    return pass.Bubble(route, plain, args);
  }
  if (!toDesktop) return false;
  (this->*preview)(args);
  if (args.m_bHandled) return true;
  (this->*plain)(args);
  return args.m_bHandled;
}

// --- focus --------------------------------------------------------------------------------------

void Desktop::SetFocusControl(UIControl* control) {
  if (HoldsThis(control) || UnderAnotherDesktop(control, false)) return;
  Pass pass(*this);
  if (control) {
    HandOnToScript([&] { MoveFocus(pass, pass.Hold(control), false); });
    return;
  }
  // Null, as ever, raises nothing; from a handler it decides or stops the
  // move it runs in as any other move would.
  Move::Note(m_FocusMove);
  m_FocusControl.Reset();
}

void Desktop::MoveFocus(Pass& pass, UIControl* target, bool byPress) {
  Move move(*this, m_FocusMove, true);
  // Each return ends the move: the hold's end hands its first failure on
  // (to the hold of the work the move runs in, if any: a press's). The
  // bound on nested moves lets a move complete inside another work's
  // completion too: a handler's move inside a move that holds a failure
  // leaves the focus whole as well.
  Script::FailureHold failures(Script::FailureHold::kBounded);
  if (UIControl* left = m_FocusControl.Get(); left && Of(left) != this) DropLeftFocus();
  UIControl* const old = pass.Hold(m_FocusControl.Get());
  // Which of the controls that heard GotFocus keep it: none, or those that
  // lead to the target. A move that decides another's, or that goes where
  // the focus is already going, keeps what leads there; so does a script's
  // move below the old focus control. A press keeps the part of its route
  // that heard it already, unless that part is the desktop alone.
  bool keep = false;
  if (move.deciding || (target == old && !HeardGotFocus(target))) {
    keep = true;
  } else if (byPress) {
    for (const std::unique_ptr<WatchedPointer<UIControl>>& heard : m_FocusHeard)
      if (const UIControl* control = heard->Get(); control && control != this && Leads(control, target, true))
        keep = true;
  } else {
    const Visual* parent = target->GetVisualParent();
    keep = old && parent && (parent == old || old->IsVisualChildRecursive(parent));
  }
  // A target that leaves the desktop it was on (a handler takes it off or
  // destroys it) takes the focus from every control, and none gets it; so
  // does a pressed one that a handler hides or disables (one disabled
  // before its press takes the focus without hearing GotFocus).
  const Desktop* const home = Of(target);
  const bool enabled = target->GetEnable();
  const auto gone = [&] {
    return Gone() || Of(target) != home || (byPress && (!ShowsPressed(target) || (enabled && !target->GetEnable())));
  };
  auto lost = RoutedArgs<UIControlEventArgs>(target);
  while (UIControl* next = move.decided ? NextToLose(m_FocusControl.Get(), true, false)
                                        : NextToLose(target, keep && !gone(), byPress)) {
    TellLostFocus(pass, next, lost, failures);
    if (Gone()) return;
  }
  move.losing = false;
  if (move.decided) return;
  if (gone()) {
    m_FocusControl.Reset();
    return;
  }
  // The change before GotFocus: a handler that passes the focus on moves
  // it from the target.
  m_FocusControl.Set(target, this);
  auto got = RoutedArgs<UIControlEventArgs>(target);
  // A press tells it down its enabled route, from the desktop; a script up
  // from the control, as far as the event is not handled. Either stops
  // once a handler moved the focus, or took the target away.
  const Route& route = pass.RouteFrom(target, byPress);
  for (size_t i = 0; i < route.size(); ++i) {
    UIControl* control = route[byPress ? route.size() - 1 - i : i];
    if (HeardGotFocus(control)) continue;
    TellGotFocus(pass, control, got, failures);
    if (move.moved) return;
    if (gone()) {
      // The pressed control was taken away while its route heard GotFocus:
      // the focus stays where the telling stopped.
      if (byPress && !Gone() && control != target && Of(control) == this) m_FocusControl.Set(control, this);
      return;
    }
    if (!byPress && got.m_bHandled) break;
  }
  if (!byPress && (PressesGiveFocus() || target->GetFocusable()))
    RunForScript(failures, [&] { GiveKeys(target, KeysBy::FocusMove); });
}

bool Desktop::HeardGotFocus(const UIControl* control) const {
  return std::any_of(m_FocusHeard.begin(), m_FocusHeard.end(),
                     [control](const std::unique_ptr<WatchedPointer<UIControl>>& heard) {
                       return heard->Get() == control;
                     });
}

void Desktop::TellGotFocus(Pass& pass, UIControl* control, UIControlEventArgs& got, Script::FailureHold& failures) {
  const bool heardElsewhere = TakeHeard(control, false);
  AddHeard(pass.Hold(control));
  if (heardElsewhere) return;
  got.m_pControl = control;
  RunForScript(failures, [&] { control->OnGotFocus(got); });
}

void Desktop::AddHeard(UIControl* control) {
  // Innermost first: before the first control it lies inside of.
  m_FocusHeard.erase(std::remove_if(m_FocusHeard.begin(), m_FocusHeard.end(),
                                    [](const std::unique_ptr<WatchedPointer<UIControl>>& heard) {
                                      return !heard->Get();
                                    }),
                     m_FocusHeard.end());
  auto at = std::find_if(m_FocusHeard.begin(), m_FocusHeard.end(),
                         [control](const std::unique_ptr<WatchedPointer<UIControl>>& heard) {
                           return heard->Get()->IsVisualChildRecursive(control);
                         });
  m_FocusHeard.insert(at, std::make_unique<WatchedPointer<UIControl>>(control));
  NoteTelling(this);
}

bool Desktop::TakeHeard(const UIControl* control, bool keys) {
  std::vector<OwedLost>& owed = OwedLostEvents();
  for (auto at = owed.begin(); at != owed.end(); ++at) {
    if (at->keys != keys || at->control->Get() != control) continue;
    owed.erase(at);
    return true;
  }
  for (Desktop* other : HeardDesktops()) {
    if (other == this) continue;
    if (keys) {
      if (other->m_KeysHeard.Get() != control) continue;
      other->m_KeysHeard.Reset(nullptr);
      return true;
    }
    auto& heard = other->m_FocusHeard;
    const auto at = std::find_if(heard.begin(), heard.end(), [control](const auto& was) { return was->Get() == control; });
    if (at == heard.end()) continue;
    heard.erase(at);
    return true;
  }
  return false;
}

void Desktop::TellLostFocus(Pass& pass, UIControl* control, UIControlEventArgs& lost, Script::FailureHold& failures) {
  m_FocusHeard.erase(std::remove_if(m_FocusHeard.begin(), m_FocusHeard.end(),
                                    [control](const std::unique_ptr<WatchedPointer<UIControl>>& heard) {
                                      return !heard->Get() || heard->Get() == control;
                                    }),
                     m_FocusHeard.end());
  lost.m_pControl = pass.Hold(control);
  RunForScript(failures, [&] { control->OnLostFocus(lost); });
}

bool Desktop::Leads(const UIControl* control, const UIControl* to, bool enabledOnly) {
  for (const Visual* v = to; v; v = v->GetVisualParent()) {
    if (v == control) return !enabledOnly || control->GetEnable();
    if (enabledOnly) {
      const UIControl* between = UIControl::CastIfKindOf(const_cast<Visual*>(v));
      if (between && !between->GetEnable()) return false;
    }
  }
  return false;
}

UIControl* Desktop::NextToLose(const UIControl* to, bool keep, bool enabledOnly) const {
  for (const std::unique_ptr<WatchedPointer<UIControl>>& heard : m_FocusHeard) {
    UIControl* control = heard->Get();
    if (control && !(keep && Leads(control, to, enabledOnly))) return control;
  }
  return nullptr;
}

void Desktop::DropLeftFocus() {
  m_FocusControl.Reset();
  std::vector<UIControl*> moved;
  m_FocusHeard.erase(std::remove_if(m_FocusHeard.begin(), m_FocusHeard.end(),
                                    [this, &moved](const std::unique_ptr<WatchedPointer<UIControl>>& heard) {
                                      UIControl* control = heard->Get();
                                      const Desktop* under = control ? Of(control) : nullptr;
                                      const bool theirs = under && under != this &&
                                                          Leads(control, under->m_FocusControl.Get(), false);
                                      if (theirs) moved.push_back(control);
                                      return !control || theirs;
                                    }),
                     m_FocusHeard.end());
  for (UIControl* control : moved)
    if (Desktop* under = Of(control); !under->HeardGotFocus(control)) under->AddHeard(control);
}

void Desktop::CheckFocus(Pass& pass) {
  UIControl* focus = pass.Hold(m_FocusControl.Get());
  // With no focus control (none set, as ever, raises nothing), the record
  // waits for the next move.
  if (!focus) return;
  if (Of(focus) != this) DropLeftFocus();
  Script::FailureHold failures;
  auto lost = RoutedArgs<UIControlEventArgs>(focus);
  while (UIControl* next = NextToLose(m_FocusControl.Get(), true, false)) {
    TellLostFocus(pass, next, lost, failures);
    if (Gone()) break;
  }
}

bool Desktop::UnderAnotherDesktop(const UIControl* control, bool keys) const {
  const Desktop* under = control ? Of(const_cast<UIControl*>(control)) : nullptr;
  if (!under || under == this || under == control) return false;
  const auto named = [](const Desktop& desktop) {
    return desktop.GetName().empty() ? std::string(kUnnamedDesktop) : "'" + desktop.GetName() + "'";
  };
  Corvane::Warnings::WriteOnce(std::string(keys ? kKeyFocusControlName : kFocusControlName) + " = " +
                               Described(*control) + kUnderAnotherDesktop + named(*under) + kNotUnderThisDesktop +
                               named(*this) + (keys ? kKeysStay : kFocusStays));
  return true;
}

void Desktop::SetKeyFocusControl(UIControl* control) {
  HandOnToScript([&] { GiveKeys(control, KeysBy::Script); });
}

KeyDeafness Desktop::KeysDeafnessOf(const UIControl& control) const {
  return KeyHearing::Of(control, *this, TopModal());
}

bool Desktop::HoldsAndHearsKeys(const UIControl* control) {
  const Desktop* desktop = control ? Of(const_cast<UIControl*>(control)) : nullptr;
  return desktop && desktop->m_KeyFocusControl.Get() == control && desktop->HearsKeys(control);
}

bool Desktop::HoldsLeftPress(const UIControl* control) {
  const Desktop* desktop = control ? Of(const_cast<UIControl*>(control)) : nullptr;
  if (!desktop || !(desktop->m_CaptureButtons & LeftMouse)) return false;
  for (const Visual* at = desktop->m_CaptureControl.Get(); at && at != desktop; at = at->GetVisualParent())
    if (at == control) return true;
  return false;
}

void Desktop::WarnKeysRefused(const UIControl& control, KeyDeafness why) const {
  std::string text = std::string(kKeyFocusControlName) + " = " + Described(control) + KeyHearing::Reason(why);
  if (why == KeyDeafness::OutsideModal && TopModal()) text += " " + Described(*TopModal());
  Corvane::Warnings::WriteOnce(text + kKeysStay);
}

void Desktop::GiveKeys(UIControl* control, KeysBy by) {
  if (HoldsThis(control) || (control && !control->AcceptsKeyboardFocus())) return;
  if (by == KeysBy::Script && UnderAnotherDesktop(control, true)) return;
  // One that cannot hear keys takes none: they stay where they are (a
  // press's handlers may have moved, removed, destroyed, hidden or
  // disabled the pressed control). A script is told why.
  if (control) {
    if (by == KeysBy::Press && !ShowsPressed(control)) return;
    const KeyDeafness why = KeysDeafnessOf(*control);
    if (why != KeyDeafness::None) {
      if (by == KeysBy::Script) WarnKeysRefused(*control, why);
      return;
    }
  }
  if (control == m_KeyFocusControl.Get() && control == m_KeysHeard.Get()) return;
  Pass pass(*this);
  pass.Hold(control);
  Move move(*this, m_KeysMove, by != KeysBy::FocusMove);
  // As a focus move's: each return ends the move and hands its first
  // failure on, and it completes inside another work's completion too.
  Script::FailureHold failures(Script::FailureHold::kBounded);
  if (UIControl* heard = pass.Hold(m_KeysHeard.Get()); heard && heard != control) {
    m_KeysHeard.Reset(nullptr);
    if (!HasKeysElsewhere(heard)) {
      UIControlEventArgs lost(heard);
      RunForScript(failures, [&] { heard->OnLostKeyboardFocus(lost); });
      if (Gone() || move.decided) return;
      // Its handler took the control away (removed, hid or disabled it, or
      // made another control modal): the keys reach no one.
      if (control && !HearsKeys(control)) control = nullptr;
    }
  }
  move.losing = false;
  m_KeyFocusControl.Set(control, this);
  if (control && m_KeysHeard.Get() != control) {
    const bool heardElsewhere = TakeHeard(control, true);
    m_KeysHeard.Reset(control);
    NoteTelling(this);
    UIControlEventArgs got(control);
    if (!heardElsewhere) RunForScript(failures, [&] { control->OnGotKeyboardFocus(got); });
  }
}

void Desktop::GiveUpLeftKeyFocus(Pass& pass, bool deafToo) {
  UIControl* old = pass.Hold(m_KeyFocusControl.Get());
  if (!old || (deafToo ? HearsKeys(old) : Of(old) == this)) return;
  m_KeyFocusControl.Reset();
  if (m_KeysHeard.Get() != old) return;
  m_KeysHeard.Reset(nullptr);
  if (HasKeysElsewhere(old)) return;
  UIControlEventArgs lost(old);
  old->OnLostKeyboardFocus(lost);
}

bool Desktop::HasKeysElsewhere(UIControl* control) const {
  const Desktop* under = Of(control);
  return under && under != this && under->m_KeyFocusControl.Get() == control;
}

// --- modal controls -----------------------------------------------------------------------------

bool Desktop::DoModal(UIControl* control) {
  // The desktop or one of its ancestors would draw itself inside itself;
  // one that keeps the desktop would never let it go; a desktop is no
  // child.
  if (!control || control == this || control->IsTopLevel() || HoldsThis(control)) return false;
  Pass pass(*this);
  pass.Hold(control);
  // A Visibility handler that fails leaves the control modal on the
  // desktop; its failure goes on at the end.
  const Script::FailureHold failures;
  m_ModalStack.emplace_back();
  m_ModalStack.back().control.Set(control, this);
  const auto keptElsewhere = [this, control] { return control->GetRefCount() > ModalEntriesOf(control); };
  // Its last entry, taken off again: the control is not modal after all.
  const auto refuse = [this, control] {
    const auto last = std::find_if(m_ModalStack.rbegin(), m_ModalStack.rend(),
                                   [control](const ModalEntry& entry) { return entry.Get() == control; });
    if (last != m_ModalStack.rend()) m_ModalStack.erase(std::next(last).base());
    return false;
  };
  const bool kept = keptElsewhere();
  control->SetVisibility(Visibility::Visible);
  // Its Visibility handlers may have destroyed it, or the parent that held
  // it, or the desktop: a control that nothing but the stack keeps any
  // more is neither modal nor put on the desktop.
  if (Gone() || (kept && !keptElsewhere())) return refuse();
  if (UIControl* parent = control->GetLogicParent()) {
    const DestroyWatch destroyed(*control);
    parent->RemoveChild(control);
    // The same once the parent it leaves told its handlers (a tab
    // control its page change): one they destroyed, or whose desktop they
    // destroyed, is not made modal.
    if (Gone() || destroyed.Happened()) return refuse();
  }
  AddChild(control, true);
  // A holder of the keys outside it cannot hear them from now on: it gives
  // them up now, not at the frame, and has them back when it is undone.
  if (UIControl* holder = m_KeyFocusControl.Get(); holder && !Gone() && TopModal() == control &&
                                                   KeysDeafnessOf(*holder) == KeyDeafness::OutsideModal) {
    m_ModalStack.back().keysBefore = std::make_unique<WatchedPointer<UIControl>>(holder);
    GiveUpLeftKeyFocus(pass, true);
  }
  return !Gone();
}

bool Desktop::DoModalByName(const std::string& uid) {
  const UIClassRegistry* registry = UIClassRegistry::Instance();
  return DoModal(registry ? registry->FindControl(uid) : nullptr);
}

void Desktop::UndoModal() {
  if (m_ModalStack.empty()) return;
  Pass pass(*this);
  UIControl* top = pass.Hold(m_ModalStack.back().Get());
  UIControl* keysBefore = pass.Hold(m_ModalStack.back().KeysBefore());
  // Off the stack before anything runs: observers may change the stack.
  m_ModalStack.pop_back();
  HideAndDetachModal(top, keysBefore);
}

void Desktop::UndoModalControl(UIControl* control) {
  auto found = std::find_if(m_ModalStack.begin(), m_ModalStack.end(),
                            [control](const ModalEntry& entry) { return entry.Get() == control; });
  if (!control || found == m_ModalStack.end()) return;
  Pass pass(*this);
  pass.Hold(control);
  UIControl* keysBefore = pass.Hold(found->KeysBefore());
  found = m_ModalStack.erase(found);
  if (found != m_ModalStack.end()) {
    // One below the top: the keys it took go back when the one above it
    // ends, unless that one took them from another control, not from
    // inside this one.
    UIControl* above = found->KeysBefore();
    if (keysBefore && (!above || control->IsVisualChildRecursive(above)))
      found->keysBefore = std::make_unique<WatchedPointer<UIControl>>(keysBefore);
    keysBefore = nullptr;
  }
  HideAndDetachModal(control, keysBefore);
}

void Desktop::HideAndDetachModal(UIControl* control, UIControl* keysBefore) {
  // A Visibility handler that fails leaves the control detached; its
  // failure goes on at the end.
  const Script::FailureHold failures;
  control->SetVisibility(Visibility::Hidden);
  // One a handler made modal again stays on the desktop.
  if (ModalEntriesOf(control) == 0) RemoveChild(control);
  if (!Gone()) GiveKeysBack(keysBefore);
}

void Desktop::GiveKeysBack(UIControl* before) {
  if (!before || HearsKeys(m_KeyFocusControl.Get()) || !HearsKeys(before)) return;
  GiveKeys(before, KeysBy::ModalEnd);
}

int Desktop::ModalEntriesOf(const UIControl* control) const {
  return int(std::count_if(m_ModalStack.begin(), m_ModalStack.end(),
                           [control](const ModalEntry& entry) { return entry.Get() == control; }));
}

void Desktop::ClearAllModal() {
  std::vector<ModalEntry> modal;
  modal.swap(m_ModalStack);
  if (modal.empty()) return;
  Pass pass(*this);
  UIControl* keysBefore = pass.Hold(modal.front().KeysBefore());
  // The entries go first: letting one go may free it and run nothing.
  modal.clear();
  GiveKeysBack(keysBefore);
}

// --- pop-ups ------------------------------------------------------------------------------------

Desktop* Desktop::Of(Visual* visual) {
  for (Visual* v = visual; v; v = v->GetVisualParent())
    if (v->GetClassType() == GetStaticClassType()) return static_cast<Desktop*>(v);
  return nullptr;
}

void Desktop::OpenPopup(UIControl* popup, UIControl* opener, UIControl* scope) {
  if (!popup || popup == this || Of(popup) != this) return;
  if (!opener) opener = popup;
  if (!scope) scope = opener;
  Pass pass(*this);
  pass.Hold(popup);
  pass.Hold(opener);
  pass.Hold(scope);
  ClosePopup(popup);
  m_Popups.push_back(std::make_unique<OpenPopupEntry>(popup, opener, scope));
  std::vector<Desktop*>& holding = PopupDesktops();
  if (std::find(holding.begin(), holding.end(), this) == holding.end()) holding.push_back(this);
  Relift();
  // The opener's tooltip would lie over the list (a menu header's over its
  // first item): it closes, and stays closed while the list is open.
  if (UIControl* shown = m_TooltipOwner.Get(); shown && (shown == opener || opener->IsVisualChildRecursive(shown)))
    CloseOpenTooltip(pass);
}

void Desktop::ClosePopup(UIControl* popup) {
  for (size_t i = 0; i < m_Popups.size(); ++i) {
    if (m_Popups[i]->popup.Address() != popup) continue;
    m_Popups.erase(m_Popups.begin() + ptrdiff_t(i));
    Relift();
    return;
  }
}

bool Desktop::IsPopupOpen(const UIControl* popup) const {
  for (const std::unique_ptr<OpenPopupEntry>& entry : m_Popups)
    if (entry->popup.Address() == popup) return ShownPopup(*entry) != nullptr;
  return false;
}

bool Desktop::HasOpenPopup(const UIControl* opener) const {
  for (const std::unique_ptr<OpenPopupEntry>& entry : m_Popups)
    if (entry->opener.Get() == opener && ShownPopup(*entry)) return true;
  return false;
}

UIControl* Desktop::ShownPopup(const OpenPopupEntry& entry) const {
  UIControl* popup = entry.popup.Get();
  if (!popup || !popup->IsVisible()) return nullptr;
  for (const Visual* v = popup->GetVisualParent(); v; v = v->GetVisualParent()) {
    if (v == this) return popup;
    if (!v->IsVisible()) return nullptr;
  }
  return nullptr;
}

void Desktop::DropClosedPopups() {
  // A pop-up stays open while an ancestor is hidden for a while; one that
  // went or was hidden itself is forgotten, and one taken off this desktop
  // is closed (NoteClosing).
  Closing left;
  for (size_t i = 0; i < m_Popups.size();) {
    const OpenPopupEntry& entry = *m_Popups[i];
    UIControl* popup = entry.popup.Get();
    if (popup && popup->IsVisible() && Of(popup) == this) {
      ++i;
      continue;
    }
    NoteClosing(popup, entry.opener.Get(), entry.scope.Get(), left);
    m_Popups.erase(m_Popups.begin() + ptrdiff_t(i));
  }
  Relift();
  if (left.empty()) return;
  const KeepAlive alive(*this);
  Close(left);
}

void Desktop::DropClosedPopupsEverywhere() {
  std::vector<RefPointer<Desktop>> holding;
  for (Desktop* desktop : PopupDesktops())
    if (!desktop->m_Popups.empty() || !desktop->m_Lifted.empty()) holding.emplace_back(desktop);
  // Each apart: closing runs handlers, which may open pop-ups anywhere.
  for (const RefPointer<Desktop>& desktop : holding) desktop->DropClosedPopups();
}

UIControl* Desktop::ClipOver(Visual* visual) const {
  const UIControl* control = UIControl::CastIfKindOf(visual);
  if (control && IsPopupOpen(control)) return nullptr;
  for (Visual* v = visual->GetVisualParent(); v && v != this; v = v->GetVisualParent()) {
    UIControl* above = UIControl::CastIfKindOf(v);
    if (!above) continue;
    if (above->GetClip()) return above;
    if (IsPopupOpen(above)) return nullptr;
  }
  return nullptr;
}

bool Desktop::ClippedAway(UIControl* control, const Vector2& point) const {
  for (UIControl* clip = ClipOver(control); clip; clip = ClipOver(clip))
    if (!clip->HitTest(TransformPointToLocal(clip->GetAbsTransform(), point))) return true;
  return false;
}

Rect Desktop::ClipThrough(UIControl& clipper) const {
  clipper.UpdateAbsTransform();
  Rect box = ChildClip::OwnBox(clipper);
  for (UIControl* outer = ClipOver(&clipper); outer; outer = ClipOver(outer)) {
    outer->UpdateAbsTransform();
    box = Rect::Intersection(box, ChildClip::OwnBox(*outer));
  }
  return box;
}

Rect Desktop::BoxOf(UIControl& control, bool clipped) const {
  control.UpdateAbsTransform();
  const Rect box = ChildClip::OwnBox(control);
  UIControl* clipper = clipped ? ClipOver(&control) : nullptr;
  return clipper ? Rect::Intersection(box, ClipThrough(*clipper)) : box;
}

void Desktop::CollectLifted(std::vector<UIControl*>& lifted) const {
  lifted.clear();
  for (const std::unique_ptr<OpenPopupEntry>& entry : m_Popups) {
    UIControl* popup = ShownPopup(*entry);
    if (!popup) continue;
    lifted.push_back(popup);
    const UIControl* scope = entry->scope.Get();
    if (!scope || scope == popup || !scope->IsVisualChildRecursive(popup)) continue;
    // Inside its scope the pop-up keeps its place: what the scope draws
    // after it (a bar's later header) still lies over it.
    for (const Visual* v = popup; v != scope; v = v->GetVisualParent()) {
      const Visual* parent = v->GetVisualParent();
      auto it = std::find_if(parent->GetVisualChildrenBegin(), parent->GetVisualChildrenEnd(),
                             [v](const RefPointer<Visual>& child) { return child.Get() == v; });
      if (it == parent->GetVisualChildrenEnd()) break;
      for (++it; it != parent->GetVisualChildrenEnd(); ++it)
        if (UIControl* above = UIControl::CastIfKindOf(it->Get()); above && above->IsVisible()) lifted.push_back(above);
    }
  }
  if (lifted.size() < 2) return;
  std::vector<std::pair<std::vector<size_t>, UIControl*>> placed;
  placed.reserve(lifted.size());
  for (UIControl* control : lifted) placed.emplace_back(TreePlace(control), control);
  std::sort(placed.begin(), placed.end());
  lifted.clear();
  for (const auto& entry : placed)
    if (lifted.empty() || lifted.back() != entry.second) lifted.push_back(entry.second);
}

void Desktop::Relift() {
  std::vector<UIControl*> lifted;
  CollectLifted(lifted);
  for (const std::unique_ptr<WatchedPointer<UIControl>>& was : m_Lifted) {
    UIControl* control = was->Get();
    if (!control || std::find(lifted.begin(), lifted.end(), control) != lifted.end()) continue;
    // Taken to another desktop with its pop-up open, the mark may be that
    // desktop's by now: clearing it would leave the pop-up drawn in its
    // ancestors' clips there.
    const Desktop* under = Of(control);
    if (under && under != this && under->LiftsHere(control)) continue;
    control->SetLifted(false);
  }
  m_Lifted.clear();
  for (UIControl* control : lifted) {
    control->SetLifted(true);
    m_Lifted.push_back(std::make_unique<WatchedPointer<UIControl>>(control));
  }
}

bool Desktop::LiftsHere(const UIControl* control) const {
  return std::any_of(m_Lifted.begin(), m_Lifted.end(),
                     [control](const std::unique_ptr<WatchedPointer<UIControl>>& lifted) {
                       return lifted->Get() == control;
                     });
}

Visual* Desktop::PickPopup(const Vector2& point, const UIControl* within) {
  std::vector<UIControl*> found;
  CollectLifted(found);
  // Held: a pick may lay controls out.
  const std::vector<RefPointer<UIControl>> lifted(found.begin(), found.end());
  for (size_t i = lifted.size(); i-- > 0;) {
    UIControl* control = lifted[i].Get();
    if (within && control != within && !within->IsVisualChildRecursive(control)) continue;
    Visual* parent = control->GetVisualParent();
    if (!parent || ClippedAway(control, point)) continue;
    parent->UpdateAbsTransform();
    if (Visual* hit = control->GetVisualChildAtPositionRecursive(TransformPointToLocal(parent->GetAbsTransform(), point)))
      return hit;
  }
  return nullptr;
}

void Desktop::DismissPopupsOutside(Pass& pass, UIControl* target) {
  // The latest first; a dismissal runs handlers that may close others.
  for (size_t i = m_Popups.size(); i-- > 0;) {
    if (i >= m_Popups.size()) continue;
    const OpenPopupEntry& entry = *m_Popups[i];
    UIControl* popup = ShownPopup(entry);
    UIControl* scope = entry.scope.Get();
    if (!popup || !scope || (target && (target == scope || scope->IsVisualChildRecursive(target)))) continue;
    pass.Hold(popup);
    pass.Hold(scope)->DismissPopup(popup);
  }
}

void Desktop::RenderPopups(float opacity, const Rect* clip) {
  const float own = GetOpacity();
  if (m_Lifted.empty() || !IsVisible() || !(own > 0.000001f)) return;
  // Held while they draw: drawing runs storyboards whose handlers may
  // close them.
  std::vector<RefPointer<UIControl>> shown;
  for (const std::unique_ptr<WatchedPointer<UIControl>>& lifted : m_Lifted)
    if (UIControl* control = lifted->Get(); control && control->IsLifted()) shown.emplace_back(control);
  const ChildClip childClip(*this, clip);
  for (const RefPointer<UIControl>& control : shown) {
    if (IsReleasedDuringWalk()) return;
    if (!control->IsLifted()) continue;
    // The opacity its ancestors give it. One whose ancestor hid since it
    // was lifted does not show.
    float inherited = own * opacity;
    const Visual* v = control->GetVisualParent();
    for (; v && v != this && v->IsVisible(); v = v->GetVisualParent()) inherited *= v->GetOpacity();
    if (v != this) continue;
    control->SetLifted(false);
    // A pop-up leaves its ancestors' clips; what lies above it in its
    // scope (a bar's later header) keeps the clip the tree gives it: that
    // of every clipping ancestor up to the desktop, or to an open pop-up
    // on the way, as its hit tests have it.
    UIControl* clipper = ClipOver(control.Get());
    if (!clipper) {
      control->RenderClipped(inherited, childClip.Get());
    } else {
      const ChildClip held(ClipThrough(*clipper), childClip.Get());
      control->RenderClipped(inherited, held.Get());
    }
    control->SetLifted(LiftsHere(control.Get()));
  }
}

// --- drag and drop ------------------------------------------------------------------------------

UIDragDopEventArgs& Desktop::DragArgs() {
  m_DragArgs.m_pSrcControl = m_DragSource.Get();
  m_DragArgs.m_pDesControl = m_DragTarget.Get();
  return m_DragArgs;
}

void Desktop::RaiseDesktopEvent(const UIEvent& event, UIDragDopEventArgs& args) {
  KeepAlive alive(*this);
  const UIDragDopEventArgs::RaiseScope raise(args);
  RaiseEvent(event, &args);
}

void Desktop::OnDragStart(UIDragDopEventArgs& args) { RaiseDesktopEvent(DragStartEvent, args); }
void Desktop::OnDragDrop(UIDragDopEventArgs& args) { RaiseDesktopEvent(DragDropEvent, args); }
void Desktop::OnCancelDragDrop(UIDragDopEventArgs& args) { RaiseDesktopEvent(DragDropCancelEvent, args); }

void Desktop::DoDragDropWithData(UIControl* control, void* userData) {
  if (HoldsThis(control)) return;
  Pass pass(*this);
  pass.Hold(control);
  if (m_Dragging) {
    // Every drag ends with a drop or a cancel: the one under way (a game
    // that swaps what is carried, from the drag's start or over a bag) is
    // cancelled before this one starts, and its source's game ungreys it.
    // The cancel's handlers have their way: a drag they start is the one
    // under way, and one of them that destroyed this control or the
    // desktop leaves nothing to drag.
    const DestroyWatch destroyed(*control);
    CancelDragDrop();
    if (m_Dragging || Gone() || destroyed.Happened()) return;
  }
  m_DragArgs.m_UserData = userData;
  m_DragSource.Set(control, this);
  m_DragTarget.Reset();
  m_Dragging = true;
  m_DragFromHere = ShowsPressed(control);
  const Vector2 point = PointerPosition();
  OnDragStart(DragArgs());
  // The handlers may have changed the cursor's image or hot point: the hot
  // point goes back onto the pointer.
  if (MouseCursor* cursor = MouseCursor::Instance()) cursor->SetAbsHotPointVector(point);
}

void Desktop::CancelDragDrop() {
  // The arguments keep the last drag's source and target: raised with no
  // drag under way, they would replay a drop that is over.
  if (!m_Dragging) return;
  m_Dragging = false;
  OnCancelDragDrop(DragArgs());
}

void Desktop::DragOver(Pass& pass, UIControl* target) {
  UIControl* over = pass.Hold(m_DragOverControl.Get());
  if (target == over) return;
  if (over) {
    over->OnDragLeave(DragArgs());
    if (m_DragOverControl.Get() == over) m_DragOverControl.Reset();
  }
  if (target && target->GetAllowDrop()) {
    target->OnDragEnter(DragArgs());
    m_DragOverControl.Set(target, this);
  }
}

void Desktop::EndDragAt(Pass& pass, UIControl* target) {
  // Not dragging any more before the handlers run: one of them may start
  // the next drag.
  m_Dragging = false;
  if (target && target != m_DragSource.Get()) {
    // A child of a control that takes drops drops on that control.
    for (Visual* v = target; v; v = v->GetVisualParent()) {
      UIControl* control = UIControl::CastIfKindOf(v);
      if (!control || !control->GetAllowDrop()) continue;
      m_DragTarget.Set(pass.Hold(control), this);
      OnDragDrop(DragArgs());
      return;
    }
  }
  m_DragTarget.Set(target, this);
  OnCancelDragDrop(DragArgs());
}

// --- tooltips -----------------------------------------------------------------------------------

CORVANE_HOT_PATH
UIControl* Desktop::TooltipOf(UIControl* control) const {
  const std::string& uid = control->GetToolTip();
  if (uid.empty()) return m_DefaultTooltip.Get();
  const UIClassRegistry* registry = UIClassRegistry::Instance();
  return registry ? registry->FindControl(uid) : nullptr;
}

CORVANE_HOT_PATH
UIControl* Desktop::TooltipOwnerOf(UIControl* control) const {
  for (UIControl* candidate = control; candidate; candidate = UIControl::CastIfKindOf(candidate->GetVisualParent())) {
    const UIControl* root = candidate;
    while (const UIControl* parent = root->GetLogicParent()) root = parent;
    if (root == this) return candidate;
  }
  return control;
}

void Desktop::CloseOpenTooltip(Pass& pass) {
  UIControl* owner = pass.Hold(m_TooltipOwner.Get());
  if (!owner) return;
  m_TooltipOwner.Reset();
  CloseTooltip(pass, owner);
}

CORVANE_HOT_PATH
void Desktop::CloseTooltip(Pass& pass, UIControl* control) {
  UIControl* tooltip = pass.Hold(TooltipOf(control));
  if (!tooltip) return;
  if (!tooltip->CloseAsTooltip()) tooltip->SetVisibility(Visibility::Hidden);
  UITooltipEventArgs args;
  args.m_pControl = control;
  args.m_pTooltip = tooltip;
  control->OnToolTipClosing(args);
}

CORVANE_HOT_PATH
void Desktop::OpenTooltip(Pass& pass, UIControl* control) {
  UIControl* tooltip = pass.Hold(TooltipOf(control));
  if (!tooltip) return;
  // A tooltip that is ours already (the default one, after its first
  // showing) would only be taken out and put back at the front, which
  // BringToFront does: only the add's mark of changed children is left.
  if (tooltip->GetVisualParent() == this && tooltip->GetLogicParent() == this) {
    Flags() |= FLAG_CHILDREN_CHANGED;
    InvalidateUpdate(this);
  } else {
    AddChild(tooltip, true);
  }
  tooltip->BringToFront();
  m_TooltipOwner.Set(control, this);
  if (!tooltip->OpenAsTooltip(control)) tooltip->SetVisibility(Visibility::Visible);
  UITooltipEventArgs args;
  args.m_pControl = control;
  args.m_pTooltip = tooltip;
  control->OnToolTipOpening(args);
}

// --- drawing, size and XML ------------------------------------------------------------------------

void Desktop::RenderClipped(float opacity, const Rect* clip) {
  // Giving the focus up runs handlers, which may destroy this desktop: it
  // stays whole to the end, and one they destroyed draws nothing more.
  const KeepAlive alive(*this);
  CheckRecords();
  TellOwedLostEvents();
  if (IsReleasedDuringWalk()) return;
  // Before anything draws: pop-ups that left close, and what lies above
  // the rest is marked for its parent's drawing to pass over.
  DropClosedPopupsEverywhere();
  if (m_ModalStack.empty()) UIControl::RenderClipped(opacity, clip);
  else RenderWithModals(opacity, clip);
  if (!m_Lifted.empty()) RenderPopups(opacity, clip);
}

void Desktop::CheckRecords() {
  if (UIControl* focus = m_FocusControl.Get(); focus && (Of(focus) != this || NextToLose(focus, true, false))) {
    Pass pass(*this);
    CheckFocus(pass);
  }
  if (UIControl* keys = m_KeyFocusControl.Get(); keys && !HearsKeys(keys)) {
    Pass pass(*this);
    GiveUpLeftKeyFocus(pass, true);
  }
}

void Desktop::TellOwedLostEvents() {
  std::vector<OwedLost>& owed = OwedLostEvents();
  if (owed.empty()) return;
  // Those owed now; a handler that lets another desktop go leaves its own
  // to the next frame.
  std::vector<OwedLost> now;
  now.swap(owed);
  Script::FailureHold failures;
  for (OwedLost& entry : now) {
    UIControl* control = entry.control->Get();
    if (!control) continue;
    const KeepAlive keep(*control);
    UIControlEventArgs lost(control);
    failures.Run([&] {
      if (entry.keys) control->OnLostKeyboardFocus(lost);
      else control->OnLostFocus(lost);
    });
  }
}

void Desktop::CheckEveryRecord() {
  std::vector<RefPointer<Desktop>> desktops(HeardDesktops().begin(), HeardDesktops().end());
  // Each apart: a check runs handlers, which may destroy any desktop.
  Script::FailureHold failures;
  for (const RefPointer<Desktop>& desktop : desktops) failures.Run([&] { desktop->CheckRecords(); });
  failures.Run([] { TellOwedLostEvents(); });
}

void Desktop::RenderWithModals(float opacity, const Rect* clip) {
  const float own = GetOpacity();
  if (!IsVisible() || !(own > 0.000001f)) return;
  KeepAlive alive(*this);
  Draw(opacity, clip);
  if (IsReleasedDuringWalk()) return;
  UpdateAbsTransform();
  const ChildClip ownClip(*this, clip);
  const Rect* childClip = ownClip.Get();
  const float childOpacity = own * opacity;
  auto isModal = [this](const Visual* v) {
    for (const ModalEntry& entry : m_ModalStack)
      if (entry.Get() == v) return true;
    return false;
  };
  for (int i = 0; i < GetVisualChildrenCount() && !IsReleasedDuringWalk(); ++i) {
    Visual* child = GetVisualChild(i);
    if (!isModal(child)) child->RenderClipped(childOpacity, childClip);
  }
  // Only those still below the desktop: one moved elsewhere draws there.
  for (size_t i = 0; i < m_ModalStack.size() && !IsReleasedDuringWalk(); ++i) {
    UIControl* modal = m_ModalStack[i].Get();
    if (IsVisualChild(modal)) modal->RenderClipped(childOpacity, childClip);
  }
}

void Desktop::SetSizeValue(const Size& size) {
  // The size's observers may destroy the desktop: its camera is set after.
  const KeepAlive alive(*this);
  UIControl::SetSizeValue(size);
  if (!m_Camera) return;
  const Size& stored = GetSize();
  m_Camera->SetAspect(stored.width / stored.height);
  m_Camera->SetOrthographicSize(stored.height * 0.5f);
}

void Desktop::BuildBackgroundLayer() { DrawBackground(); }

void Desktop::LoadInnerControlsXML(const TiXmlElement* element) {
  if (!element) return;
  for (const TiXmlNode* node = element->FirstChild(); node; node = node->NextSibling()) {
    if (node->Type() == TiXmlNode::TINYXML_COMMENT) continue;
    const char* value = node->Value();
    const XmlWarningPlace at(node);
    if (!value || !*value) CORVANE_THROW_AT(kEmptyInnerNodeLine, kEmptyInnerNode);
    const TiXmlElement* tooltip = node->ToElement();
    if (!tooltip || std::strcmp(value, kSimpleTooltipType) != 0)
      CORVANE_THROW_AT(kUnknownInnerNodeLine, UnknownElementText(kUnknownInnerNode, node, {kSimpleTooltipType}));
    if (!m_SimpleTooltip) continue;
    const RefPointer<UIControl> simple = m_SimpleTooltip;
    simple->LoadXML(tooltip);
    simple->SetVisibility(Visibility::Hidden);
  }
}

bool Desktop::Keeps(const Visual* visual) const {
  if (!visual) return false;
  if (IsOrKeeps(m_SimpleTooltip.Get(), visual)) return true;
  for (const ControlRef* tracked : {&m_FocusControl, &m_MouseOverControl, &m_KeyFocusControl, &m_CaptureControl,
                                    &m_DefaultTooltip, &m_DragOverControl, &m_TooltipOwner, &m_DragSource,
                                    &m_DragTarget})
    if (tracked->Get() == visual) return true;
  for (const ModalEntry& modal : m_ModalStack)
    if (modal.Get() == visual) return true;
  return false;
}

void Desktop::SaveInnerControlsXML(TiXmlElement* element) {
  if (!element || !m_SimpleTooltip) return;
  // A tooltip shown now is written here only, not among the children.
  RemoveChild(m_SimpleTooltip.Get());
  auto inner = std::make_unique<TiXmlElement>(kInnerControlElement);
  m_SimpleTooltip->SaveXML(inner.get(), false);
  element->LinkEndChild(inner.release());
}

}  // namespace Glimmet
