// The elements as a game script sees them: a row loaded from a scheme and
// filled by the adds (a nil font, both AddBrush forms, nil controls), a
// script value shown and held by reference, and the raw address that has no
// script form but nil.
#include <gtest/gtest.h>

#include <string>

#include "GlimmetAddressData.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"

namespace {

// The chunk loads its scheme through the script's own call, so the XML sits in a Lua long string.
// The tests lean on these values: Space="2" reads back as 2.00, Interval="1" takes two updates of
// 0.5, and the UIDs are what FindControl is given.
const char kScheme[] = R"(
    local ui = UISystem.Instance()
    ui:LoadSchemeXMLFromMemory([[
      <UISystem>
        <Desktop Name="main" Size="W:400 H:300">
          <CombinedElement UID="row" Space="2" Alignment="Top"/>
          <ScriptAddressData UID="clicks" Interval="1" Margin="L:0 T:50 R:0 B:0"/>
          <MemoryAddressData UID="memory" DDXType="Real"/>
        </Desktop>
      </UISystem>]])
)";

// gtest builds a new fixture for each test, so each starts from its own UISystem and a freshly
// loaded scheme, whatever the test before did to the controls.
class ElementScript : public ::testing::Test {
 protected:
  void SetUp() override {
    Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
    // RunChunk gives an empty text on success. A fatal failure here makes gtest skip the test
    // body, so no test runs against a half-loaded desktop.
    ASSERT_EQ(RunChunk(L, kScheme), "");
  }
  // Runs before the members are destroyed, so the handler is taken off while the UISystem and its
  // Lua state still exist.
  void TearDown() override { Glimmet::Script::SetErrorFunction(nullptr); }

  Glimmet::UISystem ui;
  // Members are initialised in the order they are declared: ui has to stay above L, which is read
  // from it.
  lua_State* L = ui.GetLuaState();
};

// The count of 4 is the tab element and the text "Hi" that AddText makes of "\tHi", plus the two
// brush elements. The nil control and nil image add nothing. A conversion to a class the object
// does not have gives nil, hence "nil nil".
TEST_F(ElementScript, ARowFilledByAScript) {
  EXPECT_EQ(ResultOf(L, R"(
    local ui = UISystem.Instance()
    local row = CombinedElement(ui:FindControl("row"))
    local seen = {tostring(row.Alignment == Alignment.Top), string.format("%.2f", row.Space)}
    -- A nil font is no font: the tab without one advances 40.
    local text = row:AddText("\tHi", QuadColor(), nil)
    table.insert(seen, class_info(text).name .. ":" .. text.Text)
    table.insert(seen, tostring(text.Font))
    -- The two forms reach the two operations.
    local byNumbers = row:AddBrush(nil, 20, 10)
    local bySize = row:AddBrush(nil, Size(30, 12))
    table.insert(seen, class_info(byNumbers).name .. " " .. byNumbers.Size.Width .. "x" .. byNumbers.Size.Height)
    table.insert(seen, bySize.Size.Width .. "x" .. bySize.Size.Height)
    table.insert(seen, tostring(row:AddUIControl(nil)))
    table.insert(seen, tostring(row:AddImage(nil)))
    table.insert(seen, tostring(row:GetLogicChildrenCount()))
    -- A row is no text element; its text is one.
    table.insert(seen, tostring(TextElement(row)) .. " " .. tostring(CombinedElement(text)))
    table.insert(seen, tostring(TextElement(text) ~= nil))
    __result = table.concat(seen, "|")
  )"),
            "true|2.00|TextElement:Hi|nil|BrushElement 20x10|30x12|nil|nil|4|nil nil|true");
}

// The first half second leaves Text empty, so the expected string opens with a bar; the second
// completes the interval and shows 42. No update follows, so the later addresses never reach Text,
// and "set" stays as written.
TEST_F(ElementScript, AScriptValueIsShownAfterOneIntervalAndHeldByReference) {
  EXPECT_EQ(ResultOf(L, R"(
    local ui = UISystem.Instance()
    local desktop = ui:GetDesktop("main")
    local clicks = ScriptAddressData(ui:FindControl("clicks"))
    clicks.Address = 42
    desktop:Update(0.5)
    local seen = {clicks.Text}
    desktop:Update(0.5)
    table.insert(seen, clicks.Text)
    local t = {}
    clicks.Address = t
    table.insert(seen, tostring(rawequal(clicks.Address, t)))
    clicks.Address = nil
    table.insert(seen, tostring(clicks.Address))
    -- A shown value answers as the text element it is.
    clicks.Text = "set"
    clicks.TextColor = QuadColor()
    clicks:SetFont("no such font")
    table.insert(seen, clicks.Text .. " " .. tostring(clicks.Font))
    clicks.DDXType = DDXTYPE.DDX_BOOL
    clicks.Pause = true
    table.insert(seen, tostring(clicks.DDXType) .. " " .. tostring(clicks.Pause) .. " " .. clicks.Interval)
    __result = table.concat(seen, "|")
  )"),
            "|42|true|nil|set nil|3 true 1");
}

// The pcall keeps the refused table from ending the chunk, so its message can be examined. Text is
// empty here, which is why the last field is just "Real".
TEST_F(ElementScript, ARawAddressHasNoScriptFormButNil) {
  EXPECT_EQ(ResultOf(L, R"(
    local memory = MemoryAddressData(UISystem.Instance():FindControl("memory"))
    memory.Address = nil
    local ok, message = pcall(function() memory.Address = {} end)
    __result = tostring(memory.Address) .. "|" .. tostring(ok) .. " " ..
               tostring(string.find(message, "No matching overload found", 1, true) ~= nil) .. "|" ..
               memory.Text .. memory:GetPropertyValue("DDXType")
  )"),
            "nil|false true|Real");
  // An address the engine set reads as an error, never as a value.
  auto* memory = dynamic_cast<Glimmet::MemoryAddressData*>(ui.FindControl("memory"));
  ASSERT_NE(memory, nullptr);
  float value = 1.5f;
  // The element now points at a local of this test, while ui lives on until the fixture is
  // destroyed. The last chunk clears the address before the local goes.
  memory->SetAddress(&value);
  const std::string read = ResultOf(L, R"(
    local ok, message = pcall(function() return MemoryAddressData(UISystem.Instance():FindControl("memory")).Address end)
    __result = tostring(ok) .. " " .. message)");
  EXPECT_NE(read.find("false"), std::string::npos) << read;
  // Checking the message as well as the false tells this refusal apart from some other script
  // error, such as a control not found.
  EXPECT_NE(read.find("Trying to use unregistered class"), std::string::npos) << read;
  // Scripts can clear it.
  EXPECT_EQ(RunChunk(L, R"(MemoryAddressData(UISystem.Instance():FindControl("memory")).Address = nil)"), "");
  EXPECT_EQ(memory->GetAddress(), nullptr);
}

}  // namespace
