// The armature control as a game script drives it: made from a layout file,
// a folder and an armature loaded by name, a movement played to its end
// with a script handler, the overload pairs, and a handler's error, which
// leaves the other queued ends in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../ArmatureFixtures.h"
#include "../RenderFakes.h"
#include "CorvaneException.h"
#include "CorvaneWarning.h"
#include "GlimmetArmature.h"
#include "GlimmetArmatureUI.h"
#include "GlimmetSceneManager.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"

namespace {

using namespace GlimmetTest;

// Adds to the base fixture a folder holding the armatures "hero" and "fx", a layout with one
// ArmatureUI, and the Lua error handler. Nothing is loaded here: each test loads the folder
// itself, through SetPath or through m_Manager.
class ArmatureUIScript : public ArmatureFolderFixture {
 protected:
  // The base runs first, since the folder and the layout are written with what it provides;
  // TearDown goes the other way round.
  void SetUp() override {
    ArmatureFolderFixture::SetUp();
    Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
    m_Folder = WriteFolder("hero", kHeroAndEffectSkeleton);
    m_Dir.Write("armature.xml", R"(<UISystem>
  <Desktop Name="main" Size="W:960 H:640">
    <ArmatureUI UID="hero" Name="hero" Margin="L:100 T:300 R:0 B:0"/>
  </Desktop>
</UISystem>)");
  }
  void TearDown() override {
    Glimmet::Script::SetErrorFunction(nullptr);
    ArmatureFolderFixture::TearDown();
  }
  // The path as WriteFolder returned it, ending in '/'. The tests rely on that ending, both when
  // they append "missing/" and when they cut the last character off.
  std::string m_Folder;
};

// The expected parts in order: a missing folder gives false; the real one loads, "hero" is found
// and "nobody" is not, which leaves "hero" in place; after three frames of 0.04 the movement still
// plays with the bone at x 8; two frames later its end has reached OnEnd with the value 7. Then
// Continue(false) resumes the hero but not its attached effect, Continue() resumes both, an effect
// attached with a third argument of true does not have the hero as logic parent, and a call with
// two arguments to Continue matches no overload.
TEST_F(ArmatureUIScript, LoadPlayAndEndThroughAScriptHandler) {
  // Declared before the UISystem, so it is destroyed after it; the UISystem is given its plain
  // address.
  RecordingRenderer renderer;
  Glimmet::UISystem ui;
  ui.SetRenderer(&renderer);
  ui.SetWorkingPath(m_Dir.Path() + "/");
  lua_State* L = ui.GetLuaState();
  // Lua's long brackets take no escapes, so a backslash in the path stays a backslash.
  ASSERT_EQ(RunChunk(L, "FOLDER = [[" + m_Folder + "]]"), "");
  // `fx` calls LoadArmature without a SetPath of its own: the folder that `hero` loaded serves
  // both controls.
  EXPECT_EQ(ResultOf(L, R"(
    Fx = {log = {}}
    function Fx:OnEnd(armature, value)
      table.insert(self.log, class_info(armature).name .. " " .. armature:GetArmatureName() .. " " .. value)
    end
    local ui = UISystem.Instance()
    assert(ui:LoadSchemeXML("armature.xml"))
    local desktop = ui:GetDesktop("main")
    local function frames(count, dt)
      for i = 1, count do
        ui:PreUpdate(dt)
        desktop:Update(dt)
      end
    end
    local seen = {}
    local hero = ArmatureUI(ui:FindControl("hero"))
    table.insert(seen, tostring(hero:SetPath(FOLDER .. "missing/")))
    table.insert(seen, tostring(hero:SetPath(FOLDER)) .. " " .. tostring(hero:LoadArmature("hero"))
                 .. " " .. tostring(hero:LoadArmature("nobody")))
    hero:SetAnimation("run")
    hero:SetScriptAnimationCallback("Fx:OnEnd", 7)
    frames(3, 0.04)
    table.insert(seen, tostring(hero:IsPlaying()) .. " " .. hero:GetBonePos("body").x)
    frames(2, 0.04)
    table.insert(seen, table.concat(Fx.log, ","))

    -- Overload pairs: one and two arguments reach two operations.
    local fx = ArmatureUI(ui:CreateControl("ArmatureUI"))
    fx:LoadArmature("fx")
    fx:SetAnimation("burst")
    hero:AttachEffect("body", fx)
    hero:SetAnimation("run", 0)
    hero:Pause()
    hero:Continue(false)
    table.insert(seen, tostring(hero:IsPlaying()) .. " " .. tostring(fx:IsPlaying()))
    hero:Continue()
    table.insert(seen, tostring(fx:IsPlaying()))
    hero:DetachEffect(nil)
    hero:AttachEffect("body", fx, true)
    table.insert(seen, tostring(IsEqual(fx:GetLogicParent(), hero)))
    hero:DetachAllEffect()
    local ok, message = pcall(function() hero:Continue(1, 2) end)
    table.insert(seen, tostring(message:find("No matching overload found, candidates:", 1, true) ~= nil))
    __result = table.concat(seen, "|")
  )"),
            "false|true true false|true 8|ArmatureUI hero 7|true false|true|false|true");
  ui.SetRenderer(nullptr);
}

// Update(1) runs each movement past its end and queues the callback; PreUpdate is what calls the
// handlers. That gap lets the test count the queue before, between and after the two deliveries.
TEST_F(ArmatureUIScript, AHandlerErrorLeavesTheOtherEndsQueued) {
  RecordingRenderer renderer;
  Glimmet::UISystem ui;
  ui.SetRenderer(&renderer);
  ASSERT_TRUE(m_Manager->LoadFile(m_Folder));
  lua_State* L = ui.GetLuaState();
  // `first` and `second` are globals, so Lua still holds both controls when the chunk has ended
  // and PreUpdate delivers their ends.
  ASSERT_EQ(RunChunk(L, R"(
    ended = {}
    function Fail(armature, value) error("end " .. value) end
    function Note(armature, value) table.insert(ended, value) end
    local ui = UISystem.Instance()
    first = ArmatureUI(ui:CreateControl("ArmatureUI"))
    second = ArmatureUI(ui:CreateControl("ArmatureUI"))
    for _, a in ipairs({first, second}) do a:LoadArmature("hero") a:SetAnimation("run") end
    first:SetScriptAnimationCallback("Fail", 1)
    second:SetScriptAnimationCallback("Note", 2)
    first:Update(1)
    second:Update(1)
  )"),
            "");
  EXPECT_EQ(ui.GetDeferredCallbackCount(), 2u);
  // A try block in place of EXPECT_THROW, so that the message can be looked at too. Lua's error()
  // puts the position in front of the text, hence the search for "end 1" within it.
  try {
    ui.PreUpdate(0.0f);
    ADD_FAILURE() << "the handler's error did not surface";
  } catch (const Corvane::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("end 1"), std::string::npos) << e.what();
  }
  // The failed end has left the queue and is not tried again; the one for `second` is still
  // waiting.
  EXPECT_EQ(ui.GetDeferredCallbackCount(), 1u);
  ui.PreUpdate(0.0f);
  EXPECT_EQ(ResultOf(L, "__result = table.concat(ended, ',')"), "2");
  ui.SetRenderer(nullptr);
}

