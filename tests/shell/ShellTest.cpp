// The desktop shell in this process: a real window on the X display that
// scripts/test.sh provides, real OpenGL, synthetic SDL input travelling the
// platform's message road. Skips without a display.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CorvaneCore.h"
#include "CorvaneException.h"
#include "CorvaneFightResultManager.h"
#include "CorvaneThreadPool.h"
#include "GameClientMain.h"
#include "GlimmetDesktop.h"
#include "GlimmetLuaScriptVM.h"
#include "GlimmetMouseCursor.h"
#include "GlimmetTextBox.h"
#include "GlimmetUISystem.h"
#include "PlatformDesktop.h"
#include "PlatformEvents.h"
#include "PlatformKeys.h"
#include "PlatformMessageBox.h"
#include "PlatformMessages.h"
#include "PlatformWindow.h"
#include "ScriptCore.h"
#include "TestSupport.h"
#include "Win32App.h"

using namespace Corvane;

namespace {

class RecordingUI : public Glimmet::UISystem {
 public:
  bool HandleKeyChar(char16_t unit) override {
    m_Chars.push_back(unit);
    return true;
  }
  bool HandleKeyDown(uint32_t scanCode, uint32_t key) override {
    m_Keys.push_back(int(key));
    m_ScanCodes.push_back(int(scanCode));
    return true;
  }
  bool HandleKeyUp(uint32_t scanCode, uint32_t key) override {
    m_Keys.push_back(-int(key));
    m_ScanCodes.push_back(int(scanCode));
    return true;
  }
  std::u16string m_Chars;
  // Pressed keys as their codes, released ones negated; each one's scan code.
  std::vector<int> m_Keys;
  std::vector<int> m_ScanCodes;
};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Platform::Window::HasDisplay()) GTEST_SKIP() << "no X display";
    ASSERT_TRUE(Platform::Synthetic::ParkRealPointer());
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    m_OldDirectory = cwd;
    ASSERT_EQ(chdir(m_Dir.Path().c_str()), 0);
    Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
    Platform::ResetInputState();
    CoreStartup();
  }
  void TearDown() override {
    if (m_OldDirectory.empty()) return;
    AppFramework::DestroyInstance();
    AppFramework::SetFactory(nullptr);
    AppFramework::SetScreenSize(960, 640);
    Platform::SetMessageBoxHook({});
    Platform::ResetInputState();
    CoreShutdown();
    EXPECT_EQ(chdir(m_OldDirectory.c_str()), 0);
  }

  void Start(const std::string& mainLua, bool recordingUI = false) {
    m_Dir.Write("main.lua", mainLua);
    if (recordingUI) m_UI = new RecordingUI();
    AppFramework::SetFactory(&Win32App::Create);
    m_App = AppFramework::Instance();
    m_App->Init();
  }

  // The sample game as the build leaves it: its script, its showcase pages
  // and its package.
  void StartSample() {
    const std::string sample = std::string(ENGINE_SOURCE_DIR) + "/samples/hello/";
    const std::string package = EngineTest::ReadFile(sample + "hello.pkg");
    ASSERT_FALSE(package.empty());
    m_Dir.Write("hello.pkg", package);
    for (const auto& entry : std::filesystem::directory_iterator(sample + "showcase"))
      m_Dir.Write("showcase/" + entry.path().filename().string(), EngineTest::ReadFile(entry.path().string()));
    Start(EngineTest::ReadFile(sample + "main.lua"));
  }
  // The sample game opened on one of its showcase pages, its first frame run.
  void StartSampleOn(const std::string& page) {
    ASSERT_EQ(setenv("HELLO_PAGE", page.c_str(), 1), 0);
    StartSample();
    unsetenv("HELLO_PAGE");
    ASSERT_NE(m_App, nullptr);
    m_App->RunFrame();
  }

  lua_State* L() const { return Glimmet::UISystem::Instance()->GetLuaState(); }

  std::string Eval(const std::string& expression) {
    const std::string code = "__result = tostring(" + expression + ")";
    lua_State* state = L();
    if (luaL_dostring(state, code.c_str())) {
      std::string error = lua_tostring(state, -1);
      lua_pop(state, 1);
      return "error: " + error;
    }
    lua_getglobal(state, "__result");
    std::string text = lua_tostring(state, -1);
    lua_pop(state, 1);
    return text;
  }

  // Turns of the loop until `frames` frames have run (messages in between).
  void RunFrames(int frames) {
    for (int turns = 0; frames > 0 && turns < 100000; ++turns) {
      const LoopTurn turn = RunLoopTurn();
      ASSERT_NE(turn, LoopTurn::Quit);
      if (turn == LoopTurn::Frame) --frames;
    }
  }
  void RunFor(int milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until) ASSERT_NE(RunLoopTurn(), LoopTurn::Quit);
  }
  // Runs the loop until the script expression reads `value`, or ten seconds
  // have passed: game time follows the clock, and a busy machine may run
  // few frames in a given time.
  void RunUntil(const std::string& expression, const std::string& value) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Eval(expression) != value && std::chrono::steady_clock::now() < until)
      ASSERT_NE(RunLoopTurn(), LoopTurn::Quit);
  }

  EngineTest::TempDir m_Dir;
  std::string m_OldDirectory;
  AppFramework* m_App = nullptr;
  RecordingUI* m_UI = nullptr;
};

const char* const kEmptyGame = "function Init() end";

TEST_F(ShellTest, TheWindowIs960By640WithTheFrameRateInItsTitleAndTheDefaultClearColour) {
  Start(kEmptyGame);
  Platform::Window* window = Win32App::GetWindow();
  ASSERT_NE(window, nullptr);
  int width = 0, height = 0;
  window->GetClientSize(width, height);
  EXPECT_EQ(width, 960);
  EXPECT_EQ(height, 640);
  EXPECT_EQ(window->GetTitle(), Win32App::kProductTitle);

  m_App->RunFrame();
  unsigned char pixel[4] = {0, 0, 0, 0};
  glReadBuffer(GL_BACK);
  glReadPixels(480, 320, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 0x5F);
  EXPECT_EQ(pixel[1], 0x9E);
  EXPECT_EQ(pixel[2], 0xA0);

  // The first count comes after a second of frames, however few a busy
  // machine runs in it.
  RunUntil("AppFramework.Instance().FPS > 0", "true");
  ASSERT_GT(m_App->GetFPS(), 0);
  EXPECT_EQ(window->GetTitle(), std::string(Win32App::kProductTitle) + "\tfps:" + std::to_string(m_App->GetFPS()));
}

const char* const kInputGame = R"(
calls = {}
function rec(...) calls[#calls + 1] = table.concat({...}, ',') end
function Report(kind) return function(v, touch)
  local at = touch:LocationInView()
  rec(kind, touch.ID, at.x, at.y)
  return true
end end
Began, Ended = Report('began'), Report('ended')
draws = 0
function Draw() draws = draws + 1 end
function OnBackClicked() rec('back') end
function OnMenuClicked() rec('menu') end
function Init()
  local step = AppFramework.Instance():CreateScriptRenderStep('input')
  step:SetTouchBeganFunc(nil, 'Began')
  step:SetTouchEndedFunc(nil, 'Ended')
  step:SetRenderFunc(nil, 'Draw')
end
)";

TEST_F(ShellTest, AClickReachesTheScriptAsTouchZero) {
  Start(kInputGame);
  ASSERT_TRUE(Platform::Synthetic::PushClick(100, 200));
  RunFrames(3);
  EXPECT_EQ(Eval("table.concat(calls, ';')"), "began,0,100,200;ended,0,100,200");
}

// Held past the window's left and top edges (the window system keeps
// reporting a drag there), the pointer is left of and above the window, as
// the touch the script gets and as the interface's pointer: not 65536 less
// the distance.
// The globals ui and desktop: a desktop as large as the window, shown.
const char* const kShownDesktop =
    "ui = UISystem.Instance() desktop = ui:CreateControl('Desktop') "
    "desktop:SetSize(960, 640) ui:AddDesktop(desktop) ui:SwitchToDesktop(0) ";

TEST_F(ShellTest, APointerHeldPastTheWindowsLeftAndTopEdgesIsLeftOfAndAboveIt) {
  Start(kInputGame);
  ASSERT_EQ(luaL_dostring(L(), (std::string(kShownDesktop) +
                                "Moved = Report('moved') "
                                "AppFramework.Instance():CreateScriptRenderStep('moves'):SetTouchMovedFunc(nil, 'Moved')")
                                   .c_str()),
            0);
  using namespace Platform;
  ASSERT_TRUE(Synthetic::PushMouseButton(1, true, 100, 50));
  ASSERT_TRUE(Synthetic::PushMouseMove(-40, -20));
  ASSERT_TRUE(Synthetic::PushMouseButton(1, false, -40, -20));
  // Without a button the move goes to the interface alone.
  ASSERT_TRUE(Synthetic::PushMouseMove(-7, -3));
  RunFrames(3);
  EXPECT_EQ(Eval("table.concat(calls, ';')"), "began,0,100,50;moved,0,-40,-20;ended,0,-40,-20");
  const Vector2 pointer = Glimmet::UISystem::Instance()->GetMouseCursor()->GetAbsHotPoint();
  EXPECT_NEAR(pointer.x, -7.0f, 1e-3);
  EXPECT_NEAR(pointer.y, -3.0f, 1e-3);
}

