// Handlers that destroy, change or fail in the middle of the engine's own
// work: a setter that passes its value to a part first, a control made and
// unmade modal, a switch of desktops (each form), a scheme's desktop loaded,
// an effect attached and detached. The work looks at what the handlers did
// before it goes on: what they destroyed is not made modal, active, listed
// or adopted, and what they changed is followed. A handler that only fails
// leaves the work as a twin whose handler passes, whether a script made the
// call or the engine itself did, and its failure reaches the caller.
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "ArmatureFixtures.h"
#include "GlimmetArmatureUI.h"
#include "GlimmetComboBox.h"
#include "GlimmetDesktop.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"

namespace {

using Glimmet::UISystem;

// What the handler does once armed: nothing, fail, the case's change, or
// the change and then fail.
struct Way {
  const char* how;
  bool changes;
  bool fails;
};
const Way kWays[] = {
    {"pass", false, false}, {"fail", false, true}, {"change", true, false}, {"change fail", true, true}};

const char kHandlerFails[] = "the handler fails";

// Every case's script stands on these: Handler is what the case subscribes,
// Note logs a combo box's selection changes.
const char kPrelude[] = R"(
  ui = UISystem.Instance()
  log, armed = '', false
  function Handler()
    if not armed then return end
    armed = false
    if how:find('change') then Change() end
    if how:find('fail') then error('the handler fails') end
  end
  function Note(args)
    local change = UIComboboxSelectChangedEventArgs(args)
    log = log .. change.m_OldValue .. '>' .. change.m_NewValue .. ';'
  end
  function NewDesktop(name)
    local d = ui:CreateControl('Desktop'); d:SetSize(800, 600); d.Name = name; ui:AddDesktop(d)
    return d
  end
  function NamedAmong(parent, name)
    for i = 0, parent:GetVisualChildrenCount() - 1 do
      if parent:GetVisualChild(i).Name == name then return true end
    end
    return false
  end
  function Alive(control) return (pcall(function() return control.Name end)) end
)";

const char kScheme[] = R"(<UISystem><Desktop Name="title" Size="W:800 H:600">
  <Label UID="lab" Size="W:100 H:30" Text="hello"><Events>
    <Event Name="Visual::LoadedEvent" Subscriber="Handler"/></Events></Label>
</Desktop></UISystem>)";

struct Case {
  std::string name;
  // Sets up, and defines Change (what a changing handler does), Act (the
  // script's call) and Result.
  std::string script;
  // The same work called by the engine itself, outside any script call;
  // null for work only scripts start.
  std::function<void(UISystem&)> engine;
  // Result() after a handler that passes or only fails, and after one that
  // makes the change (empty: the case has none).
  std::string whole;
  std::string changed;
};

Glimmet::UIControl* Target(UISystem& ui) { return ui.FindControl("target"); }

// A Pick setter that tells its parts first, setting `pick` after `setup`:
// the part whose Pick handler runs is `part` (an expression of `c`).
Case PickCase(const std::string& type, const std::string& setup, const std::string& part, const std::string& pick) {
  return {"Pick of a " + type + ", passed to its parts first",
          "local c = ui:CreateControl('" + type + "'); c:SetSize(200, 150); c.UID = 'target'; held = c\n" + setup +
              "\nlocal part = " + part + "\npart:SubscribeScriptedProperty('Pick', 'Handler')\n" +
              "function Act() c.Pick = " + pick + " end\n" +
              "function Result() return tostring(c.Pick) .. ' ' .. tostring(part.Pick) end",
          [pick](UISystem& ui) { Target(ui)->SetPropertyValue("Pick", pick); }, pick + " " + pick, ""};
}

// A combo box of three items whose text box's Text handler changes the
// items as `change` does.
Case ComboCase(const std::string& what, const std::string& change, const std::string& changed) {
  return {"SelectedIndex of a combo box whose Text handler " + what,
          R"(local box = ComboBox(ui:CreateControl('ComboBox')); box:SetSize(200, 30); box.UID = 'target'; held = box
           for i = 1, 3 do local l = ui:CreateControl('Label'); l.Text = 'item ' .. i; box:AddChild(l) end
           box:GetInnerTextBox():SubscribeScriptedProperty('Text', 'Handler')
           box:SubscribeScriptedEvent('ComboBox::SelectedChangeEvent', 'Note')
           function Change() )" +
              change + R"( end
           function Act() box.SelectedIndex = 1 end
           function Result()
             local item = box:GetSelectedItem()
             return box.SelectedIndex .. ' ' .. tostring(item and item.Text) .. ' [' .. box.Text .. '] ' .. log
           end)",
          [](UISystem& ui) { dynamic_cast<Glimmet::ComboBox&>(*Target(ui)).SetSelectedIndex(1); },
          "1 item 2 [item 2] -1>1;", changed};
}

