// The top of a tree of controls: one screen of the user interface, and the
// only object that receives input. For every pointer move, button, wheel
// step and key it finds the control concerned, builds the route from that
// control up through its visual ancestors, runs the Preview events down the
// route and the plain events up it, and keeps what spans events: the
// control under the pointer, the focus and keyboard-focus controls, the
// mouse capture, the buttons and modifier keys held, double-click timing, a
// stack of modal controls (drawn last, the only ones that can be hit), a
// drag in progress and the tooltip. It is drawn through its own camera.
//
// Open pop-ups (a combo box's list, a menu's sub-menu, a pop-up menu) are
// the desktop's too while they show: drawn after every other control, hit
// before them, and dismissed by a press outside the control that opened
// them. Inside that control (a menu bar for its sub-menus) the tree's own
// order holds: a later header lies over an earlier header's sub-menu, and
// keeps the clips its ancestors give it (only the pop-up leaves them). A
// control's inner parts (its drawing list's controls that belong to no
// logic tree: a combo box's button, a scroll bar) show their owner's
// tooltip, and while a tooltip shows the desktop looks again at each frame
// what lies under the pointer, which moves when rows scroll or glide.
//
// Handlers may do anything while a route runs: destroy controls, change
// their handler lists or feed the desktop more input. Every pass keeps the
// controls it calls alive and walks its own route, so nothing it touches is
// freed under it. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CorvaneMemoryObject.h"
#include "CorvaneRect.h"
#include "GlimmetUIControl.h"
#include "GlimmetUIEnums.h"
#include "GlimmetKeyHearing.h"
#include "GlimmetUIEvent.h"
#include "ScriptFailureHold.h"

namespace Glimmet {

class SimpleTooltip;
class Touch;
class TouchEvent;
class UICamera;

// When each mouse button was last pressed, around which point and on which
// control: the double-click test of the desktop. Time is read from a
// millisecond clock that tests may replace (the core's TimeSystem by
// default).
class MouseClickTrackerImpl : public Corvane::MemoryObject {
 public:
  // A double click needs the second press within this many seconds.
  static constexpr float kDoubleClickSeconds = 0.33f;
  // Half the side of the square a click must be released in.
  static constexpr float kClickHalfSize = 10.0f;

  struct Entry {
    // Milliseconds of the clock when the button was last pressed.
    uint64_t timeStamp = 0;
    Corvane::Rect clickRect;
    // The control the click sequence began on.
    Corvane::RefPointer<UIControl> control;
  };

  using Clock = int64_t (*)();

  MouseClickTrackerImpl() = default;
  ~MouseClickTrackerImpl() override = default;

  // One entry per Mouse::MouseButton from LeftButton to X2Button; null for
  // any other value.
  Entry* GetEntry(int button);
  // Seconds (at millisecond resolution) since the entry's press.
  static float GetElapsedSeconds(const Entry& entry);
  // The clock's milliseconds now.
  static uint64_t Now();
  // Null restores TimeSystem's clock.
  static void SetClock(Clock clock);

  // Drops the controls the entries name.
  void Clear();

 private:
  Entry m_Entries[Mouse::MouseButtonCount];
};

class Desktop : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  // The desktop's class bits of the shared flag word: which modifier key of
  // each pair is down, and two switches.
  enum : uint64_t {
    FLAG_LEFT_SHIFT = FLAG_CLASS_BIT26,
    FLAG_RIGHT_SHIFT = FLAG_CLASS_BIT27,
    FLAG_LEFT_CONTROL = FLAG_CLASS_BIT28,
    FLAG_RIGHT_CONTROL = FLAG_CLASS_BIT29,
    FLAG_LEFT_ALT = FLAG_CLASS_BIT30,
    FLAG_RIGHT_ALT = FLAG_CLASS_BIT31,
    // A press brings the pressed window to the front.
    FLAG_CLICK_BRING_TO_FRONT = FLAG_CLASS_BIT32,
    FLAG_SHOW_TOOLTIP = FLAG_CLASS_BIT33,
  };
  static constexpr uint64_t kModifierFlags =
      FLAG_LEFT_SHIFT | FLAG_RIGHT_SHIFT | FLAG_LEFT_CONTROL | FLAG_RIGHT_CONTROL | FLAG_LEFT_ALT | FLAG_RIGHT_ALT;
  static constexpr uint64_t kClassFlags = kModifierFlags | FLAG_CLICK_BRING_TO_FRONT | FLAG_SHOW_TOOLTIP;
  static_assert(ClassBitsFree<UIControl>(kClassFlags), "the desktop's bits are UIControl's");

