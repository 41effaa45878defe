// TextBox as a game script sees it: a text box and a label loaded from a
// layout, a CharEvent handler of the layout vetoing digits through the
// event's own argument object (m_pControl typed as the box), the label
// echoing the box through Label::TextChangedEvent, and the caret, a drag's
// selection and a new text through the script class.
#include <gtest/gtest.h>

#include <string>

#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"

namespace {

TEST(TextBoxScript, AHandlerVetoesDigitsAndALabelEchoesTheBox) {
  Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
  Glimmet::UISystem ui;
  lua_State* L = ui.GetLuaState();
  EXPECT_EQ(ResultOf(L, R"(
    Handlers = {echoes = {}, owners = {}}
    function Handlers:OnChar(args)
      local typed = UITextBoxCharArgs(args)
      table.insert(self.owners, class_info(typed.m_pControl).name .. ":" .. typed.m_pControl.UID)
      if string.find(typed.m_Char, "%d") then typed.m_Ignore = true end
    end
    function Handlers:OnChanged(args)
      local ui = UISystem.Instance()
      ui:FindControl("echo").Text = ui:FindControl("name").Text
      table.insert(self.echoes, ui:FindControl("echo").Text)
    end
    local ui = UISystem.Instance()
    ui:LoadSchemeXMLFromMemory([[
      <UISystem>
        <Desktop Name="main" Size="W:1024 H:768">
          <TextBox UID="name" Size="W:200 H:30" Margin="L:100 T:100 R:0 B:0" TextAlignStyle="MiddleLeft">
            <Events>
              <Event Name="TextBox::CharEvent" Subscriber="Handlers:OnChar"/>
              <Event Name="Label::TextChangedEvent" Subscriber="Handlers:OnChanged"/>
            </Events>
          </TextBox>
          <Label UID="echo" Size="W:200 H:30" Margin="L:100 T:200 R:0 B:0"/>
        </Desktop>
      </UISystem>]])
    local desktop = ui:GetDesktop("main")
    ui:SwitchToDesktop(desktop)
    desktop:Update(0)
    local box = TextBox(ui:FindControl("name"))
    desktop.KeyFocusControl = box
    for c in string.gmatch("a1b", ".") do desktop:HandleKeyChar(string.byte(c)) end
    local seen = {box.Text, ui:FindControl("echo").Text, table.concat(Handlers.echoes, ","),
                  table.concat(Handlers.owners, ","), tostring(box.CursorPos)}

    box.CursorPos = 1
    desktop:HandleKeyChar(string.byte("x"))
    table.insert(seen, box.Text .. " " .. box.CursorPos)

    -- A drag from the box's left edge past the text's end takes it all.
    desktop:HandleMouseMove(101, 115)
    desktop:HandleMouseDown(Mouse.LeftButton)
    desktop:HandleMouseMove(290, 115)
    desktop:HandleMouseUp(Mouse.LeftButton)
    table.insert(seen, box:GetSelectedText())
    box.Text = "xy"
    table.insert(seen, "[" .. box:GetSelectedText() .. "] " .. box.CursorPos)
    box.CursorPos = 99
    table.insert(seen, tostring(box.CursorPos))
    __result = table.concat(seen, "|")
  )"),
            "ab|ab|a,ab|TextBox:name,TextBox:name,TextBox:name|2|axb 2|axb|[] 2|2");
  Glimmet::Script::SetErrorFunction(nullptr);
}

}  // namespace
