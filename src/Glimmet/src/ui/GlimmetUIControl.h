// The base of every control and of the desktop: a Visual that a layout
// places and that answers input.
//
// Beside the visual tree a control keeps a logic tree of the controls that
// belong to it (its visual children minus inner parts such as a list's
// scroll bar), a unique id, enable, clip, keyboard focus and mouse capture
// state, drag and drop permissions, a tooltip, a style, its layout inside
// the parent (margin, horizontal and vertical alignment, render size and
// layout point), three cached drawing layers (background, content,
// overlay), and one virtual On<Event> method per routed event, which the
// desktop calls along an input's route.
//
// A clean control costs one re-queue of its cached items per frame: a layer
// is rebuilt only after its dirty bit was set, and re-transformed only after
// the control's absolute transform changed. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "CorvaneColor.h"
#include "CorvaneRect.h"
#include "CorvaneStringUtil.h"
#include "CorvaneVector.h"
#include "GlimmetUIEnums.h"
#include "GlimmetUIEvent.h"
#include "GlimmetVisual.h"

namespace Glimmet {

class Brush;
class IRenderer;
class RenderCache;
class StyleInstance;
class UIControl;

// The placement rule of a child in its parent: the top-left point and size
// that a desired size, a margin and a horizontal and a vertical ControlLayout
// value give inside the available rectangle (all in the parent's space).
// Centring rounds halves away from zero; an axis whose alignment is no
// single known value keeps the position and size the caller preset. Nothing
// is clamped: margins wider than the room give a negative size.
void ComputeLayoutRect(const Corvane::Rect& margin, int horizontal, int vertical, const Corvane::Rect& available,
                       float width, float height, Corvane::Vector2& position, Corvane::Size& size);

class UIControl : public Visual {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(Visual)

 public:
  // UIControl's bits of the shared flag word (Visual's end at 0x400).
  enum : uint64_t {
    FLAG_ENABLE = 0x800,
    // Children are clipped to the render rectangle.
    FLAG_CLIP = 0x1000,
    FLAG_FOCUSABLE = 0x2000,
    FLAG_KEYBOARD_FOCUSED = 0x4000,
    // The mouse is captured by, or the left button went down on, the control.
    FLAG_MOUSE_CAPTURED = 0x8000,
    FLAG_MOUSE_OVER = 0x10000,
    FLAG_ALLOW_DRAG = 0x20000,
    FLAG_ALLOW_DROP = 0x40000,
    // The UTF-8 copy of the tooltip text must be rebuilt.
    FLAG_TOOLTIP_TEXT_STALE = 0x80000,
    // The control's own place and size must be computed again.
    FLAG_NEEDS_LAYOUT = 0x100000,
    // The children must be arranged again.
    FLAG_CHILDREN_CHANGED = 0x200000,
    // Update performs the layout; a container that places its children
    // itself clears it on them.
    FLAG_AUTO_LAYOUT = 0x400000,
    // Render layers 0, 1 and 2 must be rebuilt.
    FLAG_BACKGROUND_DIRTY = 0x800000,
    FLAG_CONTENT_DIRTY = 0x1000000,
    FLAG_OVERLAY_DIRTY = 0x2000000,
    FLAG_LAYERS_DIRTY = FLAG_BACKGROUND_DIRTY | FLAG_CONTENT_DIRTY | FLAG_OVERLAY_DIRTY,
    // An open pop-up of a desktop: the desktop draws it after all its
    // other controls, its own parent's drawing passes over it.
    FLAG_LIFTED = uint64_t(1) << 34,
    // What Visual and UIControl use of the word.
    FLAG_BASE_BITS = 0x3FFFFFF | FLAG_LIFTED,
  };
  // The bits the concrete controls keep their own states and Booleans in,
  // above the bases' bits: each class takes bits its own bases leave free
  // and says so with static_assert(UIControl::ClassBitsFree<Base>(bits)).
  enum : uint64_t {
    FLAG_CLASS_BIT26 = uint64_t(1) << 26,
    FLAG_CLASS_BIT27 = uint64_t(1) << 27,
    FLAG_CLASS_BIT28 = uint64_t(1) << 28,
    FLAG_CLASS_BIT29 = uint64_t(1) << 29,
    FLAG_CLASS_BIT30 = uint64_t(1) << 30,
    FLAG_CLASS_BIT31 = uint64_t(1) << 31,
    FLAG_CLASS_BIT32 = uint64_t(1) << 32,
    FLAG_CLASS_BIT33 = uint64_t(1) << 33,
  };
  // Whether `bits` lie outside every bit the class `Base` (UIControl or a
  // control declaring `kClassFlags`, the class bits it and its bases use)
  // has taken.
  template <class Base>
  static constexpr bool ClassBitsFree(uint64_t bits) {
    if constexpr (std::is_same_v<Base, UIControl>)
      return (bits & FLAG_BASE_BITS) == 0;
    else
      return (bits & (FLAG_BASE_BITS | Base::kClassFlags)) == 0;
  }
  // Controls that take keyboard input: the framework's focus handlers test it.
  static constexpr uint64_t kTakesKeyboardInput = FLAG_FOCUSABLE;

