// The script class of the icon grid: the fill direction, the start point
// and end margin, the cell size and the gaps.
#include "GlimmetIconGrid.h"
#include "RegisterControlBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterIconGrid(lua_State* L) {
  Script::Class<IconGrid, Panel>(L, "IconGrid")
      .DownCastFrom<UIControl*>()
      .Property("Orientation", &IconGrid::GetOrientation, &IconGrid::SetOrientation)
      .Property("StartPos", &IconGrid::GetStartPos, &IconGrid::SetStartPos)
      .Property("EndPos", &IconGrid::GetEndPos, &IconGrid::SetEndPos)
      .Property("CellWidth", &IconGrid::GetCellWidth, &IconGrid::SetCellWidth)
      .Property("CellHeight", &IconGrid::GetCellHeight, &IconGrid::SetCellHeight)
      .Property("CellHSpace", &IconGrid::GetCellHSpace, &IconGrid::SetCellHSpace)
      .Property("CellVSpace", &IconGrid::GetCellVSpace, &IconGrid::SetCellVSpace);
}

}  // namespace Glimmet
