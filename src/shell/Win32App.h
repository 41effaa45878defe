// The desktop application: the one window with its OpenGL 2.0 context, the
// message loop that runs a frame whenever no message waits, the window
// procedure that turns window messages into the framework's touch, text and
// key calls, the frame rate in the title, and the platform operations of the
// framework (paths, version, start script, opening an address).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "CorvaneAppFramework.h"

namespace Platform {
class Window;
struct GLSetup;
struct Message;
}  // namespace Platform

namespace Corvane {

class Win32App : public AppFramework {
 public:
  static constexpr const char* kProductTitle = "Game Client";

  // The framework (managers, user interface, main Lua state), then the
  // window of the configured size, centred, and its OpenGL context. Without
  // a display: std::runtime_error, whose one line names the display (or
  // says DISPLAY is unset) and what to do; without a window: the box, then
  // std::runtime_error; a context that lacks what the renderer needs:
  // Exception.
  Win32App();
  ~Win32App() override;

  // The factory handed to AppFramework::SetFactory.
  static AppFramework* Create();

  void RunFrame() override;
  // Ends the process at once with status 0.
  void Terminate() override;
  // The working directory with a trailing "/"; the document path is the
  // same; the cache path adds "Cache/".
  std::string GetAppPath() override;
  std::string GetDocumentPath() override;
  std::string GetCachePath() override;
  // The client's version, four numbers joined by ".".
  std::string GetVMVersion() override;
  void SetLimitsFPS(float fps) override { m_TargetFPS = fps; }
  void SetOrientation(Orientation) override {}
  // "main.lua" of the working directory, then its global "Init". A missing
  // main.lua ("main.lua not found in <folder>"), a main.lua without a
  // global Init and a failing Init raise Script::ScriptError; a main.lua
  // that does not load or run raises Exception.
  bool LoadMainScript() override;
  // Opens the address with the desktop's handler.
  void OpenUrl(const std::string& url) override;
  void Vibrate() override {}
  int GetShout(int) override { return 123; }
  void ScheduleLocalNotification(const std::string&) override {}
  void CancelAllLocalNotifications() override {}
  void SetKeyboardVisible(bool) override {}
  // The framework's script API, then the shell's functions.
  void RegisterScriptBindings(lua_State* L) override;

  // The window procedure: one message of the queue. Returns its result.
  static intptr_t WndProc(const Platform::Message& message);

  // The process's one window (null before the first Win32App).
  static Platform::Window* GetWindow();

  // Script functions: a new client size, resized and centred, which the
  // framework's size, the renderer and the cameras that show the whole
  // window follow (a side shorter than 1 or longer than 16384 pixels is
  // refused with a warning); every "*.lua" file below `path` run once (in
  // the fight state when `toFightVM`).
  static void ChangeWinSize(int width, int height);
  static void RecursivelyLoadLuaScript(const std::string& path, bool toFightVM);

  // Hands each file that `pattern` (a folder prefix and a name with "*" and
  // "?") finds to `target`: files whose extension is exactly "lua", folders
  // walked depth-first in listing order, folders starting with "." skipped.
  // False when the pattern names nothing: its folder is not there, or no
  // name in it fits a name pattern other than "*" (an empty folder is
  // there).
  using ScriptTarget = std::function<bool(const std::string&)>;
  static bool ScanScriptFolder(const std::string& pattern, const ScriptTarget& target);
  // The warning of a RecursivelyLoadLuaScript whose folder is not there,
  // at the calling script's line, offering a folder of a near name.
  static void WarnNoScriptFolder(const std::string& path, const char* consequence);

  // Raises the Exception of a context that lacks GLEW, the ARB shaders or
  // OpenGL 2.0 (the text is written to standard output first).
  static void CheckGLSetup(const Platform::GLSetup& gl);

 private:
  void CreateMainWindow(int width, int height);
  void CreateGLContext();

  int m_LastShownFPS = 0;
};

// One turn of the message loop.
enum class LoopTurn { Message, Frame, Quit };
LoopTurn RunLoopTurn();
// Turns until WM_QUIT.
void WinMainLoop();

}  // namespace Corvane