  using LogicChildList = std::vector<Corvane::RefPointer<UIControl>>;

  // What a control stores beside Visual's data.
  class UIControlData : public Corvane::MemoryObject {
   public:
    UIControlData();
    ~UIControlData() override;

    // The key of the control in the class registry's id registry.
    std::string uid;
    Corvane::Rect margin;
    int32_t horizontal = ControlLayout::H_LEFT;
    int32_t vertical = ControlLayout::V_TOP;
    // Held: a brush its group destroys lives on while the control shows it.
    Corvane::RefPointer<Brush> background;
    // The name of the applied style.
    std::string style;
    // The UID of the control that serves as this control's tooltip.
    std::string toolTip;
    // The master value; the UTF-8 copy is rebuilt when it is stale.
    Corvane::WString toolTipText;
    std::string toolTipTextUtf8;
  };

  class UIControlDataEx : public Corvane::MemoryObject {
   public:
    UIControlDataEx();
    ~UIControlDataEx() override;

    // What the layout gave the control: hit tests, drawing and the
    // children's layout use it, not the Size property.
    Corvane::Size renderSize;
    // The top-left corner in the parent's space.
    Corvane::Vector2 layoutPoint;
    // Not counted.
    UIControl* logicParent = nullptr;
    // Ordered like the visual children: without AlwaysOnTop first, each
    // group by ascending z-order.
    LogicChildList logicChildren;
    // Owned by the style instance manager.
    StyleInstance* styleInstance = nullptr;
  };

  // Enabled, laid out by Update, every layer dirty.
  UIControl();
  // Cancels the style instance, leaves the id registry, removes the logic
  // children, then the rest goes with Visual.
  ~UIControl() override;

  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }
  // The control when its class is `type` or derives from it, else null.
  static const UIControl* CastIfKindOf(const Visual* visual, const Corvane::ClassType* type = GetStaticClassType()) {
    if (!visual || !type) return nullptr;
    // Every visual is a control but while its control part is made or
    // destroyed: the mark answers as the class walk would, without the
    // virtual call. Walks, picks and layouts cast each visual they meet.
    if (type == GetStaticClassType()) return visual->IsLiveControl() ? static_cast<const UIControl*>(visual) : nullptr;
    for (const Corvane::ClassType* t = visual->GetClassType(); t; t = t->GetParent())
      if (t == type) return static_cast<const UIControl*>(visual);
    return nullptr;
  }
  static UIControl* CastIfKindOf(Visual* visual, const Corvane::ClassType* type = GetStaticClassType()) {
    return const_cast<UIControl*>(CastIfKindOf(static_cast<const Visual*>(visual), type));
  }

  // Adds UIControl's fifteen property descriptors, then Visual's; its
  // thirty-one events, then Visual's two.
  static void RegisterProperties(UIPropertyTable* table);
  static void RegisterEvents(UIEventTable* table);

