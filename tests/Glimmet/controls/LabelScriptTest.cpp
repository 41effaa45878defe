// Label and Button as a game script sees them: loaded from a scheme text,
// a click handler named in the layout counting clicks into a label, and
// what only the binding shows (nil brushes, enumeration constants, a value
// of the wrong kind).
#include <gtest/gtest.h>

#include <string>

#include "GlimmetFont.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"

namespace {

TEST(LabelScript, AClickHandlerOfTheLayoutCountsIntoALabel) {
  Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
  Glimmet::UISystem ui;
  lua_State* L = ui.GetLuaState();
  EXPECT_EQ(ResultOf(L, R"(
    Handlers = {clicks = 0}
    function Handlers:OnClick(args)
      self.clicks = self.clicks + 1
      UISystem.Instance():FindControl("count").Text = "clicked " .. self.clicks
    end
    local ui = UISystem.Instance()
    ui:LoadSchemeXMLFromMemory([[
      <UISystem>
        <Desktop Name="main" Size="W:1024 H:768">
          <Label UID="count" Size="W:200 H:20" Text="clicked 0"/>
          <Button UID="go" Size="W:100 H:40" Margin="L:100 T:100 R:0 B:0" Text="Go"
                  NormalBrush="GlimmetSystem.Red">
            <Events><Event Name="Button::ClickEvent" Subscriber="Handlers:OnClick"/></Events>
          </Button>
        </Desktop>
      </UISystem>]])
    local desktop = ui:GetDesktop("main")
    desktop:Update(0)
    desktop:HandleMouseMove(150, 120)
    desktop:HandleMouseDown(Mouse.LeftButton)
    desktop:HandleMouseUp(Mouse.LeftButton)

    local label, button = ui:FindControl("count"), ui:FindControl("go")
    local seen = {label.Text, class_info(button).name, tostring(button.NormalBrush ~= nil)}
    button.NormalBrush = nil
    table.insert(seen, tostring(button.NormalBrush))
    label.TextAlignStyle = TextFormat.BottomRight
    table.insert(seen, tostring(label.TextAlignStyle))
    local ok, message = pcall(function() label.Text = {} end)
    table.insert(seen, tostring(ok) .. " " .. tostring(string.find(message, "No matching overload found", 1, true) ~= nil))
    __result = table.concat(seen, "|")
  )"),
            "clicked 1|Button|true|nil|68|false true");
  Glimmet::Script::SetErrorFunction(nullptr);
}

// A font name of no font sets no font on every text control (the default
// font draws), whatever font it had, and names the name and the script's
// line on standard error.
TEST(LabelScript, AFontNameOfNoFontLeavesNoFontAndIsNamed) {
  Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
  Glimmet::UISystem ui;
  ASSERT_NE(ui.CreateFreeTypeFont("sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, true, 16), nullptr);
  lua_State* L = ui.GetLuaState();
  testing::internal::CaptureStderr();
  const std::string result = ResultOf(L, R"(
    local ui = UISystem.Instance()
    local desktop = ui:CreateControl('Desktop')  -- holds what it makes
    ui:AddDesktop(desktop)
    local seen = {}
    local setters = {
      {'Label', 'SetFont', 'Font'}, {'Button', 'SetFont', 'Font'}, {'CheckBox', 'SetFont', 'Font'},
      {'TextBox', 'SetFont', 'Font'}, {'TextElement', 'SetFont', 'Font'}, {'HScrollText', 'SetFont', 'Font'},
      {'ItemCell', 'SetTextFont', 'TextFont'}, {'ItemCell', 'SetItemNumFont', 'ItemNumFont'},
    }
    for _, s in ipairs(setters) do
      local control = ui:CreateControl(s[1])
      desktop:AddChild(control)
      control[s[2]](control, 'sans')
      local before = control[s[3]] and control[s[3]].Name or 'none'
      control[s[2]](control, 'Sans Bold')
      seen[#seen + 1] = s[1] .. ' ' .. before .. '>' .. tostring(control[s[3]])
    end
    __result = table.concat(seen, ' ')
  )");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result,
            "Label sans>nil Button sans>nil CheckBox sans>nil TextBox sans>nil TextElement sans>nil "
            "HScrollText sans>nil ItemCell sans>nil ItemCell sans>nil");
  // Once for the line that names it, however many controls pass there.
  EXPECT_EQ(err, "test:16: warning: no font 'Sans Bold'; the default font stands in\n");
}

// A text a script hands the engine that holds bytes which are no UTF-8 (a
// name cut by bytes, then given a suffix) keeps what follows them, each bad
// byte shown as U+FFFD, whichever setter takes it; a font measures it as it
// draws it.
TEST(LabelScript, EveryTextSetterKeepsWhatFollowsABadByte) {
  Glimmet::UISystem ui;
  Glimmet::IFont* font = ui.CreateFreeTypeFont("sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, true, 16);
  ASSERT_NE(font, nullptr);
  font->Load();
  lua_State* L = ui.GetLuaState();
  EXPECT_EQ(ResultOf(L, R"(
    local ui = UISystem.Instance()
    local desktop = ui:CreateControl('Desktop')  -- holds what it makes
    ui:AddDesktop(desktop)
    local cut = 'ab' .. ('\228\184\173\230\150\135'):sub(1, 4) .. 'cd'
    local function made(class)
      local control = ui:CreateControl(class)
      desktop:AddChild(control)
      return control
    end
    local function property(class, name)
      return function()
        local control = made(class)
        control[name] = cut
        return control[name]
      end
    end
    local setters = {
      {'Label.Text', property('Label', 'Text')},
      {'Button.Text', property('Button', 'Text')},
      {'TextBox.Text', property('TextBox', 'Text')},
      {'Label.TextMask', property('Label', 'TextMask')},
      {'TextElement.Text', property('TextElement', 'Text')},
      {'HScrollText.Text', property('HScrollText', 'Text')},
      {'ItemCell.Text', property('ItemCell', 'Text')},
      {'ComboBox.Text', property('ComboBox', 'Text')},
      {'TabPage.TabItemText', property('TabPage', 'TabItemText')},
      {'UIControl.ToolTipText', property('Panel', 'ToolTipText')},
      {'SetPropertyValue', function()
        local control = made('Label')
        control:SetPropertyValue('Text', cut)
        return control:GetPropertyValue('Text')
      end},
      {'CombinedElement:AddText', function()
        return CombinedElement(made('CombinedElement')):AddText(cut, QuadColor(), nil).Text
      end},
    }
    local seen = {}
    for _, s in ipairs(setters) do
      local got = s[2]()
      if got ~= 'ab\228\184\173\239\191\189cd' then
        seen[#seen + 1] = string.format('%s reads %q', s[1], got)
      end
    end
    __result = table.concat(seen, '; ')
  )"),
            "");
  const std::string cut = "ab\xE4\xB8\xAD\xE6\x96" "cd";
  EXPECT_EQ(font->GetTextExtent(cut, 1.0f), font->GetTextExtent(u"ab\u4E2D\uFFFD\uFFFDcd", 1.0f));
  EXPECT_GT(font->GetTextExtent(cut, 1.0f), font->GetTextExtent(std::string("ab\xE4\xB8\xAD"), 1.0f));
}

}  // namespace
