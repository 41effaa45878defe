// The tooltips as a game script sees them: a layout file of buttons naming
// a Tooltip, a NormalTooltip and the desktop's SimpleTooltip, filled by the
// script's "Tooltip::FillDataEvent" handler from the tooltip's target, then
// shown by hovers through the desktop; and what a script cannot break.
#include <gtest/gtest.h>

#include <string>

#include "CorvaneCore.h"
#include "GlimmetArtFont.h"
#include "GlimmetImage.h"
#include "GlimmetImageManager.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"
#include "TestSupport.h"

namespace {

const char kLayout[] = R"(<UISystem>
  <Desktop Name="main" Size="W:800 H:600" ShowTooltip="true">
    <InnerControl><SimpleTooltip Name="plain" TextColor="0xff00ffff" FadeTime="0.50"/></InnerControl>
    <Button UID="save" Name="save" Size="W:80 H:20" Margin="L:10 T:10 R:0 B:0" Tooltip="rows"/>
    <Button UID="load" Name="load" Size="W:80 H:20" Margin="L:10 T:40 R:0 B:0" Tooltip="frame"/>
    <Button UID="quit" Name="quit" Size="W:80 H:20" Margin="L:10 T:70 R:0 B:0" TooltipText="leave the game"/>
    <NormalTooltip UID="rows" MaxWidth="100.00" Border="L:2.000000 T:2.000000 R:2.000000 B:2.000000"
                   DockType="Right" HoverTime="0.50">
      <Events><Event Name="Tooltip::FillDataEvent" Subscriber="Tips:OnFill"/></Events>
    </NormalTooltip>
    <Tooltip UID="frame" Size="W:60 H:30" DockType="Top">
      <Panel Size="W:20 H:20"/>
      <Events><Event Name="Tooltip::FillDataEvent" Subscriber="Tips:OnFill"/></Events>
    </Tooltip>
  </Desktop>
</UISystem>)";

// A font of 10-wide glyphs for the lower-case letters, the default one.
void UseTenWideFont(Glimmet::UISystem& ui) {
  ui.GetImageGroup()->AddResource(new Glimmet::FileImage(Corvane::Rect(0, 0, 10, 14), "glyph", ""));
  Glimmet::ArtFont* font = ui.CreateArtFont("art");
  for (unsigned c = 'a'; c <= 'z'; ++c) font->AddCodePoint(c, "glyph");
  ui.SetDefaultFont(font);
}

