// The application object: owns every manager, the renderer and the render
// steps, runs one frame whenever the shell asks, and turns the shell's input
// into touches offered to the render steps and keys for the user interface.
// One instance per process, reached through Instance(); the desktop shell's
// Win32App derives from it and fills in the platform operations.
#pragma once

#include <lua.hpp>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CorvaneColor.h"
#include "CorvaneMemoryObject.h"
#include "CorvaneMutex.h"

namespace Glimmet {
class IRenderer;
class UISystem;
class UIEventArgs;
class Touch;
class TouchEvent;
}  // namespace Glimmet

namespace Corvane {

class AsyncLoader;
class AsyncLoadManager;
class CurlManager;
class EffectScriptManager;
class EventRecordManager;
class FightResultManager;
class HtmlLogSystem;
class NetworkManager;
class RenderStep;
class ResTableManager;
class ScriptRenderStep;
class SoundManager;
class TimerManager;

class AppFramework : public MemoryObject {
 public:
  enum Orientation { Portrait = 0, PortraitUpsideDown = 1, LandscapeLeft = 2, LandscapeRight = 3 };
  friend constexpr bool IsEnumValue(Orientation, long long v) { return v >= Portrait && v <= LandscapeRight; }
  enum TargetPlatform { TargetDesktop = 0 };

  // Bits of the flag word.
  enum Flag : uint32_t {
    kSortRenderSteps = 0x01,  // a step was made since the last update pass
    kInBackground = 0x02,
    kSavedAsyncLoad = 0x04,   // the renderer's async-load flag when the background began
    kResetRequested = 0x10,
    kLogToHtml = 0x20,
  };

  static constexpr uint32_t kDefaultClearColor = 0xFFA09E5Fu;
  static constexpr int kDrainBudgetMs = 5;

  // The application object; the first call creates it through the factory
  // (the shell's Win32App) and publishes it once its constructor returned.
  static AppFramework* Instance();
  using Factory = AppFramework* (*)();
  static void SetFactory(Factory factory);
  // Shutdown, deletion and a cleared singleton, when one exists.
  static void DestroyInstance();

  // Creates the managers in their order, then the image cache, the armature
  // cache, the scene manager and the user interface (with the main Lua
  // state), each only when it does not exist yet.
  AppFramework();
  // Shutdown once more, then the scene manager, the user interface, the
  // armature and image caches, and the HTML log.
  ~AppFramework() override;
  AppFramework(const AppFramework&) = delete;
  AppFramework& operator=(const AppFramework&) = delete;

  // The platform's overridable operations.
  virtual void Shutdown();
  // Once, after the window and the OpenGL context exist: the renderer, the
  // GL state, the managers, the script API, the random seed, one pool worker
  // and the main script.
  virtual bool Init();
  virtual void RunFrame();
  // Asks for a reset at the start of the next frame.
  virtual void Reset();
  virtual void OnResetDevice();
  virtual void Terminate() = 0;
  virtual std::string GetAppPath() = 0;
  virtual std::string GetDocumentPath() = 0;
  virtual std::string GetCachePath() = 0;
  virtual std::string GetVMVersion() = 0;
  virtual std::string GetPKGFileName() { return "package"; }
  virtual void SetLimitsFPS(float fps) = 0;
  virtual int GetFPS() { return m_FPS; }
  virtual void SetOrientation(Orientation orientation) { (void)orientation; }
  virtual bool LoadMainScript() { return true; }
  virtual void OnEnterBackground();
  virtual void OnEnterForeground();
  virtual void OpenUrl(const std::string& url) = 0;
  virtual void Vibrate() = 0;
  virtual int GetShout(int value) = 0;
  // One line of the game's own (PrintLog): to standard output, or to the
  // HTML log while the log flag is on. A null text is ignored. The engine's
  // lines go through the log front instead (standard error, and the HTML
  // log while it is on).
  virtual void Log(const char* text);
  // One line of the engine's (the log front's sink while the framework
  // lives): to standard error, and to the HTML log while the log flag is
  // on. Any thread.
  virtual void LogEngineLine(const std::string& line);
  // The line to the HTML log when the log flag is on (true), else nothing
  // (false). Any thread.
  bool WriteToHtmlLog(const std::string& text);
  // The report of a failed script call (its traceback, with the game's own
  // file and line first) when `errorText` is the text it failed with, or
  // holds it: through the log front. Nothing when there is no such report.
  // Any thread; needs no application object.
  static void ReportScriptError(const std::string& errorText);
  virtual void ScheduleLocalNotification(const std::string& text) = 0;
  virtual void CancelAllLocalNotifications() = 0;
  virtual void SetKeyboardVisible(bool visible) = 0;
  virtual void RegisterScriptBindings(lua_State* L);
  virtual void DoReset();
  // The script globals "OnBackClicked" / "OnMenuClicked"; a script error is
  // logged and the program goes on.
  virtual void OnBackClicked();
  virtual void OnMenuClicked();

