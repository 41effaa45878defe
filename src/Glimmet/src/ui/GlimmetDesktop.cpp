#include "GlimmetDesktop.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "CorvaneException.h"
#include "CorvaneHotPath.h"
#include "CorvaneTimeSystem.h"
#include "GlimmetConverter.h"
#include "GlimmetGraphicsContext.h"
#include "GlimmetMouseCursor.h"
#include "GlimmetRenderer.h"
#include "GlimmetTouch.h"
#include "GlimmetUIClassRegistry.h"
#include "GlimmetUICamera.h"
#include "GlimmetUIServices.h"
#include "GlimmetUIValue.h"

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

const char* const kUnknownButton = "无法识别的系统按键类型";
constexpr int kUnknownButtonLine = 1556;
const char* const kEmptyInnerNode = "Desktop.InnerControl子节点的类型为空！";
constexpr int kEmptyInnerNodeLine = 1657;
const char* const kUnknownInnerNode = "无法识别的Desktop.InnerControl的子节点！";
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

// Raise the named event method on each element from the outermost
// (tunnel) or from the first (bubble), pointing m_pControl at each, until
// one leaves the arguments handled; whether one did.
template <typename Args>
bool Tunnel(const std::vector<UIControl*>& route, void (UIControl::*method)(Args&), Args& args) {
  for (size_t i = route.size(); i-- > 0;) {
    args.m_pControl = route[i];
    (route[i]->*method)(args);
    if (args.m_bHandled) return true;
  }
  return false;
}

template <typename Args>
bool Bubble(const std::vector<UIControl*>& route, void (UIControl::*method)(Args&), Args& args) {
  for (UIControl* control : route) {
    args.m_pControl = control;
    (control->*method)(args);
    if (args.m_bHandled) return true;
  }
  return false;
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
  if (oldCounted) old->DecRefCountOnOneThread();
}

// --- passes -------------------------------------------------------------------------------------

struct Desktop::PassStorage {
  // In the order taken; a vector whose room stays from pass to pass.
  std::vector<KeepAlive> holds;
  // Each route apart: one stays where it is while the pass makes more.
  std::vector<std::unique_ptr<Route>> routes;
  size_t routesInUse = 0;
};

// A move of the focus or of the keys while the lost event of the control
// they leave runs. That control has lost them already: a handler of the
// event that moves them (elsewhere, back to it, or to none) decides where
// they go, and the move that raised the event goes no further. Without
// that, the handler's own move would raise the event again, and again.
// Once decided, they are on the control the handler chose, which heard its
// got event: a move on from there (its got handler passing them on) is a
// move of its own, with a lost event for that control, so every got event
// is paired however the handlers nest.
struct Desktop::Leaving {
  Leaving(Leaving*& slot, int& nesting) : m_Slot(slot), m_Outer(slot), m_Nesting(nesting) {
    if (nesting >= kMaxNestedFocusMoves) CORVANE_THROW(kFocusMovesWithoutEnd);
    ++nesting;
    slot = this;
  }
  ~Leaving() {
    m_Slot = m_Outer;
    --m_Nesting;
  }
  Leaving(const Leaving&) = delete;
  Leaving& operator=(const Leaving&) = delete;

  // The move a handler's call decides: the innermost, while it is not yet
  // decided; null otherwise.
  static Leaving* Hearing(Leaving* innermost) { return innermost && !innermost->decided ? innermost : nullptr; }

  bool decided = false;

 private:
  Leaving*& m_Slot;
  Leaving* const m_Outer;
  int& m_Nesting;
};