TEST(TooltipScript, ALayoutsTooltipsAreFilledFromTheirTargetsByTheScript) {
  Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
  Corvane::CoreStartup();
  {
    EngineTest::TempDir dir;
    dir.Write("tips.xml", kLayout);
    Glimmet::ImageManager images;
    Glimmet::UISystem ui;
    ui.SetWorkingPath(dir.Path() + "/");
    UseTenWideFont(ui);
    lua_State* L = ui.GetLuaState();
    EXPECT_EQ(ResultOf(L, R"(
      Tips = {seen = {}}
      function Tips:OnFill(args)
        local tip = Tooltip(UIControlEventArgs(args).m_pControl)
        local name = tip.TargetControl.Name
        table.insert(self.seen, "Tooltip::FillDataEvent " .. class_info(tip).name .. " " .. name)
        local rows = NormalTooltip(tip)
        if rows then
          rows:Clear()
          rows:AddText("about " .. name, QuadColor(Color(255, 255, 0, 255)), nil)
          rows:AppendText("now", QuadColor(), nil)
          rows:AddNewSpaceLine(4)
          rows:AppendBrush(nil, 10, 10)
        end
      end
      local ui = UISystem.Instance()
      assert(ui:LoadSchemeXML("tips.xml"))
      local desktop = ui:GetDesktop("main")
      ui.ActiveDesktop = desktop
      desktop:Update(0)
      local rows, frame = NormalTooltip(ui:FindControl("rows")), Tooltip(ui:FindControl("frame"))
      local plain = desktop:GetSimpleTooltip()
      local seen = {class_info(rows).name, class_info(frame).name, class_info(plain).name .. " " .. plain.Name,
                    string.format("%.2f %.2f", plain.FadeTime, rows.MaxWidth),
                    tostring(rows.DockType == DockType.Right)}
      local c = plain.TextColor.RightBottom
      table.insert(seen, c.r .. " " .. c.g .. " " .. c.b .. " " .. c.a)
      -- Nothing to describe: Show does nothing.
      rows:Show(true)
      table.insert(seen, tostring(rows.Visibility == Visibility.Hidden))
      local function hover(x, y)
        desktop:HandleMouseMove(x, y)
        desktop:Update(0)
      end
      hover(20, 15)
      table.insert(seen, rows:GetLogicChildrenCount() .. " " .. rows.Width .. "x" .. rows.Height .. " at " ..
                   rows.Translate.x .. "," .. rows.Translate.y .. " " .. rows.Opacity)
      for _ = 1, 6 do desktop:Update(0.25) end
      table.insert(seen, string.format("%.2f", rows.Opacity))
      hover(20, 45)
      table.insert(seen, tostring(rows.Visibility == Visibility.Hidden) .. " " .. frame.Translate.x .. "," ..
                   frame.Translate.y)
      hover(20, 75)
      table.insert(seen, plain:GetLogicChildrenCount() .. " " .. plain.Width .. " " ..
                   tostring(plain.Visibility == Visibility.Visible))
      table.insert(seen, table.concat(Tips.seen, ","))
      __result = table.concat(seen, "|")
    )"),
              "NormalTooltip|Tooltip|SimpleTooltip plain|0.50 100.00|true|255 255 0 255|true|"
              // "about save" is 9 glyphs and a glyphless space: a row of 90; "now"
              // cannot join it (10 left, and a glyph must stay below it) and makes
              // a row; a space line of 4; the nil brush adds nothing. Three rows,
              // 14 + 5 + 14 + 5 + 4 high, borders of 2, docked right of "save".
              "3 94x46 at 95,10 0|1.00|"
              // The frame above "load"; the plain tooltip shows "leave the game".
              "true 10,5|1 120 true|"
              "Tooltip::FillDataEvent NormalTooltip save,Tooltip::FillDataEvent Tooltip load");
  }
  Corvane::CoreShutdown();
  Glimmet::Script::SetErrorFunction(nullptr);
}

// A row a script holds dies with the filling it belongs to: the next hover
// shows its text in other rows, and the script's reference raises an error
// instead of reaching a row that took another text.
TEST(TooltipScript, ARowTheScriptHeldIsGoneAfterTheNextHover) {
  Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
  Corvane::CoreStartup();
  {
    EngineTest::TempDir dir;
    dir.Write("rows.xml", R"(<UISystem>
  <Desktop Name="main" Size="W:800 H:600" ShowTooltip="true">
    <Button Name="first" Size="W:80 H:20" Margin="L:10 T:10 R:0 B:0" TooltipText="first text"/>
    <Button Name="second" Size="W:80 H:20" Margin="L:10 T:100 R:0 B:0" TooltipText="second text"/>
  </Desktop>
</UISystem>)");
    Glimmet::ImageManager images;
    Glimmet::UISystem ui;
    ui.SetWorkingPath(dir.Path() + "/");
    UseTenWideFont(ui);
    EXPECT_EQ(ResultOf(ui.GetLuaState(), R"(
      local ui = UISystem.Instance()
      assert(ui:LoadSchemeXML("rows.xml"))
      local desktop = ui:GetDesktop("main")
      ui.ActiveDesktop = desktop
      desktop:Update(0)
      local plain = desktop:GetSimpleTooltip()
      local function text()
        return TextElement(CombinedElement(plain:GetLogicChild(0)):GetLogicChild(0)).Text
      end
      local seen = {}
      desktop:HandleMouseMove(20, 15)
      local held = CombinedElement(plain:GetLogicChild(0))
      table.insert(seen, text())
      desktop:HandleMouseMove(20, 105)
      table.insert(seen, text())
      local ok, err = pcall(function() return held.Width end)
      table.insert(seen, tostring(ok) .. " " .. tostring(string.find(err, "destroyed object", 1, true) ~= nil))
      desktop:HandleMouseMove(20, 15)
      desktop:HandleMouseMove(20, 105)
      desktop:HandleMouseMove(20, 15)
      table.insert(seen, text() .. " " .. plain:GetLogicChildrenCount())
      __result = table.concat(seen, "|")
    )"),
              "first text|second text|false true|first text 1");
  }
  Corvane::CoreShutdown();
  Glimmet::Script::SetErrorFunction(nullptr);
}

}  // namespace
