// The script class of the tree: its switches, spacing and brushes, the
// selection, spreading and its three parts; and the two items of the
// selection-change arguments, typed by the item class this area defines.
#include "GlimmetBrush.h"
#include "GlimmetScrollBar.h"
#include "GlimmetStackPanel.h"
#include "GlimmetTreeView.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterTreeView(lua_State* L) {
  UIScriptClass<TreeView>(L)
      .DownCastFrom<UIControl*>()
      .Property(TreeViewProperty::CanVScroll)
      .Property(TreeViewProperty::CanHScroll)
      .Property(TreeViewProperty::SpreadBrush)
      .Property(TreeViewProperty::UnSpreadBrush)
      .Property(TreeViewProperty::Indent)
      .Property(TreeViewProperty::LineSpace)
      .Property(TreeViewProperty::InnerSpace)
      .Property(TreeViewProperty::CheckBoxSize)
      .Method("SetCheckBoxSize", &TreeView::SetCheckBoxSize)
      .Properties(TreeView::ms_Declaration)
      .Property("SelectedItem", &TreeView::GetSelectedItem, &TreeView::SetSelectedItem)
      .Method("CancelSelectedItem", &TreeView::CancelSelectedItem)
      .Method("SetSpreadAll", &TreeView::SetSpreadAll)
      .Method("SetChildrenSpread", &TreeView::SetChildrenSpread)
      .Method("GetInnerVScrollBar", &TreeView::GetInnerVScrollBar)
      .Method("GetInnerHScrollBar", &TreeView::GetInnerHScrollBar)
      .Method("GetInnerStackPanel", &TreeView::GetInnerStackPanel);
}

void RegisterUITreeViewSelectedChangeEventArgs(lua_State* L) {
  Script::Class<UITreeViewSelectedChangeEventArgs, UIEventArgs> args(L, "UITreeViewSelectedChangeEventArgs");
  args.DownCastFrom<const UIEventArgs&>().ReadOnlyField("m_pControl", &UITreeViewSelectedChangeEventArgs::m_pControl);
  args.ReadOnlyField("m_pOldItem", &UITreeViewSelectedChangeEventArgs::m_pOldItem)
      .ReadOnlyField("m_pNewItem", &UITreeViewSelectedChangeEventArgs::m_pNewItem);
}

}  // namespace Glimmet
