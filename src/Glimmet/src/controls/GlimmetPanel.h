// The panel family's base: a Container is a control the user may drag with
// the left button (CanMove) by pressing on the container itself, never on a
// child; a Panel is the plain container made by name, drawing its
// Background. The layout panels, the grid and later the scrolled panels,
// menus and tooltips all derive from Panel.
//
// The press point is kept in the container's own frame, which moves with
// it: the grabbed point stays under the cursor for the whole drag.
#pragma once

#include <cmath>
#include <vector>

#include "GlimmetUIControl.h"
#include "ScriptFailureHold.h"

namespace Glimmet {

class Container : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  enum : uint64_t {
    FLAG_CAN_MOVE = FLAG_CLASS_BIT26,
  };
  static constexpr uint64_t kClassFlags = FLAG_CAN_MOVE;
  static_assert(ClassBitsFree<UIControl>(FLAG_CAN_MOVE), "Container's bit is UIControl's");

  // Not focusable until a layout or script says so; CanMove off.
  Container();
  ~Container() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its row of the catalogue (ContainerProperty), bound by the control
  // manager.
  static UIDeclaration ms_Declaration;

  // UIControl's press (MouseDownEvent and the pressed state), then, for the
  // left button, the cursor in local coordinates becomes the drag origin,
  // whichever child the press went to.
  void OnMouseDown(UIMouseButtonEventArgs& args) override;
  // While CanMove is set, the move began on the container itself and the
  // left button pressed it and is down (Desktop::HoldsLeftPress): the
  // move is handled and the container follows the cursor. Then
  // MouseMoveEvent in every case.
  void OnMouseMove(UIMouseEventArgs& args) override;

  bool GetCanMove() const { return HasFlag(FLAG_CAN_MOVE); }
  void SetCanMove(bool canMove);

  // The cursor in local coordinates at the last left press.
  const Corvane::Vector2& GetDragOrigin() const { return m_DragOrigin; }

 private:
  Corvane::Vector2 m_DragOrigin;
};

struct ContainerProperty {
  static UIValueProperty<UIValue::Bool, &Container::GetCanMove, &Container::SetCanMove> CanMove;
};

class Panel : public Container {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(Container)

 public:
  Panel();
  ~Panel() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // The Background brush over the render rectangle.
  void BuildBackgroundLayer() override;

  // The children are placed again at the next update: a layout panel's
  // request after a change of one of its values, and an owner's after it
  // put a child into the panel or took one out.
  void RequestArrange();

 protected:
  // The setter rule of the layout panels' values: stores a changed value,
  // tells the row's observers and asks for the arrange.
  template <typename T>
  void StoreArranged(T& stored, const T& value, UIProperty& row) {
    if (stored == value) return;
    const KeepAlive alive(*this);
    const Script::FailureHold failures;
    stored = value;
    NotifyPropertyObservers(row);
    RequestArrange();
  }
  void StoreArrangedFlag(uint64_t flag, bool on, UIProperty& row);
  // A child whose render size a layout changes, told after the walk:
  // telling runs its handlers, which may change the child list the layout
  // walks or drop a child.
  struct Resized {
    Corvane::RefPointer<UIControl> child;
    Corvane::Size size;
  };
  // Gives each child still ours its new render size, in order.
  void TellResized(const std::vector<Resized>& resized);
  bool IsStillChild(const UIControl* child) const { return child->GetVisualParent() == this; }
};

// An inner part made by type name through the control manager; null when
// there is none or the name makes another class. The part is linked back
// to `keeper` (see Visual::NoteKept), the control that Keeps it; null for a
// part that is a plain child.
UIControl* MakeInnerControl(const char* type);
template <class Part>
Corvane::RefPointer<Part> MakeInnerPart(Visual* keeper, const char* type) {
  Corvane::RefPointer<Part> part(dynamic_cast<Part*>(MakeInnerControl(type)));
  if (keeper) keeper->NoteKept(part.Get());
  return part;
}
// Lays an inner part out in `room` by its own margin and layout: its layout
// request is answered, its place and size set.
void PlaceIn(UIControl& part, const Corvane::Rect& room);

// A layout panel's value that is no finite number is refused: it would
// carry into every child's place. A child's declared size that is not
// finite counts as 0.
inline bool IsFiniteValue(float v) { return v - v == 0.0f; }
inline bool IsFiniteRect(const Corvane::Rect& r) {
  return IsFiniteValue(r.left) && IsFiniteValue(r.top) && IsFiniteValue(r.right) && IsFiniteValue(r.bottom);
}
inline float FiniteOrZero(float v) { return IsFiniteValue(v) ? v : 0.0f; }
// Halves away from zero, to a whole number: the layout panels' centring.
inline float RoundHalfAway(float v) { return std::trunc(v > 0.0f ? v + 0.5f : v - 0.5f); }

}  // namespace Glimmet
