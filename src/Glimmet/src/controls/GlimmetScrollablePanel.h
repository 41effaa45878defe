// A scrolled viewport. A ScrolledContainer shows its children shifted by a
// content offset (the content point at its top-left corner) and, with Clip,
// nothing outside its own rectangle; it hit-tests the shifted point. A
// ScrollablePanel is a Panel whose children live in such a container: they
// are the panel's logic children but are drawn, picked and laid out inside
// the container. Its three inner parts (a VScrollBar, an HScrollBar and the
// container, in the drawing list only) are placed by the panel at every
// arrange: the bars show when the content is larger than the panel along an
// axis that may scroll, their ranges follow the content, and a bar's value
// moves the container's offset.
//
// The parts are the panel's scroll frame (GlimmetScrollFrame.h). The offset
// along an axis is the content's start plus the bar's share of its range
// times the part of the content the view cannot show, so the first value
// shows the content's start (also one before 0) and the last its end. A bar
// whose range is empty leaves that axis where it is; an axis whose bar is
// hidden rests at 0. A bar's steps (SmallChange 20 for a button or a wheel
// notch, LargeChange the view for the track) move the content their length in
// pixels, not the Value: a list that overflows by a little moves as far a
// notch as a long one. A child's MovedEvent and the container's layout
// arrange the panel again, so the bars follow the content. Handlers of the
// bars' ScrolledEvent may destroy the panel: it holds itself.
#pragma once

#include "GlimmetPanel.h"
#include "GlimmetScrollFrame.h"

namespace Glimmet {

class HScrollBar;
class ScrollBar;
class VScrollBar;

class ScrolledContainer : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  ScrolledContainer();
  ~ScrolledContainer() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // The point less the offset, over the render size; with AlphaHit the
  // background's alpha there too.
  bool HitTest(const Corvane::Vector2& point) override;
  // The control's own transform after a shift by minus the offset: local
  // coordinates are the content's.
  void UpdateTransform() override;
  // Its rectangle from the offset on.
  PickReach ComputePickReach() override;

  const Corvane::Vector2& GetContentOffsetPT() const { return m_ContentOffset; }
  // An equal offset does nothing; else it is stored and the transform
  // marked dirty, the children carried along without an update each. One
  // that is no finite number is refused.
  void SetContentOffsetPT(const Corvane::Vector2& offset);
  // Where the children's own coordinates have the content's start: they
  // stand `shift` further on than the offset counts (0 until the owner sets
  // it). An owner that drops content from the start moves what stays this
  // way, all at once, instead of every child. Set as the offset is.
  const Corvane::Vector2& GetContentShift() const { return m_ContentShift; }
  void SetContentShift(const Corvane::Vector2& shift);
  // The children are placed again at the next update (then LayoutEvent).
  void RequestArrange();

 protected:
  // With Clip the children show only within the viewport: the content from
  // the offset on, as far as the render size reaches.
  Corvane::Vector2 GetClipOrigin() const override { return ViewOrigin(); }

 private:
  // The children's point at the view's top-left corner.
  Corvane::Vector2 ViewOrigin() const { return m_ContentOffset + m_ContentShift; }

  Corvane::Vector2 m_ContentOffset;
  Corvane::Vector2 m_ContentShift;
};

class ScrollablePanel : public Panel {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(Panel)

 public:
  enum : uint64_t {
    FLAG_CAN_V_SCROLL = FLAG_CLASS_BIT27,
    FLAG_CAN_H_SCROLL = FLAG_CLASS_BIT28,
  };
  static constexpr uint64_t kClassFlags = Panel::kClassFlags | FLAG_CAN_V_SCROLL | FLAG_CAN_H_SCROLL;
  static_assert(ClassBitsFree<Panel>(FLAG_CAN_V_SCROLL | FLAG_CAN_H_SCROLL), "ScrollablePanel's bits are taken");

  // Both axes may scroll; the parts made through the control manager.
  ScrollablePanel();
  // The logic children go first, then the parts.
  ~ScrollablePanel() override;
  // Its scroll parts.
  bool Keeps(const Visual* visual) const override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (ScrollablePanelProperty), bound by the
  // control manager.
  static UIDeclaration ms_Declaration;