  // UIControl's rows of the catalogue (UIControlProperty) and its events,
  // one per event method below, bound by the control manager.
  static UIDeclaration ms_Declaration;
  static UIEventHandle PreviewGotKeyboardFocusEvent;
  static UIEventHandle PreviewLostKeyboardFocusEvent;
  static UIEventHandle PreviewKeyDownEvent;
  static UIEventHandle PreviewKeyUpEvent;
  static UIEventHandle PreviewKeyCharEvent;
  static UIEventHandle PreviewMouseDownEvent;
  static UIEventHandle PreviewMouseUpEvent;
  static UIEventHandle PreviewMouseWheelEvent;
  static UIEventHandle GotFocusEvent;
  static UIEventHandle LostFocusEvent;
  static UIEventHandle GotKeyboardFocusEvent;
  static UIEventHandle LostKeyboardFocusEvent;
  static UIEventHandle GotMouseCaptureEvent;
  static UIEventHandle LostMouseCaptureEvent;
  static UIEventHandle KeyDownEvent;
  static UIEventHandle KeyUpEvent;
  static UIEventHandle KeyCharEvent;
  static UIEventHandle MouseEnterEvent;
  static UIEventHandle MouseLeaveEvent;
  static UIEventHandle MouseDownEvent;
  static UIEventHandle MouseUpEvent;
  static UIEventHandle MouseClickEvent;
  static UIEventHandle MouseDoubleClickEvent;
  static UIEventHandle MouseMoveEvent;
  static UIEventHandle MouseWheelEvent;
  static UIEventHandle DragEnterEvent;
  static UIEventHandle DragLeaveEvent;
  static UIEventHandle ToolTipOpeningEvent;
  static UIEventHandle ToolTipClosingEvent;
  static UIEventHandle RenderSizeChangedEvent;
  static UIEventHandle LayoutEvent;

  // --- Visual's operations ----------------------------------------------------------

  // The layout step (while AutoLayout is set), then Visual's update.
  void Update(float dt) override;
  // Draws the control's layers and its children, the children clipped to
  // the render rectangle while Clip is set.
  void RenderClipped(float opacity, const Corvane::Rect* clip) override;
  void InvalidateRenderCache(bool recursive) override;
  // Both ask for the layout again; a size that is no number (a NaN, an
  // infinity) is refused, as a margin that is none is.
  void SetVisibility(Visibility::TYPE visibility) override;
  void SetSizeValue(const Corvane::Size& size) override;
  // Among the logic and the visual siblings alike; nothing while the
  // reference count is 0 (under construction or destruction).
  bool BringToFront() override;
  bool BringToBack() override;
  // Moves the child here from its old logic and visual parents. Nothing
  // for null, this control or one of its (visual or logic) ancestors, or
  // any child MayAdopt refuses, before or after the old parents' handlers
  // ran (MayStillAdopt).
  void AddChild(Visual* child, bool front) override;
  const Visual* GetLogicHolder() const override { return m_DataEx.logicParent; }
  // The logic children only: inner parts stay.
  void RemoveAllChildren() override;
  // Half-open over the render size; with AlphaHit, the background's alpha.
  // A class that hits elsewhere overrides ComputePickReach too.
  bool HitTest(const Corvane::Vector2& point) override;
  // Nothing inside a clipping control is found outside its rectangle, and
  // a control whose transform collapses (a scale of 0) covers nothing.
  Visual* GetVisualChildAtPositionRecursive(const Corvane::Vector2& point) override;
  // RectanglePickReach from the origin, clipped as GetClip says. A class
  // that overrides HitTest, GetClip or GetVisualChildAtPositionRecursive
  // overrides this too.
  PickReach ComputePickReach() override;
  void InsertChild(Visual* child, bool front) override;
  void DetachChild(Visual* child) override;
  // The child control of the element's name, made by the class registry,
  // attached, then loaded; null for a name no factory makes.
  UIControl* LoadChildControlXML(const TiXmlElement* element, int index) override;
  // Subscribers, then the logic children (inner parts save themselves).
  void SaveSubscribersAndChildrenXML(TiXmlElement* element) override;
  // Every non-empty property text but UID: a clone never takes the id.
  void CopyPropertiesTo(Visual* from, Visual* to) override;
  void CloneChildrenTo(Visual* to) override;
  // Through the class registry.
  Visual* MakeOfOwnClass(bool factoryOnly) const override;
  // From the layout point, translate, scale, skew and the transform point
  // of the render size.
  void UpdateTransform() override;
  void MarkRenderLayersDirty() override { Flags() |= FLAG_LAYERS_DIRTY; }
  // Rebuilds the dirty layers and queues all three.
  void Draw(float opacity, const Corvane::Rect* clip) override;

  // --- UIControl's operations, in the order subclasses rely on ------------------

