// The desktop and the mouse cursor as scripts see them: script handlers of
// the desktop's drag events and of clicks log the input a script drives,
// one of them stopping the bubble; the members only the binding shows.
#include <gtest/gtest.h>

#include <string>

#include "DesktopFixture.h"
#include "GlimmetMouseCursor.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"

namespace {

using DesktopTest::DesktopFixture;

class DesktopScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
    L = f.ui.GetLuaState();
    Set("desktop", f.desktop.Get());
    Set("window", f.window);
    Set("button", f.button);
    Set("other", f.other);
  }
  void TearDown() override { Glimmet::Script::SetErrorFunction(nullptr); }
  // Controls as the script class of their nearest registered base.
  void Set(const char* name, Glimmet::UIControl* value) {
    Glimmet::Script::Push(L, value);
    lua_setglobal(L, name);
  }
  std::string Result(const std::string& code) { return ResultOf(L, code); }

  DesktopFixture f;
  lua_State* L = nullptr;
};

TEST_F(DesktopScriptTest, ScriptHandlersLogTheInputAScriptDrives) {
  EXPECT_EQ(Result(R"(
    log = {}
    Handlers = {}
    function Handlers:OnClick(args)
      local at = args:GetPosition(args.m_pControl)
      table.insert(log, "click " .. args.m_pControl.Name .. " from " .. args.m_pOriginalControl.Name ..
                        " at " .. at.x .. "," .. at.y)
      args.m_bHandled = true
    end
    function Handlers:OnWindowClick(args) table.insert(log, "window click") end
    function Handlers:OnDrop(args)
      table.insert(log, "drop " .. args.m_pSrcControl.Name .. " on " .. args.m_pDesControl.Name)
    end
    function Handlers:OnStart(args) table.insert(log, "start " .. args.m_pSrcControl.Name) end
    button:SubscribeScriptedEvent("UIControl::MouseClickEvent", "Handlers:OnClick")
    window:SubscribeScriptedEvent("UIControl::MouseClickEvent", "Handlers:OnWindowClick")
    desktop:SubscribeScriptedEvent("Desktop::DragStartEvent", "Handlers:OnStart")
    desktop:SubscribeScriptedEvent("Desktop::DragDropEvent", "Handlers:OnDrop")

    local results = {}
    local function drive(ok) table.insert(results, tostring(ok)) end
    drive(desktop:HandleMouseMove(117, 112))
    drive(desktop:HandleMouseDown(0))
    drive(desktop:HandleMouseUp(0))
    other.AllowDrag = true
    window.AllowDrop = true
    drive(desktop:HandleMouseMove(420, 120))
    drive(desktop:HandleMouseDown(0))
    drive(desktop:HandleMouseMove(440, 140))
    drive(desktop:HandleMouseMove(150, 250))
    drive(desktop:HandleMouseUp(0))
    table.insert(log, "over " .. desktop:GetDragUIControl().Name .. ", keys " .. desktop:GetSystemKeys())
    __result = table.concat(log, "; ") .. " | " .. table.concat(results, " ")
  )"),
            "click button from button at 7,2; start other; drop other on window; over window, keys 0 | "
            "true true true true true true true true");
}

TEST_F(DesktopScriptTest, TheDesktopAndCursorMembersOnlyTheBindingShows) {
  EXPECT_EQ(Result(R"(
    local cursor = MouseCursor.Instance()
    cursor:SetSize(32, 32)
    cursor.HotPoint = Vector2(0.5, 0.5)
    cursor:SetAbsHotPoint(100, 100)
    local t = cursor.Translate
    desktop.IsClickBringToFront = false
    desktop.FocusControl = button
    __result = t.x .. "," .. t.y .. " " .. cursor.AbsHotPoint.x .. " " .. tostring(desktop.IsClickBringToFront) ..
               " " .. desktop.KeyFocusControl.Name .. " " .. tostring(desktop:DoModal("nobody")) .. " " ..
               tostring(desktop:IsHaveDoModal())
  )"),
            "84,84 100 false button false false");
  EXPECT_NE(Result("desktop.Camera = nil").find("read only"), std::string::npos);
  // A control the engine destroyed is an error, not a crash.
  EXPECT_NE(Result(R"(
    local gone = other
    desktop:RemoveChild(other)
    __result = gone.Name
  )").find("error"),
            std::string::npos);
}

}  // namespace
