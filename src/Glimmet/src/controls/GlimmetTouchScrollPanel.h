// A panel whose content the user drags with the finger (the left button is
// touch 0), as on a phone: the content follows the pointer once it moved
// more than 6 pixels along an axis that may scroll, glides on after the
// release at the speed of the last move, slowing by a tenth every update,
// may be pulled a fifth of the panel past its ends (a glide held there
// for more than 0.1 s stops) and springs back into range over 0.15 s.
// A finger that rests before the lift means to stop: the glide's speed
// falls with the time since the last move, once that is longer than the
// time between the last two moves, to none 0.15 s later.
//
// The children live in an inner ScrolledContainer whose content offset does
// the scrolling; two inner scroll bars only show the position (their Value is
// the offset) and take no input (the panel's scroll frame,
// GlimmetScrollFrame.h). A wheel notch over it moves the content the bar's
// SmallChange (20 as made) along the axis it scrolls. The content's range is
// worked out whenever the container is laid out. The glide's speed is in
// pixels per update, so its distance follows the frame rate; the time the
// finger rests is the updates' (a dragging panel asks for them); an idle
// panel asks for none. Children get the pointer first: the panel acts on what
// reaches it unhandled. RichTextBox derives from it.
#pragma once

#include "GlimmetScrollFrame.h"
#include "GlimmetUIControl.h"

namespace Glimmet {

class HScrollBar;
class ScrollBar;
class ScrolledContainer;
class VScrollBar;

class TouchScrollPanel : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  enum : uint64_t {
    FLAG_CAN_V_SCROLL = FLAG_CLASS_BIT26,
    FLAG_CAN_H_SCROLL = FLAG_CLASS_BIT27,
  };
  static constexpr uint64_t kClassFlags = FLAG_CAN_V_SCROLL | FLAG_CAN_H_SCROLL;
  static_assert(ClassBitsFree<UIControl>(kClassFlags), "TouchScrollPanel's bits are UIControl's");

  // The pointer must move more than this along an axis to drag it.
  static constexpr float kDragThreshold = 6.0f;
  // How far past its range the content may be pulled, of the panel's size.
  static constexpr float kOverscrollFraction = 0.2f;
  // The glide's speed is multiplied by this at every update.
  static constexpr float kInertiaDecay = 0.9f;
  // A glide held at the outer limit for longer stops there.
  static constexpr float kOverscrollStopSeconds = 0.1f;
  static constexpr float kSpringSeconds = 0.15f;
  // A release after the finger rested this much longer than the time
  // between its last two moves flings nothing; a shorter rest takes a
  // share of the last move's speed in proportion. The rest is counted in
  // whole updates less the last one, in which the lift may have come at
  // any time. The finger's own pace sets the start: moves that come
  // slowly (a loaded machine, a slow mouse) have not stopped until their
  // next one is late.
  static constexpr float kStillStopSeconds = 0.15f;

  // Vertical scrolling only; the parts made through the control manager.
  TouchScrollPanel();
  // The logic children go first, then the parts.
  ~TouchScrollPanel() override;
  // Its scroll parts.
  bool Keeps(const Visual* visual) const override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (TouchScrollPanelProperty), bound by the
  // control manager.
  static UIDeclaration ms_Declaration;

  // --- Visual's and UIControl's operations --------------------------------------------

  // One step of the glide or the spring-back, then the common update; asks
  // for the next while either runs, or while a drag counts the finger's rest.
  void Update(float dt) override;
  // A change reaches the container's Pick too.
  void SetPick(bool pick) override;
  // A logic child of the panel, drawn and laid out in the container.
  void InsertChild(Visual* child, bool front) override;
  void DetachChild(Visual* child) override;
  const Visual* ChildHome(const Visual* child) const override;
  // "VScrollBar" and "HScrollBar" elements, each loaded into its bar after
  // its layout and visibility went back to their defaults. An element
  // without a name or of any other name prints and throws Exception.
  void LoadInnerControlsXML(const TiXmlElement* element) override;
  void SaveInnerControlsXML(TiXmlElement* element) override;
  void CopyExtrasTo(Visual* clone) override;
  // The container's Clip.
  bool GetClip() const override;
  void SetClip(bool clip) override;
  // The rectangle and every child's reach, unclipped: the Clip it goes by
  // is its container's, whose changes are not its own.
  PickReach ComputePickReach() override;
  // With the left button, while an axis may scroll (then handled): the
  // press stops any glide and starts tracking, moves drag the content, the
  // release lets it glide.
  void OnMouseDown(UIMouseButtonEventArgs& args) override;
  void OnMouseUp(UIMouseButtonEventArgs& args) override;
  void OnMouseMove(UIMouseEventArgs& args) override;
  // After MouseWheelEvent, while an axis may scroll (then handled): the
  // vertical axis when it may scroll and its content overflows (its bar
  // shows), else the horizontal one so, moves its bar's SmallChange per
  // unit of wheel change (towards the start for a positive one), within
  // its range; a glide or a spring-back along it stops there.
  void OnMouseWheel(UIMouseButtonEventArgs& args) override;
  // The bars over the whole panel, the container inside Border.
  void ArrangeChildren() override;
  void ArrangeChild(UIControl* child) override;
  void BuildBackgroundLayer() override { DrawBackground(); }

