// The game widgets as a game script sees them: a layout file that holds all
// four, the item cell's and the chart's classes reached by their casts (the
// two maps stay UIControl and take their rows by name), a text that crosses
// the binding as UTF-8, the name form of SetImage, a cool-down run by
// frames, a check change reaching a handler the layout names, and the
// chart's first axis set from a Degree.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CorvaneCore.h"
#include "GlimmetCapabilityTable.h"
#include "GlimmetImageManager.h"
#include "GlimmetMapControl.h"
#include "GlimmetRenderCache.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"
#include "TestSupport.h"

namespace {

TEST(GameWidgetScript, ALayoutFilesWidgetsDrivenFromAScript) {
  Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
  Corvane::CoreStartup();
  EngineTest::TempDir dir;
  dir.Write("widgets.xml", R"(<UISystem>
  <Desktop Name="main" Size="W:1024 H:768">
    <ItemCell UID="potion" Size="W:64 H:64" ItemNum="3" CoolingTime="2" CoolingBrush="GlimmetSystem.Black">
      <Events><Event Name="ItemCell::CheckChangedEvent" Subscriber="Handlers:OnChecked"/></Events>
    </ItemCell>
    <CapabilityTable UID="chart" Size="W:200 H:200" Margin="L:100 T:0 R:0 B:0" ColorList="0xff0000ff;;0xff00ff00;0xffff0000"/>
    <MapControl UID="map" Size="W:300 H:300" Margin="L:300 T:0 R:0 B:0" FullScreen="false"/>
    <RadarMapControl UID="radar" Size="W:128 H:128" Margin="L:600 T:0 R:0 B:0" Radius="100"/>
  </Desktop>
</UISystem>
)");
  Glimmet::ImageManager images;
  Glimmet::UISystem ui;
  ui.SetWorkingPath(dir.Path() + "/");
  lua_State* L = ui.GetLuaState();
  EXPECT_EQ(ResultOf(L, R"(
    Handlers = {log = {}}
    function Handlers:OnChecked(args)
      local cell = ItemCell(UIControlEventArgs(args).m_pControl)
      table.insert(self.log, "checked " .. tostring(cell.Checked) .. " " .. cell.Text)
    end
    local ui = UISystem.Instance()
    assert(ui:LoadSchemeXML("widgets.xml"))
    local desktop = ui:GetDesktop("main")
    desktop:Update(0)
    local seen = {}

    local cell = ItemCell(ui:FindControl("potion"))
    cell.Text = "药水"
    table.insert(seen, class_info(cell).name .. " " .. cell.Text .. " " .. cell.ItemNum .. " " .. cell.CoolingTime)
    cell:SetImage("nope")
    table.insert(seen, cell.Image.Name)
    cell.Checked = true
    cell.Checked = true
    cell:StartCooling()
    local cooling = tostring(cell:IsinCooling())
    for i = 1, 3 do desktop:Update(0.5) end
    cooling = cooling .. " " .. tostring(cell:IsinCooling()) .. " " .. cell.CrossTime
    desktop:Update(0.5)
    table.insert(seen, cooling .. " " .. tostring(cell:IsinCooling()))

    local chart = CapabilityTable(ui:FindControl("chart"))
    chart.StartAngle = Degree(0)
    table.insert(seen, chart.ColorList .. " " .. chart.RadiusList .. " " .. chart.StartAngle:Value())
    chart.RadiusList = "100;100;100"

    local map = ui:FindControl("map")
    map:SetPropertyValue("HeroPosition", "X:200 Y:100")
    table.insert(seen, class_info(map).name .. " " .. map:GetPropertyValue("HeroPosition") .. " "
                 .. map:GetPropertyValue("FullScreen") .. " " .. tostring(ItemCell(map)))
    local radar = ui:FindControl("radar")
    table.insert(seen, class_info(radar).name .. " " .. radar:GetPropertyValue("Radius") .. " "
                 .. tostring(CapabilityTable(radar)))
    __result = table.concat(seen, "|") .. "|" .. table.concat(Handlers.log, ",")
  )"),
            "ItemCell 药水 3 2|Empty|true true 1.5 false|0xff0000ff;0xff00ff00;0xffff0000 100.00;100.00;100.00 0|"
            "UIControl X:200.000000 Y:100.000000 false nil|UIControl 100.00 nil|checked true 药水");

  // The chart's first tip at (200, 100), to the right of its centre.
  auto* chart = dynamic_cast<Glimmet::CapabilityTable*>(ui.FindControl("chart"));
  ASSERT_NE(chart, nullptr);
  Glimmet::RenderCache& cache = *chart->GetRenderCache();
  cache.ClearLayer(Glimmet::RenderCache::Content);
  chart->BuildContentLayer();
  const Glimmet::RenderElementList& triangles = cache.GetElementList(Glimmet::RenderCache::Content);
  ASSERT_EQ(triangles.size(), 3u);
  EXPECT_NEAR(triangles[0].Positions[1].x, 200.0f, 1e-3f);
  EXPECT_NEAR(triangles[0].Positions[1].y, 100.0f, 1e-3f);
  auto* map = dynamic_cast<Glimmet::MapControl*>(ui.FindControl("map"));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetHeroPosition(), Corvane::Vector2(200, 100));
  Glimmet::Script::SetErrorFunction(nullptr);
  Corvane::CoreShutdown();
}

}  // namespace