  // The buttons and modifier keys held (GetSystemKeys).
  enum SystemKey : uint32_t {
    LeftMouse = 1,
    RightMouse = 2,
    Shift = 4,
    Control = 8,
    MiddleMouse = 16,
    X1Mouse = 32,
    X2Mouse = 64,
    Alt = 128,
  };

  // How far (in desktop units) a left press must move before a drag starts.
  static constexpr float kDragStartDistance = 6.0f;
  static constexpr float kDefaultWidth = 1024.0f;
  static constexpr float kDefaultHeight = 768.0f;

  // 1024 x 768, ClickBringToFront on, tooltips off; its camera comes from
  // the user interface's renderer and its simple tooltip from its factory
  // (either missing leaves that part out: without a camera, window points
  // are desktop points).
  Desktop();
  // Lets go of every control it holds.
  ~Desktop() override;

  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Adds ClickBringToFront and ShowTooltip, then UIControl's; the three
  // drag events, then UIControl's.
  static void RegisterProperties(UIPropertyTable* table);
  static void RegisterEvents(UIEventTable* table);

  // The desktop's rows of the catalogue (DesktopProperty) and its three
  // drag events, bound by the control manager.
  static UIDeclaration ms_Declaration;
  static UIEventHandle DragStartEvent;
  static UIEventHandle DragDropEvent;
  static UIEventHandle DragDropCancelEvent;

  // --- input: true when the desktop consumed it ----------------------------------------

  // A pointer move in window coordinates: moves the mouse cursor, tracks
  // the control under the pointer (MouseLeave, MouseEnter, tooltips), sends
  // MouseMove to the capture control or the hovered one, drives a drag.
  bool HandleMouseMove(float x, float y);
  // Press and release of a button at the mouse cursor's hot point. A value
  // outside LeftButton..X2Button throws Exception before anything changes.
  // A press follows what its handlers do to the pressed control: once it
  // left the desktop (destroyed, taken off, moved to another desktop or
  // hidden, it or an ancestor), the press goes no further with it (no
  // focus, keys or capture given, no MouseDown raised) and the capture goes;
  // no drag starts from it and a drag of it is cancelled, not dropped; its
  // release raises no MouseUp and no click, on it or on its ancestors.
  // A button is held (GetSystemKeys) from its press to its release
  // wherever it went down, on the bare desktop too. While buttons are down
  // on the capture control, another button's press and release go to it
  // alone (no focus, no click) and its capture ends with the last release;
  // a drag ends at the left button's release.
  bool HandleMouseDown(Mouse::MouseButton button);
  bool HandleMouseUp(Mouse::MouseButton button);
  bool HandleMouseWheelChanged(float delta);
  // A touch is the left button at the touch's place.
  bool TouchBegan(Touch* touch, TouchEvent* event);
  bool TouchMoved(Touch* touch, TouchEvent* event);
  bool TouchEnded(Touch* touch, TouchEvent* event);
  bool TouchCancelled(Touch* touch, TouchEvent* event);
  // Keys go to the keyboard-focus control's route (the holder and the
  // controls above it that hear keys); without a holder that hears them
  // (KeyHearing), key presses and releases reach the desktop alone and
  // characters are dropped.
  bool HandleKeyChar(uint32_t ch);
  bool HandleKeyDown(uint32_t scanCode, uint32_t virtualCode);
  bool HandleKeyUp(uint32_t scanCode, uint32_t virtualCode);
  // Records a Shift, Control or Alt key (set-1 scan codes, the right keys
  // 128 higher) going down or up; returns the SystemKey bit whose state
  // changed (a pair's bit only changes with both of its keys up), else 0.
  uint32_t UpdateModifierKey(bool pressed, uint32_t scanCode);

  // --- picking ----------------------------------------------------------------------------

  // The visual under a desktop point; only inside the top modal control
  // while one is shown. May be the desktop itself.
  Visual* PickTopControl(const Corvane::Vector2& point);
  Visual* PickVisualControl(float x, float y) { return PickTopControl(Corvane::Vector2(x, y)); }
  // The same over the logic trees; never the desktop itself.
  UIControl* PickLogicControl(float x, float y);

  // --- focus ------------------------------------------------------------------------------

