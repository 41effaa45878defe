// The script class of the paged view: its indicator row's brushes, size
// and place, the page time, the active page and turning pages.
#include "GlimmetBrush.h"
#include "GlimmetListView.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

// Gives Lua two related classes: the ListView control, and the arguments object that describes a
// change of page. The control is cast down from UIControl*, the arguments from a const UIEventArgs
// reference. The two are registered by separate functions, so both have to be called.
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
      .Properties(ListView::ms_Declaration)
      .Method("SetActivePageIndexImmediate", &ListView::SetActivePageIndexImmediate)
      .Method("GetPageCount", &ListView::GetPageCount)
      .Method("TurnPageBack", &ListView::TurnPageBack)
      .Method("TurnPageForward", &ListView::TurnPageForward);
}

void RegisterUIListViewPageChangeEventArgs(lua_State* L) {
  Script::Class<UIListViewPageChangeEventArgs, UIEventArgs> args(L, "UIListViewPageChangeEventArgs");
  // Code that holds the arguments only as their base type needs this cast to reach the page fields
  // below.
  args.DownCastFrom<const UIEventArgs&>();
  args.ReadOnlyField("m_pControl", &UIListViewPageChangeEventArgs::m_pControl);
  // Both pages are read-only fields: a script can read either pointer but not put another in its
  // place.
  args.ReadOnlyField("m_pOldPage", &UIListViewPageChangeEventArgs::m_pOldPage)
      .ReadOnlyField("m_pNewPage", &UIListViewPageChangeEventArgs::m_pNewPage);
}

}  // namespace Glimmet
