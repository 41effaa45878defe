// A script handler that fails in the middle of the engine's own work: the
// failure reaches the caller as before, and the work around it is done as
// when the handler does not fail. The setters of every class (each row that
// tells its observers, with the class's events), then the lists of handlers
// and callbacks the engine walks, each through a real script.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CorvaneException.h"
#include "GlimmetControlManager.h"
#include "GlimmetUIControl.h"
#include "GlimmetUIEvent.h"
#include "GlimmetUIProperty.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"

namespace {

using Corvane::RefPointer;
using Glimmet::UIControl;

// Texts to set a row of each kind to, tried in turn until one changes the
// value a new control has.
const std::map<std::string, std::vector<const char*>> kTextsByKind = {
    {"Bool", {"true", "false"}},
    {"Int", {"3", "1", "0"}},
    {"Real", {"0.5", "3", "0"}},
    {"String", {"ab", ""}},
    {"Vector2", {"X:3 Y:4", "X:0 Y:0"}},
    {"Size", {"W:30 H:20", "W:0 H:0"}},
    {"Rect", {"L:1 T:2 R:3 B:4", "L:0 T:0 R:0 B:0"}},
    {"Color", {"0xff00ff00", "0xffffffff"}},
    {"QuadColor", {"0xff00ff00", "0xffffffff"}},
    {"Visibility", {"Hidden", "Visible"}},
    {"HorizontalLayout", {"Right", "Left"}},
    {"VerticalLayout", {"Bottom", "Top"}},
    {"Alignment", {"Top", "Bottom", "Center"}},
    {"Orientation", {"Vertical", "Horizontal"}},
    {"ItemDirection", {"Up", "Down", "Horizontal", "Vertical"}},
    {"MenuItemRole", {"TopLevelHeader", "SubMenuItem"}},
    {"DockType", {"Left", "Top"}},
    {"StepOrientation", {"Right2Left", "Left2Right"}},
    {"TextAlignStyle", {"TopLeft", "MiddleCenter"}},
    {"DDXType", {"Real", "Int"}},
    {"Brush", {"GlimmetSystem.Red", "GlimmetSystem.Blue"}},
};

const char kNothingThrown[] = "(nothing thrown)";

// Rows whose value two controls cannot both take: a UID is the one
// control's that has it.
bool Skipped(const std::string& row) { return row == "UID"; }

// Everything a control shows of itself and of its parts: each row's text,
// then the flag word (read after the rows, which refresh the texts they
// keep), its children's the same way.
std::string StateOf(const Glimmet::Visual& visual) {
  std::string out;
  if (const Glimmet::UIPropertyTable* table = visual.GetPropertyTable())
    for (const auto& entry : table->Entries()) out += entry.first + "=" + entry.second->Get(&visual) + "\n";
  out += "flags " + std::to_string(visual.GetFlags()) + "\n";
  for (auto it = visual.GetVisualChildrenBegin(); it != visual.GetVisualChildrenEnd(); ++it)
    out += "{\n" + StateOf(**it) + "}\n";
  return out;
}

// The lines of `a` that `b` lacks, and the other way round: what a failure
// names.
std::string Difference(const std::string& a, const std::string& b) {
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      out.push_back(text.substr(start, end - start));
    return out;
  };
  const std::vector<std::string> left = lines(a), right = lines(b);
  std::string out;
  for (size_t i = 0; i < left.size() || i < right.size(); ++i) {
    const std::string l = i < left.size() ? left[i] : "", r = i < right.size() ? right[i] : "";
    if (l != r) out += "  " + l + "  |  " + r + "\n";
  }
  return out;
}

std::string KindOf(const Glimmet::UIProperty& property) {
  const auto* bound = dynamic_cast<const Glimmet::BoundUIProperty*>(&property);
  const Glimmet::UIPropertyOps* ops = bound ? bound->GetOperations() : nullptr;
  return ops && ops->kind && ops->set ? ops->kind : "";
}