// One input pass: the desktop and every control it calls stay alive until
// the pass ends (a control whose last reference goes meanwhile is deleted
// then), and each route it walks is its own.
class Desktop::Pass {
 public:
  explicit Pass(Desktop& desktop) : m_Self(desktop), m_Desktop(desktop) {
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
  // Letting go may delete controls, whose destructors must find nothing of
  // theirs here.
  ControlRef focus = std::move(m_FocusControl), over = std::move(m_MouseOverControl);
  ControlRef keyFocus = std::move(m_KeyFocusControl), capture = std::move(m_CaptureControl);
  ControlRef tooltip = std::move(m_DefaultTooltip), dragOver = std::move(m_DragOverControl);
  ControlRef source = std::move(m_DragSource), target = std::move(m_DragTarget);
  ControlRef tooltipOwner = std::move(m_TooltipOwner);
  m_FocusRoute.clear();
  m_FocusHeard.clear();
  std::vector<std::unique_ptr<OpenPopupEntry>> popups;
  popups.swap(m_Popups);
  std::vector<std::unique_ptr<WatchedPointer<UIControl>>> lifted;
  lifted.swap(m_Lifted);
  for (const std::unique_ptr<WatchedPointer<UIControl>>& control : lifted)
    if (UIControl* alive = control->Get()) alive->SetLifted(false);
  std::vector<ControlRef> modal;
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
  UIControl* top = m_ModalStack.back().Get();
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
  if (m_Dragging) {
    DragOver(pass, target);
    return true;
  }
  if (UIControl* capture = pass.Hold(m_CaptureControl.Get())) {
    auto args = RoutedArgs<UIMouseEventArgs>(capture);
    Bubble(pass.RouteFrom(capture, false), &UIControl::OnMouseMove, args);
    // The drag-start square is in desktop units, so is the point it is
    // tested with.
    if (!args.m_bHandled && !m_Dragging && (m_SystemKeys & LeftMouse) && capture->GetAllowDrag() &&
        !m_DragStartRect.Contain(world)) {
      m_DragOverControl.Set(capture, this);
      DoDragDropWithData(capture, nullptr);
    }
  } else if (target && target == m_MouseOverControl.Get()) {
    auto args = RoutedArgs<UIMouseEventArgs>(target);
    Bubble(pass.RouteFrom(target, false), &UIControl::OnMouseMove, args);
  }
  return target != this;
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
    Bubble(pass.RouteFrom(old, false), &UIControl::OnMouseLeave, args);
    if (m_MouseOverControl.Get() == old) m_MouseOverControl.Reset();
  }
  if (!target) return;
  auto args = RoutedArgs<UIMouseEventArgs>(target);
  Bubble(pass.RouteFrom(target, false), &UIControl::OnMouseEnter, args);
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
  UIControl* target = pass.Hold(TargetOf(point));
  // A press outside an open pop-up's menu or box closes it, on nothing or
  // the bare desktop too; a button of no known value throws first.
  if (!target || target == this) {
    if (!m_Popups.empty()) DismissPopupsOutside(pass, target);
    return target ? false : IsHaveDoModal();
  }
  const uint32_t bit = ButtonBit(button);
  if (!m_Popups.empty()) DismissPopupsOutside(pass, target);
  m_SystemKeys |= bit;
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

  const Route& route = pass.RouteFrom(target, true);
  // The last element is normally the desktop: this raises its top-level
  // window that holds the target.
  if (GetIsClickBringToFront() && route.size() >= 2) route[route.size() - 2]->BringToFront();

  auto preview = RoutedArgs<UIMouseButtonEventArgs>(target);
  preview.m_MouseKey = button;
  if (Tunnel(route, &UIControl::OnPreviewMouseDown, preview)) return true;
  auto keyboard = RoutedArgs<UIControlEventArgs>(target);
  const bool keepKeyboardFocus = Tunnel(route, &UIControl::OnPreviewGotKeyboardFocus, keyboard);
  // A focus handler that moved the focus itself decides where it and the
  // keys go.
  const bool focusStands = target == m_FocusControl.Get() || MoveFocusByPress(pass, target, route);
  // Also to one that kept the pointer focus while the keys went elsewhere
  // (a script moved them, or its window closed around a key).
  if (focusStands && !keepKeyboardFocus && (PressesGiveFocus() || target->GetFocusable())) GiveKeys(target, true);

  m_CaptureControl.Set(target, this);
  UIControlEventArgs capture(target);
  target->OnGotMouseCapture(capture);

