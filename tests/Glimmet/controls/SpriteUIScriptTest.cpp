// The image control as a game script sees it: made from a layout, an image
// by name with and without an area, AutoSize and CustomVertex, the four
// point base shape, and the one-argument call that names both forms.
#include <gtest/gtest.h>

#include <string>

#include "GlimmetSpriteUI.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"
#include "../RenderFakes.h"

namespace {

// Both images are 64 x 32 in the fake renderer. The first resizes the 10 x 10 banner; the second
// comes with AutoSize off, so its 16 x 16 area leaves the size alone. Setting a base shape turns
// CustomVertex on. The last three fields are one-argument calls with a string, a vector and a
// number: each must fail with a message listing both the four point and the Quad2D form.
TEST(SpriteUIScript, ImagesShapesAndTheUnreachableQuadForm) {
  Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
  // Declared outside the block so that it outlives the UI system, which holds a pointer to it.
  GlimmetTest::RecordingRenderer renderer;
  {
    Glimmet::UISystem ui;
    ui.SetRenderer(&renderer);
    lua_State* L = ui.GetLuaState();
    EXPECT_EQ(ResultOf(L, R"(
      local ui = UISystem.Instance()
      ui:LoadSchemeXMLFromMemory([[
        <UISystem>
          <Desktop Name="main" Size="W:1024 H:768">
            <SpriteUI UID="banner" Size="W:10 H:10"/>
          </Desktop>
        </UISystem>]])
      local seen = {}
      local banner = ui:FindControl("banner")
      table.insert(seen, class_info(banner).name .. " " .. tostring(banner.AutoSize) .. " "
                   .. tostring(banner.CustomVertex))
      banner:SetImage("sun.png")
      table.insert(seen, banner.Size.width .. "x" .. banner.Size.height)
      banner.AutoSize = false
      banner:SetImage("moon.png", Rect(0, 0, 16, 16))
      table.insert(seen, banner.Size.width .. "x" .. banner.Size.height)
      banner:SetBaseShape(Vector2(0, 0), Vector2(0, 32), Vector2(64, 8), Vector2(64, 24))
      table.insert(seen, tostring(banner.CustomVertex))
      banner.CustomVertex = false
      table.insert(seen, tostring(banner.CustomVertex))
      for _, arg in ipairs({ "banner", Vector2(1, 2), 5 }) do
        local ok, message = pcall(function() banner:SetBaseShape(arg) end)
        table.insert(seen, tostring(ok) .. " " .. tostring(message:find("No matching overload found, candidates:", 1, true) ~= nil)
                     .. " " .. tostring(message:find("Vector2 const&, Vector2 const&, Vector2 const&, Vector2 const&", 1, true) ~= nil)
                     .. " " .. tostring(message:find("Quad2D", 1, true) ~= nil))
      end
      __result = table.concat(seen, "|")
    )"),
              "SpriteUI true false|64x32|64x32|true|false|false true true true|false true true true|false true true true");
    // The same control seen from C++, while the UI system still lives: the script's last image and
    // area must have arrived.
    auto* banner = dynamic_cast<Glimmet::SpriteUI*>(ui.FindControl("banner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->GetImageName(), "moon.png");
    EXPECT_EQ(banner->GetArea(), Corvane::Rect(0, 0, 16, 16));
    // Corners run top left, bottom left, top right, bottom right, so index 2 is the script's third
    // point. It is still there although the script has turned CustomVertex off.
    EXPECT_EQ(banner->GetBaseShape().Corners[2], Corvane::Vector2(64, 8));
    ui.SetRenderer(nullptr);
  }
  Glimmet::Script::SetErrorFunction(nullptr);
}

}  // namespace