class FailingHandlerWork : public ::testing::Test {
 protected:
  void SetUp() override {
    L = ui.GetLuaState();
    ASSERT_EQ(RunChunk(L, R"(
      function Pass() end
      function Fail() error('the handler fails') end
    )"),
              "");
  }
  RefPointer<UIControl> Make(const std::string& type, const char* handler) {
    RefPointer<UIControl> control(ui.CreateControl(type));
    EXPECT_TRUE(control) << type;
    if (!control) return control;
    for (const auto& entry : control->GetEventTable()->Entries()) control->SubscribeScriptedEvent(entry.first, handler);
    return control;
  }

  Glimmet::UISystem ui;
  lua_State* L = nullptr;
};

// For every row of every class that a setter writes: one control whose
// handlers (of that row, and of every event of the class) fail and one
// whose handlers do nothing, set alike. The failing one's set fails with
// the handler's error and leaves the control as the other: value, flags
// marked dirty, parts and children told.
TEST_F(FailingHandlerWork, EverySetterFinishesItsWorkWhenItsHandlersFail) {
  size_t rowsTold = 0;
  // The rows' own warnings (texts some classes read otherwise) and the
  // reports of the handlers' later failures are not wanted here.
  testing::internal::CaptureStderr();
  for (const char* type : Glimmet::UIControlManager::kControlTypeNames) {
    const RefPointer<UIControl> probe(ui.CreateControl(type));
    ASSERT_TRUE(probe) << type;
    for (const auto& entry : probe->GetPropertyTable()->Entries()) {
      const std::string& row = entry.first;
      const auto texts = kTextsByKind.find(KindOf(*entry.second));
      if (Skipped(row) || texts == kTextsByKind.end()) continue;
      for (const char* text : texts->second) {
        const RefPointer<UIControl> passing = Make(type, "Pass"), failing = Make(type, "Fail");
        const std::string before = passing->GetPropertyValue(row);
        passing->SubscribeScriptedProperty(row, "Pass");
        failing->SubscribeScriptedProperty(row, "Fail");
        passing->SetPropertyValue(row, text);
        if (passing->GetPropertyValue(row) == before) continue;
        // Taken now: the twins may share a group (radio buttons).
        const std::string expected = StateOf(*passing);
        std::string error = kNothingThrown;
        try {
          failing->SetPropertyValue(row, text);
        } catch (const Corvane::Exception& e) {
          error = e.what();
        }
        // A row whose setter tells nobody runs no handler.
        if (error == kNothingThrown) break;
        ++rowsTold;
        EXPECT_NE(error.find("the handler fails"), std::string::npos) << type << "." << row << ": " << error;
        EXPECT_EQ(Difference(StateOf(*failing), expected), "") << type << "." << row << " = " << text;
        break;
      }
    }
  }
  testing::internal::GetCapturedStderr();
  // The table reached the rows of every class.
  EXPECT_GT(rowsTold, 1000u);
}