  auto down = RoutedArgs<UIMouseButtonEventArgs>(target);
  down.m_MouseKey = button;
  Bubble(route, &UIControl::OnMouseDown, down);
  entry.timeStamp = MouseClickTrackerImpl::Now();
  return true;
}

bool Desktop::MoveFocusByPress(Pass& pass, UIControl* target, const Route& route) {
  GiveUpLeftFocus(pass, target);
  // The part of the new route both routes share (from the top) gets
  // neither LostFocus nor GotFocus, unless that part is the desktop alone.
  size_t shared = 0;
  if (UIControl* old = pass.Hold(m_FocusControl.Get())) {
    const Route& oldRoute = pass.RouteFrom(old, true);
    while (shared < oldRoute.size() && shared < route.size() &&
           oldRoute[oldRoute.size() - 1 - shared] == route[route.size() - 1 - shared])
      ++shared;
    UIControl* common = shared ? oldRoute[oldRoute.size() - shared] : nullptr;
    if (common == this) {
      common = nullptr;
      shared = 0;
    }
    Leaving move(m_FocusLeaving, m_NestedMoves);
    auto lost = RoutedArgs<UIControlEventArgs>(target);
    if (LoseFocusAlong(pass.RouteFrom(old, false), common, move, lost)) return false;
  }
  // The change before GotFocus, as a script's move has it: a handler that
  // passes the focus on moves it from the target.
  m_FocusControl.Set(target, this);
  NoteFocusRoute();
  auto got = RoutedArgs<UIControlEventArgs>(target);
  for (size_t i = route.size() - shared; i-- > 0;) {
    TellGotFocus(route[i], got);
    if (m_FocusControl.Get() != target) return false;
  }
  return true;
}

void Desktop::GiveUpLeftFocus(Pass& pass, UIControl* next) {
  UIControl* old = pass.Hold(m_FocusControl.Get());
  if (!old || Of(old) == this) return;
  // Its old ancestors here lose the focus with it; one moved to another
  // desktop is that desktop's to tell.
  Route route;
  for (const std::unique_ptr<WatchedPointer<UIControl>>& was : m_FocusRoute) {
    UIControl* control = was->Get();
    if (!control) continue;
    const Desktop* under = Of(control);
    if (!under || under == this) route.push_back(pass.Hold(control));
  }
  m_FocusControl.Reset();
  m_FocusRoute.clear();
  auto lost = RoutedArgs<UIControlEventArgs>(next ? next : old);
  for (UIControl* control : route) TellLostFocus(control, lost);
}

void Desktop::TellGotFocus(UIControl* control, UIControlEventArgs& got) {
  bool heard = false;
  m_FocusHeard.erase(std::remove_if(m_FocusHeard.begin(), m_FocusHeard.end(),
                                    [control, &heard](const std::unique_ptr<WatchedPointer<UIControl>>& was) {
                                      heard = heard || was->Get() == control;
                                      return !was->Get();
                                    }),
                     m_FocusHeard.end());
  if (!heard) m_FocusHeard.push_back(std::make_unique<WatchedPointer<UIControl>>(control));
  got.m_pControl = control;
  control->OnGotFocus(got);
}

void Desktop::TellLostFocus(UIControl* control, UIControlEventArgs& lost) {
  const auto heard = std::find_if(m_FocusHeard.begin(), m_FocusHeard.end(),
                                  [control](const std::unique_ptr<WatchedPointer<UIControl>>& was) {
                                    return was->Get() == control;
                                  });
  if (heard == m_FocusHeard.end()) return;
  m_FocusHeard.erase(heard);
  lost.m_pControl = control;
  control->OnLostFocus(lost);
}

