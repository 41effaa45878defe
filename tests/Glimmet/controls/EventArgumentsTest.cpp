// Every routed event gives its script handlers the arguments class the
// catalogue names for it, which the script reference shows beside the
// event: a global handler of every event of the catalogue records the class
// of what it gets while a script clicks, types, drags, plays a storyboard
// and sets values on a desktop of the controls that raise events.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "CorvaneCore.h"
#include "GlimmetUICatalogue.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"
#include "TestSupport.h"

namespace {

using Glimmet::UIEventCatalogue;

// Events of the catalogue that nothing raises: a control may raise them
// itself one day, and then its handlers get what the catalogue names.
const std::set<std::string> kNeverRaised = {
    "UIControl::PreviewLostKeyboardFocusEvent",  // the desktop previews only the focus a press gives
};

// The script finds these controls by Name and aims some of its mouse input by fixed coordinates,
// so sizes and margins matter. The click at (10, 10) needs the button in the top left corner. The
// drag ends at x = 950, y = 950 * 0.68 = 646, inside the target, which spans 900 to 1000 across
// and 600 to 700 down. Move either control and the matching numbers in the script must follow.
const char kLayout[] = R"(<UISystem>
  <Desktop Name="main" Size="W:1024 H:768" ShowTooltip="true">
    <Button Name="button" Size="W:100 H:30" Text="b" Tooltip="tip"/>
    <Panel Name="target" Size="W:100 H:100" Margin="L:900 T:600 R:0 B:0" AllowDrop="true"/>
    <CheckBox Name="check" Size="W:100 H:30" Margin="L:0 T:40 R:0 B:0"/>
    <TextBox Name="box" Size="W:200 H:30" Margin="L:0 T:80 R:0 B:0"/>
    <ProgressBar Name="progress" Size="W:200 H:20" Margin="L:0 T:120 R:0 B:0"/>
    <TrackBar Name="track" Size="W:200 H:20" Margin="L:0 T:150 R:0 B:0"/>
    <VScrollBar Name="scroll" Size="W:20 H:200" Margin="L:300 T:0 R:0 B:0"/>
    <RadioButton Name="one" GroupID="1" Size="W:50 H:20" Margin="L:0 T:180 R:0 B:0"/>
    <RadioButton Name="two" GroupID="1" Size="W:50 H:20" Margin="L:60 T:180 R:0 B:0"/>
    <ComboBox Name="combo" Size="W:200 H:30" Margin="L:0 T:210 R:0 B:0">
      <Label Text="a" Size="W:200 H:30"/>
      <Label Text="b" Size="W:200 H:30"/>
    </ComboBox>
    <ItemCell Name="cell" Size="W:64 H:64" Margin="L:400 T:0 R:0 B:0"/>
    <TabControl Name="tabs" Size="W:300 H:200" Margin="L:400 T:100 R:0 B:0" ActivePageIndex="0">
      <TabPage Name="first" TabItemText="1" Size="W:300 H:170" Margin="L:0 T:30 R:0 B:0"/>
      <TabPage Name="second" TabItemText="2" Size="W:300 H:170" Margin="L:0 T:30 R:0 B:0"/>
    </TabControl>
    <TreeView Name="tree" Size="W:200 H:200" Margin="L:0 T:300 R:0 B:0">
      <TreeViewItem Name="leaf"/>
    </TreeView>
    <ListView Name="book" Size="W:200 H:100" Margin="L:750 T:0 R:0 B:0">
      <Label Text="page one"/>
      <Label Text="page two"/>
    </ListView>
    <ScrollLottery Name="reel" Size="W:30 H:20" Margin="L:750 T:150 R:0 B:0" ImageList="a;b"/>
    <PopupMenu Name="popup" Size="W:120 H:10" Visibility="Hidden" DockType="None">
      <MenuItem Name="item" Text="item" Size="W:120 H:25"/>
    </PopupMenu>
    <Tooltip UID="tip" Size="W:50 H:20"/>
  </Desktop>
</UISystem>)";

