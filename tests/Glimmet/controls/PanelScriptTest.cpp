// The panels and the scroll bar as a game script sees them: a layout file
// of a draggable panel holding a stack, a wrap panel, an icon grid and a
// volume bar, driven by the script's properties and methods, then by
// clicks and a drag through the desktop.
#include <gtest/gtest.h>

#include <string>

#include "CorvaneCore.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"
#include "TestSupport.h"

namespace {

// The script finds controls by UID, except the desktop, which it fetches by Name. The sizes are
// chosen so the expected points can be worked out. With Space 5 the stack puts title at y 2, its
// top border, and row at 2 + 10 + 5 = 17; AutoSize then grows the height from 10 to 17 + 20 + 3 =
// 40. In the wrap panel, 100 wide with HSpace 5, the tags start at 0 and 45; a third at 90 would
// end at 130, so it wraps to 0,15.
const char kLayout[] = R"(<UISystem>
  <Desktop Name="main" Size="W:1024 H:768">
    <Panel UID="window" Name="window" CanMove="true" Size="W:300 H:300" Margin="L:100 T:100 R:0 B:0">
      <StackPanel UID="stack" Size="W:120 H:10" Border="L:0 T:2 R:0 B:3" AutoSize="true">
        <Panel Name="title" Size="W:100 H:10"/>
        <Panel Name="row" Size="W:100 H:20"/>
      </StackPanel>
      <WrapPanel UID="tags" Size="W:100 H:50" Orientation="Horizontal" Margin="L:130 T:0 R:0 B:0">
        <Panel Size="W:40 H:10"/>
        <Panel Size="W:40 H:10"/>
        <Panel Size="W:40 H:10"/>
      </WrapPanel>
      <IconGrid UID="swatches" Size="W:200 H:100" Margin="L:0 T:60 R:0 B:0">
        <Panel/>
        <Panel/>
      </IconGrid>
      <VScrollBar UID="volume" Margin="L:250 T:100 R:0 B:0">
        <Events><Event Name="ScrollBar::ScrolledEvent" Subscriber="Log:OnScrolled"/></Events>
      </VScrollBar>
    </Panel>
  </Desktop>
</UISystem>)";

// One script runs the whole scenario and gathers its observations in order, so a single string
// comparison covers class names, events, layout and the drag. Changing a margin or size in the
// layout also moves the click targets and the expected numbers.
TEST(PanelScript, ALayoutsPanelsAndVolumeBarAnswerTheScriptClicksAndADrag) {
  Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
  Corvane::CoreStartup();
  {
    // The inner scope destroys the UI system, and then the temporary directory, before
    // CoreShutdown runs.
    EngineTest::TempDir dir;
    // The file has to exist before the script calls LoadSchemeXML, which asks for it by this bare
    // name.
    dir.Write("panels.xml", kLayout);
    Glimmet::UISystem ui;
    ui.SetWorkingPath(dir.Path() + "/");
    lua_State* L = ui.GetLuaState();
    // Log is global because the layout names its handler as text, while the rest stays local. The
    // volume bar sits at 100 + 250, 100 + 100, so x 360 is 10 inside it. Steps of 1 and pages of 2
    // give 0>1, 1>2, 2>4 and 4>2. The drag from 110,390 to 120,395 becomes Translate 10,5, while
    // the children's layout points, relative to their parents, do not change.
    EXPECT_EQ(ResultOf(L, R"(
      Log = {seen = {}}
      function Log:OnScrolled(args)
        local scrolled = UIScrollBarEventArgs(args)
        table.insert(self.seen, "ScrollBar::ScrolledEvent " .. scrolled.m_OldValue .. ">" .. scrolled.m_NewValue)
      end
      local ui = UISystem.Instance()
      assert(ui:LoadSchemeXML("panels.xml"))
      local desktop = ui:GetDesktop("main")
      local stack, tags, swatches = ui:FindControl("stack"), ui:FindControl("tags"), ui:FindControl("swatches")
      local volume, window = ui:FindControl("volume"), ui:FindControl("window")
      stack.Space = 5
      tags.HSpace = 5
      swatches.CellHSpace = 8
      volume:SetMaxMinimum(10, 0)
      volume:SetLargeSmallChange(2, 1)
      local bar = volume:GetInnerBar()
      local seen = {class_info(window).name, class_info(stack).name, class_info(volume).name,
                    class_info(bar).name .. " " .. bar.Name, tostring(window.CanMove)}
      -- 7 is none of the orientation's values: the binding layer refuses it
      -- before the setter sees it, and the stack keeps its orientation.
      local before = stack.Orientation
      local ok, why = pcall(function() stack.Orientation = 7 end)
      table.insert(seen, tostring(ok) .. " " .. tostring(string.find(why, "No matching overload found", 1, true) ~= nil
                                                         and stack.Orientation == before))
      desktop:Update(0)
      local function click(x, y)
        desktop:HandleMouseMove(x, y)
        desktop:HandleMouseDown(Mouse.LeftButton)
        desktop:HandleMouseUp(Mouse.LeftButton)
        desktop:Update(0)
      end
      click(360, 290)  -- the down button: one step
      click(360, 290)
      click(360, 270)  -- the track below the bar: one page
      click(360, 225)  -- the track above the bar: one page back
      -- The window dragged by a press on its own empty corner.
      desktop:HandleMouseMove(110, 390)
      desktop:HandleMouseDown(Mouse.LeftButton)
      desktop:HandleMouseMove(120, 395)
      desktop:HandleMouseUp(Mouse.LeftButton)
      desktop:Update(0)
      table.insert(seen, table.concat(Log.seen, ","))
      local function at(control) return control.LayoutPoint.x .. "," .. control.LayoutPoint.y end
      local points = {}
      for _, panel in ipairs({stack, tags, swatches}) do
        for i = 0, panel:GetLogicChildrenCount() - 1 do table.insert(points, at(panel:GetLogicChild(i))) end
      end
      table.insert(seen, table.concat(points, " "))
      table.insert(seen, stack.Height .. " " .. window.Translate.x .. "," .. window.Translate.y .. " " .. volume.Value)
      __result = table.concat(seen, "|")
    )"),
              "Panel|StackPanel|VScrollBar|Button Bar|true|false true|"
              "ScrollBar::ScrolledEvent 0>1,ScrollBar::ScrolledEvent 1>2,ScrollBar::ScrolledEvent 2>4,"
              "ScrollBar::ScrolledEvent 4>2|"
              "0,2 0,17 0,0 45,0 0,15 0,0 40,0|40 10,5 2");
  }
  Corvane::CoreShutdown();
  // EXPECT_EQ does not leave the test on a mismatch, so the handler is still cleared here and does
  // not carry over into later tests.
  Glimmet::Script::SetErrorFunction(nullptr);
}

}  // namespace
