// The script class of the row tooltip: border, row gap, widest text row,
// row alignment, and the row methods (Add* starts a row, Append* joins the
// last one when the item fits).
#include "GlimmetBrush.h"
#include "GlimmetFont.h"
#include "GlimmetImage.h"
#include "GlimmetTooltip.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterNormalTooltip(lua_State* L) {
  UIScriptClass<NormalTooltip>(L)
      .DownCastFrom<UIControl*>()
      .Properties(NormalTooltip::ms_Declaration)
      .Method("AddText", &NormalTooltip::AddText)
      .Method("AppendText", &NormalTooltip::AppendText)
      .Method("AddImage", &NormalTooltip::AddImage)
      .Method("AppendImage", &NormalTooltip::AppendImage)
      .Method("AddBrush", &NormalTooltip::AddBrush)
      .Method("AddBrush", &NormalTooltip::AddBrushEx)
      .Method("AppendBrush", &NormalTooltip::AppendBrush)
      .Method("AppendBrush", &NormalTooltip::AppendBrushEx)
      .Method("AddUIControl", &NormalTooltip::AddUIControl)
      .Method("AppendUIControl", &NormalTooltip::AppendUIControl)
      .Method("AddNewSpaceLine", &NormalTooltip::AddNewSpaceLine)
      .Method("Clear", &NormalTooltip::Clear);
}

}  // namespace Glimmet
