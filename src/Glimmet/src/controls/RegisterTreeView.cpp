// The script class of the tree: its switches, spacing and brushes, the
// selection, spreading and its three parts; and the two items of the
// selection-change arguments, typed by the item class this area defines.
#include "GlimmetBrush.h"
#include "GlimmetScrollBar.h"
#include "GlimmetStackPanel.h"
#include "GlimmetTreeView.h"
#include "RegisterControlBindings.h"
#include "RegisterUIBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterTreeView(lua_State* L) {
  Script::Class<TreeView, UIControl>(L, "TreeView")
      .DownCastFrom<UIControl*>()
      .Property("CanVScroll", &TreeView::GetCanVScroll, &TreeView::SetCanVScroll)
      .Property("CanHScroll", &TreeView::GetCanHScroll, &TreeView::SetCanHScroll)
      .Property("SpreadBrush", &TreeView::GetSpreadBrush, &TreeView::SetSpreadBrush)
      .Property("UnSpreadBrush", &TreeView::GetUnSpreadBrush, &TreeView::SetUnSpreadBrush)
      .Property("Indent", &TreeView::GetIndent, &TreeView::SetIndent)
      .Property("LineSpace", &TreeView::GetLineSpace, &TreeView::SetLineSpace)
      .Property("InnerSpace", &TreeView::GetInnerSpace, &TreeView::SetInnerSpace)
      .Property("CheckBoxSize", &TreeView::GetCheckBoxSize, &TreeView::SetCheckBoxSizeValue)
      .Method("SetCheckBoxSize", &TreeView::SetCheckBoxSize)
      .Property("SelectedBrush", &TreeView::GetSelectedBrush, &TreeView::SetSelectedBrush)
      .Property("MultiSelect", &TreeView::GetMultiSelect, &TreeView::SetMultiSelect)
      .Property("ClipBorder", &TreeView::GetClipBorder, &TreeView::SetClipBorder)
      .Property("SelectedItem", &TreeView::GetSelectedItem, &TreeView::SetSelectedItem)
      .Method("CancelSelectedItem", &TreeView::CancelSelectedItem)
      .Method("SetSpreadAll", &TreeView::SetSpreadAll)
      .Method("SetChildrenSpread", &TreeView::SetChildrenSpread)
      .Method("GetInnerVScrollBar", &TreeView::GetInnerVScrollBar)
      .Method("GetInnerHScrollBar", &TreeView::GetInnerHScrollBar)
      .Method("GetInnerStackPanel", &TreeView::GetInnerStackPanel);
}

void AddTreeViewSelectedChangeArgsItems(Script::Class<UITreeViewSelectedChangeEventArgs, UIEventArgs>& args) {
  args.ReadOnlyField("m_pOldItem", &UITreeViewSelectedChangeEventArgs::m_pOldItem)
      .ReadOnlyField("m_pNewItem", &UITreeViewSelectedChangeEventArgs::m_pNewItem);
}

}  // namespace Glimmet
