// The registration functions of the controls area: one for each control
// whose script class has methods or script members of its own, named by its
// row of the spine's table (a control with nothing but its declared
// properties needs none), in the order of their steps.
#pragma once

#include <lua.hpp>

namespace Glimmet {

void RegisterScrollablePanel(lua_State* L);  // 88
void RegisterScrolledContainer(lua_State* L);  // 89
void RegisterLabel(lua_State* L);  // 90
void RegisterScrollBar(lua_State* L);  // 93
void RegisterHScrollText(lua_State* L);  // 95
void RegisterProgressBar(lua_State* L);  // 97
void RegisterEffectProgressBar(lua_State* L);  // 98
void RegisterTrackBar(lua_State* L);  // 99
void RegisterTextBox(lua_State* L);  // 102
void RegisterTextElement(lua_State* L);  // 103
void RegisterScriptAddressData(lua_State* L);  // 104
void RegisterMemoryAddressData(lua_State* L);  // 105
void RegisterBrushElement(lua_State* L);  // 106
void RegisterCombinedElement(lua_State* L);  // 108
void RegisterComboBox(lua_State* L);  // 109
void RegisterCoolingButton(lua_State* L);  // 110
void RegisterItemCell(lua_State* L);  // 112
void RegisterListView(lua_State* L);  // 113
void RegisterPopupMenu(lua_State* L);  // 116
void RegisterMenuItem(lua_State* L);  // 117
void RegisterTooltip(lua_State* L);  // 118
void RegisterNormalTooltip(lua_State* L);  // 119
void RegisterTouchScrollPanel(lua_State* L);  // 121
void RegisterTouchTail(lua_State* L);  // 122
void RegisterRichTextBox(lua_State* L);  // 123
void RegisterTabPage(lua_State* L);  // 125
void RegisterTabControl(lua_State* L);  // 126
void RegisterTreeViewItem(lua_State* L);  // 127
void RegisterTreeView(lua_State* L);  // 128
void RegisterScrollLottery(lua_State* L);  // 131
void RegisterCapabilityTable(lua_State* L);  // 132
void RegisterSpriteUI(lua_State* L);  // 133
void RegisterArmatureUI(lua_State* L);  // 134

// Script classes of the user interface core whose members are typed by
// controls, registered on this floor, which sees both.
void RegisterUITextBoxCharArgs(lua_State* L);  // 68
void RegisterUIMenuItemClickEventArgs(lua_State* L);  // 70
void RegisterUITreeViewSelectedChangeEventArgs(lua_State* L);  // 71
void RegisterUIListViewPageChangeEventArgs(lua_State* L);  // 72
void RegisterUITabControlPageChangeEventArgs(lua_State* L);  // 73
void RegisterDesktop(lua_State* L);  // 86
void RegisterUserControl(lua_State* L);  // 129
void RegisterUISystem(lua_State* L);  // 139

}  // namespace Glimmet