// What the script does: every line raises some of the events.
const char kDrive[] = R"(
  local ui = UISystem.Instance()
  for _, image in ipairs({"a", "b"}) do ui:CreateFileImage(image, image .. ".png") end
  assert(ui:LoadSchemeXML("events.xml"))
  local desktop = ui:GetDesktop("main")
  ui:SwitchToDesktop(desktop)
  local function find(name) return desktop:GetLogicChildRecursive(name) end
  local function frames(count, dt)
    for i = 1, count do
      ui:PreUpdate(dt)
      desktop:Update(dt)
    end
  end
  local function click(x, y, button)
    desktop:HandleMouseMove(x, y)
    desktop:HandleMouseDown(button or Mouse.LeftButton)
    desktop:HandleMouseUp(button or Mouse.LeftButton)
    frames(1, 0)
  end
  frames(1, 0)
  -- The mouse and the keys on a button; a second click makes a double one.
  desktop:HandleMouseMove(10, 10)
  frames(40, 0.1)
  click(10, 10)
  click(10, 10)
  desktop:HandleMouseWheelChanged(1)
  desktop.KeyFocusControl = find("button")
  desktop:HandleKeyDown(Key.SKEY_A, Key.VKEY_A)
  desktop:HandleKeyChar(string.byte("a"))
  desktop:HandleKeyUp(Key.SKEY_A, Key.VKEY_A)
  -- A drag from the button to the target, then one cancelled.
  find("button").AllowDrag = true
  desktop:HandleMouseMove(10, 10)
  desktop:HandleMouseDown(Mouse.LeftButton)
  for x = 30, 950, 40 do desktop:HandleMouseMove(x, x * 0.68) end
  desktop:HandleMouseUp(Mouse.LeftButton)
  desktop:DoDragDrop(find("button"))
  desktop:CancelDragDrop()
  -- Values set by script.
  find("check").Checked = true
  find("cell").Checked = true
  desktop.KeyFocusControl = find("box")
  desktop:HandleKeyChar(string.byte("x"))
  find("progress").CurValue = 5
  find("track").CurValue = 5
  find("scroll").Value = 5
  find("one").Selected = true
  find("two").Selected = true
  find("combo").SelectedIndex = 1
  find("tree").SelectedItem = find("leaf")
  frames(2, 0)
  local leaf = find("leaf"):GetInnerCombinedElement():GetAbsTranslate()
  find("tree"):CancelSelectedItem()
  click(leaf.x + 2, leaf.y + 2)
  local header = find("tabs"):GetLogicChild(1).TabItem:GetAbsTranslate()
  click(header.x + 2, header.y + 2)
  find("book"):TurnPageBack()
  frames(4, 0.1)
  local reel = find("reel")
  reel:StartMove()
  frames(10, 250)
  reel:StopMove(1)
  frames(400, 16)
  -- A pop-up's item.
  find("popup"):Show(find("button"))
  frames(1, 0)
  local item = find("item"):GetAbsTranslate()
  click(item.x + 2, item.y + 2)
  -- A storyboard played to its end.
  ui:CreateResourceGroup("Events")
  assert(ui:LoadResourceXMLFromMemory([[<Resource><Group Name="Events">
    <Storyboard Name="Fade" TargetType="UIControl">
      <KeyFrame KeyTime="0" InterpolationType="None"><Property Name="Opacity" Value="1.00"/></KeyFrame>
      <KeyFrame KeyTime="2" InterpolationType="None"><Property Name="Opacity" Value="0.50"/></KeyFrame>
    </Storyboard></Group></Resource>]]))
  find("target").Storyboard = "Events.Fade"
  frames(20, 0.1)
  find("target").Translate = Vector2(1, 1)
  frames(1, 0)
)";

