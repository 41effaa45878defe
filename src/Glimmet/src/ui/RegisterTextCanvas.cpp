#include "GlimmetFont.h"
#include "GlimmetTextCanvas.h"
#include "RegisterUIBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

// Not one of the numbered steps: lines of text over the frame for games
// without controls, registered right after the font classes it takes.
void RegisterTextCanvas(lua_State* L) {
  using namespace Script;
  Class<TextCanvas>(L, "TextCanvas")
      .Constructor<>()
      .Method("AddText", &TextCanvas::AddText)
      .Method("Clear", &TextCanvas::Clear)
      .Method("Render", &TextCanvas::Render)
      .Property("TextCount", &TextCanvas::GetTextCount);
}

}  // namespace Glimmet
