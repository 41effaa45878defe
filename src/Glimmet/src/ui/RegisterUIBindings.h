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
void RegisterUITextBoxCharArgs(lua_State* L);
void RegisterUIComboboxSelectChangedEventArgs(lua_State* L);
void RegisterUIMenuItemClickEventArgs(lua_State* L);
void RegisterUITreeViewSelectedChangeEventArgs(lua_State* L);
void RegisterUIListViewPageChangeEventArgs(lua_State* L);
void RegisterUITabControlPageChangeEventArgs(lua_State* L);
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
void RegisterDesktop(lua_State* L);
void RegisterImageElement(lua_State* L);
void RegisterStoryboard(lua_State* L);
void RegisterMouseCursor(lua_State* L);
// The down-casts of the classes built so far, each at its place, and IsEqual.
void RegisterDownCasts(lua_State* L);
void RegisterConverter(lua_State* L);
void RegisterUISystem(lua_State* L);

class UISystem;
namespace Script {
template <typename T, typename... Bases>
class Class;
}
// The radio buttons' two group operations in the facade's class scope,
// after Instance: the groups live with the radio buttons, so the controls
// area defines this (controls/RegisterRadioButton.cpp).
void AddRadioButtonGroupStatics(Script::Class<UISystem>& facade);
class Desktop;
class UIControl;
// The desktop's tooltip members (DefaultToolTip, GetSimpleTooltip) in its
// class scope, after IsShowTooltip: their classes are the tooltip family's,
// so the controls area defines this (controls/RegisterTooltip.cpp).
void AddDesktopTooltipMembers(Script::Class<Desktop, UIControl>& desktop);

class UIEventArgs;
class UITextBoxCharArgs;
// The character event's m_pControl, typed by the text box, which the
// controls area defines (controls/RegisterTextBox.cpp).
void AddTextBoxCharArgsControl(Script::Class<UITextBoxCharArgs, UIEventArgs>& args);

class UIListViewPageChangeEventArgs;
// The page change's m_pControl, typed by the paged view, which the controls
// area defines (controls/RegisterListView.cpp).
void AddListViewPageChangeArgsControl(Script::Class<UIListViewPageChangeEventArgs, UIEventArgs>& args);

class UITabControlPageChangeEventArgs;
// The page change's m_pOldPage and m_pNewPage, typed by the tab page, which
// the controls area defines (controls/RegisterTabControl.cpp).
void AddTabControlPageChangeArgsPages(Script::Class<UITabControlPageChangeEventArgs, UIEventArgs>& args);

class UITreeViewSelectedChangeEventArgs;
// The selection change's m_pOldItem and m_pNewItem, typed by the tree item,
// which the controls area defines (controls/RegisterTreeView.cpp).
void AddTreeViewSelectedChangeArgsItems(Script::Class<UITreeViewSelectedChangeEventArgs, UIEventArgs>& args);

class UIMenuItemClickEventArgs;
// The menu click's m_pMenu and m_pMenuItem, typed by the menu classes,
// which the controls area defines (controls/RegisterMenuBase.cpp).
void AddMenuItemClickArgsFields(Script::Class<UIMenuItemClickEventArgs, UIEventArgs>& args);

}  // namespace Glimmet
