// Script classes of the routed events: the descriptors, the arguments that
// handlers receive (the engine's own object, whose writable fields steer the
// raiser) and the per-element event set. The arguments whose fields are
// typed by controls (text boxes, list and tree views, tabs, menus) are
// registered with those controls, on the floor that sees them.
#include "GlimmetStoryboardInstance.h"
#include "GlimmetUIControl.h"
#include "GlimmetUIEvent.h"
#include "RegisterUIBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

using Script::Class;

namespace {

// The ids are below 2^31: scripts see them as plain integers.
int EventID(const UIEvent& event) { return int(event.GetID()); }

}  // namespace

void RegisterUIEvent(lua_State* L) {
  // GetID goes through the EventID adapter, which turns the engine's id into an int; the other two
  // methods are bound directly.
  Class<UIEvent>(L, "UIEvent")
      .Method("GetType", &UIEvent::GetType)
      .Method("GetName", &UIEvent::GetName)
      .Method("GetID", &EventID);
}

void RegisterUIEventArgs(lua_State* L) {
  // The handled flag is a writable Field on the base, so a handler can set it through any of the
  // argument classes below, all of which derive from this one directly or through another.
  Class<UIEventArgs>(L, "UIEventArgs").Field("m_bHandled", &UIEventArgs::m_bHandled);
}

void RegisterUIVisualEventArgs(lua_State* L) {
  // DownCastFrom only declares the cast. RegisterDownCasts later puts the function under the
  // global UIVisualEventArgs, which a handler calls on a plain UIEventArgs to reach m_pVisual.
  Class<UIVisualEventArgs, UIEventArgs>(L, "UIVisualEventArgs")
      .DownCastFrom<const UIEventArgs&>()
      .ReadOnlyField("m_pVisual", &UIVisualEventArgs::m_pVisual);
}

void RegisterUIControlEventArgs(lua_State* L) {
  // Also the base of the key and mouse arguments, which get both control fields from here and do
  // not register them again.
  Class<UIControlEventArgs, UIEventArgs>(L, "UIControlEventArgs")
      .DownCastFrom<const UIEventArgs&>()
      .ReadOnlyField("m_pOriginalControl", &UIControlEventArgs::m_pOriginalControl)
      .ReadOnlyField("m_pControl", &UIControlEventArgs::m_pControl);
}

void RegisterStoryboardKeyFrameArgs(lua_State* L) {
  // Its base is UIEventArgs itself, so the target is found under m_pTarget and there is no
  // m_pControl to read.
  Class<StoryboardKeyFrameArgs, UIEventArgs>(L, "StoryboardKeyFrameArgs")
      .DownCastFrom<const UIEventArgs&>()
      .ReadOnlyField("m_pStoryboardInstance", &StoryboardKeyFrameArgs::m_pStoryboardInstance)
      .ReadOnlyField("m_pTarget", &StoryboardKeyFrameArgs::m_pTarget)
      .ReadOnlyField("m_pFrameNum", &StoryboardKeyFrameArgs::m_pFrameNum);
}

void RegisterUITooltipEventArgs(lua_State* L) {
  // m_pControl is this class's own field, not the one of UIControlEventArgs, so m_pOriginalControl
  // is not available here.
  Class<UITooltipEventArgs, UIEventArgs>(L, "UITooltipEventArgs")
      .DownCastFrom<const UIEventArgs&>()
      .ReadOnlyField("m_pControl", &UITooltipEventArgs::m_pControl)
      .ReadOnlyField("m_pTooltip", &UITooltipEventArgs::m_pTooltip);
}

void RegisterUIProgressBarValueChangedEventArgs(lua_State* L) {
  using Args = UIProgressBarValueChangedEventArgs;
  // The alias shortens the member pointers only; the string must keep the full class name, because
  // RegisterDownCasts looks for it by that name. Both values are read-only, so a handler can
  // compare old with new but cannot alter the change through them.
  Class<Args, UIEventArgs>(L, "UIProgressBarValueChangedEventArgs")
      .DownCastFrom<const UIEventArgs&>()
      .ReadOnlyField("m_pControl", &Args::m_pControl)
      .ReadOnlyField("m_OldValue", &Args::m_OldValue)
      .ReadOnlyField("m_NewValue", &Args::m_NewValue);
}

void RegisterUITrackBarValueChangedEventArgs(lua_State* L) {
  using Args = UITrackBarValueChangedEventArgs;
  Class<Args, UIEventArgs>(L, "UITrackBarValueChangedEventArgs")
      .DownCastFrom<const UIEventArgs&>()
      .ReadOnlyField("m_pControl", &Args::m_pControl)
      .ReadOnlyField("m_OldValue", &Args::m_OldValue)
      .ReadOnlyField("m_NewValue", &Args::m_NewValue);
}

void RegisterUIScrollBarEventArgs(lua_State* L) {
  using Args = UIScrollBarEventArgs;
  Class<Args, UIEventArgs>(L, "UIScrollBarEventArgs")
      .DownCastFrom<const UIEventArgs&>()
      .ReadOnlyField("m_pControl", &Args::m_pControl)
      .ReadOnlyField("m_OldValue", &Args::m_OldValue)
      .ReadOnlyField("m_NewValue", &Args::m_NewValue);
}