bool Desktop::LoseFocusAlong(const Route& route, const UIControl* stop, const Leaving& move,
                             UIControlEventArgs& lost) {
  size_t next = 0;
  while (next < route.size() && route[next] != stop && !move.decided) TellLostFocus(route[next++], lost);
  if (!move.decided) return false;
  // A handler decided: the rest of the route loses the focus as with no
  // handler, but for the controls that lead to the new focus control.
  for (; next < route.size(); ++next) {
    UIControl* control = route[next];
    const UIControl* focus = m_FocusControl.Get();
    if (!focus || (focus != control && !control->IsVisualChildRecursive(focus))) TellLostFocus(control, lost);
  }
  return true;
}

void Desktop::GiveUpLeftKeyFocus(Pass& pass) {
  UIControl* old = pass.Hold(m_KeyFocusControl.Get());
  if (!old || Of(old) == this) return;
  m_KeyFocusControl.Reset();
  if (HasKeysElsewhere(old)) return;
  UIControlEventArgs lost(old);
  old->OnLostKeyboardFocus(lost);
}

bool Desktop::HasKeysElsewhere(UIControl* control) const {
  const Desktop* under = Of(control);
  return under && under != this && under->m_KeyFocusControl.Get() == control;
}

void Desktop::NoteFocusRoute() {
  size_t at = 0;
  bool same = true;
  for (Visual* v = m_FocusControl.Get(); v && same; v = v->GetVisualParent())
    if (UIControl* control = UIControl::CastIfKindOf(v))
      same = at < m_FocusRoute.size() && m_FocusRoute[at++]->Get() == control;
  if (same && at == m_FocusRoute.size()) return;
  m_FocusRoute.clear();
  for (Visual* v = m_FocusControl.Get(); v; v = v->GetVisualParent())
    if (UIControl* control = UIControl::CastIfKindOf(v))
      m_FocusRoute.push_back(std::make_unique<WatchedPointer<UIControl>>(control));
}

bool Desktop::HandleMouseUp(Mouse::MouseButton button) {
  const uint32_t bit = ButtonBit(button);
  Pass pass(*this);
  m_SystemKeys &= ~bit;
  const Vector2 point = PointerPosition();
  UIControl* target = pass.Hold(TargetOf(point));
  UIControl* capture = pass.Hold(m_CaptureControl.Get());
  if (!capture) return IsHaveDoModal();
  MouseClickTrackerImpl::Entry& entry = *m_ClickTracker->GetEntry(button);
  const bool click = !m_DoubleClick && entry.clickRect.Contain(point) && target == entry.control.Get();
  if (button == Mouse::LeftButton && m_Dragging) EndDragAt(pass, target);

  const Route& route = pass.RouteFrom(capture, true);
  auto args = RoutedArgs<UIMouseButtonEventArgs>(target);
  args.m_MouseKey = button;
  // A handled PreviewMouseUp keeps the capture.
  if (Tunnel(route, &UIControl::OnPreviewMouseUp, args)) return true;
  // One arguments object for the three: a handled click leaves MouseUp to
  // the capture control alone.
  if (m_DoubleClick) Bubble(route, &UIControl::OnMouseDoubleClick, args);
  else if (click) Bubble(route, &UIControl::OnMouseClick, args);
  Bubble(route, &UIControl::OnMouseUp, args);
  UIControlEventArgs lost(capture);
  capture->OnLostMouseCapture(lost);
  if (target != capture) {
    auto leave = RoutedArgs<UIMouseEventArgs>(capture);
    Bubble(route, &UIControl::OnMouseLeave, leave);
    if (target) {
      m_MouseOverControl.Set(target, this);
      auto enter = RoutedArgs<UIMouseEventArgs>(target);
      Bubble(pass.RouteFrom(target, false), &UIControl::OnMouseEnter, enter);
    }
  }
  if (m_CaptureControl.Get() == capture) m_CaptureControl.Reset();
  return target != this;
}

