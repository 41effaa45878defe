// An application object for the framework's own tests: the platform
// operations record what they are asked, the main script is a text, and the
// log is kept. The fixture makes it the process's application object and
// gives the main state the framework's script API and a few helpers.
#pragma once

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CorvaneAppFramework.h"
#include "GlimmetUISystem.h"
#include "PlatformWindow.h"

namespace FrameworkTest {

class TestApp : public Corvane::AppFramework {
 public:
  void Terminate() override {}
  std::string GetAppPath() override { return m_AppPath; }
  std::string GetDocumentPath() override { return m_AppPath; }
  std::string GetCachePath() override { return m_AppPath + "Cache/"; }
  std::string GetVMVersion() override { return "1.2.3.4"; }
  void SetLimitsFPS(float fps) override { m_TargetFPS = fps; }
  bool LoadMainScript() override;
  void OpenUrl(const std::string&) override {}
  void Vibrate() override {}
  int GetShout(int) override { return 0; }
  void ScheduleLocalNotification(const std::string&) override {}
  void CancelAllLocalNotifications() override {}
  void SetKeyboardVisible(bool visible) override { m_Keyboard.push_back(visible); }
  void Log(const char* text) override;
  void LogEngineLine(const std::string& line) override;

  std::string m_AppPath = "./";
  std::string m_MainScript;       // run by LoadMainScript when not empty
  int m_MainScriptRuns = 0;
  bool m_EchoLog = false;         // also the framework's own Log and LogEngineLine
  // The game's lines (Log) and the engine's (LogEngineLine) in the order
  // written. Pool workers log too: read it once they are done.
  std::vector<std::string> m_Logs;
  std::vector<bool> m_Keyboard;

 private:
  std::mutex m_LogsLock;
};

// The file system and the thread pool for tests that read files or post
// jobs: made when missing, deleted (after the pool's jobs) when made here.
class CoreServices {
 public:
  CoreServices();
  ~CoreServices();
  CoreServices(const CoreServices&) = delete;
  CoreServices& operator=(const CoreServices&) = delete;

 private:
  bool m_OwnFileSystem = false;
  bool m_OwnThreadPool = false;
};

// A user interface that records the keyboard input it is given.
class RecordingUISystem : public Glimmet::UISystem {
 public:
  bool HandleKeyChar(char16_t unit) override {
    m_Chars.push_back(unit);
    return true;
  }
  bool HandleKeyDown(uint32_t scan, uint32_t key) override {
    m_Keys.push_back({true, scan, key});
    return true;
  }
  bool HandleKeyUp(uint32_t scan, uint32_t key) override {
    m_Keys.push_back({false, scan, key});
    return true;
  }

  struct Key {
    bool down;
    uint32_t scan;
    uint32_t key;
  };
  std::u16string m_Chars;
  std::vector<Key> m_Keys;
};

class Fixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the application (with a recording user interface when asked).
  void MakeApp(bool recordingUI = false);
  // A window with an OpenGL context, then Init, which runs `mainScript` as
  // the game's main script. Skips without a display.
  void MakeAppWithWindow(bool recordingUI = false, const std::string& mainScript = std::string());

  lua_State* L() const;
  // Runs script text in the main state; "" or the error text.
  std::string Run(const std::string& code);
  // tostring(expression) in the main state, or "error: ...".
  std::string Eval(const std::string& expression);
  // What the scripts handed to rec(...), joined by ";".
  std::string Calls();

  TestApp* m_App = nullptr;
  RecordingUISystem* m_UI = nullptr;
  std::unique_ptr<Platform::Window> m_Window;
};

}  // namespace FrameworkTest
