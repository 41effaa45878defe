// The script class of the paged view: its indicator row's brushes, size
// and place, the page time, the active page and turning pages.
#include "GlimmetBrush.h"
#include "GlimmetListView.h"
#include "RegisterControlBindings.h"
#include "RegisterUIBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterListView(lua_State* L) {
  UIScriptClass<ListView>(L)
      .DownCastFrom<UIControl*>()
      .Property(ListViewProperty::SelectedPageBrush)
      .Property(ListViewProperty::UnSelectedPageBrush)
      .Property(ListViewProperty::ShowPageBrush)
      .Property(ListViewProperty::PageBrushSize)
      .Property(ListViewProperty::PageBrushMargin)
      .Property("PageBrushHorizontal", &ListView::GetPageBrushHorizontal, &ListView::SetPageBrushHorizontal)
      .Property("PageBrushVertical", &ListView::GetPageBrushVertical, &ListView::SetPageBrushVertical)
      .Property(ListViewProperty::ScrollPageTime)
      .Property(ListViewProperty::ActivePageIndex)
      .Method("SetActivePageIndexImmediate", &ListView::SetActivePageIndexImmediate)
      .Method("GetPageCount", &ListView::GetPageCount)
      .Method("TurnPageBack", &ListView::TurnPageBack)
      .Method("TurnPageForward", &ListView::TurnPageForward);
}

void AddListViewPageChangeArgsControl(Script::Class<UIListViewPageChangeEventArgs, UIEventArgs>& args) {
  args.ReadOnlyField("m_pControl", &UIListViewPageChangeEventArgs::m_pControl);
}

}  // namespace Glimmet