  TargetPlatform GetTargetPlatform() const { return TargetDesktop; }
  bool IsInBackground() const { return (m_Flags & kInBackground) != 0; }
  float GetTimeScale() const { return m_TimeScale; }
  // Below 0 the scale is 0: game time stands still while the steps go on
  // updating (a negative dt would skip their updates, all but those of the
  // frames shorter than a millisecond). A NaN or an infinity is refused, as
  // every setter of a number refuses it, with a warning at the script's line.
  void SetTimeScale(float scale);
  // Percent of the running file copy: written by the copy on a pool worker.
  int GetProgress() const { return m_Progress.load(std::memory_order_relaxed); }
  void SetProgress(int progress) { m_Progress.store(progress, std::memory_order_relaxed); }
  float GetTargetFPS() const { return m_TargetFPS; }
  uint32_t GetFlags() const { return m_Flags; }

  // Seconds since core start-up, with and without the time spent in the
  // background (standing still while there); microseconds since core
  // start-up.
  float GetAllRunningTime() const;
  float GetRunningTime() const;
  double GetOSTime() const;

  void SetClearColor(const Color& color);
  const Color& GetClearColor() const { return m_ClearColor; }
  void SetLogFlag(bool on);
  bool GetLogFlag() const { return (m_Flags & kLogToHtml) != 0; }
  // Live user-interface visuals.
  int GetTotalControlCount() const;

  // Runs a script file in the main state once per path text: true, and
  // nothing run, for a path that has run or is running. A failing run
  // throws and does not count, so the next call runs the file again.
  bool DoScriptFile(const std::string& path);

  // Background copies. CopyAppFile copies the application folder's `source`
  // to `destination` with its percent in Progress (0 now, 100 when the copy
  // is whole, -1 for a failure, a missing source included, with a warning
  // placed at the calling script's line). MergeFileSystem makes
  // `destination` a copy of `source`, or merges the source package into an
  // existing destination package, and then removes the source.
  void CopyAppFile(const std::string& source, const std::string& destination);
  void MergeFileSystem(const std::string& source, const std::string& destination);
  // The file's whole first line without its line end (LF or CR LF), read
  // from the disk (never a package); empty when the file does not open.
  std::string GetAppFileContent(const std::string& path) const;

  // Render steps (priority 10, appended; before each update pass the list
  // is put in order of priority, then of creation). Destroy removes the
  // first step of that name.
  RenderStep* CreateRenderStep(const std::string& name);
  ScriptRenderStep* CreateScriptRenderStep(const std::string& name);
  void DestroyRenderStep(const std::string& name);
  size_t GetRenderStepCount() const;

  // The target of the finished-job hook: any thread.
  void OnAsyncLoaderFinished(AsyncLoader* loader);

  // Scaled frame time in seconds since the last complete frame (or since
  // Init and a reset's main script returned), never below 0, and now in
  // whole milliseconds since core start-up.
  float ComputeDeltaTime(int64_t& now) const;

  // Input from the shell (and from scripts and the event replay).
  void DispatchTouchBegan(int count, const int* ids, const float* xs, const float* ys);
  void DispatchTouchMoved(const float& x, const float& y, const int& id);
  void DispatchTouchEnded(const float& x, const float& y, const int& id);
  void DispatchInsertText(const char* text, int length);
  void DispatchDeleteBackward();
  void StopInput();
  void OnGotKeyboardFocus(Glimmet::UIEventArgs* args);
  void OnLostKeyboardFocus(Glimmet::UIEventArgs* args);

  // Display widths of UTF-8 text: ASCII and stray continuation bytes count 1,
  // every multi-byte character `wideWidth`.
  int GetStringLengthOfUtf8(const std::string& text, float wideWidth) const;
  // The leading bytes before the character that brings the width to
  // `maxWidth`; empty when the whole text stays below it.
  std::string SubStringLengthOfUtf8(const std::string& text, int maxWidth, float wideWidth) const;

