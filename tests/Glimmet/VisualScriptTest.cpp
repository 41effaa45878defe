// Visual as scripts see it: what only the binding shows (overloads,
// references to the engine's own values, virtual setters, members without
// a script form, lifetimes).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GlimmetLuaScriptVM.h"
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

// A script gives back only the counts it took: one DecRefCount more is a
// script error that touches nothing, whoever else holds the visual, and
// another state cannot give back this state's counts.
TEST_F(VisualScriptTest, AScriptGivesBackOnlyTheCountsItTook) {
  visual->AddChildDefault(a.Get());
  const int held = a->GetRefCount();
  EXPECT_EQ(Result(R"(
    a:IncRefCount() a:IncRefCount()
    a:DecRefCount() a:DecRefCount()
    local ok, err = pcall(a.DecRefCount, a)
    local never = select(2, pcall(b.DecRefCount, b))
    __result = tostring(ok) .. ' ' .. err .. ' | ' .. never
  )"),
            "false std::runtime_error: 'Visual:DecRefCount: this script holds no count of the Visual to give back "
            "(only counts it took with IncRefCount)' | std::runtime_error: 'Visual:DecRefCount: this script holds "
            "no count of the Visual to give back (only counts it took with IncRefCount)'");
  EXPECT_EQ(a->GetRefCount(), held);
  EXPECT_EQ(a->GetVisualParent(), visual.Get());

  ASSERT_EQ(Result("a:IncRefCount() __result = ''"), "");
  const std::unique_ptr<lua_State, void (*)(lua_State*)> other(Glimmet::CreateLuaState(), &lua_close);
  Glimmet::Script::Push(other.get(), static_cast<Visual*>(a.Get()));
  lua_setglobal(other.get(), "a");
  EXPECT_NE(ResultOf(other.get(), "a:DecRefCount()").find("holds no count"), std::string::npos);
  EXPECT_EQ(a->GetRefCount(), held + 1);
  EXPECT_EQ(Result("a:DecRefCount() __result = 'given back'"), "given back");
  EXPECT_EQ(a->GetRefCount(), held);
}

// The counts a state took and did not give back are given back as it
// closes: nothing the scripts of a closed state pinned stays for good, and
// a visual only such a count held goes with it.
TEST_F(VisualScriptTest, CountsLeftTakenGoBackWhenTheirStateCloses) {
  const int held = a->GetRefCount();
  const int live = Visual::GetTotalCount();
  Visual* pinned = QuadVisual::Make("pinned");  // held by nothing
  {
    const std::unique_ptr<lua_State, void (*)(lua_State*)> other(Glimmet::CreateLuaState(), &lua_close);
    Glimmet::Script::Push(other.get(), static_cast<Visual*>(a.Get()));
    lua_setglobal(other.get(), "a");
    Glimmet::Script::Push(other.get(), pinned);
    lua_setglobal(other.get(), "pinned");
    ASSERT_EQ(ResultOf(other.get(), "a:IncRefCount() a:IncRefCount() a:DecRefCount() __result = ''"), "");
    ASSERT_EQ(ResultOf(other.get(), "pinned:IncRefCount() pinned:IncRefCount() __result = ''"), "");
    EXPECT_EQ(a->GetRefCount(), held + 1);
    EXPECT_EQ(Visual::GetTotalCount(), live + 1);
  }
  EXPECT_EQ(a->GetRefCount(), held);
  EXPECT_EQ(Visual::GetTotalCount(), live);
}

// A count taken of a visual the engine destroyed anyway is not owed to a
// new visual that happens to take its address.
TEST_F(VisualScriptTest, CountsOfADestroyedVisualAreNotOwedToItsSuccessor) {
  ASSERT_EQ(Result("a:IncRefCount() __result = ''"), "");
  Visual* raw = a.Get();
  a = nullptr;
  raw->DeleteSelf();  // the engine ends it whatever its counts
  EXPECT_NE(Result("a:DecRefCount()").find("destroyed object"), std::string::npos);
  RefPointer<QuadVisual> next = QuadVisual::Make("next");
  SetGlobal("n", next.Get());
  EXPECT_NE(Result("n:DecRefCount()").find("holds no count"), std::string::npos);
  EXPECT_EQ(next->GetRefCount(), 1);
}

TEST_F(VisualScriptTest, AVisualTheEngineDestroyedRaisesAScriptError) {
  ASSERT_EQ(Result("v:AddChild(a); child = v:GetVisualChild(0); __result = child.Name"), "a");
  a = nullptr;
  visual->RemoveAllChildren();
  EXPECT_NE(Result("__result = child.Name").find("Trying to use a destroyed object of class 'Visual'"),
            std::string::npos);
}

}  // namespace
