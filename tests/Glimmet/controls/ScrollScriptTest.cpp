// The scrolled controls and the tabs as a game script sees them: a layout
// file of a log panel, its inner parts through their script classes (the
// container keeps its class object), the wheel through the desktop and the
// content offset it gives; a layout file of tabs holding a touch panel, a
// header click logged by the page change's handler, a drag and the
// positions it gives, and the read-only header.
#include <gtest/gtest.h>

#include <string>

#include "CorvaneCore.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"
#include "TestSupport.h"

namespace {

// The three stripes lie below one another at 0, 100 and 200, so 300 pixels of content stand in a
// view of 100 and 200 overflow. The wheel's expected numbers rest on these sizes.
const char kPanelLayout[] = R"(<UISystem>
  <Desktop Name="main" Size="W:1024 H:768">
    <ScrollablePanel UID="log" Size="W:200 H:100" Margin="L:100 T:100 R:0 B:0" Clip="true">
      <Panel Size="W:150 H:100"/>
      <Panel Size="W:150 H:100" Margin="L:0 T:100 R:0 B:0"/>
      <Panel Size="W:150 H:100" Margin="L:0 T:200 R:0 B:0"/>
    </ScrollablePanel>
  </Desktop>
</UISystem>)";

// The script joins what it saw with bars into one string, so the expected text follows the order
// of insertion. The pointer at 150, 150 is over the panel; two notches of 20 pixels move the
// content 40 of its 200 overflowing pixels, and the same share of the bar's 0 to 300 range is 60,
// hence "60 40.00". The offset written directly then reads back as 5.
TEST(ScrollScript, APanelsPartsAndWheelAsAScriptSeesThem) {
  Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
  Corvane::CoreStartup();
  {
    EngineTest::TempDir dir;
    dir.Write("log.xml", kPanelLayout);
    // Declared after the directory and inside the block, so it is destroyed before the directory
    // and before the core shuts down.
    Glimmet::UISystem ui;
    ui.SetWorkingPath(dir.Path() + "/");
    lua_State* L = ui.GetLuaState();
    // The raw string ends at the first closing parenthesis followed by a double quote, so the Lua
    // text must not contain that pair.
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
              "ScrollablePanel|ScrolledContainer|VScrollBar|HScrollBar|userdata|true|3|60 40.00|5");
  }
  Corvane::CoreShutdown();
  Glimmet::Script::SetErrorFunction(nullptr);
}

// The touch panel starts at 100, 130 on the screen, the tabs' margin plus the page's 30, and
// covers 200 x 200, which is where the drag has to land. Its content is 1000 high, so it can
// scroll 800.
const char kTabsLayout[] = R"(<UISystem>
  <Desktop Name="main" Size="W:1024 H:768">
    <TabControl UID="tabs" Size="W:400 H:300" Margin="L:100 T:100 R:0 B:0" ActivePageIndex="0">
      <Events><Event Name="TabControl::TabPageChangedEvent" Subscriber="Log:OnPage"/></Events>
      <TabPage Name="clicks" TabItemText="Clicks" Size="W:400 H:270" Margin="L:0 T:30 R:0 B:0"/>
      <TabPage Name="drag" TabItemText="Drag" Size="W:400 H:270" Margin="L:0 T:30 R:0 B:0">
        <TouchScrollPanel UID="touch" Size="W:200 H:200">
          <Panel Size="W:150 H:1000"/>
        </TouchScrollPanel>
      </TabPage>
    </TabControl>
  </Desktop>
</UISystem>)";

// The first three fields show that loading with page 0 active logs no page change. The drag starts
// at y 300: the move to 290 passes the 6 pixel threshold, the move to 250 adds 40, and the offset
// is the whole 50 from the press. Here the scroll position is in pixels, equal to the offset, and
// 5000 is held to 1000 - 200 = 800.
TEST(ScrollScript, TabsAndATouchPanelFromALayoutAnswerClicksAndDrags) {
  Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
  Corvane::CoreStartup();
  {
    EngineTest::TempDir dir;
    dir.Write("tabs.xml", kTabsLayout);
    Glimmet::UISystem ui;
    ui.SetWorkingPath(dir.Path() + "/");
    lua_State* L = ui.GetLuaState();
    // The handler's table exists before the layout naming it is loaded. The header is asked for
    // its own position, so the click does not depend on header widths, and pcall turns the refused
    // assignment into a value the script can report.
    EXPECT_EQ(ResultOf(L, R"(
      Log = {seen = {}}
      function Log:OnPage(args)
        local change = UITabControlPageChangeEventArgs(args)
        table.insert(self.seen, change.m_pControl.UID .. " " .. change.m_pOldPage.Name .. ">" ..
                                change.m_pNewPage.Name .. " " .. class_info(change.m_pNewPage).name)
      end
      local ui = UISystem.Instance()
      assert(ui:LoadSchemeXML("tabs.xml"))
      local desktop = ui:GetDesktop("main")
      local tabs = TabControl(ui:FindControl("tabs"))
      local touch = TouchScrollPanel(ui:FindControl("touch"))
      desktop:Update(0)
      local seen = {tabs.ActiveTabPage.Name, tabs.ActiveTabPageIndex, #Log.seen,
                    class_info(tabs:GetInnerStackPanel()).name}
      -- The second header: a click shows the page with the touch panel.
      local header = tabs:GetLogicChild(1).TabItem
      local at = header:GetAbsTranslate()
      desktop:HandleMouseMove(at.x + 2, at.y + 2)
      desktop:HandleMouseDown(Mouse.LeftButton)
      desktop:HandleMouseUp(Mouse.LeftButton)
      for i = 1, 3 do desktop:Update(0) end
      table.insert(seen, table.concat(Log.seen, ","))
      -- A drag up the touch panel: past 6 pixels, then 40 more.
      desktop:HandleMouseMove(150, 300)
      desktop:HandleMouseDown(Mouse.LeftButton)
      desktop:HandleMouseMove(150, 290)
      desktop:HandleMouseMove(150, 250)
      table.insert(seen, touch:GetInnerScrolledContainter().ContentOffsetPT.y .. " " .. touch.VScrollPos)
      desktop:HandleMouseUp(Mouse.LeftButton)
      touch.VScrollPos = 5000
      table.insert(seen, touch.VScrollPos)
      local ok, why = pcall(function() tabs:GetLogicChild(0).TabItem = header end)
      table.insert(seen, tostring(ok) .. " " .. tostring(string.find(why, "property 'TabItem' is read only", 1, true) ~= nil))
      __result = table.concat(seen, "|")
    )"),
              "clicks|0|0|StackPanel|tabs clicks>drag TabPage|50 50|800|"
              "false true");
  }
  Corvane::CoreShutdown();
  Glimmet::Script::SetErrorFunction(nullptr);
}

}  // namespace
