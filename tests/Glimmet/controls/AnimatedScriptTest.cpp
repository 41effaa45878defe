// The marquee and the reel as a game script sees them: found in a layout and
// cast to their classes, the reel's two PushImage forms, its read-only
// IsMoving, and its selection reaching a handler named in the layout.
#include <gtest/gtest.h>

#include <string>

#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"

namespace {

TEST(AnimatedScript, CastsOverloadsAndTheReadOnlyIsMoving) {
  Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
  Glimmet::UISystem ui;
  lua_State* L = ui.GetLuaState();
  EXPECT_EQ(ResultOf(L, R"(
    local ui = UISystem.Instance()
    ui:LoadSchemeXMLFromMemory([[
      <UISystem>
        <Desktop Name="main" Size="W:1024 H:768">
          <HScrollText UID="notice" Size="W:300 H:24" Text="Welcome" ScrolledSpeed="40"/>
          <ScrollLottery UID="reel" Size="W:30 H:20" Acceleration="30"/>
        </Desktop>
      </UISystem>]])
    local seen = {}
    local notice = HScrollText(ui:FindControl("notice"))
    notice.Alignment = Alignment.Bottom
    table.insert(seen, class_info(notice).name .. " " .. notice.Text .. " " .. notice.ScrolledSpeed .. " "
                 .. notice.Alignment)
    local reel = ScrollLottery(ui:FindControl("reel"))
    ui:CreateFileImage("cherry", "cherry.png")
    reel:PushImage(ui:FindImage("cherry"))
    reel:PushImage("cherry")
    table.insert(seen, reel.ImageList .. " " .. reel.Acceleration)
    local ok, message = pcall(function() reel.IsMoving = true end)
    table.insert(seen, tostring(ok) .. " " .. tostring(string.find(message, "property 'IsMoving' is read only", 1, true) ~= nil))
    table.insert(seen, tostring(ScrollLottery(notice)))
    __result = table.concat(seen, "|")
  )"),
            "HScrollText Welcome 40 4|cherry;cherry 30|false true|nil");
  Glimmet::Script::SetErrorFunction(nullptr);
}

}  // namespace