// The mouse's buttons beside the left one: the window system's number, the
// interface's (m_MouseKey) and the script's reading of the button.
struct ButtonReading {
  const char* what;
  int sdlButton;
  int mouseKey;
  const char* held;
};
const ButtonReading kButtonsBesideTheLeft[] = {
    {"right", 3, 1, "ui.RightButtonDown"},
    {"middle", 2, 2, "ui.MiddleButtonDown"},
    {"first side button", 4, 3, "bit.band(ui.SystemKeys, SystemKey.X1Mouse) ~= 0"},
    {"second side button", 5, 4, "bit.band(ui.SystemKeys, SystemKey.X2Mouse) ~= 0"},
};

// Every button of the mouse reaches the user interface as the right one
// does: its press over a control and its release there (the capture: the
// release goes to the pressed control wherever it is let go), with the
// button's number in the arguments, and its state read as held from the
// press to the release, over the world too (an editor pans its map with a
// middle drag).
TEST_F(ShellTest, EveryMouseButtonReachesTheInterfaceAsTheRightOneDoes) {
  Start(kEmptyGame);
  ASSERT_EQ(luaL_dostring(L(), (std::string(kShownDesktop) + R"(
    local pad = ui:CreateControl('Panel')
    pad:SetSize(200, 200)
    pad.Margin = Rect(100, 100, 0, 0)
    desktop:AddChild(pad)
    heard = {}
    function OnDown(args) heard[#heard + 1] = 'down' .. args.m_MouseKey end
    function OnUp(args) heard[#heard + 1] = 'up' .. args.m_MouseKey end
    pad:SubscribeScriptedEvent('UIControl::MouseDownEvent', 'OnDown')
    pad:SubscribeScriptedEvent('UIControl::MouseUpEvent', 'OnUp')
  )").c_str()),
            0);
  namespace Synthetic = Platform::Synthetic;
  for (const ButtonReading& b : kButtonsBesideTheLeft) {
    SCOPED_TRACE(b.what);
    const std::string key = std::to_string(b.mouseKey);
    const std::string heard = "down" + key + " up" + key;
    ASSERT_EQ(luaL_dostring(L(), "heard = {}"), 0);
    // Pressed on the panel, dragged off it and let go on the world.
    ASSERT_TRUE(Synthetic::PushMouseMove(150, 150));
    ASSERT_TRUE(Synthetic::PushMouseButton(b.sdlButton, true, 150, 150));
    RunFrames(2);
    EXPECT_EQ(Eval(b.held), "true");
    ASSERT_TRUE(Synthetic::PushMouseMove(500, 500));
    ASSERT_TRUE(Synthetic::PushMouseButton(b.sdlButton, false, 500, 500));
    RunFrames(2);
    EXPECT_EQ(Eval(b.held), "false");
    EXPECT_EQ(Eval("table.concat(heard, ' ')"), heard);
    // Held over the world, where no control hears it.
    ASSERT_TRUE(Synthetic::PushMouseButton(b.sdlButton, true, 500, 500));
    RunFrames(2);
    EXPECT_EQ(Eval(b.held), "true");
    ASSERT_TRUE(Synthetic::PushMouseButton(b.sdlButton, false, 500, 500));
    RunFrames(2);
    EXPECT_EQ(Eval(b.held), "false");
    EXPECT_EQ(Eval("table.concat(heard, ' ')"), heard);
  }
}

// A click on the world pressed and let go between two frames (a short
// click while the frames are long) is read as down by every reading of the
// next frame, and up from the frame after, for every button; a press held
// over frames reads up from the frame after its release, as ever. The left
// button goes through the render step's touches to the interface, as the
// template hands them on.
TEST_F(ShellTest, AClickBetweenTwoFramesReadsAsDownForTheWholeNextFrame) {
  Start(kEmptyGame);
  ASSERT_EQ(luaL_dostring(L(), (std::string(kShownDesktop) + R"(
    reads = {}
    function Poll()                                    -- two readings a frame
      reads[#reads + 1] = tostring(Held()) .. "/" .. tostring(Held())
    end
    function Began(v, touch, event) return ui:TouchBegan(touch, event) end
    function Ended(v, touch, event) return ui:TouchEnded(touch, event) end
    local step = AppFramework.Instance():CreateScriptRenderStep('poll')
    step:SetUpdateFunc(nil, 'Poll')
    step:SetTouchBeganFunc(nil, 'Began')
    step:SetTouchEndedFunc(nil, 'Ended')
  )").c_str()),
            0);
  namespace Synthetic = Platform::Synthetic;
  std::vector<ButtonReading> buttons = {{"left", 1, 0, "ui.LeftButtonDown"}};
  buttons.insert(buttons.end(), std::begin(kButtonsBesideTheLeft), std::end(kButtonsBesideTheLeft));
  for (const ButtonReading& b : buttons) {
    SCOPED_TRACE(b.what);
    ASSERT_EQ(luaL_dostring(L(), (std::string("function Held() return ") + b.held + " end").c_str()), 0);
    ASSERT_TRUE(Synthetic::PushMouseMove(500, 500));
    RunFrames(1);
    ASSERT_EQ(luaL_dostring(L(), "reads = {}"), 0);
    // Both before the next frame: no frame sees it held.
    ASSERT_TRUE(Synthetic::PushMouseButton(b.sdlButton, true, 500, 500));
    ASSERT_TRUE(Synthetic::PushMouseButton(b.sdlButton, false, 500, 500));
    RunFrames(2);
    // Held over two frames, then let go.
    ASSERT_TRUE(Synthetic::PushMouseButton(b.sdlButton, true, 500, 500));
    RunFrames(2);
    ASSERT_TRUE(Synthetic::PushMouseButton(b.sdlButton, false, 500, 500));
    RunFrames(1);
    EXPECT_EQ(Eval("table.concat(reads, ' ')"), "true/true false/false true/true true/true false/false");
  }
}

TEST_F(ShellTest, ShiftF1AndShiftF2AreBackAndMenu) {
  Start(kInputGame);
  using namespace Platform;
  ASSERT_TRUE(Synthetic::PushKeyStroke(VK_F1));  // without Shift: nothing
  ASSERT_TRUE(Synthetic::PushKey(VK_LSHIFT, true));
  ASSERT_TRUE(Synthetic::PushKeyStroke(VK_F1));
  ASSERT_TRUE(Synthetic::PushKeyStroke(VK_F2));
  ASSERT_TRUE(Synthetic::PushKey(VK_F2, true, KEYMOD_SHIFT, true));  // auto-repeat repeats it
  ASSERT_TRUE(Synthetic::PushKey(VK_LSHIFT, false));
  ASSERT_TRUE(Synthetic::PushKeyStroke(VK_F2));
  RunFrames(3);
  EXPECT_EQ(Eval("table.concat(calls, ';')"), "back;menu;menu");
}

TEST_F(ShellTest, EveryKeyPressAndReleaseReachesTheUserInterfaceWithItsScanCode) {
  Start(kInputGame, true);
  using namespace Platform;
  // Each key's code and the scan code the interface reads from the
  // message: set 1, an extended key 128 higher.
  const struct {
    int key;
    int scanCode;
  } keys[] = {{VK_LEFT, 75 + 128}, {VK_RIGHT, 77 + 128}, {VK_HOME, 71 + 128}, {VK_END, 79 + 128},
              {VK_DELETE, 83 + 128}, {VK_UP, 72 + 128}, {'A', 30}, {VK_F1 + 4, 63}, {VK_ESCAPE, 1}};
  std::vector<int> pressed, scanCodes;
  for (const auto& k : keys) {
    ASSERT_TRUE(Synthetic::PushKeyStroke(k.key));
    pressed.insert(pressed.end(), {k.key, -k.key});
    scanCodes.insert(scanCodes.end(), {k.scanCode, k.scanCode});
  }
  // Shift+F1 is Back and reaches the interface too; Backspace comes once,
  // as its press and release together.
  ASSERT_TRUE(Synthetic::PushKey(VK_LSHIFT, true));
  ASSERT_TRUE(Synthetic::PushKeyStroke(VK_F1));
  ASSERT_TRUE(Synthetic::PushKey(VK_LSHIFT, false));
  ASSERT_TRUE(Synthetic::PushKeyStroke(VK_BACK));
  pressed.insert(pressed.end(), {VK_SHIFT, VK_F1, -VK_F1, -VK_SHIFT, 8, -8});
  RunFrames(3);
  EXPECT_EQ(Eval("table.concat(calls, ';')"), "back");
  EXPECT_EQ(m_UI->m_Keys, pressed);
  m_UI->m_ScanCodes.resize(std::min(m_UI->m_ScanCodes.size(), scanCodes.size()));
  EXPECT_EQ(m_UI->m_ScanCodes, scanCodes);
}

TEST_F(ShellTest, TypedTextBackspaceAndEscReachTheUserInterface) {
  Start(kInputGame, true);
  Corvane::RefPointer<Glimmet::Desktop> desktop(new Glimmet::Desktop());
  Corvane::RefPointer<Glimmet::UIControl> field(new Glimmet::UIControl());
  m_UI->SetActiveDesktop(desktop.Get());
  desktop->AddChild(field.Get(), true);
  desktop->SetKeyFocusControl(field.Get());

  using namespace Platform;
  ASSERT_TRUE(Synthetic::PushText("a\xE4\xB8\xAD"));
  ASSERT_TRUE(Synthetic::PushKeyStroke(VK_BACK));
  RunFrames(3);
  // Backspace is a key press and release of key 8 (and its character 8).
  EXPECT_EQ(m_UI->m_Chars, std::u16string(u"a\u4E2D\b"));
  EXPECT_EQ(m_UI->m_Keys, std::vector<int>({8, -8}));
  EXPECT_EQ(desktop->GetKeyFocusControl(), field.Get());

  ASSERT_TRUE(Synthetic::PushKeyStroke(VK_ESCAPE));
  RunFrames(3);
  EXPECT_EQ(desktop->GetKeyFocusControl(), nullptr);
  EXPECT_EQ(m_UI->m_Chars, std::u16string(u"a\u4E2D\b"));  // Esc types nothing
  m_UI->SetActiveDesktop(nullptr);
}

TEST_F(ShellTest, TextFromTheInputMethodAndThePlatformClipboardReachATextBox) {
  Start(kInputGame);
  Glimmet::UISystem* ui = Glimmet::UISystem::Instance();
  Corvane::RefPointer<Glimmet::Desktop> desktop(static_cast<Glimmet::Desktop*>(ui->CreateControl("Desktop")));
  desktop->SetSize(960, 640);
  ui->SetActiveDesktop(desktop.Get());
  auto* box = static_cast<Glimmet::TextBox*>(ui->CreateControl("TextBox"));
  Glimmet::IFont* font = ui->CreateFreeTypeFont("zenhei", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 0, true, 16);
  font->Load();
  box->SetFontObject(font);
  box->SetSize(200, 30);
  desktop->AddChild(box, true);
  desktop->Update(0.0f);
  desktop->SetKeyFocusControl(box);
  struct Chars {
    std::vector<std::string> seen;
    void On(Glimmet::UIEventArgs* args) { seen.push_back(static_cast<Glimmet::UITextBoxCharArgs*>(args)->m_Char); }
  } chars;
  box->SubscribeEvent(Glimmet::TextBox::CharEvent, {Glimmet::UIEventHandler(&chars, &Chars::On)});

  using namespace Platform;
  ASSERT_TRUE(Synthetic::PushText("\xE4\xBD\xA0\xE5\xA5\xBD"));
  RunFrames(3);
  // One character event per character the input method hands over.
  EXPECT_EQ(chars.seen, (std::vector<std::string>{"\xE4\xBD\xA0", "\xE5\xA5\xBD"}));
  EXPECT_EQ(box->GetWideText(), u"\u4F60\u597D");
  EXPECT_EQ(box->GetCursorPos(), 2);
  // Ctrl+V pastes what the platform's clipboard holds, as one event.
  ASSERT_TRUE(SetClipboardText("xyz"));
  ASSERT_TRUE(Synthetic::PushKeyStroke('V', KEYMOD_CTRL));
  RunFrames(3);
  EXPECT_EQ(box->GetText(), "\xE4\xBD\xA0\xE5\xA5\xBDxyz");
  EXPECT_EQ(chars.seen.size(), 3u);
  ui->SetActiveDesktop(nullptr);
}

TEST_F(ShellTest, MinimisedTimeIsLeftOutOfTheRunningTimeAndNothingIsDrawn) {
  Start(kInputGame);
  RunFrames(2);
  const float before = m_App->GetAllRunningTime() - m_App->GetRunningTime();
  const auto minimising = std::chrono::steady_clock::now();
  ASSERT_TRUE(Platform::Synthetic::PushMinimize());
  RunFrames(1);
  ASSERT_TRUE(m_App->IsInBackground());
  const std::string draws = Eval("draws");
  RunFor(500);
  EXPECT_EQ(Eval("draws"), draws);
  ASSERT_TRUE(Platform::Synthetic::PushRestore());
  RunFrames(2);
  const auto restored = std::chrono::steady_clock::now();
  EXPECT_FALSE(m_App->IsInBackground());
  EXPECT_NE(Eval("draws"), draws);
  // No less than the wait while minimised, no more than the time from
  // before the minimise to after the restore, however long a busy machine
  // took around them.
  const float away = m_App->GetAllRunningTime() - m_App->GetRunningTime() - before;
  EXPECT_GE(away, 0.498f);
  EXPECT_LE(away, std::chrono::duration<float>(restored - minimising).count() + 0.002f);
}

// ChangeWinSize resizes and centres the window, and everything that keeps
// the window's size follows it: the framework's size, the renderer's window,
// the OpenGL viewport and every camera that showed the whole window (the
// desktops' and the scenes'), so that drawing, clipping and the pointer
// agree whether or not the game then calls ui:Resize. A camera given a
// rectangle of its own keeps it. A size the window system gives the window
// itself is followed the same way; a side below 1 or beyond 16384 pixels
// (the display refused to show the window's pictures, and the client hung
// on its way out) is refused, named at the script's line.
TEST_F(ShellTest, ChangeWinSizeResizesTheWindowAndEverySizeFollowsIt) {
  Start(kEmptyGame);
  lua_State* state = L();
  ASSERT_EQ(luaL_dostring(state, "ui = UISystem.Instance() desktop = ui:CreateControl('Desktop') "
                                 "ui:AddDesktop(desktop) other = ui:CreateControl('Desktop') ui:AddDesktop(other) "
                                 "other.Camera.Viewport = Rect(0, 0, 100, 50) "
                                 "scene = SceneManager.Instance():CreateSceneNode('Scene') "
                                 "function Sizes() "
                                 "  local app, r = AppFramework.Instance(), ui:GetRenderer() "
                                 "  local function rect(v) return v.Left .. ',' .. v.Top .. ',' .. v.Right .. ',' .. v.Bottom end "
                                 "  return app.ScreenWidth .. 'x' .. app.ScreenHeight .. ' ' .. r.WinSize.width .. 'x' .. "
                                 "    r.WinSize.height .. ' ' .. rect(desktop.Camera.Viewport) .. ' ' .. "
                                 "    rect(scene.Camera.Viewport) .. ' ' .. rect(other.Camera.Viewport) "
                                 "end"),
            0)
      << lua_tostring(state, -1);
  EXPECT_EQ(Eval("Sizes()"), "960x640 960x640 0,0,960,640 0,0,960,640 0,0,100,50");
  const struct {
    const char* call;
    int width, height;
    const char* sizes;
    const char* warning;
  } cases[] = {
      {"ChangeWinSize(800, 600)", 800, 600, "800x600 800x600 0,0,800,600 0,0,800,600 0,0,100,50", ""},
      {"ChangeWinSize(1200, 800) ui:Resize(1200, 800)", 1200, 800,
       "1200x800 1200x800 0,0,1200,800 0,0,1200,800 0,0,1200,800", ""},
      {"ChangeWinSize(960, 640)", 960, 640, "960x640 960x640 0,0,960,640 0,0,960,640 0,0,960,640", ""},
      {"ChangeWinSize(0, 600)", 960, 640, "960x640 960x640 0,0,960,640 0,0,960,640 0,0,960,640",
       "[string \"ChangeWinSize(0, 600)\"]:1: warning: ChangeWinSize(0, 600): a window is 1 to 16384 pixels a "
       "side; the window keeps its size\n"},
      {"ChangeWinSize(700, -5)", 960, 640, "960x640 960x640 0,0,960,640 0,0,960,640 0,0,960,640",
       "warning: ChangeWinSize(700, -5): "},
      {"ChangeWinSize(100000, 600)", 960, 640, "960x640 960x640 0,0,960,640 0,0,960,640 0,0,960,640",
       "warning: ChangeWinSize(100000, 600): "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    testing::internal::CaptureStderr();
    const int failed = luaL_dostring(state, c.call);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(failed, 0) << lua_tostring(state, -1);
    if (*c.warning) {
      EXPECT_NE(err.find(c.warning), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, "");
    }
    int width = 0, height = 0, x = 0, y = 0, screenW = 0, screenH = 0;
    Win32App::GetWindow()->GetClientSize(width, height);
    Win32App::GetWindow()->GetClientPosition(x, y);
    Platform::Window::GetScreenSize(screenW, screenH);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(x, (screenW - c.width) / 2);
    EXPECT_EQ(y, (screenH - c.height) / 2);
    EXPECT_EQ(Eval("Sizes()"), c.sizes);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], c.width);
    EXPECT_EQ(viewport[3], c.height);
    RunFrames(2);
    EXPECT_EQ(Eval("Sizes()"), c.sizes);
  }
  // The window sized otherwise than the script asked, as a window manager
  // may: its report is followed.
  Win32App::GetWindow()->ResizeAndCenter(700, 500);
  RunFrames(2);
  EXPECT_EQ(Eval("Sizes()"), "700x500 700x500 0,0,700,500 0,0,700,500 0,0,700,500");
}

TEST_F(ShellTest, ScriptFoldersRunEveryLuaFileOnceInListingOrder) {
  Start(kEmptyGame);
  const char* const files[] = {"scripts/b.lua",      "scripts/A.lua",        "scripts/sub/c.lua",
                               "scripts/sub/deep/d.lua", "scripts/.hidden/x.lua", "scripts/e.LUA",
                               "scripts/f.luac",     "scripts/lua",          "scripts/g.lua.bak"};
  for (const char* file : files) m_Dir.Write(file, std::string("ran[#ran + 1] = '") + file + "'");

  std::vector<std::string> found;
  Win32App::ScanScriptFolder("scripts/*", [&](const std::string& path) {
    found.push_back(path);
    return true;
  });
  EXPECT_EQ(found, std::vector<std::string>({"scripts/A.lua", "scripts/b.lua", "scripts/sub/c.lua",
                                             "scripts/sub/deep/d.lua"}));

  lua_State* state = L();
  ASSERT_EQ(luaL_dostring(state, "ran = {} RecursivelyLoadLuaScript('scripts/', false) "
                                 "RecursivelyLoadLuaScript('scripts/', false)"),
            0)
      << lua_tostring(state, -1);
  EXPECT_EQ(Eval("table.concat(ran, ' ')"), "scripts/A.lua scripts/b.lua scripts/sub/c.lua scripts/sub/deep/d.lua");
  // The fight flag fills the fight state instead, anew at every call.
  m_Dir.Write("fight/a.lua", "runs = (runs or 0) + 1");
  ASSERT_EQ(luaL_dostring(state, "RecursivelyLoadLuaScript('fight/', true) RecursivelyLoadLuaScript('fight/', true)"), 0)
      << lua_tostring(state, -1);
  lua_State* fight = Corvane::FightResultManager::Instance()->GetFightState();
  lua_getglobal(fight, "runs");
  EXPECT_EQ(lua_tonumber(fight, -1), 2);
  lua_pop(fight, 1);
  EXPECT_EQ(Eval("runs"), "nil");
  // A pattern that lists nothing runs nothing.
  EXPECT_FALSE(Win32App::ScanScriptFolder("missing/*", [&](const std::string& path) {
    ADD_FAILURE() << path;
    return true;
  }));
  // A slip in a folder's name is told at the script's line, with the folder
  // meant when one is near; a folder that is there, empty, says nothing.
  std::filesystem::create_directories(m_Dir.Path() + "/empty");
  m_Dir.Write("slips.lua",
              "RecursivelyLoadLuaScript('script/', false)\n"
              "RecursivelyLoadLuaScript('figth/', true)\n"
              "RecursivelyLoadLuaScript('scripts/nothing/', false)\n"
              "RecursivelyLoadLuaScript('empty/', false)\n"
              "RecursivelyLoadLuaScript('empty/', true)\n");
  testing::internal::CaptureStderr();
  const int failed = luaL_dofile(state, "slips.lua");
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(failed, 0) << lua_tostring(state, -1);
  EXPECT_EQ(err,
            "slips.lua:1: warning: no script folder 'script/' (did you mean 'scripts/'?); no script is run\n"
            "slips.lua:2: warning: no script folder 'figth/' (did you mean 'fight/'?); no fight script is loaded\n"
            "slips.lua:3: warning: no script folder 'scripts/nothing/'; no script is run\n");
}

TEST_F(ShellTest, PathsAndPlatformOperations) {
  Start(kEmptyGame);
  const std::string here = m_Dir.Path() + "/";
  EXPECT_EQ(Eval("AppFramework.Instance():GetAppPath()"), here);
  EXPECT_EQ(Eval("AppFramework.Instance():GetDocumentPath()"), here);
  EXPECT_EQ(Eval("AppFramework.Instance():GetCachePath()"), here + "Cache/");
  EXPECT_EQ(Eval("AppFramework.Instance():GetVMVersion()"), GAMECLIENT_VERSION);
  EXPECT_EQ(Eval("AppFramework.Instance():GetShout(7)"), "123");
  EXPECT_EQ(Eval("AppFramework.Instance():GetTargetPlatform()"), "0");
}

// The colour at the middle of the frame drawn last.
std::vector<int> CentrePixel() {
  std::vector<int> rgb(3);
  unsigned char pixel[4] = {0, 0, 0, 0};
  glReadBuffer(GL_BACK);
  glReadPixels(480, 320, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  for (int i = 0; i < 3; ++i) rgb[i] = pixel[i];
  return rgb;
}

TEST_F(ShellTest, TheSampleGameChangesItsColourAndClicksOnEveryClick) {
  StartSample();
  auto centre = CentrePixel;
  m_App->RunFrame();
  EXPECT_EQ(centre(), std::vector<int>({0x5F, 0x9E, 0xA0}));
  // Notes how far towards white each colour change goes.
  ASSERT_EQ(Eval(R"((function()
    local apply = Hello.ApplyColour
    lifts = {}
    function Hello:ApplyColour(lift) lifts[#lifts + 1] = lift or 0 apply(self, lift) end
    return true
  end)())"), "true");
  // Game time stands still until the colour is checked: the pulse's flash
  // comes a third of a second of game time after the click, however slowly
  // a busy machine draws the frames.
  ASSERT_EQ(Eval("(function() AppFramework.Instance().TimeScale = 0 return true end)()"), "true");
  testing::internal::CaptureStdout();
  ASSERT_TRUE(Platform::Synthetic::PushClick(100, 200));
  RunFrames(2);
  m_App->RunFrame();
  // Read before any check, so that a failure's text is not captured too.
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(centre(), std::vector<int>({0x2E, 0x4A, 0x7A}));
  EXPECT_NE(printed.find("hello: click 1 at (100, 200)"), std::string::npos) << printed;
  // The click sound came from the package (silently where there is no
  // audio device).
  EXPECT_EQ(Eval("Hello.clickSounds"), "1");
  // A moment later the click's pulse has flashed and ended on the colour.
  EXPECT_EQ(Eval("Hello.pulses"), "0");
  ASSERT_EQ(Eval("(function() AppFramework.Instance().TimeScale = 1 return true end)()"), "true");
  RunUntil("Hello.pulses", "1");
  EXPECT_EQ(Eval("Hello.pulses"), "1");
  EXPECT_EQ(Eval("table.concat(lifts, ' ')"), "0 0.45 0.225 0 0");
  m_App->RunFrame();
  EXPECT_EQ(centre(), std::vector<int>({0x2E, 0x4A, 0x7A}));
  // The sun, decoded from the package (only the package holds it) into a
  // 32 x 32 texture, 4Kb in the texture-memory report, shows in the upper
  // right at three times its size.
  const std::string report = EngineTest::ReadFile(m_Dir.File("MemoryReport.txt"));
  EXPECT_NE(report.find("= images/sun.png "), std::string::npos) << report;
  EXPECT_NE(report.find("=          4Kb"), std::string::npos) << report;
  unsigned char sun[4] = {0, 0, 0, 0}, beside[4] = {0, 0, 0, 0};
  glReadPixels(480 + 330, 320 + 200, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, sun);
  glReadPixels(480 + 330 + 60, 320 + 200, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, beside);
  EXPECT_EQ(std::vector<int>(sun, sun + 3), std::vector<int>({255, 190, 40}));
  EXPECT_EQ(std::vector<int>(beside, beside + 3), std::vector<int>({0x2E, 0x4A, 0x7A}));
}

TEST_F(ShellTest, TheSampleGameBurstsSparksWhereThePlayerClicks) {
  StartSample();
  m_App->RunFrame();
  // Game time stands still: the test moves the scene on by itself.
  ASSERT_EQ(Eval("(function() AppFramework.Instance().TimeScale = 0 return true end)()"), "true");
  ASSERT_TRUE(Platform::Synthetic::PushClick(300, 450));
  RunFrames(2);
  EXPECT_EQ(Eval("Hello.bursts"), "1");
  EXPECT_EQ(Eval("Hello.scene:GetChildrenCount()"), "3");  // the camera, the sun and the burst
  ASSERT_EQ(Eval("(function() SceneManager.Instance():Update(0.05) return true end)()"), "true");
  m_App->RunFrame();
  // A twentieth of a second of sparks around the click (GL rows count from
  // the bottom), added to the background's colour; far from it nothing.
  auto changed = [](int left, int bottom, int side) {
    std::vector<unsigned char> pixels(size_t(side) * side * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(left, bottom, side, side, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int count = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
      if (pixels[i] != 0x2E || pixels[i + 1] != 0x4A || pixels[i + 2] != 0x7A) ++count;
    return count;
  };
  EXPECT_GT(changed(300 - 20, 640 - 450 - 20, 40), 0);
  EXPECT_EQ(changed(400, 300, 40), 0);
  // Once its sparks have died the burst leaves the scene.
  ASSERT_EQ(Eval("(function() AppFramework.Instance().TimeScale = 1 return true end)()"), "true");
  RunUntil("Hello.scene:GetChildrenCount()", "2");
  EXPECT_EQ(Eval("Hello.scene:GetChildrenCount()"), "2");
}

// A page of the sample's showcase that the tests add: it notes that it was
// built and counts its frames.
const char* const kTestPage = R"(
Showcase.Add{
  name = "Test",
  build = function(page) testPage = page.Name end,
  update = function(page, dt) testFrames = (testFrames or 0) + 1 end,
})";

// The pages of the sample's own showcase, in their order ("images.lua", ...).
std::vector<std::string> SamplePages() {
  std::vector<std::string> pages;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(ENGINE_SOURCE_DIR) + "/samples/hello/showcase"))
    if (entry.path().extension() == ".lua") pages.push_back(entry.path().filename().string());
  std::sort(pages.begin(), pages.end());
  return pages;
}

TEST_F(ShellTest, TheSampleGamesControlsTakeTheirClicksAndItsPagesTurn) {
  m_Dir.Write("showcase/zz_test.lua", kTestPage);
  StartSample();
  m_App->RunFrame();
  // The test's page comes last: past the ninth, no digit picks it.
  const std::string last = std::to_string(SamplePages().size() + 1);
  EXPECT_EQ(Eval("#Showcase.pages .. ' ' .. testPage .. ' ' .. Showcase.current"), last + " Page Test 1");
  EXPECT_EQ(Eval("testFrames"), "nil");  // a page updates only while it shows
  // The third sun of the Images page (bottom right, above the strip): its
  // click paints the sky the third colour and leaves the scene alone.
  EXPECT_EQ(Eval("tostring(Showcase:Show('Images'))"), "true");
  const int sunX = 608 + 16 + 2 * 64 + 20, sunY = 512;
  ASSERT_TRUE(Platform::Synthetic::PushClick(sunX, sunY));
  RunFrames(2);
  m_App->RunFrame();
  EXPECT_EQ(CentrePixel(), std::vector<int>({0x8C, 0x3B, 0x3B}));
  EXPECT_EQ(Eval("Hello.clicks .. ' ' .. Hello.bursts"), "0 0");
  EXPECT_EQ(Eval("Showcase.pages[Showcase.current]:GetLogicChild(0):GetLogicChild(2).Width"), "56");
  EXPECT_EQ(Eval("tostring(Showcase:Show(1))"), "true");

  struct Turn {
    const char* what;
    std::function<bool()> input;
    const char* page;
  };
  using namespace Platform;
  const Turn turns[] = {
      {"Tab turns to the next page", [] { return Synthetic::PushKeyStroke(VK_TAB); }, "2"},
      {"a digit picks its page", [] { return Synthetic::PushText("1"); }, "1"},
      {"a digit without a page does nothing", [] { return Synthetic::PushText("0"); }, "1"},
      {"the strip's sun turns the page", [] { return Synthetic::PushClick(40, 604); }, "2"},
      {"Backspace turns back", [] { return Synthetic::PushKeyStroke(VK_BACK); }, "1"},
      {"and wraps round to the last page", [] { return Synthetic::PushKeyStroke(VK_BACK); }, last.c_str()},
      {"Tab wraps round", [] { return Synthetic::PushKeyStroke(VK_TAB); }, "1"},
      {"Esc takes the keys from every control", [] { return Synthetic::PushKeyStroke(VK_ESCAPE); }, "1"},
      {"and the desktop takes them back", [] { return Synthetic::PushKeyStroke(VK_TAB); }, "2"},
      {"Backspace from the second page", [] { return Synthetic::PushKeyStroke(VK_BACK); }, "1"},
      {"and again, to the test's page", [] { return Synthetic::PushKeyStroke(VK_BACK); }, last.c_str()},
  };
  for (const Turn& turn : turns) {
    SCOPED_TRACE(turn.what);
    ASSERT_TRUE(turn.input());
    RunFrames(3);
    EXPECT_EQ(Eval("Showcase.current"), turn.page);
  }
  EXPECT_NE(Eval("Showcase:Caption()").find("Test"), std::string::npos);
  EXPECT_NE(Eval("testFrames"), "nil");
  // The Images page is hidden: the same place is the scene's again.
  ASSERT_TRUE(Synthetic::PushClick(sunX, sunY));
  RunFrames(2);
  EXPECT_EQ(Eval("Hello.clicks .. ' ' .. Hello.bursts"), "1 1");
}

TEST_F(ShellTest, TheSampleGamesNextColourButtonPaintsTheSkyAndItsLabelCounts) {
  StartSampleOn("Labels and buttons");
  testing::internal::CaptureStdout();
  // The button lies centred, 200 x 56, 200 pixels below the window's top.
  ASSERT_TRUE(Platform::Synthetic::PushClick(480, 228));
  RunFrames(3);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("hello: next colour 2"), std::string::npos) << printed;
  EXPECT_EQ(CentrePixel(), std::vector<int>({0x2E, 0x4A, 0x7A}));
  EXPECT_EQ(Eval("UISystem.Instance():GetActiveDesktop():GetLogicChildRecursive('Clicks').Text"), "1 click");
  // The sky was the controls' to change: the scene took no click.
  EXPECT_EQ(Eval("Hello.clicks .. ' ' .. Hello.bursts"), "0 0");
}

TEST_F(ShellTest, TheSampleGamesReelSpinsAtAClickAndStopsOnAPrize) {
  StartSampleOn("Animated");
  const std::string prize = "UISystem.Instance():GetActiveDesktop():GetLogicChildRecursive('Prize').Text";
  const std::string moving = "UISystem.Instance():GetActiveDesktop():GetLogicChildRecursive('Reel').IsMoving";
  // The reel lies 96 x 80 at (200, 200).
  ASSERT_TRUE(Platform::Synthetic::PushClick(248, 240));
  RunFrames(2);
  EXPECT_EQ(Eval(prize), "Spinning...");
  EXPECT_EQ(Eval(moving), "true");
  RunUntil("string.sub(" + prize + ", 1, 6)", "Prize:");
  EXPECT_EQ(Eval(moving), "false");
  EXPECT_EQ(Eval("Hello.clicks .. ' ' .. Hello.bursts"), "0 0");
}

TEST_F(ShellTest, TheSampleGamesPanelsPageSwatchesVolumeAndDraggedWindow) {
  StartSampleOn("Panels");
  testing::internal::CaptureStdout();
  // The third swatch: the window at (60, 72), its grid 16 and 128 into it,
  // cells 56 wide and 14 apart.
  ASSERT_TRUE(Platform::Synthetic::PushClick(60 + 16 + 2 * 70 + 28, 72 + 128 + 28));
  RunFrames(3);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("hello: swatch 3"), std::string::npos) << printed;
  EXPECT_EQ(Eval("Hello.current .. ' ' .. Hello.clicks"), "3 0");
  // The volume bar's down button, at the foot of the 400-high bar at (640, 104).
  const std::string level = "string.format('%.2f', SoundManager.Instance():GetVolume(SoundSourceType.UI))";
  const std::string before = Eval(level);
  ASSERT_TRUE(Platform::Synthetic::PushClick(654, 104 + 400 - 14));
  RunFrames(3);
  EXPECT_NE(Eval(level), before);
  EXPECT_NE(Eval("UISystem.Instance():GetActiveDesktop():GetLogicChildRecursive('Click volume').Value"), "0");
  // The window follows a drag from an empty spot of its own.
  namespace Synthetic = Platform::Synthetic;
  ASSERT_TRUE(Synthetic::PushMouseMove(70, 520));
  ASSERT_TRUE(Synthetic::PushMouseButton(1, true, 70, 520));
  RunFrames(1);
  ASSERT_TRUE(Synthetic::PushMouseMove(90, 530));
  RunFrames(1);
  ASSERT_TRUE(Synthetic::PushMouseButton(1, false, 90, 530));
  RunFrames(2);
  const std::string window = "UISystem.Instance():GetActiveDesktop():GetLogicChildRecursive('Window').Translate";
  EXPECT_EQ(Eval("string.format('%.1f,%.1f', " + window + ".x, " + window + ".y)"), "20.0,10.0");
}

TEST_F(ShellTest, TheSampleGamesMenusPagePicksTheSkyAndTheClickSoundAndARightClickOpensAMenu) {
  StartSampleOn("Menus");
  namespace Synthetic = Platform::Synthetic;
  // The bar lies at (60, 110); its "Sky" header, 110 x 36, opens its leaves
  // below it from 147, each 30 high and 2 apart: the fourth is "Moss".
  ASSERT_TRUE(Synthetic::PushClick(115, 128));
  RunFrames(3);
  ASSERT_TRUE(Synthetic::PushClick(130, 147 + 3 * 32 + 15));
  RunFrames(3);
  EXPECT_EQ(Eval("Hello.current .. ' ' .. Hello.clicks"), "4 0");
  // The box, 240 x 36 at (380, 110): its button at the right end opens the
  // list below it, whose third choice is "blip".
  ASSERT_TRUE(Synthetic::PushClick(600, 128));
  RunFrames(3);
  ASSERT_TRUE(Synthetic::PushClick(470, 147 + 2 * 32 + 15));
  RunFrames(3);
  EXPECT_EQ(Eval("Hello.clickSound"), "sounds/blip.wav");
  // A right click in the field below opens the pop-up at the cursor; its
  // second item turns the sky on and closes it.
  ASSERT_TRUE(Synthetic::PushMouseButton(3, true, 300, 400));
  ASSERT_TRUE(Synthetic::PushMouseButton(3, false, 300, 400));
  RunFrames(3);
  const std::string popup = "UISystem.Instance():GetActiveDesktop():GetLogicChildRecursive('Field menu')";
  EXPECT_EQ(Eval("string.format('%d %.0f %.0f', " + popup + ".Visibility, " + popup + ".Translate.x, " + popup +
                 ".Translate.y)"),
            "0 300 400");
  ASSERT_TRUE(Synthetic::PushClick(390, 400 + 32 + 15));
  RunFrames(3);
  EXPECT_EQ(Eval("Hello.current .. ' ' .. " + popup + ".Visibility .. ' ' .. Hello.clicks"), "5 2 0");
}

TEST_F(ShellTest, TheSampleGamesMenusPageExplainsItsHeadersAndItsBoxInTooltips) {
  StartSampleOn("Menus");
  // The pointer resting on the "Pulse" header (170 to 280 along the bar at
  // y 110): the headers' tooltip fills for it above the bar.
  const std::string tip = "NormalTooltip(UISystem.Instance():FindControl('Menus.tip'))";
  ASSERT_TRUE(Platform::Synthetic::PushMouseMove(225, 128));
  // Until the pointer came the tooltip was never shown (opacity 1, hidden).
  RunUntil(tip + ".Visibility == Visibility.Visible", "true");
  RunUntil(tip + ".Opacity", "1");
  EXPECT_EQ(Eval(tip + ".TargetControl.Name .. ' ' .. tostring(" + tip + ".Translate.y + " + tip +
                 ".Height <= 110)"),
            "Pulse true");
  // A click opens its menu, and the tooltip goes.
  ASSERT_TRUE(Platform::Synthetic::PushClick(225, 128));
  RunFrames(3);
  EXPECT_EQ(Eval("tostring(" + tip + ".Visibility == Visibility.Visible)"), "false");
  // The box, 240 x 36 at (380, 110): its own text in the simple tooltip,
  // over either of its parts, 5 below the box.
  const std::string simple = "UISystem.Instance():GetActiveDesktop():GetSimpleTooltip()";
  for (int x : {450, 600}) {
    ASSERT_TRUE(Platform::Synthetic::PushMouseMove(x, 128));
    RunUntil(simple + ".Visibility == Visibility.Visible", "true");
    RunUntil(simple + ".Opacity", "1");
    EXPECT_EQ(Eval(simple + ".TargetControl.Name .. ' ' .. " + simple + ".Translate.y"), "Click sound 151");
  }
}

TEST_F(ShellTest, TheSampleGamesTypingPageEchoesTheBoxAsOneTypes) {
  StartSampleOn("Typing");
  const std::string page = Eval("Showcase.current");
  // The box lies centred, 400 x 40, 180 pixels below the window's top: a
  // click right of its text gives it the keys with the caret at the end.
  ASSERT_TRUE(Platform::Synthetic::PushClick(640, 200));
  RunFrames(3);
  // A digit the box takes does not turn the page.
  ASSERT_TRUE(Platform::Synthetic::PushText("a1"));
  RunFrames(3);
  const std::string echo = "UISystem.Instance():GetActiveDesktop():GetLogicChildRecursive('Echo').Text";
  EXPECT_EQ(Eval(echo), "You typed: Hello, \xE4\xBD\xA0\xE5\xA5\xBD" "a1");
  EXPECT_EQ(Eval("Showcase.current"), page);
  // Nor does Backspace, whose character rises from a text box.
  ASSERT_TRUE(Platform::Synthetic::PushKeyStroke(Platform::VK_BACK));
  RunFrames(3);
  EXPECT_EQ(Eval(echo), "You typed: Hello, \xE4\xBD\xA0\xE5\xA5\xBD" "a");
  EXPECT_EQ(Eval("Showcase.current"), page);
}

TEST_F(ShellTest, TheSampleGamesRowsPageCountsClicksOnTheSkyInItsStatusRow) {
  StartSampleOn("Rows");
  const std::string find = "UISystem.Instance():GetActiveDesktop():GetLogicChildRecursive";
  const std::string count = find + "('Click count').Text";
  const std::string next = "BrushElement(" + find + "('Next sky')).Brush.Name";
  EXPECT_EQ(Eval(count), "0");
  EXPECT_EQ(Eval(next), "Sky2");
  // Below the rows the page is the sky's: the scene takes the click.
  ASSERT_TRUE(Platform::Synthetic::PushClick(700, 450));
  RunUntil(count, "1");
  EXPECT_EQ(Eval(count), "1");
  EXPECT_EQ(Eval("Hello.clicks .. ' ' .. Hello.current"), "1 2");
  EXPECT_EQ(Eval(next), "Sky3");
}

TEST_F(ShellTest, TheSampleGamesTipsPageFadesInATooltipFilledForTheButtonUnderThePointer) {
  StartSampleOn("Tips");
  const std::string tip = "NormalTooltip(UISystem.Instance():FindControl('Tips.rows'))";
  // The Sky button, 140 x 40 at (300, 200): a touch puts the pointer on it,
  // and its tooltip docks to its right.
  ASSERT_TRUE(Platform::Synthetic::PushClick(320, 215));
  // Until the touch lands the tooltip was never shown (opacity 1, hidden).
  RunUntil(tip + ".Visibility == Visibility.Visible", "true");
  RunUntil(tip + ".Opacity", "1");
  EXPECT_EQ(Eval(tip + ".Opacity"), "1");
  EXPECT_EQ(Eval(tip + ".TargetControl.Name .. ' ' .. " + tip + ".Translate.x .. ',' .. " + tip + ".Translate.y"),
            "Sky 445,200");
  // The plain button's own text in the desktop's simple tooltip, under it.
  const std::string simple = "UISystem.Instance():GetActiveDesktop():GetSimpleTooltip()";
  ASSERT_TRUE(Platform::Synthetic::PushClick(130, 330));
  RunFrames(2);
  RunUntil(simple + ".Opacity", "1");
  EXPECT_EQ(Eval(tip + ".Visibility == Visibility.Hidden"), "true");
  EXPECT_EQ(Eval(simple + ".TargetControl.Name .. ' ' .. " + simple + ".Translate.y"), "Plain 365");
}

TEST_F(ShellTest, AMoveWithoutAPressHoversAndOpensTheTooltipOfWhatLiesUnderThePointer) {
  StartSampleOn("Tips");
  namespace Synthetic = Platform::Synthetic;
  const std::string tip = "NormalTooltip(UISystem.Instance():FindControl('Tips.rows'))";
  const std::string simple = "UISystem.Instance():GetActiveDesktop():GetSimpleTooltip()";
  const std::string pressed = Eval("Hello.current .. ' ' .. Hello.clicks");
  // Over the Sky button with no button down: its tooltip fills and fades in.
  ASSERT_TRUE(Synthetic::PushMouseMove(320, 215));
  RunUntil(tip + ".Visibility == Visibility.Visible", "true");
  RunUntil(tip + ".Opacity", "1");
  EXPECT_EQ(Eval(tip + ".TargetControl.Name"), "Sky");
  // Moving on to the plain button hands over to the simple tooltip.
  ASSERT_TRUE(Synthetic::PushMouseMove(130, 330));
  RunUntil(simple + ".Visibility == Visibility.Visible", "true");
  RunUntil(simple + ".Opacity", "1");
  EXPECT_EQ(Eval(tip + ".Visibility == Visibility.Hidden"), "true");
  EXPECT_EQ(Eval(simple + ".TargetControl.Name"), "Plain");
  // Hovering pressed nothing.
  EXPECT_EQ(Eval("Hello.current .. ' ' .. Hello.clicks"), pressed);
}

TEST_F(ShellTest, TheSampleGamesChatPageAppendsALinePerClickAndKeepsTheNewest) {
  StartSampleOn("Chat");
  const std::string chat = "RichTextBox(UISystem.Instance():GetActiveDesktop():GetLogicChildRecursive('Chat box'))";
  const std::string rows = chat + ":GetLogicChildrenCount()";
  const std::string lastText = "TextElement(CombinedElement(" + chat + ":GetLogicChild(" + rows + " - 1)):GetLogicChild(1)).Text";
  const int before = std::stoi(Eval(rows));
  EXPECT_GT(before, 0);
  // The button, 200 x 44 at (120, 434), says a line: a swatch and its text.
  ASSERT_TRUE(Platform::Synthetic::PushClick(220, 456));
  RunUntil(rows, std::to_string(before + 1));
  EXPECT_EQ(Eval(lastText), "  You said hello (1)");
  // Right of the box the page is the sky's: the scene's click is told too.
  ASSERT_TRUE(Platform::Synthetic::PushClick(820, 300));
  RunUntil(rows, std::to_string(before + 2));
  EXPECT_EQ(Eval(lastText), "  The sky turned colour: click 1");
  // The box keeps its newest twelve lines and shows the last.
  for (int i = 2; i <= 14; ++i) {
    ASSERT_TRUE(Platform::Synthetic::PushClick(820, 300));
    RunUntil(lastText, "  The sky turned colour: click " + std::to_string(i));
  }
  RunFrames(2);
  EXPECT_EQ(Eval(rows), "12");
  EXPECT_EQ(Eval(lastText), "  The sky turned colour: click 14");
  const std::string bar = chat + ":GetInnerVScrollBar()";
  EXPECT_EQ(Eval("tostring(" + bar + ".Value == " + bar + ".Maximum and " + bar + ".Maximum > 0)"), "true");
}

TEST_F(ShellTest, TheSampleGamesTabsPageLogsClicksAndDragsItsRows) {
  StartSampleOn("Tabs");
  const std::string find = "UISystem.Instance():GetActiveDesktop():GetLogicChildRecursive";
  const std::string tabs = "TabControl(" + find + "('Tabs'))";
  const std::string log = "ScrollablePanel(" + find + "('Click log'))";
  const std::string lines = log + ":GetLogicChildrenCount()";
  const std::string atEnd = "tostring(" + log + ":GetInnerVScrollBar().Value == " + log +
                            ":GetInnerVScrollBar().Maximum)";
  EXPECT_EQ(Eval(tabs + ".ActiveTabPage.Name"), "Clicks page");
  EXPECT_EQ(Eval(lines), "12");
  // The tabs lie at (40, 60), headers 140 x 40 side by side 6 apart, each
  // page 48 below: the button at (56, 472), 200 x 44, logs a line and the
  // log keeps its newest line in view.
  ASSERT_TRUE(Platform::Synthetic::PushClick(156, 494));
  RunUntil(lines, "13");
  RunFrames(3);
  EXPECT_EQ(Eval(atEnd), "true");
  // Right of the tabs the page is the sky's: the scene's click is logged.
  ASSERT_TRUE(Platform::Synthetic::PushClick(820, 300));
  RunUntil(lines, "14");
  EXPECT_EQ(Eval("Hello.clicks"), "1");

  // The second header shows the rows: a drag up them scrolls once past 6
  // pixels, from the press on.
  ASSERT_TRUE(Platform::Synthetic::PushClick(186 + 70, 80));
  RunFrames(2);
  EXPECT_EQ(Eval(tabs + ".ActiveTabPage.Name"), "Drag page");
  const std::string touch = "TouchScrollPanel(" + find + "('Drag rows'))";
  namespace Synthetic = Platform::Synthetic;
  ASSERT_TRUE(Synthetic::PushMouseMove(256, 400));
  ASSERT_TRUE(Synthetic::PushMouseButton(1, true, 256, 400));
  RunFrames(1);
  ASSERT_TRUE(Synthetic::PushMouseMove(256, 390));
  RunFrames(1);
  ASSERT_TRUE(Synthetic::PushMouseMove(256, 340));
  RunFrames(1);
  EXPECT_EQ(Eval("string.format('%.1f', " + touch + ".VScrollPos)"), "60.0");
  // Let go while moving: the rows glide on, then rest.
  ASSERT_TRUE(Synthetic::PushMouseButton(1, false, 256, 340));
  RunFrames(2);
  EXPECT_GT(std::stof(Eval(touch + ".VScrollPos")), 60.0f);
  EXPECT_EQ(Eval("Hello.clicks"), "1");
}

TEST_F(ShellTest, TheSampleGamesDragRowsScrollByTheWheelAndFromALockedRow) {
  StartSampleOn("Tabs");
  const std::string find = "UISystem.Instance():GetActiveDesktop():GetLogicChildRecursive";
  const std::string touch = "TouchScrollPanel(" + find + "('Drag rows'))";
  const std::string pos = "string.format('%.1f', " + touch + ".VScrollPos)";
  ASSERT_TRUE(Platform::Synthetic::PushClick(186 + 70, 80));
  RunFrames(2);
  EXPECT_EQ(Eval("TabControl(" + find + "('Tabs')).ActiveTabPage.Name"), "Drag page");
  // A notch down over the rows moves them 20 pixels.
  namespace Synthetic = Platform::Synthetic;
  ASSERT_TRUE(Synthetic::PushMouseMove(256, 300));
  ASSERT_TRUE(Synthetic::PushWheel(-1, 256, 300));
  RunFrames(2);
  EXPECT_EQ(Eval(pos), "20.0");
  // A drag that starts on a locked row, which takes no press, drags the
  // rows.
  const std::string row = find + "('Locked row 5')";
  EXPECT_EQ(Eval("tostring(" + row + ".Enable)"), "false");
  const int x = std::stoi(Eval("math.floor(" + row + ":GetAbsTranslate().x + 100)"));
  const int y = std::stoi(Eval("math.floor(" + row + ":GetAbsTranslate().y + 22)"));
  ASSERT_TRUE(Synthetic::PushMouseMove(x, y));
  ASSERT_TRUE(Synthetic::PushMouseButton(1, true, x, y));
  RunFrames(1);
  ASSERT_TRUE(Synthetic::PushMouseMove(x, y - 10));
  RunFrames(1);
  ASSERT_TRUE(Synthetic::PushMouseMove(x, y - 60));
  RunFrames(1);
  EXPECT_EQ(Eval(pos), "80.0");
  ASSERT_TRUE(Synthetic::PushMouseButton(1, false, x, y - 60));
  RunFrames(1);
  EXPECT_EQ(Eval("Hello.clicks"), "0");
}

TEST_F(ShellTest, TheSampleGamesWidgetsPageUsesItemsAndWalksTheHero) {
  StartSampleOn("Widgets");
  const std::string cell = "ItemCell(UISystem.Instance():GetActiveDesktop():GetLogicChildRecursive('Item 1'))";
  // The first cell, 64 x 64 at (60, 112), holds five; a click uses one and
  // cools it down, a click while it cools uses none.
  ASSERT_TRUE(Platform::Synthetic::PushClick(92, 144));
  RunFrames(2);
  EXPECT_EQ(Eval(cell + ".ItemNum .. ' ' .. tostring(" + cell + ":IsinCooling()) .. ' ' .. tostring(" + cell +
                 ".Checked)"),
            "4 true true");
  ASSERT_TRUE(Platform::Synthetic::PushClick(92, 144));
  RunFrames(2);
  EXPECT_EQ(Eval(cell + ".ItemNum"), "4");
  // The map, 320 x 240 at (60, 270), shows its 256 pixels 240 high from 40
  // in: a drag to its middle puts the hero at (128, 128), and the radar
  // follows.
  namespace Synthetic = Platform::Synthetic;
  ASSERT_TRUE(Synthetic::PushMouseMove(120, 334));
  ASSERT_TRUE(Synthetic::PushMouseButton(1, true, 120, 334));
  RunFrames(1);
  ASSERT_TRUE(Synthetic::PushMouseMove(60 + 160, 270 + 120));
  RunFrames(1);
  ASSERT_TRUE(Synthetic::PushMouseButton(1, false, 60 + 160, 270 + 120));
  RunFrames(2);
  EXPECT_EQ(Eval("UISystem.Instance():GetActiveDesktop():GetLogicChildRecursive('Radar'):GetPropertyValue("
                 "'HeroPosition')"),
            "X:128.000000 Y:128.000000");
  EXPECT_EQ(Eval("Hello.clicks .. ' ' .. Hello.bursts"), "0 0");
}

TEST_F(ShellTest, TheSampleGamesHelpBookTurnsItsPageWhenDraggedPastItsMiddle) {
  StartSampleOn("Help");
  const std::string book = "ListView(UISystem.Instance():GetActiveDesktop():GetLogicChildRecursive('Help book'))";
  const std::string open = "UISystem.Instance():GetActiveDesktop():GetLogicChildRecursive('Help open page').Text";
  EXPECT_EQ(Eval(open), "Open: page 1 of 3, Playing");
  testing::internal::CaptureStdout();
  // The book, 560 x 340, lies centred 110 below the top: a drag from its
  // right part 300 pixels to the left takes the next page past the middle.
  namespace Synthetic = Platform::Synthetic;
  ASSERT_TRUE(Synthetic::PushMouseMove(650, 280));
  ASSERT_TRUE(Synthetic::PushMouseButton(1, true, 650, 280));
  RunFrames(1);
  for (int x = 600; x >= 350; x -= 50) {
    ASSERT_TRUE(Synthetic::PushMouseMove(x, 280));
    RunFrames(1);
  }
  ASSERT_TRUE(Synthetic::PushMouseButton(1, false, 350, 280));
  RunUntil(open, "Open: page 2 of 3, Pages");
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(Eval(open), "Open: page 2 of 3, Pages");
  EXPECT_NE(printed.find("hello: help page 2"), std::string::npos) << printed;
  EXPECT_EQ(Eval(book + ".ActivePageIndex"), "1");
  // The drag was the book's: the sky kept its colour.
  EXPECT_EQ(Eval("Hello.clicks"), "0");
}

TEST_F(ShellTest, TheSampleGamesOptionsTreeChangesTheSkyAndCtrlPressesAddOptions) {
  StartSampleOn("Options");
  namespace Synthetic = Platform::Synthetic;
  const std::string find = "UISystem.Instance():GetActiveDesktop():GetLogicChildRecursive";
  // A press a few pixels into an option's caption.
  const auto press = [&](const std::string& option) {
    const std::string at = "TreeViewItem(" + find + "('" + option + "')):GetInnerCombinedElement():GetAbsTranslate()";
    return Synthetic::PushClick(std::stoi(Eval("math.floor(" + at + ".x)")) + 5,
                                std::stoi(Eval("math.floor(" + at + ".y)")) + 5);
  };
  const std::string selected = "TreeView(" + find + "('Options tree')).SelectedItem.Name";
  EXPECT_EQ(Eval(selected + " .. ' ' .. Hello.current"), "Cadet blue 1");
  testing::internal::CaptureStdout();
  ASSERT_TRUE(press("Brick"));
  RunFrames(3);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("hello: option Brick"), std::string::npos) << printed;
  EXPECT_EQ(Eval(selected + " .. ' ' .. Hello.current"), "Brick 3");
  EXPECT_EQ(Eval("Hello.clicks"), "0");

  // Ctrl held on the keyboard reaches the user interface through the
  // client; with "Pick several" checked a Ctrl+press adds an option.
  ASSERT_TRUE(Synthetic::PushClick(700, 218));
  RunFrames(2);
  ASSERT_EQ(Eval("tostring(TreeView(" + find + "('Options tree')).MultiSelect)"), "true");
  ASSERT_TRUE(Synthetic::PushKey(Platform::VK_LCONTROL, true));
  RunFrames(1);
  EXPECT_EQ(Eval("tostring(UISystem.Instance().CtrlDown)"), "true");
  ASSERT_TRUE(press("Big sun"));
  RunFrames(2);
  ASSERT_TRUE(Synthetic::PushKey(Platform::VK_LCONTROL, false));
  RunFrames(1);
  EXPECT_EQ(Eval("tostring(UISystem.Instance().CtrlDown)"), "false");
  const std::string both = "tostring(TreeViewItem(" + find + "('Brick')).Selected) .. ' ' .. tostring(TreeViewItem(" +
                           find + "('Big sun')).Selected)";
  EXPECT_EQ(Eval(both), "true true");
  // Without Ctrl a press leaves one option.
  ASSERT_TRUE(press("Moss"));
  RunFrames(2);
  EXPECT_EQ(Eval(both + " .. ' ' .. Hello.current"), "false false 4");
}

TEST_F(ShellTest, TheSampleGameStartsOnThePageHelloPageNames) {
  const std::string last = std::to_string(SamplePages().size() + 1);
  const std::string cases[][2] = {{"test", last}, {"3", "3"}, {"Images", "2"}, {"no such page", "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    ASSERT_EQ(setenv("HELLO_PAGE", c[0].c_str(), 1), 0);
    m_Dir.Write("showcase/zz_test.lua", kTestPage);
    StartSample();
    unsetenv("HELLO_PAGE");
    EXPECT_EQ(Eval("Showcase.current"), c[1]);
    AppFramework::DestroyInstance();
    Platform::ResetInputState();
  }
}

TEST_F(ShellTest, GettingStartedsPagesRunInTheSampleAndTheEventsItNamesExist) {
  int pages = 0;
  for (const EngineTest::DocSnippet& snippet :
       EngineTest::ReadDocSnippets(std::string(ENGINE_SOURCE_DIR) + "/docs/GETTING_STARTED.md")) {
    const std::string header = "-- showcase/";
    if (snippet.language != "lua" || snippet.text.compare(0, header.size(), header) != 0) continue;
    SCOPED_TRACE("GETTING_STARTED.md line " + std::to_string(snippet.line));
    m_Dir.Write(snippet.text.substr(3, snippet.text.find('\n') - 3), snippet.text);
    ++pages;
  }
  ASSERT_GT(pages, 0);
  StartSample();
  const int all = pages + int(SamplePages().size());
  EXPECT_EQ(Eval("#Showcase.pages"), std::to_string(all));
  // Each page shows and takes a click in its middle without a script error
  // (the render step would raise it).
  for (int page = 2; page <= all; ++page) {
    ASSERT_EQ(Eval("Showcase:Show(" + std::to_string(page) + ")"), "true");
    ASSERT_TRUE(Platform::Synthetic::PushClick(480, 284));
    RunFrames(3);
  }
  // Every event the page names is one a control takes.
  const std::string doc = EngineTest::ReadFile(std::string(ENGINE_SOURCE_DIR) + "/docs/GETTING_STARTED.md");
  int events = 0;
  for (size_t at = doc.find("UIControl::"); at != std::string::npos; at = doc.find("UIControl::", at + 1)) {
    const std::string name = doc.substr(at, doc.find_first_of("`\"", at) - at);
    SCOPED_TRACE(name);
    ++events;
    EXPECT_EQ(Eval("(function() for _, n in ipairs(UISystem.Instance():CreateControl('ImageElement'):GetEvents()) do "
                   "if n == '" + name + "' then return true end end return false end)()"),
              "true");
  }
  EXPECT_GT(events, 0);
}

// --- the whole program in this process -------------------------------------

struct Record {
  std::vector<std::string> steps;
};
Record g_Record;

// Closes its own window after a few frames (or has the client asked to
// stop, as SIGTERM and SIGINT do), and notes when Shutdown runs.
class ClosingApp : public Win32App {
 public:
  static AppFramework* Create() { return new ClosingApp(); }
  void RunFrame() override {
    Win32App::RunFrame();
    if (++m_Frames == 3) {
      if (ms_Stop) Platform::RequestStop();
      else Platform::Synthetic::PushQuit();
    }
  }
  static bool ms_Stop;
  void Shutdown() override {
    g_Record.steps.push_back(ThreadPool::Instance() ? "Shutdown with the core running" : "Shutdown after the core");
    Win32App::Shutdown();
  }
  ~ClosingApp() override { g_Record.steps.push_back("deleted"); }

 private:
  int m_Frames = 0;
};

bool ClosingApp::ms_Stop = false;

TEST_F(ShellTest, ClosingTheWindowOrAStopRequestShutsDownBeforeTheCoreAndEndsWithZero) {
  m_Dir.Write("main.lua", kEmptyGame);
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "a stop request" : "the window closed");
    ClosingApp::ms_Stop = stop;
    g_Record = Record();
    EXPECT_EQ(GameClientMain(&ClosingApp::Create), 0);
    EXPECT_EQ(ThreadPool::Instance(), nullptr);  // the core has shut down
    EXPECT_EQ(g_Record.steps, std::vector<std::string>({"Shutdown with the core running", "deleted"}));
    ClosingApp::ms_Stop = false;
    Platform::ResetInputState();
  }
  // The entry point took SIGTERM and SIGINT; the next test finds them as
  // they were.
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
}

TEST_F(ShellTest, FatalScriptErrorsReachTheErrorBoxAndEndWithNonZero) {
  // A script's failure: the box and the last line of standard error lead
  // with the game's file, line and message, then say where the engine
  // called the script; the box ends with the traceback, which standard
  // error has above that line.
  const char* const kInit = "in Init, which the engine calls once main.lua has run";
  struct Case {
    const char* main;   // null: no main.lua at all
    std::string box;    // the box's text starts so
    std::string last;   // the last line of standard error
  };
  const Case cases[] = {
      {"function Init() error('boom') end",
       std::string("main.lua:1: boom\n") + kInit + "\n\nstack traceback:\n\t[C]: in function 'error'\n\tmain.lua:1: in function <main.lua:1>",
       std::string("main.lua:1: boom, ") + kInit},
      {"function Init() error(42) end", std::string("main.lua:1: 42\n") + kInit, std::string("main.lua:1: 42, ") + kInit},
      // A message without a place is placed at the line that raised it.
      {"function Init() error(42, 0) end", std::string("main.lua:1: 42\n") + kInit, std::string("main.lua:1: 42, ") + kInit},
      {"function OnClick() error('x') end\nfunction Init() OnClick() end",
       std::string("main.lua:1: x\n") + kInit + "\n\nstack traceback:\n\t[C]: in function 'error'\n\tmain.lua:1: in function 'OnClick'\n\tmain.lua:2: in function <main.lua:2>",
       std::string("main.lua:1: x, ") + kInit},
      {nullptr, "main.lua not found in ", "Error: main.lua not found in "},
      {"this is not lua", "main.lua:1: '=' expected near 'is'\nwhile loading main.lua",
       "main.lua:1: '=' expected near 'is', while loading main.lua"},
      {"function Init() local s = AppFramework.Instance():CreateScriptRenderStep('s')\n"
       "s:SetUpdateFunc(nil, 'Update') end\nfunction Update() error('in update') end",
       "main.lua:3: in update\nin the update function 'Update' of the render step 's'\n\nstack traceback:",
       "main.lua:3: in update, in the update function 'Update' of the render step 's'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.main ? c.main : "(no main.lua)");
    std::remove("main.lua");
    if (c.main) m_Dir.Write("main.lua", c.main);
    std::vector<std::pair<std::string, std::string>> boxes;
    Platform::SetMessageBoxHook([&](const std::string& caption, const std::string& text) {
      boxes.emplace_back(caption, text);
    });
    g_Record = Record();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = GameClientMain(&ClosingApp::Create);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "Error");
    EXPECT_EQ(boxes[0].second.rfind(c.box, 0), 0u) << boxes[0].second;
    ASSERT_FALSE(err.empty());
    err.pop_back();  // the last line feed
    EXPECT_EQ(err.substr(err.rfind('\n') + 1).rfind(c.last, 0), 0u) << err;
    // Nothing is shut down after a fatal error.
    EXPECT_TRUE(g_Record.steps.empty());
    // Leave the process as the next case needs it.
    AppFramework* app = AppFramework::Instance();
    AppFramework::SetFactory(nullptr);
    if (app) AppFramework::DestroyInstance();
    Platform::ResetInputState();
  }
}

TEST(Win32AppContext, MissingGLCapabilitiesRaiseTheirExactTexts) {
  struct Case {
    Platform::GLSetup gl;
    int line;
    std::string description;
  };
  Platform::GLSetup noGlew;
  noGlew.glewStatus = 1;
  noGlew.glewError = "Missing GL version";
  Platform::GLSetup noShaders;
  noShaders.glewStatus = 0;
  noShaders.arbVertexShader = true;
  noShaders.version20 = true;
  Platform::GLSetup noGL20;
  noGL20.glewStatus = 0;
  noGL20.arbVertexShader = noGL20.arbFragmentShader = true;
  const Case cases[] = {{noGlew, 434, "ERROR: Missing GL version\n"},
                        {noShaders, 443, "Not totally ready :( \n"},
                        {noGL20, 451, "OpenGL 2.0 not supported\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    testing::internal::CaptureStderr();
    std::string text;
    try {
      Win32App::CheckGLSetup(c.gl);
    } catch (const Exception& e) {
      text = e.what();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.description + "\n");
    EXPECT_NE(text.find("File: Win32App\nLine: " + std::to_string(c.line) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Description: " + c.description), std::string::npos) << text;
  }
  Platform::GLSetup good = noGL20;
  good.version20 = true;
  EXPECT_NO_THROW(Win32App::CheckGLSetup(good));
}

}  // namespace
