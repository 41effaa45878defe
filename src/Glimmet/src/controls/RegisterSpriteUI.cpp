// The script class of the image control: its image by name (whole or an
// area), AutoSize, CustomVertex and the four corners of its base shape.
#include "GlimmetSpriteUI.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterSpriteUI(lua_State* L) {
  using Corvane::Vector2;
  // The Quad2D form has no script value that converts to it; it stays
  // registered beside the four-point form so that a call with one argument
  // names both.
  UIScriptClass<SpriteUI>(L)
      .Method("SetImage", static_cast<void (SpriteUI::*)(const std::string&)>(&SpriteUI::SetImage))
      .Method("SetImage", &SpriteUI::SetImageEx)
      .Property("AutoSize", &SpriteUI::GetAutoSize, &SpriteUI::SetAutoSize)
      .Property("CustomVertex", &SpriteUI::GetCustomVertex, &SpriteUI::SetCustomVertex)
      .Method("SetBaseShape", static_cast<void (SpriteUI::*)(const Vector2&, const Vector2&, const Vector2&,
                                                             const Vector2&)>(&SpriteUI::SetBaseShape))
      .Method("SetBaseShape", &SpriteUI::SetBaseShapeEx);
}

}  // namespace Glimmet