bool Desktop::HandleMouseWheelChanged(float delta) {
  Pass pass(*this);
  Visual* visual = pass.Hold(PickTopControl(PointerPosition()));
  if (!visual) return IsHaveDoModal();
  const Route& route = pass.RouteFrom(visual, true);
  auto args = RoutedArgs<UIMouseButtonEventArgs>(UIControl::CastIfKindOf(visual));
  args.m_MouseKey = Mouse::NoButton;
  args.m_WheelChange = delta;
  if (Tunnel(route, &UIControl::OnPreviewMouseWheel, args)) return true;
  args.m_bHandled = false;
  return Bubble(route, &UIControl::OnMouseWheel, args);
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
  if (m_CaptureControl.Get())
    HandleMouseUp((m_SystemKeys & LeftMouse) ? Mouse::LeftButton : Mouse::RightButton);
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
  GiveUpLeftKeyFocus(pass);
  // Its handler destroyed the desktop: the key goes nowhere.
  if (IsReleasedDuringWalk()) return false;
  UIControl* focus = pass.Hold(m_KeyFocusControl.Get());
  auto args = RoutedArgs<UIKeyEventArgs>(focus);
  args.m_ScanCode = scanCode;
  args.m_VirtualCode = virtualCode;
  if (focus) {
    const Route& route = pass.RouteFrom(focus, true);
    if (Tunnel(route, preview, args)) return true;
    return Bubble(route, plain, args);
  }
  if (!toDesktop) return false;
  (this->*preview)(args);
  if (args.m_bHandled) return true;
  (this->*plain)(args);
  return args.m_bHandled;
}

// --- focus --------------------------------------------------------------------------------------

void Desktop::SetFocusControl(UIControl* control) {
  if (HoldsThis(control)) return;
  Pass pass(*this);
  pass.Hold(control);
  // Null, as ever, raises nothing.
  if (control) GiveUpLeftFocus(pass, control);
  UIControl* old = pass.Hold(m_FocusControl.Get());
  if (Leaving* leaving = Leaving::Hearing(m_FocusLeaving)) {
    leaving->decided = true;
  } else if (old && control) {
    // Focus moving below the old focus leaves it focused.
    Visual* parent = control->GetVisualParent();
    if (!parent || (parent != old && !old->IsVisualChildRecursive(parent))) {
      Leaving move(m_FocusLeaving, m_NestedMoves);
      auto lost = RoutedArgs<UIControlEventArgs>(control);
      if (LoseFocusAlong(pass.RouteFrom(old, false), nullptr, move, lost)) return;
    }
  }
  m_FocusControl.Set(control, this);
  NoteFocusRoute();
  if (!control) return;
  auto got = RoutedArgs<UIControlEventArgs>(control);
  for (UIControl* c : pass.RouteFrom(control, false)) {
    TellGotFocus(c, got);
    // A GotFocus handler that passed the focus on gave the keys with it,
    // and its move told this route's controls that had the focus.
    if (m_FocusControl.Get() != control) return;
    if (got.m_bHandled) break;
  }
  if (PressesGiveFocus() || control->GetFocusable()) SetKeyFocusControl(control);
}

void Desktop::SetKeyFocusControl(UIControl* control) { GiveKeys(control, false); }

void Desktop::GiveKeys(UIControl* control, bool byPress) {
  UIControl* const current = m_KeyFocusControl.Get();
  Leaving* const leaving = Leaving::Hearing(m_KeysLeaving);
  if ((control == current && !leaving) || HoldsThis(control)) return;
  if (control && !control->AcceptsKeyboardFocus()) return;
  // A handler of the press may have moved, removed or destroyed the control.
  if (byPress && Of(control) != this) return;
  Pass pass(*this);
  pass.Hold(control);
  if (leaving) {
    leaving->decided = true;
  } else if (UIControl* old = pass.Hold(current); old && !HasKeysElsewhere(old)) {
    Leaving move(m_KeysLeaving, m_NestedMoves);
    UIControlEventArgs lost(old);
    old->OnLostKeyboardFocus(lost);
    if (move.decided) return;
    // Its handler took the pressed control away: the keys reach no one.
    if (byPress && Of(control) != this) control = nullptr;
  }
  m_KeyFocusControl.Set(control, this);
  if (!control) return;
  UIControlEventArgs got(control);
  control->OnGotKeyboardFocus(got);
}

