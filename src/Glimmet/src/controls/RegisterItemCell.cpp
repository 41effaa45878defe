// The script class of the item cell: its icon, brushes, count, texts and
// fonts, and its cool-down.
#include "GlimmetBrush.h"
#include "GlimmetFont.h"
#include "GlimmetImage.h"
#include "GlimmetItemCell.h"
#include "RegisterControlBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterItemCell(lua_State* L) {
  Script::Class<ItemCell, UIControl>(L, "ItemCell")
      .DownCastFrom<UIControl*>()
      .Property("Image", &ItemCell::GetImage, &ItemCell::SetImageObject)
      .Method("SetImage", &ItemCell::SetImage)
      .Property("CheckedBrush", &ItemCell::GetCheckedBrush, &ItemCell::SetCheckedBrush)
      .Property("CoolingBrush", &ItemCell::GetCoolingBrush, &ItemCell::SetCoolingBrush)
      .Property("CoolingTime", &ItemCell::GetCoolingTime, &ItemCell::SetCoolingTime)
      .Property("CrossTime", &ItemCell::GetCrossTime, &ItemCell::SetCrossTime)
      .Property("Checked", &ItemCell::GetChecked, &ItemCell::SetChecked)
      .Property("ItemNum", &ItemCell::GetItemNum, &ItemCell::SetItemNum)
      .Property("IconMargin", &ItemCell::GetIconMargin, &ItemCell::SetIconMargin)
      .Property("ItemNumFont", &ItemCell::GetItemNumFont, &ItemCell::SetItemNumFontObject)
      .Method("SetItemNumFont", &ItemCell::SetItemNumFont)
      .Property("ItemNumTextColor", &ItemCell::GetItemNumTextColor, &ItemCell::SetItemNumTextColor)
      .Property("TextFont", &ItemCell::GetTextFont, &ItemCell::SetTextFontObject)
      .Method("SetTextFont", &ItemCell::SetTextFont)
      .Property("Text", &ItemCell::GetText, &ItemCell::SetText)
      .Property("TextColor", &ItemCell::GetTextColor, &ItemCell::SetTextColor)
      .Method("IsinCooling", &ItemCell::IsinCooling)
      .Method("StartCooling", &ItemCell::StartCooling)
      .Method("StopCooling", &ItemCell::StopCooling);
}

}  // namespace Glimmet