// Turns the script's record, one "event class" pair to a line, into a set of classes for each
// event. The lines "E X" and "E Y" give E the set {X, Y}, so an event raised with two different
// classes keeps both and fails the comparison later.
std::map<std::string, std::set<std::string>> SeenArguments(const std::string& seen) {
  std::map<std::string, std::set<std::string>> out;
  std::istringstream lines(seen);
  for (std::string line; std::getline(lines, line);) {
    const size_t space = line.find(' ');
    // Without the check, a line with no space would become a key of its own: substr would take the
    // whole line, and npos + 1 wraps round to 0. An empty record gives an empty map.
    if (space != std::string::npos) out[line.substr(0, space)].insert(line.substr(space + 1));
  }
  return out;
}

// Three steps: subscribe a generated handler to each catalogue event, run the driving script, then
// compare what was recorded with the catalogue. An event added to the catalogue is covered without
// a change here, but fails until the script raises it or kNeverRaised lists it.
TEST(EventArguments, EveryEventGivesItsScriptHandlersTheArgumentsTheCatalogueNames) {
  Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
  Corvane::CoreStartup();
  {
    // The inner block ends the life of ui before CoreShutdown runs. Within it dir is declared
    // first, so it outlives the UISystem that loads from it.
    EngineTest::TempDir dir;
    dir.Write("events.xml", kLayout);
    Glimmet::UISystem ui;
    // The script loads "events.xml" by its bare name, so the working path has to be the folder the
    // layout was just written to, with the closing slash added here.
    ui.SetWorkingPath(dir.Path() + "/");
    lua_State* L = ui.GetLuaState();
    // The Lua global used as a set: its keys are the pairs, so an event raised many times with one
    // class leaves a single entry.
    std::string subscribe = "seen = {}\n";
    for (size_t i = 0; i < UIEventCatalogue::Count(); ++i) {
      // Handlers are subscribed by the name of a global function, and an event name contains "::",
      // which no Lua function name may. The index gives each a valid, distinct name: Seen0, Seen1
      // and so on.
      const std::string name = UIEventCatalogue::At(i).GetName(), handler = "Seen" + std::to_string(i);
      subscribe += "function " + handler + "(args) seen['" + name + " ' .. class_info(args).name] = true end\n" +
                   "UISystem.Instance():SubscribeGlobalScriptedEvent('" + name + "', '" + handler + "')\n";
    }
    // Has to come before the driving script, which also loads the layout, so that events raised
    // while the controls are created and first laid out are recorded too.
    ASSERT_EQ(RunChunk(L, subscribe), "");
    // An assert that fails inside the script, such as a layout that does not load, comes back as a
    // text and stops the test here, before a long list of events not raised.
    ASSERT_EQ(RunChunk(L, kDrive), "");
    // The order in which pairs walks a table is not defined; the map and its sets make the result
    // independent of it.
    const std::map<std::string, std::set<std::string>> seen = SeenArguments(
        ResultOf(L, "local lines = {} for line in pairs(seen) do lines[#lines + 1] = line end "
                    "__result = table.concat(lines, '\\n')"));
    // Walks the catalogue and not the record, since an event that never came has no entry in the
    // record to find.
    for (size_t i = 0; i < UIEventCatalogue::Count(); ++i) {
      const Glimmet::UIEvent& event = UIEventCatalogue::At(i);
      const auto got = seen.find(event.GetName());
      // The list is held to in both directions: an event on it that does get raised fails as well,
      // so the list cannot go stale unnoticed.
      if (kNeverRaised.count(event.GetName())) {
        EXPECT_TRUE(got == seen.end()) << event.GetName() << " is raised now: take it off kNeverRaised";
        continue;
      }
      if (got == seen.end()) {
        // A failure that does not end the test, so one run names every event the script misses.
        ADD_FAILURE() << event.GetName() << " was not raised: make the script raise it";
        continue;
      }
      // Compares whole sets: the named class must have been seen, and no other beside it.
      EXPECT_EQ(got->second, std::set<std::string>{UIEventCatalogue::ArgumentsOf(event)}) << event.GetName();
    }
  }
  Corvane::CoreShutdown();
  Glimmet::Script::SetErrorFunction(nullptr);
}

}  // namespace