  // --- Visual's and UIControl's operations --------------------------------------------

  // A change reaches the container's Pick too.
  void SetPick(bool pick) override;
  // A logic child of the panel, drawn in the container; its moves arrange
  // the panel again.
  void InsertChild(Visual* child, bool front) override;
  void DetachChild(Visual* child) override;
  const Visual* ChildHome(const Visual* child) const override;
  // "VScrollBar" and "HScrollBar" elements, each loaded into its bar after
  // the bar's layout and visibility went back to their defaults. An element
  // without a name or of any other name prints and throws Exception.
  void LoadInnerControlsXML(const TiXmlElement* element) override;
  // An "InnerControl" element with the vertical and the horizontal bar.
  void SaveInnerControlsXML(TiXmlElement* element) override;
  void CopyExtrasTo(Visual* clone) override;
  // The container's Clip.
  bool GetClip() const override;
  void SetClip(bool clip) override;
  // The rectangle and every child's reach, unclipped: the Clip it goes by
  // is its container's, whose changes are not its own.
  PickReach ComputePickReach() override;
  // MouseMoveEvent; then, while CanMove is set, the container is pressed
  // and the left button is down, the whole panel follows the cursor.
  void OnMouseMove(UIMouseEventArgs& args) override;
  // Handled; the visible vertical bar (else the visible horizontal one)
  // scrolls the content SmallChange per unit of wheel change, up for a
  // positive one. No MouseWheelEvent.
  void OnMouseWheel(UIMouseButtonEventArgs& args) override;
  // Content bounds, the bars each axis needs, the parts' places and the
  // shown bars' ranges; then the offset the bars give.
  void ArrangeChildren() override;
  // Any part's request arranges them all.
  void ArrangeChild(UIControl* child) override;

  // --- ScrollablePanel's operations ----------------------------------------------------

  // Every non-empty property text but UID of each bar onto the other
  // panel's bars.
  virtual void CopyInnerControls(ScrollablePanel* other);

  bool GetCanVScroll() const { return HasFlag(FLAG_CAN_V_SCROLL); }
  void SetCanVScroll(bool can);
  bool GetCanHScroll() const { return HasFlag(FLAG_CAN_H_SCROLL); }
  void SetCanHScroll(bool can);
  const Corvane::Rect& GetClipBorder() const { return m_ClipBorder; }
  // Values that are no finite number are refused.
  void SetClipBorder(const Corvane::Rect& border);
  // The union of the panel's own rectangle and its visible children's, at
  // the last arrange; in the container's (the content's) coordinates.
  const Corvane::Rect& GetContentBounds() const { return m_Frame.GetContentBounds(); }

  VScrollBar* GetInnerVScrollBar() const { return m_Frame.GetInnerVScrollBar(); }
  HScrollBar* GetInnerHScrollBar() const { return m_Frame.GetInnerHScrollBar(); }
  ScrolledContainer* GetInnerScrolledContainter() const { return m_Frame.GetContainer(); }

 protected:
  // The offset the bars' values give (see the header).
  void ScrollToBars() { m_Frame.ScrollToBars(); }

 private:
  void OnInnerLayout(UIEventArgs* args);
  void OnChildMoved(UIEventArgs* args);

  Corvane::Rect m_ClipBorder;
  ScrollFrame m_Frame{*this};
};

struct ScrollablePanelProperty {
  static UIValueProperty<UIValue::Bool, &ScrollablePanel::GetCanVScroll, &ScrollablePanel::SetCanVScroll> CanVScroll;
  static UIValueProperty<UIValue::Bool, &ScrollablePanel::GetCanHScroll, &ScrollablePanel::SetCanHScroll> CanHScroll;
  static UITweenProperty<UIValue::Rect, &ScrollablePanel::GetClipBorder, &ScrollablePanel::SetClipBorder> ClipBorder;
};

}  // namespace Glimmet
