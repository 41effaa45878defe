// UIControl as scripts see it: layout driven by property texts, the
// alignment constants, a script handler that drops its own control, and
// what has no script form.
#include <gtest/gtest.h>

#include <string>

#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "RenderFakes.h"
#include "ScriptCall.h"
#include "TestControl.h"

namespace {

using Corvane::RefPointer;
using EngineTest::TestControl;

class UIControlScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
    TestControl::Register(*Glimmet::UIControlManager::Instance());
    L = ui.GetLuaState();
    parent = TestControl::Make("parent", 100, 40);
    // Only the parent holds the child: a script that removes it destroys it.
    TestControl* child = TestControl::Make("child", 10, 10);
    parent->AddChildDefault(child);
    Glimmet::Script::Push(L, static_cast<Glimmet::UIControl*>(parent.Get()));
    lua_setglobal(L, "p");
    Glimmet::Script::Push(L, static_cast<Glimmet::UIControl*>(child));
    lua_setglobal(L, "c");
  }
  void TearDown() override { Glimmet::Script::SetErrorFunction(nullptr); }

  std::string Result(const std::string& code) { return ResultOf(L, code); }

  Glimmet::UISystem ui;
  lua_State* L = nullptr;
  RefPointer<TestControl> parent;
};

TEST_F(UIControlScriptTest, AScriptLaysOutByPropertyTextAndReadsThePlace) {
  EXPECT_EQ(Result(R"(
    c:SetPropertyValue("HLayout", "Center")
    c:SetPropertyValue("VLayout", "Bottom")
    p:ForceLayout()
    local centred = c.LayoutPoint.x .. ',' .. c.LayoutPoint.y
    c.Horizontal = ControlLayout.H_RIGHT
    p:arrange()
    __result = centred .. ' ' .. c.LayoutPoint.x .. ' ' .. c:GetPropertyValue("HLayout") .. ' ' ..
               c.RenderSize.width .. ' ' .. tostring(c.Horizontal == ControlLayout.H_RIGHT)
  )"),
            "45,30 90 Right 10 true");
  EXPECT_NE(Result("c.RenderSize = Size(1, 1)").find("read only"), std::string::npos);
  EXPECT_NE(Result("c:Arrange()").find("error"), std::string::npos);
  EXPECT_NE(Result("c:GetLogicChildrenBegin()").find("Trying to use unregistered class"), std::string::npos);
}

TEST_F(UIControlScriptTest, ALayoutHandlerMayRemoveItsOwnControl) {
  const int live = Glimmet::Visual::GetTotalCount();
  EXPECT_EQ(Result(R"(
    calls = 0
    Handlers = {}
    function Handlers:OnLayout(args)
      calls = calls + 1
      local control = args.m_pControl
      control:GetLogicParent():RemoveChild(control)
    end
    c:SubscribeScriptedEvent("UIControl::LayoutEvent", "Handlers:OnLayout")
    c:arrange()
    local ok, message = pcall(function() return c.Name end)
    __result = calls .. ' ' .. p:GetLogicChildrenCount() .. ' ' .. tostring(ok) .. ' ' .. message
  )"),
            "1 0 false Trying to use a destroyed object of class 'UIControl'");
  EXPECT_EQ(Glimmet::Visual::GetTotalCount(), live - 1);
}

}  // namespace

// A pass that sets a property of a control (drawing sets a button's shader
// back and a radio button's background; a tree item's first measuring shows
// or hides its expander) tells that property's handlers, which may destroy
// the control, its parent, the desktop or every control. The pass ends with
// what went: nothing freed is read (the sanitizer run sees to that), the
// destroyed control reads as destroyed, and the next frame draws as usual.
class PassHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
    ui.SetRenderer(&renderer);
    L = ui.GetLuaState();
  }
  void TearDown() override {
    ui.SetRenderer(nullptr);
    Glimmet::Script::SetErrorFunction(nullptr);
  }

  Glimmet::UISystem ui;
  GlimmetTest::RecordingRenderer renderer;
  lua_State* L = nullptr;
};