  // Lays the control out now instead of at the next update: placed by its
  // parent (or as a root), then its children when they changed.
  virtual void ForceLayout();
  // Nothing when the state is already the requested one (children
  // included); otherwise the Enable bit, its observers, the shader type
  // (grey when disabled) and, when recursive, every control child.
  virtual void SetEnable(bool enable, bool recursive);
  virtual bool GetClip() const { return HasFlag(FLAG_CLIP); }
  // Marks no layer dirty.
  virtual void SetClip(bool clip);
  // Like the visual query over the logic children, and answering a hit
  // control whatever its Pick.
  virtual UIControl* GetLogicChildAtPositionRecursive(const Corvane::Vector2& point);

  // The event methods: the state change of the event (if any), then,
  // unless the control's events are muted, its handlers of the event and
  // the global ones. The control stays alive until they have run, and a
  // handler may unsubscribe, clear the list or drop the control.
  virtual void OnPreviewGotKeyboardFocus(UIControlEventArgs& args);
  virtual void OnPreviewLostKeyboardFocus(UIControlEventArgs& args);
  virtual void OnPreviewKeyDown(UIKeyEventArgs& args);
  virtual void OnPreviewKeyUp(UIKeyEventArgs& args);
  virtual void OnPreviewKeyChar(UIKeyEventArgs& args);
  virtual void OnPreviewMouseDown(UIMouseButtonEventArgs& args);
  virtual void OnPreviewMouseUp(UIMouseButtonEventArgs& args);
  virtual void OnPreviewMouseWheel(UIMouseButtonEventArgs& args);
  virtual void OnGotFocus(UIControlEventArgs& args);
  virtual void OnLostFocus(UIControlEventArgs& args);
  // Whether the desktop may give the control the keyboard focus now (a
  // read-only text box refuses it).
  virtual bool AcceptsKeyboardFocus() const { return true; }
  // Set and clear KeyboardFocused.
  virtual void OnGotKeyboardFocus(UIControlEventArgs& args);
  virtual void OnLostKeyboardFocus(UIControlEventArgs& args);
  // Set and clear MouseCaptured.
  virtual void OnGotMouseCapture(UIControlEventArgs& args);
  virtual void OnLostMouseCapture(UIControlEventArgs& args);
  virtual void OnKeyDown(UIKeyEventArgs& args);
  virtual void OnKeyUp(UIKeyEventArgs& args);
  virtual void OnKeyChar(UIKeyEventArgs& args);
  // Set and clear MouseOver, and mark the arguments handled: they do not
  // bubble.
  virtual void OnMouseEnter(UIMouseEventArgs& args);
  virtual void OnMouseLeave(UIMouseEventArgs& args);
  // Set and clear MouseCaptured for the left button pressed on this very
  // control.
  virtual void OnMouseDown(UIMouseButtonEventArgs& args);
  virtual void OnMouseUp(UIMouseButtonEventArgs& args);
  virtual void OnMouseClick(UIMouseButtonEventArgs& args);
  virtual void OnMouseDoubleClick(UIMouseButtonEventArgs& args);
  virtual void OnMouseMove(UIMouseEventArgs& args);
  virtual void OnMouseWheel(UIMouseButtonEventArgs& args);
  virtual void OnDragEnter(UIDragDopEventArgs& args);
  virtual void OnDragLeave(UIDragDopEventArgs& args);
  virtual void OnToolTipOpening(UITooltipEventArgs& args);
  virtual void OnToolTipClosing(UITooltipEventArgs& args);
  // What a desktop asks of the control it shows as a tooltip: to open for
  // the target, to close, and to let go of its target. A control of the
  // tooltip family overrides them; any other answers false, and the desktop
  // only shows or hides it.
  virtual bool OpenAsTooltip(UIControl* target) {
    (void)target;
    return false;
  }
  virtual bool CloseAsTooltip() { return false; }
  virtual void ForgetTooltipTarget() {}
  // The transform, the children and every layer follow the new size.
  virtual void OnRenderSizeChanged(UIControlEventArgs& args);
  virtual void OnLayout(UIControlEventArgs& args);

  // The bubbling raise of a control's own event: the event's handlers
  // (UIEventSet::RaiseEvent) on the control, then on each visual ancestor
  // in turn, until the arguments are marked handled (tested before each,
  // the first included). m_pControl is left as it is. Each element stays
  // alive while its handlers run; a handler that takes the control out of
  // its parent ends the walk where the control then stands.
  static void RaiseRoutedEvent(UIControl* control, const UIEvent& event, UIEventArgs* args);