  // --- TouchScrollPanel's operations -----------------------------------------------------

  // The bars' property texts but UID onto the other panel's bars.
  virtual void CopyInnerControls(TouchScrollPanel* other);

  bool GetCanVScroll() const { return HasFlag(FLAG_CAN_V_SCROLL); }
  void SetCanVScroll(bool can);
  bool GetCanHScroll() const { return HasFlag(FLAG_CAN_H_SCROLL); }
  void SetCanHScroll(bool can);
  const Corvane::Rect& GetBorder() const { return m_Border; }
  // Used by the next arrange. Values that are no finite number are refused.
  void SetBorder(const Corvane::Rect& border);

  // The container's content offset along an axis.
  float GetVScrollPos() const;
  float GetHScrollPos() const;
  // Only along an axis that may scroll: the range brought up to date, the
  // position clamped into it, shown by the bar and taken by the content.
  void SetVScrollPos(float position);
  void SetHScrollPos(float position);
  // Every axis that may scroll to its range's start (end); despite the
  // names, both axes.
  void VScrollBegin();
  void VScrollEnd();
  // Lays the panel out now; an axis that may scroll and stands outside its
  // range springs back at the next updates.
  void ReChangeScrollBarPos();

  VScrollBar* GetInnerVScrollBar() const { return m_Frame.GetInnerVScrollBar(); }
  HScrollBar* GetInnerHScrollBar() const { return m_Frame.GetInnerHScrollBar(); }
  ScrolledContainer* GetInnerScrolledContainter() const { return m_Frame.GetContainer(); }

  // The offsets the content may take, at the last layout of the container:
  // (minimum x, minimum y, maximum x, maximum y).
  const Corvane::Rect& GetContentRange() const { return m_Range; }
  // Whether a glide or a spring-back is running.
  bool IsGliding() const { return m_GlideH || m_GlideV; }
  bool IsSpringing() const { return m_Springing; }

 protected:
  // The range from the container's children, and the bars that show it.
  virtual void OnContentLayout(UIEventArgs* args);
  // The range and the bars for content spanning `bounds` in the
  // container: a class that measures its content itself calls it.
  void ShowContentRange(const Corvane::Rect& bounds);
  // Sets the content offset (when it changed) and shows it on both bars.
  void ShowOffset(const Corvane::Vector2& offset);

 private:
  // The frame's parts (null when the control manager could not make one).
  ScrolledContainer* Container() const { return m_Frame.GetContainer(); }
  ScrollBar* VBar() const { return m_Frame.GetVBar(); }
  ScrollBar* HBar() const { return m_Frame.GetHBar(); }
  void StoreFlag(uint64_t flag, bool on, UIProperty& row);
  // Moves both axes that may scroll to the range's start or end.
  void ScrollToEdge(bool end);
  // A drag under way: an axis follows the finger, still pressed.
  bool IsDragging() const;

  Corvane::Rect m_Border;
  ScrollFrame m_Frame{*this};
  Corvane::Rect m_Range;
  Corvane::Vector2 m_LastPoint;
  // Pixels per update.
  Corvane::Vector2 m_Velocity;
  // While dragging: the offsets' limits; while springing: start and target.
  Corvane::Vector2 m_Low;
  Corvane::Vector2 m_High;
  float m_OverscrollTimeX = 0.0f;
  float m_OverscrollTimeY = 0.0f;
  float m_SpringTime = 0.0f;
  // Seconds of updates the finger rested since the drag's last move (from
  // the second update after it on), the last update's share of it, and the
  // same count between that move and the one before it.
  float m_StillTime = 0.0f;
  float m_LastStillStep = 0.0f;
  float m_MovePace = 0.0f;
  bool m_MovedSinceUpdate = false;
  bool m_GlideH = false;
  bool m_GlideV = false;
  bool m_DragH = false;
  bool m_DragV = false;
  bool m_Springing = false;
};

struct TouchScrollPanelProperty {
  static UIValueProperty<UIValue::Bool, &TouchScrollPanel::GetCanVScroll, &TouchScrollPanel::SetCanVScroll> CanVScroll;
  static UIValueProperty<UIValue::Bool, &TouchScrollPanel::GetCanHScroll, &TouchScrollPanel::SetCanHScroll> CanHScroll;
  static UITweenProperty<UIValue::Rect, &TouchScrollPanel::GetBorder, &TouchScrollPanel::SetBorder> Border;
};

}  // namespace Glimmet