// A folder's path without its trailing slash loads nothing (the files are
// looked for as "<path>texture.xml"), and says so at the script's line; a
// folder that is not there is a quiet false, as a loaded one is a quiet true.
TEST_F(ArmatureUIScript, APathWithoutItsSlashSaysWhatItLacks) {
  Glimmet::UISystem ui;
  lua_State* L = ui.GetLuaState();
  const std::string bare = m_Folder.substr(0, m_Folder.size() - 1);
  ASSERT_EQ(RunChunk(L, "hero = ArmatureUI(UISystem.Instance():CreateControl('ArmatureUI'))"), "");
  // `said` is a std::string because it is built from the folder's path. An empty one asks for no
  // output at all.
  const struct {
    std::string path;
    const char* loaded;
    std::string said;
  } cases[] = {
      {bare, "false",
       ":1: warning: SetPath('" + bare + "') loads nothing: an armature folder's path ends in '/' ('" + bare + "/')\n"},
      {m_Folder + "missing/", "false", ""},
      {m_Folder, "true", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Corvane::Warnings::Forget();
    testing::internal::CaptureStderr();
    EXPECT_EQ(ResultOf(L, "__result = tostring(hero:SetPath([[" + c.path + "]]))"), c.loaded);
    const std::string said = testing::internal::GetCapturedStderr();
    if (c.said.empty()) {
      EXPECT_EQ(said, "");
    } else {
      // The expected text starts at ":1:", leaving out the chunk's name, so it is searched for;
      // the count of line ends then shows that nothing else was printed.
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
  }
}

// An armature or an animation that names nothing changes nothing and says
// so at the script's line, with the name meant and the names there are (a
// few, then how many more), for the control and the scene's node alike;
// once per place, however often the line runs. An armature's name given
// for a movement (a file names both in <animation name=...>) is told so.
TEST_F(ArmatureUIScript, NamesThatNameNothingAreNamedWithTheNameMeant) {
  Glimmet::UISystem ui;
  Glimmet::SceneManager scenes;
  ASSERT_TRUE(m_Manager->LoadFile(m_Folder));
  // Five movements in an order that is not alphabetical. The message for "crowd" lists idle, jump,
  // run and then "(and 2 more)", so the names come out sorted and cut after three.
  std::string moves;
  for (const char* move : {"wave", "idle", "sway", "run", "jump"})
    moves += std::string("<m name=\"") + move +
             "\" dr=\"2\" to=\"0\" drTW=\"2\" lp=\"1\"><b name=\"body\" sc=\"0\" dl=\"0\"><f cX=\"1\" cY=\"1\" dI=\"0\" "
             "dr=\"2\"/></b></m>";
  // Brings the loaded armatures to four: crowd, crowd2, fx and hero. Three are listed, which
  // leaves "(and 1 more)" for hero.
  ASSERT_TRUE(m_Manager->LoadFile(WriteFolder(
      "crowd", Skeleton(R"(<a name="crowd"><b name="body"><d name="a" pX="0" pY="0"/></b></a>
                           <a name="crowd2"><b name="body"><d name="a" pX="0" pY="0"/></b></a>)",
                        "<a name=\"crowd\">" + moves + "</a><a name=\"crowd2\">" + moves + "</a>"))));
  lua_State* L = ui.GetLuaState();
  ASSERT_EQ(RunChunk(L, "control = ArmatureUI(UISystem.Instance():CreateControl('ArmatureUI'))\n"
                        "node = Armature(SceneManager.Instance():CreateSceneNode('Armature'))"),
            "");
  // The cases depend on their order: the one that gives 'fx' as a movement uses the 'hero'
  // armature loaded into the control two cases earlier. IsPlaying is false throughout because no
  // movement was started before the wrong name. Names close to a real one ('heor', 'Hero', 'rnu')
  // get a suggestion; 'blast' and 'dance' get none.
  const struct {
    const char* call;
    const char* result;  // after the call
    const char* said;
  } cases[] = {
      {"loaded = control:LoadArmature('heor')", "tostring(loaded)",
       "no armature 'heor' (did you mean 'hero'?); the loaded files hold: crowd, crowd2, fx (and 1 more); "
       "LoadArmature answers false"},
      {"loaded = node:LoadArmature('Hero')", "tostring(loaded)",
       "no armature 'Hero' (did you mean 'hero'?); the loaded files hold: crowd, crowd2, fx (and 1 more); "
       "LoadArmature answers false"},
      {"control:LoadArmature('hero') control:SetAnimation('rnu')", "tostring(control:IsPlaying())",
       "no animation 'rnu' in armature 'hero' (did you mean 'run'?); it has: run; the animation playing plays on"},
      {"node:LoadArmature('fx') node:SetAnimation('blast', 1)", "tostring(node:IsPlaying())",
       "no animation 'blast' in armature 'fx'; it has: burst; the animation playing plays on"},
      {"control:SetAnimation('fx')", "tostring(control:IsPlaying())",
       "no animation 'fx' in armature 'hero'; 'fx' is an armature; SetAnimation takes a movement name; it has: run; "
       "the animation playing plays on"},
      {"node:LoadArmature('crowd') node:SetAnimation('dance')", "tostring(node:IsPlaying())",
       "no animation 'dance' in armature 'crowd'; it has: idle, jump, run (and 2 more); the animation playing plays on"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    Corvane::Warnings::Forget();
    testing::internal::CaptureStderr();
    // The loop runs the same line twice, and the output is compared whole, so a second warning
    // from the second pass would fail the case.
    EXPECT_EQ(ResultOf(L, std::string("for i = 1, 2 do ") + c.call + " end __result = " + c.result), "false");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("test:1: warning: ") + c.said + "\n");
  }
  // The counterpart with names that exist: the control still has 'hero' from the cases above, the
  // node changes to 'fx', and both play. Here the output is searched for "warning:" and not
  // compared whole.
  testing::internal::CaptureStderr();
  EXPECT_EQ(ResultOf(L, "control:SetAnimation('run') node:LoadArmature('fx') node:SetAnimation('burst') "
                        "__result = tostring(control:IsPlaying()) .. tostring(node:IsPlaying())"),
            "truetrue");
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("warning:"), std::string::npos);
}

}  // namespace
