// The script class of the desktop: input entry points, focus, modal
// controls, drag and drop, tooltips and the keys held, in the order of its
// table. Its tooltip members are typed by the tooltip family: it is
// registered here, on the floor that sees both.
#include "GlimmetDesktop.h"
#include "GlimmetTouch.h"
#include "GlimmetUICamera.h"
#include "GlimmetTooltip.h"
#include "RegisterControlBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

using Script::Class;

namespace {

// Constness is carried by the parameter: a const Desktop yields a const tooltip pointer, a mutable
// one the plain pointer. Both wrappers are registered under the one script name GetSimpleTooltip,
// and their separate C++ names let each address be taken without a cast.
const SimpleTooltip* GetSimpleTooltipConst(const Desktop& d) { return d.GetSimpleTooltip(); }
SimpleTooltip* GetSimpleTooltip(Desktop& d) { return d.GetSimpleTooltip(); }
// Scripts see and give the default tooltip as a Tooltip.
Tooltip* GetDefaultToolTip(const Desktop& d) { return dynamic_cast<Tooltip*>(d.GetDefaultToolTip()); }
// The Tooltip parameter limits what scripts can give, while the getter's dynamic_cast limits what
// they can read. A default tooltip of another class, set from C++, therefore reads back as null
// although the desktop has one.
void SetDefaultToolTip(Desktop& d, Tooltip* tooltip) { d.SetDefaultToolTip(tooltip); }

UIControl* PickVisualControl(Desktop& d, float x, float y) {
  // The desktop's own pick result goes through CastIfKindOf so that scripts receive a UIControl
  // pointer. PickLogicControl is bound directly, without such a step.
  return UIControl::CastIfKindOf(d.PickVisualControl(x, y));
}

}  // namespace

// Registers member functions and the free wrappers above side by side; a wrapper's first
// parameter, the Desktop reference, stands for the object the script calls on.
void RegisterDesktop(lua_State* L) {
  // The script name and the base are spelled out here, unlike in the registrations that use
  // UIScriptClass.
  Class<Desktop, UIControl> desktop(L, "Desktop");
  desktop.DownCastFrom<UIControl*>()
      .Property("IsClickBringToFront", &Desktop::GetIsClickBringToFront, &Desktop::SetIsClickBringToFront)
      .Property("IsShowTooltip", &Desktop::GetIsShowTooltip, &Desktop::SetIsShowTooltip);
  // Continues on the same class object as the statement before. GetSimpleTooltip, DoModal,
  // UndoModal and DoDragDrop are each registered twice, for two forms under one name. Camera is
  // given a getter alone, so no setter is bound for it.
  desktop.Property("DefaultToolTip", &GetDefaultToolTip, &SetDefaultToolTip)
      .Method("GetSimpleTooltip", &GetSimpleTooltipConst)
      .Method("GetSimpleTooltip", &GetSimpleTooltip)
      .Property("FocusControl", &Desktop::GetFocusControl, &Desktop::SetFocusControl)
      .Property("KeyFocusControl", &Desktop::GetKeyFocusControl, &Desktop::SetKeyFocusControl)
      .Method("GetHaveMouseControl", &Desktop::GetHaveMouseControl)
      .Property("Camera", &Desktop::GetCamera)
      .Method("OnDragStart", &Desktop::OnDragStart)
      .Method("OnDragDrop", &Desktop::OnDragDrop)
      .Method("OnCancelDragDrop", &Desktop::OnCancelDragDrop)
      .Method("PickVisualControl", &PickVisualControl)
      .Method("PickLogicControl", &Desktop::PickLogicControl)
      .Method("HandleMouseMove", &Desktop::HandleMouseMove)
      .Method("HandleMouseDown", &Desktop::HandleMouseDown)
      .Method("HandleMouseUp", &Desktop::HandleMouseUp)
      .Method("HandleMouseWheelChanged", &Desktop::HandleMouseWheelChanged)
      .Method("TouchBegan", &Desktop::TouchBegan)
      .Method("TouchMoved", &Desktop::TouchMoved)
      .Method("TouchEnded", &Desktop::TouchEnded)
      .Method("TouchCancelled", &Desktop::TouchCancelled)
      .Method("HandleKeyChar", &Desktop::HandleKeyChar)
      .Method("HandleKeyDown", &Desktop::HandleKeyDown)
      .Method("HandleKeyUp", &Desktop::HandleKeyUp)
      .Method("IsHaveDoModal", &Desktop::IsHaveDoModal)
      .Method("DoModal", &Desktop::DoModal)
      .Method("DoModal", &Desktop::DoModalByName)
      .Method("UndoModal", &Desktop::UndoModal)
      .Method("UndoModal", &Desktop::UndoModalControl)
      .Method("ClearAllModal", &Desktop::ClearAllModal)
      .Method("DoDragDrop", &Desktop::DoDragDrop)
      .Method("DoDragDrop", &Desktop::DoDragDropWithData)
      .Method("CancelDragDrop", &Desktop::CancelDragDrop)
      .Method("GetDragUIControl", &Desktop::GetDragUIControl)
      .Method("GetSystemKeys", &Desktop::GetSystemKeys)
      .Method("SetSystemKeys", &Desktop::SetSystemKeys);
}

}  // namespace Glimmet
