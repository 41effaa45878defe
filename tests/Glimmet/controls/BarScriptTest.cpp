// The range controls and the scale and cooling buttons as a game script
// sees them: loaded from a scheme text, a track bar whose handler drives a
// progress bar, radio buttons, a scale button whose deferred click steps
// an effect bar, and the read-only ratio.
#include <gtest/gtest.h>

#include <string>

#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"

namespace {

// One script builds the whole layout and gathers its readings in a table, joined with "|" into
// __result, so a single comparison covers every control and the order of the inserts must match
// the expected text. The first readings show load order: the track bar comes before the progress
// bar in the scheme, so when it announces 20 the handler finds no "clicks" and the bar keeps its
// own 30. Declared the other way round, the bar would read 20/100.
TEST(BarScript, ALayoutsSliderDrivesABarThroughItsHandler) {
  Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
  Glimmet::UISystem ui;
  lua_State* L = ui.GetLuaState();
  // The drag moves the thumb 50 units; a 20 wide thumb leaves 180 of the 200 to travel, so it adds
  // about 27.8 to 50, read as 78. The burst click needs frames to reach its handler, which steps
  // health once from 100 to 90; EffectValue trails behind, still 98 after those frames and level
  // at 90 after 30 more. Ten frames of 0.01 s are well inside the 2 s cooling time. The pcall
  // turns the refused write to Ratio into a reading. The script may not contain a closing
  // parenthesis directly followed by a double quote, which would end the raw string.
  EXPECT_EQ(ResultOf(L, R"(
    Handlers = {seen = {}}
    function Handlers:OnTrack(args)
      -- The slider's own value is announced while the layout still loads.
      local bar = UISystem.Instance():FindControl("clicks")
      if bar then bar.CurValue = args.m_NewValue end
    end
    function Handlers:OnBurst(args)
      table.insert(self.seen, "burst")
      UISystem.Instance():FindControl("health"):RetreatStep()
    end
    local ui = UISystem.Instance()
    ui:LoadSchemeXMLFromMemory([[
      <UISystem>
        <Desktop Name="main" Size="W:1024 H:768">
          <TrackBar UID="strength" Size="W:200 H:40" Margin="L:100 T:100 R:0 B:0" CurValue="20">
            <InnerControl><Button Size="W:20 H:40"/></InnerControl>
            <Events><Event Name="TrackBar::ValueChangedEvent" Subscriber="Handlers:OnTrack"/></Events>
          </TrackBar>
          <ProgressBar UID="clicks" Size="W:200 H:30" Margin="L:100 T:160 R:0 B:0" CurValue="30" MaxValue="100"/>
          <EffectProgressBar UID="health" Size="W:200 H:30" Margin="L:100 T:200 R:0 B:0" MaxValue="100"
                             CurValue="100" StepValue="10" EffectBrush="GlimmetSystem.Red"/>
          <ScaleButton UID="burst" Size="W:100 H:40" Margin="L:100 T:260 R:0 B:0" Text="Burst">
            <Events><Event Name="Button::ClickEvent" Subscriber="Handlers:OnBurst"/></Events>
          </ScaleButton>
          <CoolingButton UID="flash" Size="W:100 H:40" Margin="L:240 T:260 R:0 B:0" CoolingTime="2"/>
          <RadioButton UID="gold" Name="gold" GroupID="7" Selected="true" Size="W:20 H:20" Margin="L:100 T:320 R:0 B:0"/>
          <RadioButton UID="ice" Name="ice" GroupID="7" Size="W:20 H:20" Margin="L:140 T:320 R:0 B:0"/>
        </Desktop>
      </UISystem>]])
    local desktop = ui:GetDesktop("main")
    ui:SwitchToDesktop(0)
    desktop:Update(0)
    local strength, clicks = ui:FindControl("strength"), ui:FindControl("clicks")
    local health, flash = ui:FindControl("health"), ui:FindControl("flash")
    local seen = {strength.CurValue, clicks.Text, class_info(clicks).name, class_info(health).name}
    local function frames(n) for i = 1, n do ui:PreUpdate(0.01); desktop:Update(0.01) end end
    local function click(x, y)
      desktop:HandleMouseMove(x, y)
      desktop:HandleMouseDown(Mouse.LeftButton)
      desktop:HandleMouseUp(Mouse.LeftButton)
      frames(1)
    end
    click(200, 120)                      -- the track's middle: 50
    desktop:HandleMouseMove(200, 120)    -- the thumb, dragged to 150
    desktop:HandleMouseDown(Mouse.LeftButton)
    desktop:HandleMouseMove(250, 120)
    desktop:HandleMouseUp(Mouse.LeftButton)
    table.insert(seen, strength.CurValue .. " " .. clicks.Text .. " " .. string.format("%.2f", clicks.Ratio))
    click(150, 330)
    table.insert(seen, UISystem.GetSelectedRadioButton(7).Name)
    click(150, 280)
    frames(12)
    table.insert(seen, table.concat(Handlers.seen, ",") .. " " .. health.CurValue .. " " .. health.EffectValue)
    frames(30)
    table.insert(seen, health.EffectValue)
    flash:StartCooling()
    frames(10)
    table.insert(seen, tostring(flash:IsinCooling()))
    local ok, message = pcall(function() clicks.Ratio = 1 end)
    table.insert(seen, message)
    __result = table.concat(seen, "|")
  )"),
            "20|30/100|ProgressBar|EffectProgressBar|78 78/100 0.78|ice|burst 90 98|90|true|"
            "property 'Ratio' is read only");
  // The error function is set without reference to this interface, so it is cleared by hand rather
  // than left for the next test.
  Glimmet::Script::SetErrorFunction(nullptr);
}

TEST(BarScript, AHandlerReadsEachRangeRowsHelpAsTheControlsTablesWriteIt) {
  Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
  Glimmet::UISystem ui;
  // No two neighbouring rows share a help text, so a result left over from the row before could
  // not pass for the current one. Keep that when adding rows.
  const struct {
    const char* type;
    const char* row;
    const char* value;
    const char* help;
  } rows[] = {
      {"ProgressBar", "ForwardBrush", "GlimmetSystem.Red", "前景画刷属性"},
      {"ProgressBar", "StepValue", "7", "步进值属性"},
      {"ProgressBar", "StepOrientation", "Top2Bottom", "步进方向属性"},
      {"EffectProgressBar", "EffectBrush", "GlimmetSystem.Red", "效果画刷属性"},
      {"EffectProgressBar", "EffectSpeed", "20", "效果速度属性"},
      {"TrackBar", "StepValue", "7", "步进值属性"},
  };
  // The controls live on a desktop the interface holds.
  ASSERT_EQ(ResultOf(ui.GetLuaState(), R"(
    holder = UISystem.Instance():CreateControl("Desktop")
    UISystem.Instance():AddDesktop(holder)
    __result = "held"
  )"),
            "held");
  // Each row gets a new control but shares the Lua state, where holder stays a global. The script
  // subscribes before it sets the value, since the property handler is what writes __result.
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.type) + "." + r.row);
    // Type, row and value are pasted between Lua double quotes, so a table entry must not hold a
    // quote or a backslash.
    EXPECT_EQ(ResultOf(ui.GetLuaState(), std::string(R"(
      function OnRow(control, property) __result = property:GetHelpInfo() end
      local control = UISystem.Instance():CreateControl(")") + r.type + R"(")
      holder:AddChild(control)
      control:SubscribeScriptedProperty(")" + r.row + R"(", "OnRow")
      control:SetPropertyValue(")" + r.row + R"(", ")" + r.value + R"(")
    )"),
              r.help);
  }
  Glimmet::Script::SetErrorFunction(nullptr);
}

}  // namespace