  // Called once at the start of the next frame for a control that asked the
  // user interface to queue it.
  virtual void HandlePostedEvent() {}
  // Called instead when the user interface drops its queue (a reset): a
  // control that marks itself queued clears the mark, so that it queues
  // itself again when it next must.
  virtual void ForgetPostedEvent() {}
  // A pop-up this control opened on its desktop (Desktop::OpenPopup) is
  // dismissed by a press outside the control: the control closes it as a
  // change of focus would. The default hides it.
  virtual void DismissPopup(UIControl* popup);
  // A logic child moved among its siblings (BringToFront, BringToBack,
  // AlwaysOnTop) from place `from`: a control that keeps a child's place
  // (a selection, an active page) follows it.
  virtual void OnLogicChildMoved(UIControl* /*child*/, int /*from*/) {}
  // The desktop's mark of an open pop-up it draws itself (FLAG_LIFTED):
  // only Desktop sets it.
  bool IsLifted() const { return HasFlag(FLAG_LIFTED); }
  void SetLifted(bool lifted) { SetFlag(FLAG_LIFTED, lifted); }
  // The background brush's alpha at a local point over the render
  // rectangle; false without a background.
  virtual bool AlphaHitTest(const Corvane::Vector2& point);
  // The placement of this control in `available` (ComputeLayoutRect with
  // its Size); containers work out their desired size first.
  virtual void CalculateChildLayout(const Corvane::Rect& available, Corvane::Vector2& position,
                                    Corvane::Size& size);
  // Places every control child in the render rectangle; raises no
  // LayoutEvent (the caller does).
  virtual void ArrangeChildren();
  // Places one child, also a hidden one.
  virtual void ArrangeChild(UIControl* child);
  // Fill layer 0, 1 or 2 of the render cache with elements in local
  // coordinates; the layer was emptied just before. UIControl's add
  // nothing.
  virtual void BuildBackgroundLayer() {}
  virtual void BuildContentLayer() {}
  virtual void BuildOverlayLayer() {}
  // After the graphics device was reset or the fonts were rebuilt.
  virtual void OnResetDevice() {}

  // --- layout ---------------------------------------------------------------------

  // The placement rule with this control's margin and alignment.
  static void ComputeLayoutRect(const UIControl* control, const Corvane::Rect& available, float width,
                                float height, Corvane::Vector2& position, Corvane::Size& size);
  // Placed first when it needs it (by its parent, or as a root), then its
  // children, then LayoutEvent.
  void arrange();
  // A control without a control parent: at (0, 0) with its Size.
  static void LayoutAsRoot(UIControl* control);
  const Corvane::Vector2& GetLayoutPoint() const { return m_DataEx.layoutPoint; }
  // The control's own place needs no computing until it asks again: a
  // container that places its children itself says so for each.
  // Written only when set: a layout marks every child on each pass.
  void MarkLaidOut() {
    if (HasFlag(FLAG_NEEDS_LAYOUT)) Flags() &= ~uint64_t(FLAG_NEEDS_LAYOUT);
  }
  // Whether Update lays the control out: a container that places a child
  // itself, at its own times, turns it off for the child.
  void SetAutoLayout(bool on) { SetFlag(FLAG_AUTO_LAYOUT, on); }
  // No observers: the layout's own result.
  void SetLayoutPoint(const Corvane::Vector2& point) {
    if (point == m_DataEx.layoutPoint) return;
    m_DataEx.layoutPoint = point;
    InvalidateTransform();
  }
  void SetLayoutPointXY(float x, float y) { SetLayoutPoint(Corvane::Vector2(x, y)); }
  const Corvane::Size& GetRenderSize() const { return m_DataEx.renderSize; }
  // A change raises RenderSizeChangedEvent. A NaN or an infinity (a place
  // worked out from sizes that overflowed) is read as 0.
  void SetRenderSize(const Corvane::Size& size);
  void SetRenderWidth(float width);
  void SetRenderHeight(float height);
  // The control's axis-aligned bounds in its parent's space.
  static Corvane::Rect GetBoundingRect(UIControl* control);
  // The union of the visible control children's bounds; (0, 0, 0, 0)
  // without any.
  static Corvane::Rect GetChildrenBoundingRect(UIControl* control);
  // --- properties ----------------------------------------------------------------
  // Setters do nothing for an unchanged value; a change notifies the
  // property's observers (unless muted) and then asks for the layout or
  // drawing work it affects.

