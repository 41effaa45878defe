#include "Win32App.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "CorvaneException.h"
#include "CorvaneFightResultManager.h"
#include "CorvaneOperationSystem.h"
#include "CorvaneWarning.h"
#include "GlimmetUISystem.h"
#include "PlatformEvents.h"
#include "PlatformKeys.h"
#include "PlatformMessageBox.h"
#include "PlatformMessages.h"
#include "PlatformWindow.h"
#include "RegisterShellFunctions.h"
#include "ScriptCall.h"
#include "ScriptErrorReport.h"

extern char** environ;

namespace Corvane {

namespace {

// A game folder without its start script, or a start script without the
// function the engine calls.
const std::string kNoMainScript = "main.lua not found in ";
const std::string kNoInitBefore = "main.lua in ";
const std::string kNoInitAfter = " has no global function Init: the engine runs main.lua, then calls Init()";

// A window size a script asked for that no window has: at least a pixel a
// side, and no side longer than OpenGL draws (16384 pixels on the software
// drivers, X11 itself ends at 32767), beyond which the display refuses to
// show the window's pictures.
constexpr int kLargestWindowSide = 16384;
const std::string kNoSuchWindowSize = "ChangeWinSize(";
const std::string kSizeKept = "): a window is 1 to 16384 pixels a side; the window keeps its size";

// A client that cannot reach a display, in one line.
const std::string kNoDisplaySet =
    "No display to open the window on: DISPLAY is not set. Start an X server and set DISPLAY to it, or run the game "
    "with scripts/run.sh, which starts a virtual one.";
const std::string kDisplayUnreachable = "Cannot open the window on the display \"";
const std::string kDisplayUnreachableAfter =
    "\" (DISPLAY): no X server answers there. Start one there, or unset DISPLAY and run the game with "
    "scripts/run.sh, which starts a virtual one.";

// The report lines of the three context failures.
constexpr int kGlewFailedLine = 434;
constexpr int kNoShadersLine = 443;
constexpr int kNoGL20Line = 451;

// The shell's window record: made by the first Win32App, kept for the life of
// the process (the framework's teardown still runs with the context current).
std::unique_ptr<Platform::Window> g_Window;

bool IsShiftDown() {
  return (Platform::GetKeyState(Platform::VK_LSHIFT) & 0x8000) ||
         (Platform::GetKeyState(Platform::VK_RSHIFT) & 0x8000) ||
         (Platform::GetKeyState(Platform::VK_SHIFT) & 0x8000);
}

// Every key press and release reaches the user interface as the platform
// reports it (its scan code from lParam): the keyboard-focus control's route
// takes it, or the desktop itself without one, and the interface keeps its
// own Shift, Ctrl and Alt state from them. The forms sent while Alt is down
// count as the plain ones. Backspace is no part of this: the framework
// delivers it, press and release together, when it is pressed.
void FeedKey(const Platform::Message& m, bool down) {
  if (m.wParam == uintptr_t(Platform::VK_BACK)) return;
  if (Glimmet::UISystem* ui = Glimmet::UISystem::Instance())
    ui->HandleMessage(down ? Platform::WM_KEYDOWN : Platform::WM_KEYUP, uint32_t(m.wParam), uint32_t(m.lParam));
}

// The size the window has, which the window system may have given it
// otherwise than asked (or changed since): the framework, the renderer and
// the cameras follow it. What the window reports is read when its message
// comes, so a report that an earlier size sent late changes nothing.
void FollowTheWindow(AppFramework& app) {
  int width = 0, height = 0;
  g_Window->GetClientSize(width, height);
  if (width < 1 || height < 1) return;
  if (width == AppFramework::GetScreenWidth() && height == AppFramework::GetScreenHeight()) return;
  app.FollowWindowSize(width, height);
}

// "*" any run of characters, "?" one character; letters compare without
// case, as the listings of the authoring system did.
bool MatchesPattern(const char* pattern, const char* name) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern && (*pattern == '?' || lower(*pattern) == lower(*name))) {
      ++pattern;
      ++name;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

}  // namespace

// --- construction ------------------------------------------------------------

AppFramework* Win32App::Create() { return new Win32App(); }

Win32App::Win32App() {
  CreateMainWindow(GetScreenWidth(), GetScreenHeight());
  if (!g_Window) {
    Platform::ShowMessageBox(kProductTitle, "Failed to create window.", Platform::MessageBoxIcon::Error);
    throw std::runtime_error("Win32 application failed to initialize.");
  }
  CreateGLContext();
}

Win32App::~Win32App() = default;

void Win32App::CreateMainWindow(int width, int height) {
  g_Window.reset();
  // Without a display there is no window, and no box to say so in: one
  // line says which display it was and what to do.
  if (!Platform::Window::InitVideo()) {
    const std::string display = Platform::Window::DisplayName();
    throw std::runtime_error(display.empty() ? kNoDisplaySet
                                             : kDisplayUnreachable + display + kDisplayUnreachableAfter);
  }
  std::unique_ptr<Platform::Window> window(new Platform::Window());
  // The platform window is made centred with the client area asked for.
  if (window->Create(kProductTitle, width, height)) g_Window = std::move(window);
}

void Win32App::CreateGLContext() { CheckGLSetup(g_Window->CreateGLContext()); }

void Win32App::CheckGLSetup(const Platform::GLSetup& gl) {
  if (gl.glewStatus != 0) {
    char text[256];
    std::snprintf(text, sizeof(text), "ERROR: %s\n", gl.glewError.c_str());
    CORVANE_THROW_AT(kGlewFailedLine, text);
  }
  if (!gl.arbVertexShader || !gl.arbFragmentShader) CORVANE_THROW_AT(kNoShadersLine, "Not totally ready :( \n");
  if (!gl.version20) CORVANE_THROW_AT(kNoGL20Line, "OpenGL 2.0 not supported\n");
}

Platform::Window* Win32App::GetWindow() { return g_Window.get(); }

// --- the loop ----------------------------------------------------------------

LoopTurn RunLoopTurn() {
  Platform::Message message;
  if (Platform::PeekMessage(message)) {
    if (message.message == Platform::WM_QUIT) return LoopTurn::Quit;
    Win32App::WndProc(message);
    return LoopTurn::Message;
  }
  AppFramework::Instance()->RunFrame();
  if (Platform::Window* window = Win32App::GetWindow()) window->Swap();
  return LoopTurn::Frame;
}

void WinMainLoop() {
  while (RunLoopTurn() != LoopTurn::Quit) {
  }
}

void Win32App::RunFrame() {
  AppFramework::RunFrame();
  const int fps = GetFPS();
  if (fps == m_LastShownFPS) return;
  m_LastShownFPS = fps;
  if (g_Window) g_Window->SetTitle(std::string(kProductTitle) + "\tfps:" + std::to_string(fps));
}

intptr_t Win32App::WndProc(const Platform::Message& m) {
  using namespace Platform;
  AppFramework* app = AppFramework::Instance();
  if (!app) return 0;
  switch (m.message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_SIZE:
      if (!g_Window) return 0;
      if (m.wParam == SIZE_RESTORED) {
        app->OnEnterForeground();
        FollowTheWindow(*app);
      } else if (m.wParam == SIZE_MINIMIZED) {
        app->OnEnterBackground();
      }
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      FeedKey(m, true);
      if (m.wParam == uintptr_t(VK_F1) && IsShiftDown()) {
        app->OnBackClicked();
      } else if (m.wParam == uintptr_t(VK_F2) && IsShiftDown()) {
        app->OnMenuClicked();
      } else if (m.wParam == uintptr_t(VK_BACK)) {
        app->DispatchDeleteBackward();
      }
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      FeedKey(m, false);
      return 0;
    case WM_CHAR: {
      const uintptr_t character = m.wParam;
      if (character == 27) {
        app->StopInput();
      } else if (character >= 1 && character <= 127) {
        const char byte = static_cast<char>(character);
        app->DispatchInsertText(&byte, 1);
      } else if (!m.text.empty()) {
        // The platform delivers every other character whole, as UTF-8.
        app->DispatchInsertText(m.text.data(), static_cast<int>(m.text.size()));
      }
      return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
      // Client coordinates, each word a signed 16-bit number: held past the
      // window's left or top edge, the pointer is left of or above it. The
      // left button is touch 0.
      const float x = static_cast<float>(XOfLParam(m.lParam));
      const float y = static_cast<float>(YOfLParam(m.lParam));
      const int id = 0;
      if (m.message == WM_MOUSEMOVE) {
        app->DispatchTouchMoved(x, y, id);
        // Without the left button no touch is down and the move reaches no
        // one: the user interface still takes it, so what lies under the
        // pointer hovers and opens its tooltip before any press.
        if (!(static_cast<uint32_t>(m.wParam) & MK_LBUTTON))
          if (Glimmet::UISystem* ui = Glimmet::UISystem::Instance())
            ui->HandleMessage(WM_MOUSEMOVE, 0, uint32_t(m.lParam));
      } else if (m.message == WM_LBUTTONDOWN) {
        app->DispatchTouchBegan(1, &id, &x, &y);
      } else {
        app->DispatchTouchEnded(x, y, id);
      }
      return 0;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
      // Every button but the left one is no touch: it goes to the user
      // interface, whose active desktop presses and releases it where the
      // message says (a move without a touch reaches no one, so the cursor
      // goes there first). Context menus open on the right one; an editor
      // pans its map with the middle one.
      if (Glimmet::UISystem* ui = Glimmet::UISystem::Instance()) {
        ui->HandleMessage(WM_MOUSEMOVE, 0, uint32_t(m.lParam));
        ui->HandleMessage(m.message, uint32_t(m.wParam), uint32_t(m.lParam));
      }
      return 0;
    case WM_MOUSEWHEEL:
      // The wheel is no touch either: it turns what lies under the pointer,
      // so the cursor goes there first. Its lParam holds screen
      // coordinates; the message's x and y are the client's.
      if (Glimmet::UISystem* ui = Glimmet::UISystem::Instance()) {
        ui->HandleMessage(WM_MOUSEMOVE, 0, uint32_t(MakeLParam(m.x, m.y)));
        ui->HandleMessage(WM_MOUSEWHEEL, uint32_t(m.wParam), uint32_t(MakeLParam(m.x, m.y)));
      }
      return 0;
    default:
      // Everything else has no handling of the shell's own.
      return 0;
  }
}

// --- platform operations -----------------------------------------------------

void Win32App::Terminate() { std::exit(0); }

std::string Win32App::GetAppPath() {
  std::string path;
  OperationSystem::GetWorkingPath(path);
  return path;
}

std::string Win32App::GetDocumentPath() { return GetAppPath(); }

std::string Win32App::GetCachePath() { return GetAppPath() + "Cache/"; }

std::string Win32App::GetVMVersion() { return GAMECLIENT_VERSION; }

void Win32App::OpenUrl(const std::string& url) {
  // An argument vector, never a shell: the text cannot become a command.
  std::vector<char> program{'x', 'd', 'g', '-', 'o', 'p', 'e', 'n', '\0'};
  std::vector<char> argument(url.begin(), url.end());
  argument.push_back('\0');
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.data(), nullptr, nullptr, argv, environ) != 0) return;
  // Reap the opener when it ends so that it leaves no zombie behind.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

bool Win32App::LoadMainScript() {
  bool found = false;
  ScanScriptFolder("main.lua", [this, &found](const std::string& path) {
    found = true;
    return DoScriptFile(path);
  });
  // Either would only show as a call of a nil value.
  if (!found) throw Glimmet::Script::ScriptError(kNoMainScript + GetAppPath());
  Glimmet::UISystem* ui = Glimmet::UISystem::Instance();
  lua_State* L = ui ? ui->GetLuaState() : nullptr;
  if (!L) return true;
  // Read under protection: the globals' metatable (a strict mode) may run
  // a script that fails, and making the name may run a failing finalizer.
  bool hasInit = false;
  try {
    Glimmet::Script::RunProtected(L, [&hasInit](lua_State* S) {
      lua_getglobal(S, "Init");
      hasInit = !lua_isnil(S, -1);
      lua_pop(S, 1);
    });
  } catch (const Glimmet::Script::LuaError& e) {
    throw Glimmet::Script::ScriptError(e.what());
  }
  if (!hasInit) throw Glimmet::Script::ScriptError(kNoInitBefore + GetAppPath() + kNoInitAfter);
  Glimmet::Script::HandlerCall call(L, "Init");
  if (call.Invoke()) return true;
  Glimmet::Script::NoteErrorWhere(call.Error(), "in Init, which the engine calls once main.lua has run");
  throw Glimmet::Script::ScriptError(call.Error());
}

void Win32App::RegisterScriptBindings(lua_State* L) {
  AppFramework::RegisterScriptBindings(L);
  if (L) RegisterShellFunctions(L);
}

// --- script functions ----------------------------------------------------------

void Win32App::ChangeWinSize(int width, int height) {
  if (width < 1 || height < 1 || width > kLargestWindowSide || height > kLargestWindowSide) {
    Warnings::WriteOnce(kNoSuchWindowSize + std::to_string(width) + ", " + std::to_string(height) + kSizeKept);
    return;
  }
  if (g_Window) g_Window->ResizeAndCenter(width, height);
  if (AppFramework* app = AppFramework::Instance()) {
    app->FollowWindowSize(width, height);
  } else {
    SetScreenSize(width, height);
  }
}

void Win32App::RecursivelyLoadLuaScript(const std::string& path, bool toFightVM) {
  if (toFightVM) {
    FightResultManager* fight = FightResultManager::Instance();
    if (!fight) return;
    // Handed over as one list: while a fight runs they load together,
    // behind it, and the frame goes on.
    std::vector<std::string> files;
    const bool found = ScanScriptFolder(path + "*", [&files](const std::string& file) {
      files.push_back(file);
      return true;
    });
    if (!found) WarnNoScriptFolder(path, "no fight script is loaded");
    fight->LoadScriptFiles(files);
    return;
  }
  AppFramework* app = AppFramework::Instance();
  if (app && !ScanScriptFolder(path + "*", [app](const std::string& file) { return app->DoScriptFile(file); }))
    WarnNoScriptFolder(path, "no script is run");
}

void Win32App::WarnNoScriptFolder(const std::string& path, const char* consequence) {
  // A slip in a folder's name would run nothing and say nothing: the game
  // would fail later, at a global the folder's scripts never made.
  NameWarning warning("script folder", path);
  if (!warning.IsDue()) return;
  std::string folder = path;
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  const size_t slash = folder.find_last_of('/');
  const std::string parent = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  const std::string tail = folder.size() < path.size() ? "/" : "";
  std::vector<OperationSystem::DirectoryEntry> entries;
  if (OperationSystem::ListDirectory(parent.empty() ? std::string(".") : parent, entries)) {
    for (const OperationSystem::DirectoryEntry& entry : entries)
      if (entry.m_IsDirectory && entry.m_Name[0] != '.') warning.Offer(parent + entry.m_Name + tail);
  }
  warning.Write(consequence);
}

bool Win32App::ScanScriptFolder(const std::string& pattern, const ScriptTarget& target) {
  const size_t slash = pattern.find_last_of('/');
  const std::string prefix = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
  const std::string namePattern = pattern.substr(prefix.size());
  std::vector<OperationSystem::DirectoryEntry> entries;
  if (!OperationSystem::ListDirectory(prefix.empty() ? std::string(".") : prefix, entries)) return false;
  bool named = namePattern == "*";
  for (const OperationSystem::DirectoryEntry& entry : entries) {
    if (!MatchesPattern(namePattern.c_str(), entry.m_Name.c_str())) continue;
    named = true;
    if (entry.m_IsDirectory) {
      if (entry.m_Name[0] == '.') continue;
      ScanScriptFolder(prefix + entry.m_Name + "/*", target);
      continue;
    }
    const size_t dot = entry.m_Name.find_last_of('.');
    if (dot == std::string::npos || entry.m_Name.compare(dot + 1, std::string::npos, "lua") != 0) continue;
    target(prefix + entry.m_Name);
  }
  return named;
}

}  // namespace Corvane
