// The combo box and the menus as a game script sees them: one layout file
// of a combo box, a menu bar and a pop-up menu, clicks through the desktop,
// their events logged by handlers named in the file and a global one with
// the argument fields typed by the menu classes, the enumeration values the
// properties take, and a pop-up shown with nil and beside a control.
#include <gtest/gtest.h>

#include <string>

#include "CorvaneCore.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"
#include "TestSupport.h"

namespace {

// The subscribers name methods of the Lua table Log, which the script defines before it loads this
// layout. The sizes and margins feed the expected text: the combo box starts at (100, 300) and is
// 200 wide, so the pop-up docked to its right opens at 305, 300. The button and panel under
// InnerControl are not logic children, which makes "chime" logic child 1.
const char kLayout[] = R"(<UISystem>
  <Desktop Name="main" Size="W:1024 H:768">
    <Panel Name="ground" Size="W:1024 H:768"/>
    <ComboBox Name="sounds" UID="sounds" Size="W:200 H:30" Margin="L:100 T:300 R:0 B:0">
      <Events><Event Name="ComboBox::SelectedChangeEvent" Subscriber="Log:OnSelect"/></Events>
      <InnerControl>
        <Button Size="W:30 H:30" HLayout="Right"/>
        <ScrollablePanel Size="W:200 H:100"/>
      </InnerControl>
      <Label Name="click" Text="click" Size="W:200 H:30"/>
      <Label Name="chime" Text="chime" Size="W:200 H:30"/>
    </ComboBox>
    <Menu Name="bar" UID="bar" Size="W:400 H:30">
      <Events><Event Name="MenuBase::ClickEvent" Subscriber="Log:OnMenu"/></Events>
      <MenuItem Name="colour" Text="Colour" Size="W:80 H:30" Direction="Down">
        <MenuItem Name="red" Text="Red" Size="W:100 H:25"/>
      </MenuItem>
    </Menu>
    <PopupMenu Name="popup" UID="popup" Size="W:120 H:10" Visibility="Hidden" DockType="Right">
      <Events><Event Name="MenuBase::ClickEvent" Subscriber="Log:OnMenu"/></Events>
      <MenuItem Name="hello" Text="Hello" Size="W:120 H:25"/>
    </PopupMenu>
  </Desktop>
</UISystem>)";

TEST(MenuScript, AComboBoxAndTwoMenusFromALayoutAnswerClicks) {
  Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
  // Paired with the shutdown at the end. The inner block makes the UI system and the folder go
  // before that shutdown.
  Corvane::CoreStartup();
  {
    // Declared before the UI system, so the folder is removed only after the system that reads
    // from it is gone.
    EngineTest::TempDir dir;
    dir.Write("menus.xml", kLayout);
    Glimmet::UISystem ui;
    // The script loads "menus.xml" by its bare name, which is found through this path; hence the
    // slash at the end.
    ui.SetWorkingPath(dir.Path() + "/");
    lua_State* L = ui.GetLuaState();
    // The script gathers its findings in `seen` and joins them with "|", so one comparison covers
    // values and order. The enumerations arrive as numbers: "1 0 5" is the role of Colour, the
    // role of Red and the bar's HSpace, and the pop-up's visibility goes from 2 (hidden, also
    // after Show(nil)) to 0 when shown beside the combo box and back to 2 after the click. In the
    // log, "-1>1" is the step from no selection to the second label, and "global" follows both
    // menu entries, as the handler named in the layout runs before the global one.
    EXPECT_EQ(ResultOf(L, R"(
      Log = {seen = {}}
      function Log:OnSelect(args)
        local change = UIComboboxSelectChangedEventArgs(args)
        table.insert(self.seen, "select " .. change.m_pControl.Name .. " " .. change.m_OldValue .. ">" ..
                                change.m_NewValue)
      end
      function Log:OnMenu(args)
        local click = UIMenuItemClickEventArgs(args)
        table.insert(self.seen, "menu " .. class_info(click.m_pMenu).name .. " " .. click.m_pMenu.Name .. " " ..
                                class_info(click.m_pMenuItem).name .. " " .. click.m_pMenuItem.Text)
      end
      function OnAnyMenu(args) table.insert(Log.seen, "global") end
      local ui = UISystem.Instance()
      assert(ui:LoadSchemeXML("menus.xml"))
      ui:SwitchToDesktop("main")
      ui:SubscribeGlobalScriptedEvent("MenuBase::ClickEvent", "OnAnyMenu")
      local desktop = ui:GetDesktop("main")
      local function settle() for i = 1, 3 do desktop:Update(0) end end
      local function click(control, dx, dy)
        local at = control:GetAbsTranslate()
        desktop:HandleMouseMove(at.x + (dx or 5), at.y + (dy or 5))
        desktop:HandleMouseDown(Mouse.LeftButton)
        desktop:HandleMouseUp(Mouse.LeftButton)
        settle()
      end
      settle()
      local sounds = ComboBox(ui:FindControl("sounds"))
      local bar = Menu(ui:FindControl("bar"))
      local popup = PopupMenu(ui:FindControl("popup"))
      local seen = {class_info(sounds:GetInnerScrollablePanel()).name, tostring(sounds:GetSelectedItem()),
                    sounds.ItemDirection == ItemDirection.Auto and "Auto" or "?"}

      click(sounds:GetInnerButton())
      click(sounds:GetLogicChild(1))
      table.insert(seen, sounds.Text .. " " .. sounds.SelectedIndex .. " " .. sounds:GetSelectedItem().Name)

      local colour = MenuItem(bar:GetLogicChild(0))
      table.insert(seen, colour.Role .. " " .. MenuItem(colour:GetLogicChild(0)).Role .. " " .. bar.HSpace)
      click(colour)
      click(colour:GetLogicChild(0))

      popup:Show(nil)
      table.insert(seen, popup.Visibility .. " " .. popup.DockType)
      popup:Show(sounds)
      table.insert(seen, popup.Visibility .. " " .. popup.Translate.x .. " " .. popup.Translate.y)
      click(popup:GetLogicChild(0))
      table.insert(seen, popup.Visibility)
      table.insert(seen, table.concat(Log.seen, ","))
      __result = table.concat(seen, "|")
    )"),
              "ScrollablePanel|nil|Auto|chime 1 chime|1 0 5|2 1|0 305 300|2|"
              "select sounds -1>1,menu Menu bar MenuItem Red,global,menu PopupMenu popup MenuItem Hello,global");
  }
  Corvane::CoreShutdown();
  // Takes off the handler set at the start, so that it does not stay in place for tests that run
  // later in the same process.
  Glimmet::Script::SetErrorFunction(nullptr);
}

}  // namespace