  const std::string& GetUID() const { return m_Data.uid; }
  // Moves the control's entry in the class registry's id registry first:
  // an id another control holds throws Exception and keeps the old text.
  void SetUID(const std::string& uid);
  bool GetEnable() const { return HasFlag(FLAG_ENABLE); }
  void SetEnableValue(bool enable) { SetEnable(enable, true); }
  const Corvane::Rect& GetMargin() const { return m_Data.margin; }
  void SetMargin(const Corvane::Rect& margin);
  int GetHorizontal() const { return m_Data.horizontal; }
  void SetHorizontal(int horizontal);
  int GetVertical() const { return m_Data.vertical; }
  void SetVertical(int vertical);
  const Brush* GetBackground() const { return m_Data.background.Get(); }
  // Marks the background layer dirty (no layout).
  void SetBackgroundBrush(Brush* brush);
  // The brush of that name in the resource group of that name; nothing
  // when either is missing or the resource is no brush.
  void SetBackground(const std::string& name, const std::string& group);
  bool GetFocusable() const { return HasFlag(FLAG_FOCUSABLE); }
  void SetFocusable(bool focusable);
  bool IsKeyboardFocused() const { return HasFlag(FLAG_KEYBOARD_FOCUSED); }
  bool IsMouseCapture() const { return HasFlag(FLAG_MOUSE_CAPTURED); }
  bool IsMouseOver() const { return HasFlag(FLAG_MOUSE_OVER); }
  const std::string& GetStyle() const { return m_Data.style; }
  // Cancels the control's style instance and applies the named style.
  void SetStyle(const std::string& name);
  StyleInstance* GetStyleInstance() const { return m_DataEx.styleInstance; }
  // The style instance manager cancelling or clearing an instance: the
  // control forgets it when it is the control's own.
  void ForgetStyleInstance(const StyleInstance* instance) {
    if (m_DataEx.styleInstance == instance) m_DataEx.styleInstance = nullptr;
  }
  bool GetAllowDrag() const { return HasFlag(FLAG_ALLOW_DRAG); }
  void SetAllowDrag(bool allow);
  bool GetAllowDrop() const { return HasFlag(FLAG_ALLOW_DROP); }
  void SetAllowDrop(bool allow);
  const std::string& GetToolTip() const { return m_Data.toolTip; }
  void SetToolTip(const std::string& uid);
  // UTF-8; a malformed sequence becomes U+FFFD.
  const std::string& GetToolTipText();
  void SetToolTipText(const std::string& utf8);
  const Corvane::WString& GetWideToolTipText() const { return m_Data.toolTipText; }
  void SetWideToolTipText(const Corvane::WString& text);
  // The render cache's depth; no comparison, no observers.
  float GetDepth() const;
  void SetDepth(float depth);
  // Made on the first request.
  RenderCache* GetRenderCache() const;
  // Gives the cached drawing's memory back (its depth stays): for a control
  // that will not show for a while. Its next draw builds every layer again.
  void ReleaseRenderCache();

  // Bits of the flag word, for the framework's focus handlers.
  uint64_t GetClassFlags() const { return GetFlags(); }

  // --- the logic tree -------------------------------------------------------------