// A dialog in a panel on the shown desktop d; its Visibility handler runs
// as it shows or hides.
const char kDialog[] = R"(
  d = NewDesktop('main'); ui:SwitchToDesktop(d)
  local panel = ui:CreateControl('Panel'); panel:SetSize(400, 300); d:AddChild(panel)
  local dlg = ui:CreateControl('Panel'); dlg:SetSize(200, 100); dlg.Name = 'dlg'; dlg.UID = 'target'
  dlg.Visibility = 1; panel:AddChild(dlg)
  function Result()
    return 'modal ' .. tostring(d:IsHaveDoModal()) .. ', on the desktop ' .. tostring(NamedAmong(d, 'dlg')) ..
           ', alive ' .. tostring(Alive(dlg))
  end
)";

Case ModalCase(const std::string& what, const std::string& change) {
  return {"DoModal, whose Visibility handler " + what,
          std::string(kDialog) + "dlg:SubscribeScriptedProperty('Visibility', 'Handler')\n" +
              "function Change() " + change + " end\n" + "function Act() d:DoModal(dlg) end",
          [](UISystem& ui) { ui.GetActiveDesktop()->DoModal(Target(ui)); },
          "modal true, on the desktop true, alive true", "modal false, on the desktop false, alive false"};
}

// Desktops 'one' (shown) and 'two'; one's Visibility handler runs as the
// switch hides it.
Case SwitchCase(const std::string& form, const std::string& act, std::function<void(UISystem&)> engine) {
  return {"a switch " + form + ", the old desktop's Visibility handler destroying the new one",
          R"(local d1, d2 = NewDesktop('one'), NewDesktop('two'); ui:SwitchToDesktop(d1)
           d1:SubscribeScriptedProperty('Visibility', 'Handler')
           function Change() ui:DestroyControl(d2) end
           function Act() )" +
              act + R"( end
           function Result()
             local a = ui:GetActiveDesktop()
             return tostring(a and a.Name) .. ' ' .. tostring(a and a.Visibility) .. ', one ' .. d1.Visibility ..
                    ', listed ' .. ui:GetDesktopCount()
           end)",
          std::move(engine), "two 0, one 2, listed 2", "nil nil, one 2, listed 1"};
}

// The hero armature on a desktop, and an effect fx to hang on its bone.
const char kArmatures[] = R"(
  local d = NewDesktop('main'); ui:SwitchToDesktop(d)
  hero = ArmatureUI(ui:CreateControl('ArmatureUI')); hero.UID = 'hero'; d:AddChild(hero)
  assert(hero:SetPath(FOLDER) and hero:LoadArmature('hero'))
  fx = ArmatureUI(ui:CreateControl('ArmatureUI')); fx.Name = 'fx'; fx.UID = 'target'
  assert(fx:SetPath(FOLDER) and fx:LoadArmature('fx'))
)";

Glimmet::ArmatureUI& Hero(UISystem& ui) { return dynamic_cast<Glimmet::ArmatureUI&>(*ui.FindControl("hero")); }
Glimmet::ArmatureUI* Effect(UISystem& ui) { return dynamic_cast<Glimmet::ArmatureUI*>(Target(ui)); }

