// UIControl as scripts see it: layout driven by property texts, the
// alignment constants, a script handler that drops its own control, and
// what has no script form.
#include <gtest/gtest.h>

#include <string>

#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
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