  UIControl* GetLogicParent() { return m_DataEx.logicParent; }
  const UIControl* GetLogicParent() const { return m_DataEx.logicParent; }
  // Whether `visual` is a control whose logic parent is this one.
  bool IsLogicChild(const Visual* visual) const;
  // Whether this control is on `visual`'s logic-parent chain.
  bool IsLogicChildRecursive(const Visual* visual) const;
  int GetLogicChildrenCount() const { return int(m_DataEx.logicChildren.size()); }
  // Null for an index out of range.
  UIControl* GetLogicChild(int index) const;
  // The first direct logic child of exactly that name, or null.
  UIControl* GetLogicChildByName(const std::string& name) const;
  // The direct children first, then each child's subtree in order.
  UIControl* GetLogicChildRecursive(const std::string& name) const;
  // -1 for null or a control that is no logic child.
  int GetLogicChildIndex(const Visual* visual) const;
  LogicChildList::iterator GetLogicChildrenBegin() { return m_DataEx.logicChildren.begin(); }
  LogicChildList::iterator GetLogicChildrenEnd() { return m_DataEx.logicChildren.end(); }
  LogicChildList::const_iterator GetLogicChildrenBegin() const { return m_DataEx.logicChildren.cbegin(); }
  LogicChildList::const_iterator GetLogicChildrenEnd() const { return m_DataEx.logicChildren.cend(); }
  LogicChildList::reverse_iterator GetLogicChildrenRBegin() { return m_DataEx.logicChildren.rbegin(); }
  LogicChildList::reverse_iterator GetLogicChildrenREnd() { return m_DataEx.logicChildren.rend(); }
  LogicChildList::const_reverse_iterator GetLogicChildrenRBegin() const {
    return m_DataEx.logicChildren.crbegin();
  }
  LogicChildList::const_reverse_iterator GetLogicChildrenREnd() const { return m_DataEx.logicChildren.crend(); }
  // The event mute flag of this control and every logic descendant.
  void RecursiveSetMuteChildren(bool mute);
  // OnResetDevice on this control and, depth first, every control below it
  // in the visual tree.
  void ResetDeviceRecursive();

  // The logic-list primitives: AddLogicChild places the child by the order
  // rule (after its equals when `front`) and takes one reference; a child
  // still listed under another logic parent leaves that list first.
  // RemoveLogicChild unlinks it and releases the list's reference.
  static void AddLogicChild(UIControl* child, UIControl* parent, bool front);
  // AddLogicChild at the list's end, whatever the order rule says: for a
  // parent whose children stand in the order it adds them (rich text's
  // rows), which then need not read every child to find it.
  static void AppendLogicChild(UIControl* child, UIControl* parent);
  static void RemoveLogicChild(UIControl* child, UIControl* parent);
  // Both links of a child that `parent` takes, or neither: the visual one
  // in `home` (the parent or a part of its own) first, which InsertChildAt
  // may refuse, then for a control the logic one, so that no logic parent
  // lists a child its visual list turned away (where that list saw a loop,
  // the two would be each other's parents). True when linked.
  static bool LinkChild(UIControl* parent, Visual* home, Visual* child, bool front);
  // The logic list's ReverseChildOrder.
  static void ReverseLogicChildOrder(UIControl* parent);

 protected:
  // The background layer most controls draw: the Background brush over the
  // render rectangle, tinted by the vertex colours; nothing without one.
  void DrawBackground();
  // Stores a brush the control holds by count (a constant brush still
  // takes one), tells the property's observers and marks the background
  // dirty; false, doing nothing, when the brush is the stored one.
  bool StoreHeldBrush(Corvane::RefPointer<Brush>& stored, const Brush* brush, UIProperty& descriptor);
  // RenderClipped for a control that draws only two of its parts (either
  // may be null): the control itself, then `first` and `second` in the clip
  // and opacity RenderClipped gives children.
  void RenderParts(float opacity, const Corvane::Rect* clip, UIControl* first, UIControl* second);
  // The local point the Clip rectangle starts at (it spans the render size
  // from there): a scrolled viewport's is its content offset.
  virtual Corvane::Vector2 GetClipOrigin() const { return Corvane::Vector2(0.0f, 0.0f); }
  // The reach of a control whose hit test is its render rectangle from
  // `origin` on: that rectangle and, unless `clipped`, the children's
  // reaches (all of them: hidden ones too); nowhere through a collapsed
  // transform.
  PickReach RectanglePickReach(const Corvane::Vector2& origin, bool clipped);
  // The clip RenderClipped gives the children: while Clip is set, the
  // render size from GetClipOrigin on, as the box it spans on screen,
  // within the clip the control was given, pushed on the renderer until
  // the scope ends; otherwise the clip the control was given. For a
  // control that draws only some of its children.
  class ChildClip {
   public:
    ChildClip(UIControl& control, const Corvane::Rect* clip);
    // `box` within `clip` (when there is one), pushed.
    ChildClip(const Corvane::Rect& box, const Corvane::Rect* clip);
    // The box a clipping control gives its children on screen, before
    // any clip it was given (its absolute transform as it stands).
    static Corvane::Rect OwnBox(const UIControl& control);
    ~ChildClip();
    ChildClip(const ChildClip&) = delete;
    ChildClip& operator=(const ChildClip&) = delete;
    const Corvane::Rect* Get() const { return m_Clip; }

