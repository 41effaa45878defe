// The rich-text box as a game script sees it: a layout file with a
// paragraph, tag text, the adds (a nil font, both AddBrush and AppendBrush
// forms), the wheel through the desktop, the pages, removal, and limits a
// script sets below zero.
#include <gtest/gtest.h>

#include <string>

#include "CorvaneCore.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"
#include "TestSupport.h"

namespace {

// Drives a rich-text box through Lua alone: a layout string is written to a temporary directory,
// loaded by the script, filled, scrolled, trimmed and cleared. Each step appends a reading to one
// table, and the joined string is compared once at the end, so the readings must stay in the order
// of the expected fields. AutoScrollEnd and LineSpace are set here because the script reads both
// back, as "false" and "4.00".
const char kChatLayout[] = R"(<UISystem>
  <Desktop Name="main" Size="W:400 H:300">
    <RichTextBox UID="chat" Size="W:200 H:100" AutoScrollEnd="false" LineSpace="4">
      <Paragraph>
        <Brush Brush="GlimmetSystem.Red" Size="W:30 H:20"/>
        <Text Text="hello" Color="0xffff0000"/>
      </Paragraph>
    </RichTextBox>
  </Desktop>
</UISystem>)";

// The inner block makes the UI system go away before CoreShutdown runs.
TEST(RichTextScript, AChatBoxFromALayoutFilledAndScrolledByAScript) {
  Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
  Corvane::CoreStartup();
  {
    // Declared before the UI system, so it is destroyed after it and chat.xml outlasts its reader.
    EngineTest::TempDir dir;
    dir.Write("chat.xml", kChatLayout);
    Glimmet::UISystem ui;
    // The script loads "chat.xml" by bare name, so this path has to be set before it runs.
    ui.SetWorkingPath(dir.Path() + "/");
    lua_State* L = ui.GetLuaState();
    // Added elements are counted only after desktop:Update(0). The field "25x40,5x5,6x6" shows
    // that both appends joined the second AddBrush's paragraph and that the nil brush started
    // none. Removal then takes one element, not the paragraph: "5 2" is still five paragraphs, the
    // last with two elements. In "0 -1" the box is empty while LogicMaxLine still reads back as
    // set.
    EXPECT_EQ(ResultOf(L, R"(
      local ui = UISystem.Instance()
      assert(ui:LoadSchemeXML("chat.xml"))
      local desktop = ui:GetDesktop("main")
      local chat = RichTextBox(ui:FindControl("chat"))
      local seen = {class_info(chat).name, string.format("%.2f", chat.LineSpace), tostring(chat.AutoScrollEnd),
                    chat.LogicMaxLine, chat.VisualMaxLine}
      table.insert(seen, tostring(chat:Parser("<r>a<br value='30'/>b</r>")))
      table.insert(seen, tostring(chat:Parser("<r><image/></r>")))
      chat:AddText("nil font", QuadColor(), nil)
      local red = Converter.String2Brush("GlimmetSystem.Red")
      chat:AddBrush(red, 20, 40)
      chat:AddBrush(red, Size(25, 40))
      chat:AppendBrush(red, 5, 5)
      chat:AppendBrush(red, Size(6, 6))
      chat:AddBrush(nil, 20, 40)
      desktop:Update(0)
      table.insert(seen, chat:GetLogicChildrenCount())
      local last = CombinedElement(chat:GetLogicChild(chat:GetLogicChildrenCount() - 1))
      local sizes = {}
      for i = 0, last:GetLogicChildrenCount() - 1 do
        local s = last:GetLogicChild(i).Size
        table.insert(sizes, s.Width .. "x" .. s.Height)
      end
      table.insert(seen, table.concat(sizes, ","))
      -- One notch down: the bar moves by SmallChange, the first row and a gap.
      local bar = chat:GetInnerVScrollBar()
      local first = chat:GetLogicChild(0)
      table.insert(seen, tostring(bar.SmallChange == first.RenderSize.Height + chat.LineSpace))
      desktop:HandleMouseMove(100, 50)
      desktop:HandleMouseWheelChanged(-1)
      table.insert(seen, tostring(bar.Value == bar.SmallChange))
      chat:PageEnd()
      table.insert(seen, tostring(bar.Value == bar.Maximum and bar.Maximum > 0))
      -- The last laid-out element goes: the rows are built again without it.
      chat:RemoveLastLogicChild()
      desktop:Update(0)
      last = CombinedElement(chat:GetLogicChild(chat:GetLogicChildrenCount() - 1))
      table.insert(seen, chat:GetLogicChildrenCount() .. " " .. last:GetLogicChildrenCount())
      -- Limits below zero keep nothing.
      chat.LogicMaxLine = -1
      chat.VisualMaxLine = -5
      chat:AddText("gone", QuadColor(), nil)
      desktop:Update(0)
      table.insert(seen, chat:GetLogicChildrenCount() .. " " .. chat.LogicMaxLine)
      chat:Clear()
      desktop:Update(0)
      table.insert(seen, chat:GetLogicChildrenCount() .. " " .. bar.Value)
      __result = table.concat(seen, "|")
    )"),
              "RichTextBox|4.00|false|30|30|true|false|5|25x40,5x5,6x6|true|true|true|5 2|0 -1|0 0");
  }
  Corvane::CoreShutdown();
  // The error function is set outside any one UI system, so it is cleared for the tests that
  // follow.
  Glimmet::Script::SetErrorFunction(nullptr);
}

}  // namespace
