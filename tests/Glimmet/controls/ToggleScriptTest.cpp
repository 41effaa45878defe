// CheckBox and RadioButton as a game script sees them: loaded from a
// scheme text (a checked, disabled box applies silently), a radio group
// chosen by a click through the desktop, the facade's group operations and
// the box toggled by a left click.
#include <gtest/gtest.h>

#include <string>

#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"

namespace {

// One Lua script builds a desktop of two check boxes and two radio buttons, drives it with
// simulated mouse input and gathers its observations into a single string. Handlers.seen records
// events in the order they fire, while the local seen table records state read at chosen moments,
// so the final comparison checks values and event order together.
TEST(ToggleScript, ALayoutsTogglesAnswerClicksAndTheFacade) {
  // Set before the script runs, so errors raised while it loads the scheme or while its
  // subscribers run already have this handler.
  Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
  Glimmet::UISystem ui;
  // The state is borrowed from ui, so it is usable only while ui lives, and the test does not
  // close it.
  lua_State* L = ui.GetLuaState();
  // The click at (50, 110) lands in blue, which spans 40 to 60 by 100 to 120, giving "unselected
  // red,selected blue"; the one at (50, 50) lands in pulse, 40 to 60 down, giving "check pulse".
  // The 0 shows that loading recorded no event, though locked and red start on. Writing false to
  // the disabled locked leaves it true, hence "true true". Group 8 has no buttons, so its
  // selection is nil, and clearing group 7 adds "unselected blue".
  EXPECT_EQ(ResultOf(L, R"(
    Handlers = {seen = {}}
    function Handlers:OnCheck(args) table.insert(self.seen, "check " .. args.m_pControl.Name) end
    function Handlers:OnSelected(args) table.insert(self.seen, "selected " .. args.m_pControl.Name) end
    function Handlers:OnUnselected(args) table.insert(self.seen, "unselected " .. args.m_pControl.Name) end
    local ui = UISystem.Instance()
    ui:LoadSchemeXMLFromMemory([[
      <UISystem>
        <Desktop Name="main" Size="W:1024 H:768">
          <CheckBox UID="locked" Name="locked" Size="W:100 H:20" Enable="false" Checked="true" Text="Locked">
            <Events><Event Name="CheckBox::CheckChangedEvent" Subscriber="Handlers:OnCheck"/></Events>
          </CheckBox>
          <CheckBox UID="pulse" Name="pulse" Size="W:100 H:20" Margin="L:0 T:40 R:0 B:0" Text="Pulse">
            <Events><Event Name="CheckBox::CheckChangedEvent" Subscriber="Handlers:OnCheck"/></Events>
          </CheckBox>
          <RadioButton UID="red" Name="red" GroupID="7" Selected="true" Size="W:20 H:20" Margin="L:0 T:100 R:0 B:0">
            <Events>
              <Event Name="RadioButton::SelectedEvent" Subscriber="Handlers:OnSelected"/>
              <Event Name="RadioButton::UnselectedEvent" Subscriber="Handlers:OnUnselected"/>
            </Events>
          </RadioButton>
          <RadioButton UID="blue" Name="blue" GroupID="7" Size="W:20 H:20" Margin="L:40 T:100 R:0 B:0">
            <Events>
              <Event Name="RadioButton::SelectedEvent" Subscriber="Handlers:OnSelected"/>
              <Event Name="RadioButton::UnselectedEvent" Subscriber="Handlers:OnUnselected"/>
            </Events>
          </RadioButton>
        </Desktop>
      </UISystem>]])
    local desktop = ui:GetDesktop("main")
    desktop:Update(0)
    local locked, pulse = ui:FindControl("locked"), ui:FindControl("pulse")
    local seen = {tostring(locked.Checked), UISystem.GetSelectedRadioButton(7).Name, #Handlers.seen}
    local function click(x, y)
      desktop:HandleMouseMove(x, y)
      desktop:HandleMouseDown(Mouse.LeftButton)
      desktop:HandleMouseUp(Mouse.LeftButton)
    end
    click(50, 110)
    click(50, 50)
    locked.Checked = false
    table.insert(seen, tostring(pulse.Checked) .. " " .. tostring(locked.Checked))
    table.insert(seen, UISystem.GetSelectedRadioButton(7).Name)
    table.insert(seen, class_info(UISystem.GetSelectedRadioButton(7)).name)
    table.insert(seen, tostring(UISystem.GetSelectedRadioButton(8)))
    UISystem.SetRadioButtonState(7, false)
    table.insert(seen, tostring(UISystem.GetSelectedRadioButton(7)))
    table.insert(seen, table.concat(Handlers.seen, ","))
    __result = table.concat(seen, "|")
  )"),
            "true|red|0|true true|blue|RadioButton|nil|nil|unselected red,selected blue,check pulse,unselected blue");
  // The handler is not tied to ui and would outlast this test. EXPECT_EQ does not return on a
  // mismatch, so this reset is reached then too.
  Glimmet::Script::SetErrorFunction(nullptr);
}

}  // namespace