  UIControl* GetFocusControl() const { return m_FocusControl.Get(); }
  // Every focus event follows from the desktop's record of the controls
  // that heard GotFocus from it and no LostFocus since: a move tells
  // LostFocus to those of them it takes the focus from, innermost first,
  // then GotFocus up from the new control to those that have not heard it,
  // and the new control takes the keyboard focus when it may. The record
  // loses all of them unless the focus moves below the old control (or the
  // control is the one the focus is already moving to): setting the focus
  // control again tells the whole route LostFocus and GotFocus again. A
  // focus control that left this desktop gives the focus up first.
  //
  // A control that holds the desktop is refused, and so is one that lies
  // inside another desktop (with a warning naming both); one that heard
  // GotFocus from another desktop before it was taken here is not told it
  // again. Null, as ever,
  // raises nothing: the controls that heard GotFocus hear LostFocus when
  // the focus next goes elsewhere. A handler that moves the focus itself
  // has its way: during a LostFocus walk its move decides where the focus
  // goes, and the rest of the old route loses it as with no handler (but
  // for the controls that lead to the new focus control); during the
  // GotFocus walk the move that raised it stops there. Past 16 such moves
  // nested (GotFocus handlers' moves counted too, and those of the keys),
  // the move is a script error, raised before any change. A handler that
  // fails leaves the move whole: the move goes on to its end, then the
  // failure goes on to the caller (a script gets the handler's own text).
  // Once a handler destroyed the desktop (or took it off the interface),
  // nothing more is told.
  void SetFocusControl(UIControl* control);
  // Forgets the focus control without raising anything, as null does.
  void ClearFocusControl() { m_FocusControl.Reset(); }
  UIControl* GetKeyFocusControl() const { return m_KeyFocusControl.Get(); }
  // LostKeyboardFocus on the control that heard GotKeyboardFocus from this
  // desktop (unless it moved to a desktop that gives it the keys),
  // GotKeyboardFocus on the new one; a text box that cannot be edited is
  // refused, as is a control that holds the desktop or lies under another
  // desktop, and one that cannot hear the keys (KeyHearing: with a warning
  // naming the script's line and why). One that the old holder's handlers
  // take away gets none. Handlers have their way, nest and fail as for the
  // focus.
  void SetKeyFocusControl(UIControl* control);
  // Why `control` cannot hear this desktop's keys now (KeyHearing), or
  // KeyDeafness::None.
  KeyDeafness KeysDeafnessOf(const UIControl& control) const;
  bool HearsKeys(const UIControl* control) const {
    return control && KeysDeafnessOf(*control) == KeyDeafness::None;
  }
  // Whether `control` holds the keys of the desktop it lies under and can
  // hear them: what a control asks before it acts on a key, after its
  // handlers ran.
  static bool HoldsAndHearsKeys(const UIControl* control);
  // Whether the left button went down on `control` or a control inside it
  // (its press holds the pointer) and is not let go yet: what a control
  // asks before a move drags its thumb, its selection or itself, so that
  // another button held there drags nothing.
  static bool HoldsLeftPress(const UIControl* control);
  UIControl* GetHaveMouseControl() const { return m_MouseOverControl.Get(); }
  UIControl* GetCaptureControl() const { return m_CaptureControl.Get(); }

  // --- modal controls ---------------------------------------------------------------------

  // Shows the control above everything, the only thing input can reach;
  // false for null, the desktop itself or a control that holds it, and for
  // one that its handlers, or those of the parent it is taken from,
  // destroy (or a desktop they destroy). A holder of the keys outside it
  // gives them up (LostKeyboardFocus) until it is undone.
  bool DoModal(UIControl* control);
  // The control of that UID (UISystem::FindControl).
  bool DoModalByName(const std::string& uid);
  // Hides and detaches the top modal control. The keys go back to the
  // control that held them when it was made modal, when nothing that hears
  // them holds them then and that control can hear them.
  void UndoModal();
  // The same for the first stack entry of that control.
  void UndoModalControl(UIControl* control);
  // Forgets every modal control; they stay shown and attached. The keys go
  // back as after UndoModal, to their holder before the first one.
  void ClearAllModal();
  bool IsHaveDoModal() const { return !m_ModalStack.empty(); }

  // --- pop-ups ----------------------------------------------------------------------------