  Glimmet::IRenderer* GetRenderer() const { return m_Renderer.Get(); }

  // The configured client size of the window (the shell changes it).
  static int GetScreenWidth() { return ms_ScreenWidth; }
  static int GetScreenHeight() { return ms_ScreenHeight; }
  static void SetScreenSize(int width, int height);
  // The window's client area has this size now (the shell says so whenever
  // it changes): the configured size and the renderer's window take it, and
  // with the renderer's window every camera that shows the whole window,
  // the clip boxes flipped against it and the pointer mapped through the
  // desktops' cameras. A game lays itself out for the new size on its own.
  void FollowWindowSize(int width, int height);

 protected:
  // The OpenGL state of the framework: depth test and writes off, culling
  // off, blending on.
  void ApplyGLState();

  float m_TargetFPS = 60.0f;

 private:
  void ClearRenderSteps();
  // ComputeDeltaTime before the time scale.
  float RealFrameTime(int64_t& now) const;
  // The next frame's step counts from now.
  void StartFrameClock();
  void SubscribeFocusHandlers();
  void DrainFinishedJobs();
  void SortRenderSteps();
  void CallScriptGlobal(const char* name);
  // A touch that is down: its slot, and where it was at its last dispatch.
  struct TouchDown {
    int slot = -1;
    float lastX = 0.0f;
    float lastY = 0.0f;
  };
  // A new touch in the slot, at (x, y), that was at (fromX, fromY) at its
  // previous dispatch, offered to the steps' `handler` from the last step
  // to the first, until one takes it.
  using TouchHandler = bool (RenderStep::*)(Glimmet::Touch*, Glimmet::TouchEvent*);
  void OfferTouch(int slot, float fromX, float fromY, float x, float y, TouchHandler handler);
  // The touch's move to (x, y): where it was before, and its slot.
  static TouchDown MoveTouch(TouchDown& down, float x, float y);
  // type: 2 began, 3 ended, 4 moved.
  void RecordTouch(int type, float x, float y);
  // One pass over the step list: steps removed meanwhile stay alive until
  // the outermost pass ends, whatever ends it.
  class StepWalk;
  void EndStepWalk();

  // Members in their declaration order (the destructor's order reversed).
  AutoPointer<CurlManager> m_CurlManager;
  AutoPointer<ResTableManager> m_ResTableManager;
  AutoPointer<TimerManager> m_TimerManager;
  AutoPointer<EffectScriptManager> m_EffectScriptManager;
  AutoPointer<NetworkManager> m_NetworkManager;
  AutoPointer<AsyncLoadManager> m_AsyncLoadManager;
  AutoPointer<FightResultManager> m_FightResultManager;
  std::vector<RefPointer<RenderStep>> m_RenderSteps;
  AutoPointer<EventRecordManager> m_EventRecordManager;
  AutoPointer<HtmlLogSystem> m_HtmlLogSystem;
  AutoPointer<SoundManager> m_SoundManager;
  AutoPointer<Glimmet::IRenderer> m_Renderer;
  std::map<int, TouchDown> m_Touches;
  Color m_ClearColor{0xFF000000u};
  float m_TimeScale = 1.0f;
  int64_t m_LastFrameTime = 0;
  int64_t m_BackgroundTotal = 0;  // microseconds
  int64_t m_BackgroundStart = 0;  // microseconds
  // Read by Log on pool workers too.
  std::atomic<uint32_t> m_Flags{0};
  std::atomic<int> m_Progress{0};
  float m_FrameTimeAccumulator = 0.0f;
  int m_FPS = 0;
  int m_FrameCount = 0;
  std::set<std::string> m_LoadedScripts;
  Mutex m_FinishedJobsLock;
  std::deque<AsyncLoader*> m_FinishedJobs;
  int m_DrainBudget = kDrainBudgetMs;

  int m_StepWalkDepth = 0;
  std::vector<RefPointer<RenderStep>> m_RetiredSteps;
  // The steps this frame's passes walk: those listed when its update pass
  // began (the first ones of the list; steps created since follow them).
  size_t m_FrameSteps = 0;

  static inline int ms_ScreenWidth = 960;
  static inline int ms_ScreenHeight = 640;
};

}  // namespace Corvane
