// The script class of the icon grid: the fill direction, the start point
// and end margin, the cell size and the gaps.
#include "GlimmetIconGrid.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterIconGrid(lua_State* L) {
  UIScriptClass<IconGrid>(L)
      .DownCastFrom<UIControl*>()
      .Property(IconGridProperty::Orientation)
      .Property(IconGridProperty::StartPos)
      .Property(IconGridProperty::EndPos)
      .Property(IconGridProperty::CellWidth)
      .Property(IconGridProperty::CellHeight)
      .Property(IconGridProperty::CellHSpace)
      .Property(IconGridProperty::CellVSpace);
}

}  // namespace Glimmet