  // `popup` (a control under this desktop) is open: until it closes, is
  // hidden or leaves the desktop it is drawn after every other control
  // and hit before them, together with the controls of its scope that lie
  // above it there (its later siblings and those of its ancestors inside
  // the scope), all in the tree's order. `opener` is the control it
  // belongs to (a combo box, a menu header, a pop-up menu itself): its
  // tooltip closes and stays closed while the pop-up is open, and it
  // closes the pop-up (DismissPopup) when a frame of any desktop finds the
  // pop-up taken off this desktop. `scope` is the control whose loss of
  // the focus closes it (the opener, or a menu bar for its sub-menus; the
  // opener when null): a press outside the scope dismisses the pop-up
  // through the scope's DismissPopup, as a change of focus would. None of
  // them is held.
  void OpenPopup(UIControl* popup, UIControl* opener, UIControl* scope = nullptr);
  // The pop-up closed; nothing when it was not open.
  void ClosePopup(UIControl* popup);
  // Whether the pop-up is open and shows.
  bool IsPopupOpen(const UIControl* popup) const;
  // The desktop a visual lies under (itself for a desktop), or null.
  static Desktop* Of(Visual* visual);
  // The box a control of this desktop spans on it (desktop units), its
  // transform brought up to date; with `clipped`, only the part that the
  // clips its ancestors draw it in let show (the empty rectangle for none).
  Corvane::Rect BoxOf(UIControl& control, bool clipped) const;

  // --- drag and drop ----------------------------------------------------------------------

  void DoDragDrop(UIControl* control) { DoDragDropWithData(control, nullptr); }
  // Starts a drag of the control carrying a value of the caller's:
  // "DragStartEvent", then the mouse cursor is put back on the pointer.
  // Nothing for a control that holds the desktop. A drag under way ends
  // first with "DragDropCancelEvent" (m_pDesControl null), as
  // CancelDragDrop ends it; when the cancel's handlers start a drag
  // themselves, or destroy the control or the desktop, this one does not
  // start.
  void DoDragDropWithData(UIControl* control, void* userData);
  // Ends the drag under way with "DragDropCancelEvent"; with none under
  // way it does nothing.
  void CancelDragDrop();
  bool IsDragging() const { return m_Dragging; }
  // The control the drag is over (kept after the drag ends).
  UIControl* GetDragUIControl() const { return m_DragOverControl.Get(); }
  // Raise "DragStartEvent", "DragDropEvent" and "DragDropCancelEvent" on
  // the desktop, unless its events are muted.
  virtual void OnDragStart(UIDragDopEventArgs& args);
  virtual void OnDragDrop(UIDragDopEventArgs& args);
  virtual void OnCancelDragDrop(UIDragDopEventArgs& args);

  // --- tooltips ---------------------------------------------------------------------------

  // Defined with the tooltip family (controls/GlimmetTooltip.cpp).
  SimpleTooltip* GetSimpleTooltip() const;
  UIControl* GetDefaultToolTip() const { return m_DefaultTooltip.Get(); }
  // Null switches default tooltips off. One that holds the desktop (the
  // desktop lies in it) is refused.
  void SetDefaultToolTip(UIControl* tooltip) {
    if (!HoldsThis(tooltip)) m_DefaultTooltip.Set(tooltip, this);
  }
  // The control whose tooltip shows for one under the pointer: the control
  // itself when it belongs to the desktop's logic tree, else the nearest
  // visual ancestor that does (an inner part shows its owner's).
  UIControl* TooltipOwnerOf(UIControl* control) const;
  // The control whose tooltip the desktop opened last and has not closed.
  UIControl* GetTooltipOwner() const { return m_TooltipOwner.Get(); }
  // With tooltips shown and something hovered, what lies under the pointer
  // now takes the hover and the tooltip (UISystem::Update calls it each
  // frame): rows that scroll or glide under a still pointer.
  void RefreshHover();

  // --- state ------------------------------------------------------------------------------

  uint32_t GetSystemKeys() const { return m_SystemKeys; }
  void SetSystemKeys(uint32_t keys) { m_SystemKeys = keys; }
  // The keys as a game's frame reads them (UISystem's LeftButtonDown and
  // the others): the buttons held, and also each button pressed since the
  // frame before this one began, let go or not. A click pressed and let go
  // between two frames, which no frame would see held, reads as down for
  // the whole of the next frame; a press that a frame saw held reads up
  // from its release on.
  uint32_t GetFrameSystemKeys() const;
  // A frame of the interface begins (UISystem::PreUpdate).
  static void BeginInputFrame() { ++ms_InputFrame; }
  bool GetIsClickBringToFront() const { return HasFlag(FLAG_CLICK_BRING_TO_FRONT); }
  void SetIsClickBringToFront(bool on);
  bool GetIsShowTooltip() const { return HasFlag(FLAG_SHOW_TOOLTIP); }
  void SetIsShowTooltip(bool on);
  UICamera* GetCamera() const { return m_Camera.Get(); }
  MouseClickTrackerImpl& GetClickTracker() { return *m_ClickTracker; }

