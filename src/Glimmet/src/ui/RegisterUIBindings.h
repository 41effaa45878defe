// The registration functions of the user interface area. Each takes a Lua state
// opened with the binding layer and registers its classes into the global
// table; the registration spine (RegisterEngineBindings) calls them in its
// order.
#pragma once

#include <lua.hpp>

namespace Glimmet {

void RegisterUIEnums(lua_State* L);
void RegisterTextCanvas(lua_State* L);
void RegisterBrush(lua_State* L);
void RegisterTextureBrush(lua_State* L);
void RegisterNineGridTextureBrush(lua_State* L);
void RegisterCenterStretchBrush(lua_State* L);
void RegisterClipTextureBrush(lua_State* L);
void RegisterSolidColorBrush(lua_State* L);
void RegisterKey(lua_State* L);
void RegisterMouse(lua_State* L);
void RegisterSystemKey(lua_State* L);
void RegisterUIPropertyReceiver(lua_State* L);
void RegisterUIProperty(lua_State* L);
void RegisterUIPropertySet(lua_State* L);
void RegisterUIEvent(lua_State* L);
void RegisterUIEventArgs(lua_State* L);
void RegisterUIVisualEventArgs(lua_State* L);
void RegisterUIControlEventArgs(lua_State* L);
void RegisterStoryboardKeyFrameArgs(lua_State* L);
void RegisterUITooltipEventArgs(lua_State* L);
void RegisterUIProgressBarValueChangedEventArgs(lua_State* L);
void RegisterUITrackBarValueChangedEventArgs(lua_State* L);
void RegisterUIScrollBarEventArgs(lua_State* L);
void RegisterUIComboboxSelectChangedEventArgs(lua_State* L);
void RegisterUIScrolledLotterySelectedEventArgs(lua_State* L);
void RegisterUIKeyEventArgs(lua_State* L);
void RegisterUIMouseEventArgs(lua_State* L);
void RegisterUIMouseButtonEventArgs(lua_State* L);
void RegisterUIDragDopEventArgs(lua_State* L);
void RegisterUIEventSet(lua_State* L);
// Serves two steps: Touch and TouchEvent.
void RegisterTouch(lua_State* L);
void RegisterVisual(lua_State* L);
void RegisterUIControl(lua_State* L);
void RegisterImageElement(lua_State* L);
void RegisterStoryboard(lua_State* L);
void RegisterMouseCursor(lua_State* L);
// The down-casts of the classes built so far, each at its place, and IsEqual.
void RegisterDownCasts(lua_State* L);
void RegisterConverter(lua_State* L);

}  // namespace Glimmet
