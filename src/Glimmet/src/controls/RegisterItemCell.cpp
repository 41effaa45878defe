// The script class of the item cell: its icon, brushes, count, texts and
// fonts, and its cool-down.
#include "GlimmetBrush.h"
#include "GlimmetFont.h"
#include "GlimmetImage.h"
#include "GlimmetItemCell.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

// Describes ItemCell to Lua in one chain, with UIControl* as the type a script can cast down from.
// Members come as single property objects, as an accessor pair (CrossTime), or in bulk through
// ms_Declaration. Image, ItemNumFont and TextFont each have a Set method beside the property.
void RegisterItemCell(lua_State* L) {
  // Cooling is split by kind: its brush and time are properties, while starting, stopping and
  // querying it are methods.
  UIScriptClass<ItemCell>(L)
      .DownCastFrom<UIControl*>()
      .Property(ItemCellProperty::Image)
      .Method("SetImage", &ItemCell::SetImage)
      .Property(ItemCellProperty::CheckedBrush)
      .Property(ItemCellProperty::CoolingBrush)
      .Property(ItemCellProperty::CoolingTime)
      .Property("CrossTime", &ItemCell::GetCrossTime, &ItemCell::SetCrossTime)
      .Property(ItemCellProperty::Checked)
      .Property(ItemCellProperty::ItemNum)
      .Property(ItemCellProperty::IconMargin)
      .Property(ItemCellProperty::ItemNumFont)
      .Method("SetItemNumFont", &ItemCell::SetItemNumFont)
      .Property(ItemCellProperty::ItemNumTextColor)
      .Property(ItemCellProperty::TextFont)
      .Method("SetTextFont", &ItemCell::SetTextFont)
      .Properties(ItemCell::ms_Declaration)
      .Method("IsinCooling", &ItemCell::IsinCooling)
      .Method("StartCooling", &ItemCell::StartCooling)
      .Method("StopCooling", &ItemCell::StopCooling);
}

}  // namespace Glimmet