  // Lets go of the focus, mouse-over, keyboard-focus and capture controls,
  // the modal stack, the default tooltip and the drag's controls; raises
  // nothing. The open pop-ups are closed by their openers (DismissPopup),
  // as when their controls leave the desktop. The control manager calls it
  // when the desktop leaves its list. The controls that heard the focus or
  // the keys from it and live on elsewhere hear their lost events at the
  // next frame (HandOverHeard), unless the desktop they lie under now gives
  // them what they heard: then it takes them over.
  void ReleaseControlReferences();

  // The check of every desktop's record at each frame of the interface
  // (UISystem::PreUpdate), drawn or not: a focus or key holder that left
  // its desktop gives them up, a key holder hidden or disabled gives up the
  // keys, and the controls a desktop let go of while they lived on
  // elsewhere hear their lost events. Runs handlers.
  static void CheckEveryRecord();

  // --- UIControl's operations -------------------------------------------------------------

  // The children not on the modal stack in child order, then the modal
  // controls from the bottom of the stack, then the open pop-ups with what
  // lies above them in their scopes. First every desktop forgets the
  // pop-ups that left it, closing them (whichever desktop draws: the one a
  // bar left may never draw again), and the focus is checked
  // (CheckFocus): a focus control that left this desktop gives its focus
  // up, and a control it no longer lies in loses it.
  void RenderClipped(float opacity, const Corvane::Rect* clip) override;
  // The camera follows the size.
  void SetSizeValue(const Corvane::Size& size) override;
  // The "InnerControl" element configures the simple tooltip: only
  // "SimpleTooltip" children; anything else throws Exception.
  void LoadInnerControlsXML(const TiXmlElement* element) override;
  void SaveInnerControlsXML(TiXmlElement* element) override;
  void BuildBackgroundLayer() override;
  // Its simple and default tooltips, and each control it tracks (focus,
  // pointer, capture, modal, drag): none lies above it.
  bool Keeps(const Visual* visual) const override;
  // A desktop is never a child (nor another desktop's modal control).
  bool IsTopLevel() const override { return true; }

 private:
  // Whether `control` holds the desktop: one that Keeps it (another
  // desktop focused on this one); a desktop has no ancestors. Counted as
  // its focus, tooltip or drag source, it would hold the desktop that holds
  // it, and neither would ever be freed. The desktop itself is no such one:
  // it is not counted.
  bool HoldsThis(const UIControl* control) const { return control != this && WouldCloseLoop(this, control); }
  class Pass;
  struct Move;
  // Whether a handler destroyed the desktop, or took it off the interface
  // (which lets go of everything it tracks), since the outermost pass
  // began: the input, the move or the press it runs in goes no further.
  bool Gone() const { return m_LetGo || IsReleasedDuringWalk(); }
  // Controls in route order; the pass that built it keeps them alive.
  using Route = std::vector<UIControl*>;

  // Where the mouse cursor's hot point is (the origin without a cursor).
  static Corvane::Vector2 PointerPosition();
  // The control under a point (not a plain visual), or null.
  UIControl* TargetOf(const Corvane::Vector2& point);
  // The SystemKey bit of a button; throws Exception for other values.
  static uint32_t ButtonBit(Mouse::MouseButton button);
  // A known button goes down: held, and shown to the frames
  // (GetFrameSystemKeys) until the next frame has run.
  void HoldButton(Mouse::MouseButton button);
  // A press of another button while buttons are down on the capture
  // control: it goes to that control's route alone.
  bool PressOntoCapture(Pass& pass, UIControl* capture, Mouse::MouseButton button);

