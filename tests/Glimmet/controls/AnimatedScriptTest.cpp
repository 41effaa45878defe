// The marquee, the reel and the touch trail as a game script sees them:
// found in a layout and cast to their classes, the reel's two PushImage
// forms and read-only IsMoving, a spin stopped on a prize whose selection
// reaches a handler named in a layout file, and a trail fed by a touch
// handler from drags through the desktop.
#include <gtest/gtest.h>

#include <string>

#include "CorvaneCore.h"
#include "GlimmetTouchTail.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"
#include "TestSupport.h"

namespace {

// The script collects what it sees in `seen` and joins the parts with "|", so each part of the
// expected text answers one check. Alignment.Bottom reads back as the number 4. The two PushImage
// forms, one given an image and one a name, append the same entry, hence "cherry;cherry". Writing
// IsMoving fails inside pcall, and casting the HScrollText to ScrollLottery gives nil instead of
// raising.
TEST(AnimatedScript, CastsOverloadsAndTheReadOnlyIsMoving) {
  // Set before any UISystem exists and not tied to one, so it stays in force until it is replaced.
  Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
  Glimmet::UISystem ui;
  lua_State* L = ui.GetLuaState();
  EXPECT_EQ(ResultOf(L, R"(
    local ui = UISystem.Instance()
    ui:LoadSchemeXMLFromMemory([[
      <UISystem>
        <Desktop Name="main" Size="W:1024 H:768">
          <HScrollText UID="notice" Size="W:300 H:24" Text="Welcome" ScrolledSpeed="40"/>
          <ScrollLottery UID="reel" Size="W:30 H:20" Acceleration="30"/>
        </Desktop>
      </UISystem>]])
    local seen = {}
    local notice = HScrollText(ui:FindControl("notice"))
    notice.Alignment = Alignment.Bottom
    table.insert(seen, class_info(notice).name .. " " .. notice.Text .. " " .. notice.ScrolledSpeed .. " "
                 .. notice.Alignment)
    local reel = ScrollLottery(ui:FindControl("reel"))
    ui:CreateFileImage("cherry", "cherry.png")
    reel:PushImage(ui:FindImage("cherry"))
    reel:PushImage("cherry")
    table.insert(seen, reel.ImageList .. " " .. reel.Acceleration)
    local ok, message = pcall(function() reel.IsMoving = true end)
    table.insert(seen, tostring(ok) .. " " .. tostring(string.find(message, "property 'IsMoving' is read only", 1, true) ~= nil))
    table.insert(seen, tostring(ScrollLottery(notice)))
    __result = table.concat(seen, "|")
  )"),
            "HScrollText Welcome 40 4|cherry;cherry 30|false true|nil");
  // EXPECT_EQ records a mismatch and goes on, so a wrong result above does not keep this reset
  // from running.
  Glimmet::Script::SetErrorFunction(nullptr);
}

TEST(AnimatedScript, ALayoutFilesReelStopsOnThePrizeAndDragsLeaveATrail) {
  Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
  Corvane::CoreStartup();
  EngineTest::TempDir dir;
  // The layout names its handlers as text, table and method, and its reel images by name; the
  // script defines Handlers and creates the images before it loads this file. No .png is written
  // to the folder, as the test works with the images' names alone.
  dir.Write("animated.xml", R"(<UISystem>
  <Desktop Name="main" Size="W:1024 H:768">
    <HScrollText UID="notice" Size="W:300 H:24" Text="Three prizes today"/>
    <ScrollLottery UID="reel" Size="W:30 H:20" Margin="L:500 T:100 R:0 B:0" ImageList="cherry;bell;seven">
      <Events><Event Name="ScrollLottery::SelectedEvent" Subscriber="Handlers:OnSelected"/></Events>
    </ScrollLottery>
    <TouchTail UID="trail" Size="W:400 H:300" Margin="L:0 T:200 R:0 B:0">
      <Events>
        <Event Name="UIControl::MouseDownEvent" Subscriber="Handlers:OnPress"/>
        <Event Name="UIControl::MouseMoveEvent" Subscriber="Handlers:OnDrag"/>
        <Event Name="UIControl::MouseUpEvent" Subscriber="Handlers:OnRelease"/>
      </Events>
    </TouchTail>
  </Desktop>
</UISystem>
)");
  Glimmet::UISystem ui;
  ui.SetWorkingPath(dir.Path() + "/");
  lua_State* L = ui.GetLuaState();
  // StopMove(2) asks for a stop and does not make one at once: IsMoving read right after it is
  // still true, and 400 more frames bring the reel to rest. The index asked for then comes back in
  // the event, so the log holds a single 2. For the trail, the move to x 100 comes before the
  // press and the move to 300 after the release. Both points lie inside the trail, so it is the
  // `pressed` flag that keeps them out.
  EXPECT_EQ(ResultOf(L, R"(
    Handlers = {log = {}, pressed = false}
    function Handlers:OnSelected(args)
      table.insert(self.log, "ScrollLottery::SelectedEvent " .. UIScrolledLotterySelectedEventArgs(args).m_SelectedIndex)
    end
    function Handlers:OnPress(args) self.pressed = true end
    function Handlers:OnRelease(args) self.pressed = false end
    function Handlers:OnDrag(args)
      if not self.pressed then return end
      local trail = UISystem.Instance():FindControl("trail")
      trail:Push(UIMouseEventArgs(args):GetPosition(trail))
    end
    local ui = UISystem.Instance()
    for _, prize in ipairs({"cherry", "bell", "seven"}) do ui:CreateFileImage(prize, prize .. ".png") end
    assert(ui:LoadSchemeXML("animated.xml"))
    local desktop = ui:GetDesktop("main")
    local function frames(count, dt)
      for i = 1, count do
        ui:PreUpdate(dt)
        desktop:Update(dt)
      end
    end
    frames(1, 0)
    local reel = ScrollLottery(ui:FindControl("reel"))
    reel:StartMove()
    frames(10, 250)
    reel:StopMove(2)
    local moving = reel.IsMoving
    frames(400, 16)
    desktop:HandleMouseMove(100, 350)
    desktop:HandleMouseDown(Mouse.LeftButton)
    for x = 110, 200, 10 do desktop:HandleMouseMove(x, 350) end
    desktop:HandleMouseUp(Mouse.LeftButton)
    desktop:HandleMouseMove(300, 350)
    __result = tostring(moving) .. " " .. tostring(reel.IsMoving) .. "|" .. table.concat(Handlers.log, ",")
  )"),
            "true false|ScrollLottery::SelectedEvent 2");
  // The cast gives null both for a control that was not found and for one of another class, so the
  // check below covers the two cases before the pointer is used.
  auto* trail = dynamic_cast<Glimmet::TouchTail*>(ui.FindControl("trail"));
  ASSERT_NE(trail, nullptr);
  // Ten moves while pressed, none after the release.
  ASSERT_EQ(trail->GetPoints().size(), 10u);
  // The trail sits at left 0, top 200, so desktop point (110, 350) becomes (110, 150) in its own
  // coordinates. No frame runs between the drags and these checks.
  EXPECT_EQ(trail->GetPoints().front().position, Corvane::Vector2(110, 150));
  EXPECT_EQ(trail->GetPoints().back().position, Corvane::Vector2(200, 150));
  Glimmet::Script::SetErrorFunction(nullptr);
  Corvane::CoreShutdown();
}

}  // namespace
