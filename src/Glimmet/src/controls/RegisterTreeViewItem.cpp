// The script class of the tree item: its alignment, spread and selected
// states, the caption's elements (AddBrush takes a width and a height, or a
// Size) and its three parts.
#include "GlimmetBrush.h"
#include "GlimmetCheckBox.h"
#include "GlimmetCombinedElement.h"
#include "GlimmetImageElement.h"
#include "GlimmetStackPanel.h"
#include "GlimmetTextElement.h"
#include "GlimmetTreeView.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterTreeViewItem(lua_State* L) {
  UIScriptClass<TreeViewItem>(L)
      .DownCastFrom<UIControl*>()
      .Properties(TreeViewItem::ms_Declaration)
      .Method("Clear", &TreeViewItem::Clear)
      .Method("GetElement", &TreeViewItem::GetElement)
      .Method("AddElement", &TreeViewItem::AddElement)
      .Method("AddString", &TreeViewItem::AddString)
      .Method("AddImage", &TreeViewItem::AddImage)
      .Method("AddBrush", &TreeViewItem::AddBrush)
      .Method("AddBrush", &TreeViewItem::AddBrushEx)
      .Method("SetSpreadRecursive", &TreeViewItem::SetSpreadRecursive)
      .Method("SetChildrenSpread", &TreeViewItem::SetChildrenSpread)
      .Method("GetInnerCombinedElement", &TreeViewItem::GetInnerCombinedElement)
      .Method("GetInnerCheckBox", &TreeViewItem::GetInnerCheckBox)
      .Method("GetInnerStackPanel", &TreeViewItem::GetInnerStackPanel);
}

}  // namespace Glimmet
