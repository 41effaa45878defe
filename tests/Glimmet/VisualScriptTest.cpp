// Visual as scripts see it: what only the binding shows (overloads,
// references to the engine's own values, virtual setters, members without
// a script form, lifetimes).
#include <gtest/gtest.h>

#include <string>

#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "QuadVisual.h"
#include "ScriptCall.h"

namespace {

using Corvane::RefPointer;
using EngineTest::QuadVisual;
using Glimmet::Visual;

// Counts the calls of its size setter.
class SizedVisual : public QuadVisual {
 public:
  void SetSizeValue(const Corvane::Size& size) override {
    ++sizeCalls;
    QuadVisual::SetSizeValue(size);
  }
  int sizeCalls = 0;
};

class VisualScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
    QuadVisual::Register(*Glimmet::UIControlManager::Instance());
    L = ui.GetLuaState();
    a = QuadVisual::Make("a");
    b = QuadVisual::Make("b");
    visual->AttachClassTables();
    SetGlobal("v", visual.Get());
    SetGlobal("a", a.Get());
    SetGlobal("b", b.Get());
  }
  void TearDown() override { Glimmet::Script::SetErrorFunction(nullptr); }

  void SetGlobal(const char* name, Visual* value) {
    Glimmet::Script::Push(L, value);
    lua_setglobal(L, name);
  }
  std::string Result(const std::string& code) { return ResultOf(L, code); }

  Glimmet::UISystem ui;
  lua_State* L = nullptr;
  RefPointer<SizedVisual> visual{new SizedVisual};
  RefPointer<QuadVisual> a, b;
};

TEST_F(VisualScriptTest, OverloadsChooseByTheirArguments) {
  EXPECT_EQ(Result(R"(
    v:AddChild(a)
    v:AddChild(b, false)
    v:AddChild(v)
    v:AddChild(nil)
    local order = v:GetVisualChild(0).Name .. v:GetVisualChild(1).Name .. v:GetVisualChildrenCount()
    v:SetSkew(Degree(30), Degree(10))
    local degrees = string.format('%.1f %.1f', v.Skew.x, v.Skew.y)
    v:SetRotation(Radian(math.pi / 2))
    __result = order .. ' ' .. degrees .. ' ' .. string.format('%.1f', v.Skew.x) .. ' ' ..
               v:GetVisualChild('a').Name .. ' ' .. tostring(v:SetUIStoryBoard('No.Such'))
  )"),
            "ba2 30.0 10.0 90.0 a nil");
}

TEST_F(VisualScriptTest, GettersByReferenceShowTheCurrentValueAndCannotChangeIt) {
  EXPECT_EQ(Result(R"(
    local t = v.Translate
    v:SetTranslate(3, 4)
    local ok = pcall(function() t.x = 9 end)
    __result = t.x .. ' ' .. t.y .. ' ' .. tostring(ok)
  )"),
            "3 4 false");
}

TEST_F(VisualScriptTest, SizeAssignmentRunsTheClassesOwnSetter) {
  ASSERT_EQ(Result("v.Size = Size(20, 30); v:SetSize(5, 6); v.Width = 7; __result = v.Height"), "6");
  EXPECT_EQ(visual->sizeCalls, 3);
  EXPECT_EQ(visual->GetSize(), Corvane::Size(7, 6));
}

TEST_F(VisualScriptTest, ChildIteratorsHaveNoScriptForm) {
  EXPECT_NE(Result("v:GetVisualChildrenBegin()").find("Trying to use unregistered class"), std::string::npos);
  EXPECT_NE(Result("v:GetVisualChildrenREnd()").find("Trying to use unregistered class"), std::string::npos);
}

TEST_F(VisualScriptTest, AVisualTheEngineDestroyedRaisesAScriptError) {
  ASSERT_EQ(Result("v:AddChild(a); child = v:GetVisualChild(0); __result = child.Name"), "a");
  a = nullptr;
  visual->RemoveAllChildren();
  EXPECT_NE(Result("__result = child.Name").find("Trying to use a destroyed object of class 'Visual'"),
            std::string::npos);
}

}  // namespace