  // The hover change of a move: tooltips and MouseLeave / MouseEnter.
  void ChangeMouseOver(Pass& pass, UIControl* target);
  void DragOver(Pass& pass, UIControl* target);
  // The control a left press on `pressed` drags once the pointer moves
  // away: the first on the route its press took that allows dragging (the
  // desktop aside), or null.
  UIControl* DragSourceOf(Pass& pass, UIControl* pressed);
  // The drop or cancel of a left release over `target`.
  void EndDragAt(Pass& pass, UIControl* target);
  // Whether `control` and each of its ancestors up to this desktop show
  // (Visible, and drawn by their parents: KeyHearing::ShowsUnder), and the
  // desktop shows and is not Gone: what a press, its capture and a drag
  // from the pressed control go on with.
  bool ShowsPressed(const UIControl* control) const;
  // Lets go of the mouse capture; the control hears LostMouseCapture,
  // unless a handler destroyed the desktop.
  void ReleaseCapture(Pass& pass);
  // Whether the drag in progress is of a control that showed on this
  // desktop when it started and no longer does (never once the desktop is
  // Gone: nothing is told then).
  bool DragSourceLeft() const;
  // After each step of a press (and before a move or a release): a drag of
  // a control that left the desktop is cancelled, and a capture control
  // that left it lets go of the capture. The press goes on as one on
  // nothing.
  void DropLeftPress(Pass& pass);
  // The move of the focus to `target` (not null), by a press or a script
  // (SetFocusControl).
  void MoveFocus(Pass& pass, UIControl* target, bool byPress);
  // Who moves the keys: a script (KeyFocusControl, told why a move is
  // refused), a press, the keys' step of a move of the focus (which counts
  // as that move), or the end of a modal control giving them back.
  enum class KeysBy { Script, Press, FocusMove, ModalEnd };
  // SetKeyFocusControl: only to a control that hears the keys (KeyHearing),
  // before and after the old control hears of it.
  void GiveKeys(UIControl* control, KeysBy by);
  // A control that lies inside another desktop, which a move of the focus
  // (or of the `keys`) here would take from it: refused, with a warning
  // naming it and both desktops. Another desktop itself is no such one.
  bool UnderAnotherDesktop(const UIControl* control, bool keys) const;
  // The record (m_FocusHeard): whether `control` is on it; on it, before
  // the controls it lies inside of, as GotFocus is told (not told to one
  // that heard it from another desktop, whose record it leaves); off it, as
  // LostFocus is told.
  bool HeardGotFocus(const UIControl* control) const;
  void AddHeard(UIControl* control);
  // Takes `control` off another desktop's record of the focus (or of the
  // `keys`): whether one had it.
  bool TakeHeard(const UIControl* control, bool keys);
  void TellGotFocus(Pass& pass, UIControl* control, UIControlEventArgs& got, Script::FailureHold& failures);
  void TellLostFocus(Pass& pass, UIControl* control, UIControlEventArgs& lost, Script::FailureHold& failures);
  // Whether `control` is `to` or one of its visual ancestors; with
  // `enabledOnly`, on the route a press tells GotFocus along (up to the
  // first disabled control, none when `to` is disabled).
  static bool Leads(const UIControl* control, const UIControl* to, bool enabledOnly);
  // The first control of the record, innermost first, that does not lead
  // to `to` (with `keep`; all of them without), or null.
  UIControl* NextToLose(const UIControl* to, bool keep, bool enabledOnly) const;
  // The frame's check of the focus: a focus control that no longer lies
  // under this desktop gives the focus up (the focus is none), and the
  // controls of the record that no longer lead to the focus control hear
  // LostFocus (but those DropLeftFocus hands on). The bar a focused header
  // left closes its sub-menus so.
  void CheckFocus(Pass& pass);
  // A focus control that no longer lies under this desktop: the focus is
  // none. The controls of the record now under another desktop whose focus
  // lies in them are that desktop's: they go to its record without a word.
  void DropLeftFocus();
  // A key focus control that no longer lies under this desktop (its window
  // closed or destroyed), or with `deafToo` one that can no longer hear
  // the keys (KeyHearing: hidden, disabled, outside a modal control), gives
  // the keys up, told by its lost-keyboard-focus event, and keys go to the
  // desktop again; one that now lies under a desktop giving it the keys
  // hears nothing. Asked at each key (one that left) and frame (every one):
  // one taken off and put back in between keeps them.
  void GiveUpLeftKeyFocus(Pass& pass, bool deafToo);
  // Whether `control` left this desktop for one that gives it the keys: it
  // has lost nothing, and this desktop lets it go without a word.
  bool HasKeysElsewhere(UIControl* control) const;
  // The top modal control, or null.
  UIControl* TopModal() const { return m_ModalStack.empty() ? nullptr : m_ModalStack.back().Get(); }
  // A script's move of the keys refused: "KeyFocusControl = TextBox 'B': it
  // is disabled; the keys stay where they are", at the script's line.
  void WarnKeysRefused(const UIControl& control, KeyDeafness why) const;
  // The keys to `before` (the holder a modal control took them from), when
  // nothing that hears them holds them now and it can hear them.
  void GiveKeysBack(UIControl* before);
  // A frame's check of this desktop's record (CheckFocus, and
  // GiveUpLeftKeyFocus of a holder that cannot hear the keys).
  void CheckRecords();
  // What ReleaseControlReferences leaves owed (see there).
  void HandOverHeard();
  // Tells the controls owed their lost events by desktops gone meanwhile.
  static void TellOwedLostEvents();
  // A key to the holder's route, or with none to the desktop alone when
  // `toDesktop` (a typed character reaches no one then), and to the
  // desktop alone when the holder cannot hear it (HearsKeys).
  bool RouteKey(void (UIControl::*preview)(UIKeyEventArgs&), void (UIControl::*plain)(UIKeyEventArgs&),
                uint32_t scanCode, uint32_t virtualCode, bool toDesktop);
  // The tooltip of a control: the control its ToolTip names, or the
  // default tooltip.
  UIControl* TooltipOf(UIControl* control) const;
  // Closes the tooltip the desktop opened, if any.
  void CloseOpenTooltip(Pass& pass);
  void CloseTooltip(Pass& pass, UIControl* control);
  void OpenTooltip(Pass& pass, UIControl* control);
  // The drag arguments as the desktop last set them.
  UIDragDopEventArgs& DragArgs();

