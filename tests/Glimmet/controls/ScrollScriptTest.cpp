// The scrolled controls as a game script sees them: a layout file of a
// log panel, its inner parts through their script classes (the container
// keeps its class object), the wheel through the desktop and the content
// offset it gives.
#include <gtest/gtest.h>

#include <string>

#include "CorvaneCore.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"
#include "TestSupport.h"

namespace {

const char kPanelLayout[] = R"(<UISystem>
  <Desktop Name="main" Size="W:1024 H:768">
    <ScrollablePanel UID="log" Size="W:200 H:100" Margin="L:100 T:100 R:0 B:0" Clip="true">
      <Panel Size="W:150 H:100"/>
      <Panel Size="W:150 H:100" Margin="L:0 T:100 R:0 B:0"/>
      <Panel Size="W:150 H:100" Margin="L:0 T:200 R:0 B:0"/>
    </ScrollablePanel>
  </Desktop>
</UISystem>)";

TEST(ScrollScript, APanelsPartsAndWheelAsAScriptSeesThem) {
  Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
  Corvane::CoreStartup();
  {
    EngineTest::TempDir dir;
    dir.Write("log.xml", kPanelLayout);
    Glimmet::UISystem ui;
    ui.SetWorkingPath(dir.Path() + "/");
    lua_State* L = ui.GetLuaState();
    EXPECT_EQ(ResultOf(L, R"(
      local ui = UISystem.Instance()
      assert(ui:LoadSchemeXML("log.xml"))
      local desktop = ui:GetDesktop("main")
      local log = ScrollablePanel(ui:FindControl("log"))
      desktop:Update(0)
      local container = log:GetInnerScrolledContainter()
      local bar = log:GetInnerVScrollBar()
      local seen = {class_info(log).name, class_info(container).name, class_info(bar).name,
                    class_info(log:GetInnerHScrollBar()).name, type(ScrolledContainer) .. "",
                    tostring(log.Clip and container.Clip), log:GetLogicChildrenCount()}
      desktop:HandleMouseMove(150, 150)
      desktop:HandleMouseWheelChanged(-2)
      table.insert(seen, bar.Value .. " " .. string.format("%.2f", container.ContentOffsetPT.y))
      container.ContentOffsetPT = Vector2(0, 5)
      table.insert(seen, container.ContentOffsetPT.y)
      __result = table.concat(seen, "|")
    )"),
              "ScrollablePanel|ScrolledContainer|VScrollBar|HScrollBar|userdata|true|3|40 26.67|5");
  }
  Corvane::CoreShutdown();
  Glimmet::Script::SetErrorFunction(nullptr);
}

}  // namespace