   private:
    void Push(const Corvane::Rect& box, const Corvane::Rect* clip);

    Corvane::Rect m_Own;
    const Corvane::Rect* m_Clip = nullptr;
    IRenderer* m_Renderer = nullptr;
  };
  UIControlData& ControlData() { return m_Data; }
  UIControlDataEx& ControlDataEx() { return m_DataEx; }

 private:
  // Stores a changed layout value (visibility, size, margin, alignment),
  // tells its observers and asks for a layout at the next update.
  template <typename T>
  void StoreLayoutValue(T& stored, const T& value, UIProperty& descriptor);
  // RaiseRoutedEvent from an element up.
  static void RaiseRoutedFrom(Visual* element, const UIEvent& event, UIEventArgs* args);
  // BringToFront's and BringToBack's move among the logic and the visual
  // siblings, told to the logic parent when the place changed.
  void MoveAmongSiblings(bool front);
  // The link of AddLogicChild and AppendLogicChild, at `at` in the list.
  static void InsertLogicChild(UIControl* child, UIControl* parent, size_t at);
  // The layout step of Update and ForceLayout: placed by the control
  // parent, or as a root.
  void PlaceSelf();
  // Steps 2 to 4 of arranging one child; true when its render size
  // changed (and RenderSizeChangedEvent is still to be raised).
  bool PlaceChild(UIControl* child, const Corvane::Rect& available);

  // Inside the control rather than allocated beside it: the layout walk
  // and the clean frame read them for every child, and one object less to
  // reach halves what arranging waits on memory.
  UIControlData m_Data;
  UIControlDataEx m_DataEx;
  // Owned; made at the first draw (or depth set), so that a control made
  // and let go before any frame shows it (a row of a long chat text
  // trimmed away, a stand-in to compare with) makes none. Held here rather
  // than in the records: a clean frame reaches it straight from the
  // control.
  mutable RenderCache* m_pRenderCache = nullptr;
};

// The fifteen properties UIControl adds to Visual's, in the catalogue's
// order. Set goes through the control's setter, so that it compares,
// notifies and asks for layout or drawing as the setter does.
struct UIControlProperty {
  static UIValueProperty<UIValue::String, &UIControl::GetUID, &UIControl::SetUID> UID;
  // Through the property the change always reaches the children.
  static UIValueProperty<UIValue::Bool, &UIControl::GetEnable, &UIControl::SetEnableValue> Enable;
  static UIValueProperty<UIValue::Bool, &UIControl::GetClip, &UIControl::SetClip> Clip;
  static UITweenProperty<UIValue::Rect, &UIControl::GetMargin, &UIControl::SetMargin> Margin;
  static UIValueProperty<UIValue::HorizontalLayout, &UIControl::GetHorizontal, &UIControl::SetHorizontal>
      HorizontalLayout;
  static UIValueProperty<UIValue::VerticalLayout, &UIControl::GetVertical, &UIControl::SetVertical> VerticalLayout;
  // A reference that names no brush clears the background.
  static UIValueProperty<UIValue::Brush, &UIControl::GetBackground, &UIControl::SetBackgroundBrush> Background;
  static UIValueProperty<UIValue::Bool, &UIControl::GetFocusable, &UIControl::SetFocusable> Focusable;
  // The desktop's input routing owns these two: files and styles cannot
  // set them.
  static UIValueProperty<UIValue::Bool, &UIControl::IsKeyboardFocused, nullptr> KeyboardFocused;
  static UIValueProperty<UIValue::Bool, &UIControl::IsMouseCapture, nullptr> MouseCaptured;
  static UIValueProperty<UIValue::String, &UIControl::GetStyle, &UIControl::SetStyle> Style;
  static UIValueProperty<UIValue::Bool, &UIControl::GetAllowDrag, &UIControl::SetAllowDrag> AllowDrag;
  static UIValueProperty<UIValue::Bool, &UIControl::GetAllowDrop, &UIControl::SetAllowDrop> AllowDrop;
  static UIValueProperty<UIValue::String, &UIControl::GetToolTip, &UIControl::SetToolTip> Tooltip;
  static UIValueProperty<UIValue::String, &UIControl::GetToolTipText, &UIControl::SetToolTipText> TooltipText;
};

}  // namespace Glimmet