  // An open pop-up, as OpenPopup names it; none of the three is held.
  struct OpenPopupEntry {
    OpenPopupEntry(UIControl* popup, UIControl* opener, UIControl* scope)
        : popup(popup), opener(opener), scope(scope) {}
    WatchedPointer<UIControl> popup;
    WatchedPointer<UIControl> opener;
    WatchedPointer<UIControl> scope;
  };
  // The entry's pop-up while it is alive, shown and under this desktop
  // with every ancestor shown; else null.
  UIControl* ShownPopup(const OpenPopupEntry& entry) const;
  // Forgets the entries whose pop-up no longer shows, giving it back to its
  // parent's drawing; one taken off this desktop is closed by its opener
  // first. Runs handlers.
  void DropClosedPopups();
  // DropClosedPopups of every desktop that has pop-ups open.
  static void DropClosedPopupsEverywhere();
  // The nearest control whose clip holds `visual` where the tree draws
  // it: an ancestor below this desktop with Clip set, up to the open
  // pop-up it lies in, whose own clip still holds. Null for none, and for
  // an open pop-up, which leaves its ancestors' clips.
  UIControl* ClipOver(Visual* visual) const;
  // Whether the clips over the control (ClipOver, and those over it) keep
  // a desktop point off it.
  bool ClippedAway(UIControl* control, const Corvane::Vector2& point) const;
  // The part of the desktop a clipping control's clip and the clips over
  // it (ClipOver) let through, in desktop units.
  Corvane::Rect ClipThrough(UIControl& clipper) const;
  // What the desktop draws above every other control: each shown pop-up
  // and the controls of its scope that lie above it, in the tree's order
  // (an ancestor before its descendants).
  void CollectLifted(std::vector<UIControl*>& lifted) const;
  // Marks what CollectLifted gives as lifted (its parent's drawing passes
  // over it) and clears the mark of what no longer is, unless the control
  // lies under another desktop now that marked it (LiftsHere there).
  void Relift();
  // Whether the control is among those this desktop marked lifted.
  bool LiftsHere(const UIControl* control) const;
  // The visual under a desktop point among the lifted controls, the last
  // drawn first, those inside `within` only when it is given; null for
  // none.
  Visual* PickPopup(const Corvane::Vector2& point, const UIControl* within);
  // A press on `target` (null: on nothing) dismisses every pop-up whose
  // scope does not hold the target.
  void DismissPopupsOutside(Pass& pass, UIControl* target);
  // Draws the lifted controls in their order.
  void RenderPopups(float opacity, const Corvane::Rect* clip);
  // RenderClipped while a modal control shows.
  void RenderWithModals(float opacity, const Corvane::Rect* clip);
  // The end of an undone modal control, off the stack already: hidden, and
  // taken off the desktop unless its handlers made it modal again; then
  // the keys go back to `keysBefore` (GiveKeysBack). The caller's pass
  // holds it.
  void HideAndDetachModal(UIControl* control, UIControl* keysBefore);
  // The stack's entries of the control (each counts it once).
  int ModalEntriesOf(const UIControl* control) const;
  // Whether an open pop-up was opened by `opener`.
  bool HasOpenPopup(const UIControl* opener) const;
  // Raises one of the desktop's three events (by its place in their
  // order) on the desktop alone.
  void RaiseDesktopEvent(const UIEvent& event, UIDragDopEventArgs& args);

  // A counted reference to a control, except to the desktop itself, which
  // must not keep itself alive: the pointer is then plain.
  class ControlRef {
   public:
    ControlRef() = default;
    ControlRef(const ControlRef&) = delete;
    ControlRef& operator=(const ControlRef&) = delete;
    ControlRef(ControlRef&& other) noexcept : m_Control(other.m_Control), m_Counted(other.m_Counted) {
      other.m_Control = nullptr;
      other.m_Counted = false;
    }
    ControlRef& operator=(ControlRef&& other) noexcept;
    ~ControlRef() { Reset(); }