TEST_F(PassHandlerTest, AHandlerThatDestroysWhatThePassSetsEndsThePassWithIt) {
  // Each case makes `control` inside `parent` (both on the desktop d) and
  // subscribes OnProp to its `property` on `watched`; `run` sets `armed`
  // and drives the pass that sets the property (a shader set by a script
  // goes back at the next rebuild of the background: a new width asks for
  // one).
  const struct {
    const char* name;
    const char* parent;
    const char* setUp;
    const char* run;
  } cases[] = {
      {"button shader", "Panel",
       "control = ui:CreateControl('Button'); watched = control; property = 'ShaderType'",
       "Frame(); control.ShaderType = 1; control.Width = 120; armed = true; Frame()"},
      {"scale button shader", "Panel",
       "control = ui:CreateControl('ScaleButton'); watched = control; property = 'ShaderType'",
       "Frame(); control.ShaderType = 1; control.Width = 120; armed = true; Frame()"},
      {"cooling button shader", "Panel",
       "control = ui:CreateControl('CoolingButton'); watched = control; property = 'ShaderType'",
       "Frame(); control.ShaderType = 1; control.Width = 120; armed = true; Frame()"},
      {"menu item shader", "Panel",
       "control = ui:CreateControl('MenuItem'); watched = control; property = 'ShaderType'",
       "Frame(); control.ShaderType = 1; control.Width = 120; armed = true; Frame()"},
      {"disabled button's brush", "Panel",
       "control = ui:CreateControl('Button'); watched = control; property = 'ShaderType'",
       "Frame(); control.DisableBrush = brush; control.Enable = false; armed = true; Frame()"},
      {"radio button background", "Panel",
       "control = ui:CreateControl('RadioButton'); control.UnSelectedBrush = brush; watched = control; "
       "property = 'Background'",
       "armed = true; Frame()"},
      {"script's background", "Panel",
       "control = ui:CreateControl('Label'); watched = control; property = 'Background'",
       "armed = true; pcall(function() control.Background = brush end); Frame()"},
      {"tree item in a panel", "Panel",
       "control = ui:CreateControl('TreeViewItem'); watched = control:GetInnerCheckBox(); property = 'Visibility'",
       "armed = true; Frame()"},
      {"tree item in a stack", "StackPanel",
       "control = ui:CreateControl('TreeViewItem'); watched = control:GetInnerCheckBox(); property = 'Visibility'",
       "armed = true; Frame()"},
      {"tree item in a tree", "TreeView",
       "control = ui:CreateControl('TreeViewItem'); watched = control:GetInnerCheckBox(); property = 'Visibility'",
       "armed = true; Frame()"},
      {"tree item in a pop-up menu", "PopupMenu",
       "control = ui:CreateControl('TreeViewItem'); watched = control:GetInnerCheckBox(); property = 'Visibility'",
       "armed = true; Frame()"},
  };
  for (const auto& c : cases) {
    for (const char* how : {"self", "parent", "desktop", "all"}) {
      SCOPED_TRACE(std::string(c.name) + ", destroying " + how);
      const std::string script = std::string(R"(
        ui = UISystem.Instance()
        how = ')") + how + R"('
        armed = false
        function Frame() ui:Update(0.02); ui:Render() end
        function OnProp(owner, property)
          if not armed then return end
          armed = false
          if how == 'all' then ui:DestroyAllControl() else ui:DestroyControl(target) end
          collectgarbage(); collectgarbage()
        end
        ui:DestroyAllControl()
        d = ui:CreateControl('Desktop'); d:SetSize(800, 600); ui:AddDesktop(d); ui:SwitchToDesktop(d)
        parent = ui:CreateControl(')" + c.parent + R"('); parent.Width = 400; parent.Height = 300; d:AddChild(parent)
        brush = brush or ui:CreateSolidColorBrush('pass', 'b', QuadColor())
        )" + c.setUp + R"(
        control.Width = 100; control.Height = 30; parent:AddChild(control)
        -- A sibling on either side of the parent, drawn and laid out by the same passes.
        for i = 1, 2 do local l = ui:CreateControl('Label'); l.Width = 20; l.Height = 20; parent:AddChild(l) end
        watched:SubscribeScriptedProperty(property, 'OnProp')
        target = (how == 'parent' and parent) or (how == 'desktop' and d) or control
        )" + c.run + R"(
        Frame()
        local gone = not pcall(function() return target.Width end)
        -- The game goes on: a new desktop draws.
        local e = ui:CreateControl('Desktop'); e:SetSize(800, 600); ui:AddDesktop(e); ui:SwitchToDesktop(e)
        local l = ui:CreateControl('Label'); l.Width = 10; l.Height = 10; e:AddChild(l)
        Frame()
        __result = tostring(gone) .. ' ' .. tostring(armed)
      )";
      EXPECT_EQ(ResultOf(L, script), "true false");
    }
  }
}
