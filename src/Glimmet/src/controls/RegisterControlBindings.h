// The registration functions of the controls area: Container and the control
// classes, one function each, in the order the spine calls them.
#pragma once

#include <lua.hpp>

namespace Glimmet {

void RegisterContainer(lua_State* L);  // 85
void RegisterPanel(lua_State* L);  // 87
void RegisterScrollablePanel(lua_State* L);  // 88
void RegisterScrolledContainer(lua_State* L);  // 89
void RegisterLabel(lua_State* L);  // 90
void RegisterButton(lua_State* L);  // 91
void RegisterScaleButton(lua_State* L);  // 92
void RegisterScrollBar(lua_State* L);  // 93
void RegisterHScrollBar(lua_State* L);  // 94
void RegisterHScrollText(lua_State* L);  // 95
void RegisterVScrollBar(lua_State* L);  // 96
void RegisterProgressBar(lua_State* L);  // 97
void RegisterEffectProgressBar(lua_State* L);  // 98
void RegisterTrackBar(lua_State* L);  // 99
void RegisterRadioButton(lua_State* L);  // 100
void RegisterCheckBox(lua_State* L);  // 101
void RegisterTextBox(lua_State* L);  // 102
void RegisterTextElement(lua_State* L);  // 103
void RegisterScriptAddressData(lua_State* L);  // 104
void RegisterMemoryAddressData(lua_State* L);  // 105
void RegisterBrushElement(lua_State* L);  // 106
// 107: RegisterImageElement, in the user interface area until ImageElement moves here.
void RegisterCombinedElement(lua_State* L);  // 108
void RegisterComboBox(lua_State* L);  // 109
void RegisterCoolingButton(lua_State* L);  // 110
void RegisterIconGrid(lua_State* L);  // 111
void RegisterItemCell(lua_State* L);  // 112
void RegisterListView(lua_State* L);  // 113
void RegisterMenuBase(lua_State* L);  // 114
void RegisterMenu(lua_State* L);  // 115
void RegisterPopupMenu(lua_State* L);  // 116
void RegisterMenuItem(lua_State* L);  // 117
void RegisterTooltip(lua_State* L);  // 118
void RegisterNormalTooltip(lua_State* L);  // 119
void RegisterSimpleTooltip(lua_State* L);  // 120
void RegisterTouchScrollPanel(lua_State* L);  // 121
void RegisterTouchTail(lua_State* L);  // 122
void RegisterRichTextBox(lua_State* L);  // 123
void RegisterStackPanel(lua_State* L);  // 124
void RegisterTabPage(lua_State* L);  // 125
void RegisterTabControl(lua_State* L);  // 126
void RegisterTreeViewItem(lua_State* L);  // 127
void RegisterTreeView(lua_State* L);  // 128
void RegisterUserControl(lua_State* L);  // 129
void RegisterWrapPanel(lua_State* L);  // 130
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
void RegisterUISystem(lua_State* L);  // 139

}  // namespace Glimmet