// --- modal controls -----------------------------------------------------------------------------

bool Desktop::DoModal(UIControl* control) {
  // The desktop or one of its ancestors would draw itself inside itself;
  // one that keeps the desktop would never let it go; a desktop is no
  // child.
  if (!control || control == this || control->IsTopLevel() || HoldsThis(control)) return false;
  Pass pass(*this);
  pass.Hold(control);
  m_ModalStack.emplace_back();
  m_ModalStack.back().Set(control, this);
  control->SetVisibility(Visibility::Visible);
  if (UIControl* parent = control->GetLogicParent()) parent->RemoveChild(control);
  AddChild(control, true);
  return true;
}

bool Desktop::DoModalByName(const std::string& uid) {
  const UIClassRegistry* registry = UIClassRegistry::Instance();
  return DoModal(registry ? registry->FindControl(uid) : nullptr);
}

void Desktop::UndoModal() {
  if (m_ModalStack.empty()) return;
  Pass pass(*this);
  UIControl* top = pass.Hold(m_ModalStack.back().Get());
  // Off the stack before anything runs: observers may change the stack.
  m_ModalStack.pop_back();
  top->SetVisibility(Visibility::Hidden);
  RemoveChild(top);
}

void Desktop::UndoModalControl(UIControl* control) {
  auto found = std::find_if(m_ModalStack.begin(), m_ModalStack.end(),
                            [control](const ControlRef& entry) { return entry.Get() == control; });
  if (!control || found == m_ModalStack.end()) return;
  Pass pass(*this);
  pass.Hold(control);
  m_ModalStack.erase(found);
  control->SetVisibility(Visibility::Hidden);
  RemoveChild(control);
}

void Desktop::ClearAllModal() {
  std::vector<ControlRef> modal;
  modal.swap(m_ModalStack);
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
      clipper->UpdateAbsTransform();
      Rect box = ChildClip::OwnBox(*clipper);
      for (UIControl* outer = ClipOver(clipper); outer; outer = ClipOver(outer)) {
        outer->UpdateAbsTransform();
        box = Rect::Intersection(box, ChildClip::OwnBox(*outer));
      }
      const ChildClip held(box, childClip.Get());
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
  m_DragArgs.m_UserData = userData;
  m_DragSource.Set(control, this);
  m_DragTarget.Reset();
  m_Dragging = true;
  const Vector2 point = PointerPosition();
  OnDragStart(DragArgs());
  // The handlers may have changed the cursor's image or hot point: the hot
  // point goes back onto the pointer.
  if (MouseCursor* cursor = MouseCursor::Instance()) cursor->SetAbsHotPointVector(point);
}

void Desktop::CancelDragDrop() {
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
  if (UIControl* focus = m_FocusControl.Get()) {
    if (Of(focus) == this) {
      NoteFocusRoute();
    } else {
      Pass pass(*this);
      GiveUpLeftFocus(pass, nullptr);
    }
  }
  if (UIControl* keys = m_KeyFocusControl.Get(); keys && Of(keys) != this) {
    Pass pass(*this);
    GiveUpLeftKeyFocus(pass);
  }
  if (IsReleasedDuringWalk()) return;
  // Before anything draws: pop-ups that left close, and what lies above
  // the rest is marked for its parent's drawing to pass over.
  DropClosedPopupsEverywhere();
  if (m_ModalStack.empty()) UIControl::RenderClipped(opacity, clip);
  else RenderWithModals(opacity, clip);
  if (!m_Lifted.empty()) RenderPopups(opacity, clip);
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
    for (const ControlRef& entry : m_ModalStack)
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
    if (!value || !*value) CORVANE_THROW_AT(kEmptyInnerNodeLine, kEmptyInnerNode);
    const TiXmlElement* tooltip = node->ToElement();
    if (!tooltip || std::strcmp(value, kSimpleTooltipType) != 0)
      CORVANE_THROW_AT(kUnknownInnerNodeLine, kUnknownInnerNode);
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
  for (const ControlRef& modal : m_ModalStack)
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