std::vector<Case> Cases() {
  return {
      PickCase("ScrollablePanel", "", "c:GetVisualChild(0)", "false"),
      // Its container takes no pick of its own until the panel gives one.
      PickCase("TouchScrollPanel", "c.Pick = false", "c:GetVisualChild(0)", "true"),
      PickCase("TreeView", "", "c:GetVisualChild(0)", "false"),
      PickCase("ListView",
               "for _ = 1, 2 do local page = ui:CreateControl('Panel'); page:SetSize(200, 150); c:AddChild(page) end",
               "c:GetVisualChild(0):GetVisualChild(0)", "false"),
      ComboCase("takes the first item out", "box:RemoveChild(box:GetLogicChild(0))", "0 item 2 [item 2] -1>0;"),
      ComboCase("puts an item in front",
                "local l = ui:CreateControl('Label'); l.Text = 'new'; box:AddChild(l); l:BringToBack()",
                "2 item 2 [item 2] -1>2;"),
      // The item it took out is not shown as chosen.
      ComboCase("takes the item out", "box:RemoveChild(box:GetLogicChild(1))", "-1 nil [] "),
      ModalCase("destroys the dialog", "ui:DestroyControl(dlg)"),
      ModalCase("destroys the dialog's panel", "ui:DestroyControl(panel)"),
      {"UndoModal, whose Visibility handler makes the dialog modal again",
       std::string(kDialog) + R"(d:DoModal(dlg)
         dlg:SubscribeScriptedProperty('Visibility', 'Handler')
         function Change() d:DoModal(dlg) end
         function Act() d:UndoModal() end)",
       // Undone, the dialog had nothing but the desktop left to hold it.
       [](UISystem& ui) { ui.GetActiveDesktop()->UndoModal(); }, "modal false, on the desktop false, alive false",
       "modal true, on the desktop true, alive true"},
      SwitchCase("to a desktop", "ui:SwitchToDesktop(d2)",
                 [](UISystem& ui) { ui.SwitchToDesktopObject(ui.GetDesktop("two")); }),
      SwitchCase("by name", "ui:SwitchToDesktop('two')", [](UISystem& ui) { ui.SwitchToDesktopByName("two"); }),
      SwitchCase("by index", "ui:SwitchToDesktop(1)", [](UISystem& ui) { ui.SwitchToDesktop(1); }),
      {"a scheme whose desktop's Loaded handler destroys it",
       R"(function Change()
            local c = ui:FindControl('lab')
            while c:GetLogicParent() do c = c:GetLogicParent() end
            ui:DestroyControl(c)
          end
          function Act() ui:LoadSchemeXMLFromMemory(SCHEME) end
          function Result()
            local a = ui:GetActiveDesktop()
            return 'listed ' .. ui:GetDesktopCount() .. ', active ' .. tostring(a and a.Name)
          end)",
       [](UISystem& ui) { ui.LoadSchemeXMLFromMemory(kScheme); }, "listed 1, active title", "listed 0, active nil"},
      {"an effect placed on a bone, whose Translate handler destroys it",
       std::string(kArmatures) + R"(fx:SetTranslate(-7, -7)
         fx:SubscribeScriptedProperty('Translate', 'Handler')
         function Change() ui:DestroyControl(fx) end
         function Act() hero:AttachEffect('body', fx, false) end
         function Result() return tostring(NamedAmong(hero, 'fx')) .. ' ' .. tostring(Alive(fx)) end)",
       [](UISystem& ui) { Hero(ui).AttachEffectEx("body", Effect(ui), false); }, "true true", "false false"},
      {"an effect that follows a bone, detached; its Scale handler runs",
       std::string(kArmatures) + R"(hero:AttachEffect('body', fx, true)
         fx:SubscribeScriptedProperty('Scale', 'Handler')
         function Act() hero:DetachEffect(fx) end
         -- The detached effect leaves its bone's sprite at the next frame,
         -- and nothing holds it then.
         function Result() ui:PreUpdate(0); return tostring(Alive(fx)) end)",
       [](UISystem& ui) { Hero(ui).DetachEffect(Effect(ui)); }, "false", ""},
  };
}

class WorkAfterHandlers : public GlimmetTest::ArmatureFolderFixture {};

TEST_F(WorkAfterHandlers, TheWorkLooksAtWhatItsHandlersDidAndCompletesPastTheirFailure) {
  const std::string folder = WriteFolder("hero", GlimmetTest::kHeroAndEffectSkeleton);
  for (const Case& c : Cases()) {
    for (const Way& way : kWays) {
      if (way.changes && c.changed.empty()) continue;
      for (const bool byEngine : {false, true}) {
        if (byEngine && !c.engine) continue;
        SCOPED_TRACE(c.name + ", the handler: " + way.how +
                     (byEngine ? ", called by the engine" : ", a script's call"));
        UISystem ui;
        lua_State* L = ui.GetLuaState();
        ASSERT_EQ(RunChunk(L, std::string("how = '") + way.how + "' FOLDER = [[" + folder + "]] SCHEME = [[" + kScheme +
                                  "]]"),
                  "");
        ASSERT_EQ(RunChunk(L, kPrelude), "");
        ASSERT_EQ(RunChunk(L, c.script), "");
        // The reports of the failures are not wanted here.
        testing::internal::CaptureStderr();
        std::string error;
        ASSERT_EQ(RunChunk(L, "armed = true"), "");
        if (byEngine) {
          try {
            c.engine(ui);
          } catch (const std::exception& e) {
            error = e.what();
          }
        } else {
          error = ResultOf(L, "local ok, err = pcall(Act) __result = ok and '' or tostring(err)");
        }
        ASSERT_EQ(RunChunk(L, "armed = false"), "");
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(error.find(kHandlerFails) != std::string::npos, way.fails) << error;
        EXPECT_EQ(ResultOf(L, "__result = Result()"), way.changes ? c.changed : c.whole);
        ASSERT_EQ(RunChunk(L, "held, hero, fx = nil, nil, nil"), "");
      }
    }
  }
}

}  // namespace