    UIControl* Get() const { return m_Control; }
    // The new control is taken before the old one is let go.
    void Set(UIControl* control, const Desktop* owner);
    void Reset();

   private:
    UIControl* m_Control = nullptr;
    bool m_Counted = false;
  };

  Corvane::RefPointer<UICamera> m_Camera;
  ControlRef m_FocusControl;
  ControlRef m_MouseOverControl;
  ControlRef m_KeyFocusControl;
  // A modal control, and the control whose keys it took: the holder outside
  // it when it was made modal, to have them back when it is undone.
  struct ModalEntry {
    ControlRef control;
    std::unique_ptr<WatchedPointer<UIControl>> keysBefore;
    UIControl* Get() const { return control.Get(); }
    UIControl* KeysBefore() const { return keysBefore ? keysBefore->Get() : nullptr; }
  };
  // Bottom first.
  std::vector<ModalEntry> m_ModalStack;
  ControlRef m_CaptureControl;
  // The buttons pressed onto the capture control and not let go yet (its
  // capture ends with the last), and the one whose press took it.
  uint32_t m_CaptureButtons = 0;
  Mouse::MouseButton m_CaptureButton = Mouse::LeftButton;
  Corvane::RefPointer<UIControl> m_SimpleTooltip;
  ControlRef m_DefaultTooltip;
  uint32_t m_SystemKeys = 0;
  // The frames begun (BeginInputFrame), counted from 1, and for each
  // button the last frame its latest press shows in, released or not.
  static inline uint64_t ms_InputFrame = 1;
  uint64_t m_PressShownUntil[Mouse::MouseButtonCount] = {};
  std::unique_ptr<MouseClickTrackerImpl> m_ClickTracker;
  bool m_DoubleClick = false;
  ControlRef m_DragOverControl;
  // The control whose tooltip is open (after TooltipOwnerOf).
  ControlRef m_TooltipOwner;
  // In the order they opened.
  std::vector<std::unique_ptr<OpenPopupEntry>> m_Popups;
  // The controls marked lifted, in drawing order (Relift).
  std::vector<std::unique_ptr<WatchedPointer<UIControl>>> m_Lifted;
  // The controls that heard GotFocus from this desktop and no LostFocus
  // since, innermost first: what every focus event follows from, so that
  // each control hears GotFocus once and LostFocus once however handlers
  // nest, move controls or fail.
  std::vector<std::unique_ptr<WatchedPointer<UIControl>>> m_FocusHeard;
  // The control that heard GotKeyboardFocus from this desktop and no
  // LostKeyboardFocus since.
  WatchedPointer<UIControl> m_KeysHeard{nullptr};
  // Handed to every drag event; handlers may write its fields, but the
  // desktop goes by the controls it holds itself.
  UIDragDopEventArgs m_DragArgs;
  ControlRef m_DragSource;
  ControlRef m_DragTarget;
  bool m_Dragging = false;
  Corvane::Rect m_DragStartRect;
  // The innermost move of the focus, and of the keys, whose events run.
  Move* m_FocusMove = nullptr;
  Move* m_KeysMove = nullptr;
  // Moves of both that run, and those of them counted against the bound
  // (a move that decides the one whose lost event runs stands in for it).
  int m_RunningMoves = 0;
  int m_NestedMoves = 0;
  // The bound was passed: until the outermost move ends, every move the
  // handlers make is refused with the same error, so that the moves that
  // go on to their ends after it start no new rounds.
  bool m_MovesWithoutEnd = false;
  // Whether the drag in progress is of a control that showed on this
  // desktop when it started (DragSourceLeft).
  bool m_DragFromHere = false;
  // ReleaseControlReferences ran since the outermost pass began (Gone).
  bool m_LetGo = false;
  // Storage of the passes in progress (more than one when a handler feeds
  // the desktop input), reused from pass to pass.
  struct PassStorage;
  std::vector<std::unique_ptr<PassStorage>> m_PassPool;
  size_t m_PassesInUse = 0;
};

// The desktop's two switches, flag bits 32 and 33.
struct DesktopProperty {
  static UIValueProperty<UIValue::Bool, &Desktop::GetIsClickBringToFront, &Desktop::SetIsClickBringToFront>
      ClickBringToFront;
  static UIValueProperty<UIValue::Bool, &Desktop::GetIsShowTooltip, &Desktop::SetIsShowTooltip> ShowTooltip;
};

}  // namespace Glimmet