void RegisterUIComboboxSelectChangedEventArgs(lua_State* L) {
  using Args = UIComboboxSelectChangedEventArgs;
  // Has the same three read-only fields as the track bar and scroll bar arguments, yet shares no
  // base with them beyond UIEventArgs, so a cast to one does not serve for another.
  Class<Args, UIEventArgs>(L, "UIComboboxSelectChangedEventArgs")
      .DownCastFrom<const UIEventArgs&>()
      .ReadOnlyField("m_pControl", &Args::m_pControl)
      .ReadOnlyField("m_OldValue", &Args::m_OldValue)
      .ReadOnlyField("m_NewValue", &Args::m_NewValue);
}

void RegisterUIScrolledLotterySelectedEventArgs(lua_State* L) {
  using Args = UIScrolledLotterySelectedEventArgs;
  // Carries only the selected index, with no earlier value to compare it with.
  Class<Args, UIEventArgs>(L, "UIScrolledLotterySelectedEventArgs")
      .DownCastFrom<const UIEventArgs&>()
      .ReadOnlyField("m_pControl", &Args::m_pControl)
      .ReadOnlyField("m_SelectedIndex", &Args::m_SelectedIndex);
}

void RegisterUIKeyEventArgs(lua_State* L) {
  // Both codes are writable, so what a handler assigns lands in the engine's own object. The cast
  // starts from UIEventArgs, not from the direct base, so a handler needs no step through
  // UIControlEventArgs.
  Class<UIKeyEventArgs, UIControlEventArgs>(L, "UIKeyEventArgs")
      .DownCastFrom<const UIEventArgs&>()
      .Field("m_ScanCode", &UIKeyEventArgs::m_ScanCode)
      .Field("m_VirtualCode", &UIKeyEventArgs::m_VirtualCode);
}

// GetPosition reads the mouse cursor now, not the event.
void RegisterUIMouseEventArgs(lua_State* L) {
  // The global UIMouseCursorEventArgs uses this class's cast too, so a change to the cast affects
  // both names.
  Class<UIMouseEventArgs, UIControlEventArgs>(L, "UIMouseEventArgs")
      .DownCastFrom<const UIEventArgs&>()
      .Method("GetPosition", &UIMouseEventArgs::GetPosition);
}

void RegisterUIMouseButtonEventArgs(lua_State* L) {
  // The chain runs through UIMouseEventArgs and UIControlEventArgs to UIEventArgs, so GetPosition,
  // both control fields and m_bHandled are available here as well.
  Class<UIMouseButtonEventArgs, UIMouseEventArgs>(L, "UIMouseButtonEventArgs")
      .DownCastFrom<const UIEventArgs&>()
      .Field("m_MouseKey", &UIMouseButtonEventArgs::m_MouseKey)
      .Field("m_WheelChange", &UIMouseButtonEventArgs::m_WheelChange);
}

namespace {

// The control fields a handler writes are held until its raise ends.
UIControl* GetDragSource(const UIDragDopEventArgs& args) { return args.m_pSrcControl; }
// Goes through SetSrcControl instead of assigning m_pSrcControl, since a bare assignment would
// store the pointer without the hold.
void SetDragSource(UIDragDopEventArgs& args, UIControl* control) { args.SetSrcControl(control); }
UIControl* GetDragTarget(const UIDragDopEventArgs& args) { return args.m_pDesControl; }
void SetDragTarget(UIDragDopEventArgs& args, UIControl* control) { args.SetDesControl(control); }

}  // namespace

void RegisterUIDragDopEventArgs(lua_State* L) {
  // The two controls are properties under the names of their fields, so scripts use them like
  // fields while writes pass through the setters above. m_UserData needs no such step and is a
  // plain writable field.
  Class<UIDragDopEventArgs, UIEventArgs>(L, "UIDragDopEventArgs")
      .DownCastFrom<const UIEventArgs&>()
      .Property("m_pSrcControl", &GetDragSource, &SetDragSource)
      .Property("m_pDesControl", &GetDragTarget, &SetDragTarget)
      .Field("m_UserData", &UIDragDopEventArgs::m_UserData);
}

// IsHaveScriptedEvent is one script name over three C++ functions, so the arguments of a call
// decide which one runs. StoryboardInstance names this class as its base and gets its members that
// way.
void RegisterUIEventSet(lua_State* L) {
  // AddEvent takes the descriptor first, so obj:AddEvent(...) matches
  // nothing; no script value names a table, and nil adds nothing.
  Class<UIEventSet>(L, "UIEventSet")
      .Method("AddEvent", &UIEventSet::AddEvent)
      .Method("GetEvents", &UIEventSet::GetEvents)
      .Method("IsEventMute", &UIEventSet::IsEventMute)
      .Method("SetEventMuteFlag", &UIEventSet::SetEventMuteFlag)
      .Method("IsHaveScriptedEvent", &UIEventSet::IsHaveScriptedEvent)
      .Method("IsHaveScriptedEvent", &UIEventSet::IsHaveScriptedEventOf)
      .Method("IsHaveScriptedEvent", &UIEventSet::IsHaveScriptedEventByName)
      .Method("SubscribeScriptedEvent", &UIEventSet::SubscribeScriptedEvent)
      .Method("UnSubscribeScriptedEvent", &UIEventSet::UnSubscribeScriptedEvent)
      .Method("GetScriptedEventHandler", &UIEventSet::GetScriptedEventHandler)
      .Method("RemoveAllEventHandler", &UIEventSet::RemoveAllEventHandler);
}

}  // namespace Glimmet