// Lists of handlers and callbacks the engine walks, each with a handler
// that fails before others: the failure reaches the script that started
// the work (Act), and the rest of the work is done (Result). Handlers
// NoteA and NoteB log their letter; Fail fails.
TEST(FailingHandlerWalks, TheRestOfTheWalkIsDone) {
  struct Case {
    const char* name;
    const char* resources;  // for the interface's resource groups
    const char* script;     // defines Act and Result
    const char* result;
  } const cases[] = {
      {"the handlers of an event", "", R"(
        local box = ui:CreateControl('CheckBox'); held = box
        box:SubscribeScriptedEvent('CheckBox::CheckChangedEvent', 'Fail')
        box:SubscribeScriptedEvent('CheckBox::CheckChangedEvent', 'NoteA')
        function Act() box.Checked = true end
        function Result() return log .. tostring(box.Checked) end)",
       "a;true"},
      {"the observers of a property, and the setter's own work", "", R"(
        local panel = ui:CreateControl('Panel'); held = panel
        local a, b = ui:CreateControl('Label'), ui:CreateControl('Label')
        panel:AddChild(a); panel:AddChild(b)
        a:SubscribeScriptedProperty('Enable', 'Fail'); a:SubscribeScriptedProperty('Enable', 'NoteA')
        b:SubscribeScriptedProperty('Enable', 'Fail'); b:SubscribeScriptedProperty('Enable', 'NoteB')
        function Act() panel:SetEnable(false, true) end
        function Result()
          return log .. a.ShaderType .. b.ShaderType .. tostring(a.Enable) .. tostring(b.Enable)
        end)",
       "a;b;11falsefalse"},
      {"a style trigger's setters",
       R"(<Resource><Styles><Style Name="S" TargetType="Label"><Triggers><Trigger>
            <Conditions><Condition Property="Enable" Value="false" SourceName="This"/></Conditions>
            <Setters><Setter Property="TextColor" Value="0xff808080" TargetName="This"/>
              <Setter Property="Opacity" Value="0.5" TargetName="This"/></Setters>
          </Trigger></Triggers></Style></Styles></Resource>)",
       R"(
        local label = ui:CreateControl('Label'); held = label
        label.Style = 'S'
        label:SubscribeScriptedProperty('TextColor', 'Fail')
        function Act() label.Enable = false end
        function Result() return label.Opacity .. ' ' .. label.ShaderType end)",
       "0.5 1"},
      {"a key frame's setters",
       R"(<Resource><Group Name="G"><Storyboard Name="Set" TargetType="Visual">
            <KeyFrame KeyTime="0" InterpolationType="None"><Property Name="Opacity" Value="0.5"/>
              <Property Name="Tag" Value="7"/></KeyFrame>
          </Storyboard></Group></Resource>)",
       R"(
        local label = ui:CreateControl('Label'); held = label
        label:SubscribeScriptedProperty('Opacity', 'Fail')
        function Act() label:SetUIStoryBoard('G.Set') end
        function Result() return label.Opacity .. ' ' .. label.Tag end)",
       "0.5 7"},
      {"the storyboards that finished together",
       R"(<Resource><Group Name="G"><Storyboard Name="Once" TargetType="Visual">
            <KeyFrame KeyTime="0" InterpolationType="None"><Property Name="Tag" Value="1"/></KeyFrame>
          </Storyboard></Group></Resource>)",
       R"(
        local a, b = ui:CreateControl('Label'), ui:CreateControl('Label'); held = {a, b}
        local ia, ib = a:SetUIStoryBoard('G.Once'), b:SetUIStoryBoard('G.Once')
        ia:SubscribeScriptedEvent('StoryboardInstance::FinishedEvent', 'Fail')
        ia:SubscribeScriptedEvent('StoryboardInstance::FinishedEvent', 'NoteA')
        ib:SubscribeScriptedEvent('StoryboardInstance::FinishedEvent', 'Fail')
        ib:SubscribeScriptedEvent('StoryboardInstance::FinishedEvent', 'NoteB')
        function Act() ui:PreUpdate(0.1) end  -- both reach their end
        function Result() return tostring(log:find('a;') ~= nil) .. tostring(log:find('b;') ~= nil) end)",
       "truetrue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Glimmet::UISystem ui;
    if (*c.resources) {
      ASSERT_TRUE(ui.LoadResourceXMLFromMemory(c.resources));
    }
    lua_State* L = ui.GetLuaState();
    ASSERT_EQ(RunChunk(L, R"(
      ui = UISystem.Instance()
      log = ''
      function NoteA() log = log .. 'a;' end
      function NoteB() log = log .. 'b;' end
      function Fail() error('the handler fails') end
    )"),
              "");
    ASSERT_EQ(RunChunk(L, c.script), "");
    testing::internal::CaptureStderr();
    ASSERT_EQ(RunChunk(L, "ok, err = pcall(Act) err = tostring(err)"), "");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ResultOf(L, "__result = tostring(ok)"), "false");
    EXPECT_NE(ResultOf(L, "__result = err").find("the handler fails"), std::string::npos) << ResultOf(L, "__result = err");
    EXPECT_EQ(ResultOf(L, "__result = Result()"), c.result);
    ASSERT_EQ(RunChunk(L, "held = nil"), "");
  }
}

}  // namespace
