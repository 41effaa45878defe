// A tree as a game script sees it: a layout file of items two levels deep
// whose tree logs its selection changes, captions built by the script (both
// AddBrush forms), a press through the desktop, SelectedItem assigned,
// CancelSelectedItem with nothing selected, the arguments' items typed and
// read-only, and the inner parts through their script classes.
#include <gtest/gtest.h>

#include <string>

#include "CorvaneCore.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"
#include "TestSupport.h"

namespace {

// A subscriber is named here as text, and the script supplies a global Log table with an OnTree
// method before it loads the file. The sound item starts spread so that its music row is laid out
// and can be pressed, and the Indent of 30 is read back as the first field of the result.
const char kTreeLayout[] = R"(<UISystem>
  <Desktop Name="main" Size="W:1024 H:768">
    <TreeView UID="options" Size="W:300 H:300" Margin="L:100 T:100 R:0 B:0" Indent="30">
      <Events><Event Name="TreeView::SelectedChangEvent" Subscriber="Log:OnTree"/></Events>
      <TreeViewItem Name="sound" Spread="true">
        <TreeViewItem Name="music"/>
        <TreeViewItem Name="effects"/>
      </TreeViewItem>
      <TreeViewItem Name="sky"/>
    </TreeView>
  </Desktop>
</UISystem>)";

// Everything that uses the engine lives in the inner block, so the UI system and then the
// temporary directory are destroyed before CoreShutdown runs. The script gathers its observations
// into one string joined by bars, and a single comparison checks them all.
TEST(TreeViewScript, ALayoutTreeLogsSelectionsMadeByPressesAndByTheScript) {
  Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
  Corvane::CoreStartup();
  {
    EngineTest::TempDir dir;
    // The file must exist before the script runs, since LoadSchemeXML reads it by this name.
    dir.Write("options.xml", kTreeLayout);
    Glimmet::UISystem ui;
    // The script passes only the bare file name, which is looked up under this path.
    ui.SetWorkingPath(dir.Path() + "/");
    lua_State* L = ui.GetLuaState();
    // The eight updates come before the press because its point is taken from the laid-out
    // position of music's caption, 5 pixels in from the corner. The selection then goes from nil
    // to music, to sky, to nil, and the second cancel still logs nil>nil. Replacing Log.OnTree
    // afterwards takes effect without subscribing again, and emptying Log.seen keeps the earlier
    // entries out of the last field. There, "false true" means that the assignment to m_pNewItem
    // failed and that its message contained "read only"; pcall keeps that expected error inside
    // the handler.
    EXPECT_EQ(ResultOf(L, R"(
      Log = {seen = {}}
      function Log:OnTree(args)
        local change = UITreeViewSelectedChangeEventArgs(args)
        local function name(item) return item and item.Name .. ":" .. class_info(item).name or "nil" end
        table.insert(self.seen, "TreeView::SelectedChangEvent " .. name(change.m_pOldItem) .. ">" ..
                                name(change.m_pNewItem))
      end
      local ui = UISystem.Instance()
      assert(ui:LoadSchemeXML("options.xml"))
      local desktop = ui:GetDesktop("main")
      local tree = TreeView(ui:FindControl("options"))
      local sound = TreeViewItem(tree:GetLogicChild(0))
      local music = TreeViewItem(sound:GetLogicChild(0))
      local sky = TreeViewItem(tree:GetLogicChild(1))
      local brush = nil
      for _, item in ipairs({sound, music, TreeViewItem(sound:GetLogicChild(1))}) do
        item:AddBrush(brush, 60, 20)
      end
      local byNumbers = sky:AddBrush(brush, 40, 10)
      local bySize = sky:AddBrush(brush, Size(20, 10))
      for i = 1, 8 do desktop:Update(0) end
      local seen = {tree.Indent, tostring(sound.Spread), class_info(byNumbers).name, byNumbers.Width,
                    bySize.Width, class_info(sky:GetElement(1)).name, tostring(sky:GetElement(5)),
                    class_info(tree:GetInnerVScrollBar()).name, class_info(sound:GetInnerCheckBox()).name,
                    class_info(sound:GetInnerCombinedElement()).name}
      -- A press on the music row.
      local at = music:GetInnerCombinedElement():GetAbsTranslate()
      desktop:HandleMouseMove(at.x + 5, at.y + 5)
      desktop:HandleMouseDown(Mouse.LeftButton)
      desktop:HandleMouseUp(Mouse.LeftButton)
      tree.SelectedItem = sky
      table.insert(seen, tree.SelectedItem.Name .. " " .. tostring(music.Selected))
      tree:CancelSelectedItem()
      tree:CancelSelectedItem()
      table.insert(seen, tostring(tree.SelectedItem))
      table.insert(seen, table.concat(Log.seen, ","))
      Log.OnTree = function(self, args)
        local ok, why = pcall(function() UITreeViewSelectedChangeEventArgs(args).m_pNewItem = sky end)
        table.insert(self.seen, tostring(ok) .. " " .. tostring(string.find(why, "read only", 1, true) ~= nil))
      end
      Log.seen = {}
      sky.Selected = true
      table.insert(seen, table.concat(Log.seen, ","))
      __result = table.concat(seen, "|")
    )"),
              "30|true|BrushElement|40|20|BrushElement|nil|VScrollBar|CheckBox|CombinedElement|sky false|nil|"
              "TreeView::SelectedChangEvent nil>music:TreeViewItem,"
              "TreeView::SelectedChangEvent music:TreeViewItem>sky:TreeViewItem,"
              "TreeView::SelectedChangEvent sky:TreeViewItem>nil,"
              "TreeView::SelectedChangEvent nil>nil|false true");
  }
  Corvane::CoreShutdown();
  // The handler is set outside any object, so it is cleared here rather than left in place for
  // later tests.
  Glimmet::Script::SetErrorFunction(nullptr);
}

}  // namespace
