#include "CorvaneAppFramework.h"


#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>

#include "CorvaneAsyncLoadManager.h"
#include "CorvaneAsyncLoader.h"
#include "CorvaneConverter.h"
#include "CorvaneCurlManager.h"
#include "CorvaneEffectScriptManager.h"
#include "CorvaneEventRecordManager.h"
#include "CorvaneFightResultManager.h"
#include "CorvaneHtmlLogSystem.h"
#include "CorvaneLog.h"
#include "CorvaneMath.h"
#include "CorvaneNetworkManager.h"
#include "CorvaneOperationSystem.h"
#include "CorvaneRenderStep.h"
#include "CorvaneResTableManager.h"
#include "CorvaneScriptCalls.h"
#include "CorvaneSoundManager.h"
#include "CorvaneThreadPool.h"
#include "CorvaneStringUtil.h"
#include "CorvaneTimeSystem.h"
#include "CorvaneTimerManager.h"
#include "CorvaneWarning.h"
#include "GlimmetArmatureManager.h"
#include "GlimmetDesktop.h"
#include "GlimmetGLESRenderer.h"
#include "GlimmetImageManager.h"
#include "GlimmetMouseCursor.h"
#include "GlimmetSceneManager.h"
#include "GlimmetTextBox.h"
#include "GlimmetTouch.h"
#include "GlimmetUIEvent.h"
#include "GlimmetUISystem.h"
#include "PlatformDesktop.h"
#include "RegisterFrameworkBindings.h"
#include "ScriptCall.h"
#include "ScriptErrorReport.h"
#include "ScriptFailureHold.h"

namespace Corvane {

namespace {

// Atomic: the log front's sink reads it on whichever thread reports a line.
std::atomic<AppFramework*> g_Instance{nullptr};
AppFramework::Factory g_Factory = nullptr;

// Slots 0 to 5 of the touches that are down, one bit each.
uint32_t g_TouchSlots = 0;
constexpr int kTouchSlotCount = 6;

// Touch event kinds of the event recorder.
constexpr int kRecordTouchBegan = 2;
constexpr int kRecordTouchEnded = 3;
constexpr int kRecordTouchMoved = 4;

// Handed to the user interface as the scan code of a synthesised Backspace:
// it matches none of the modifier keys the desktop tracks.
constexpr uint32_t kNoScanCode = 0xCCCCCCCCu;
constexpr uint32_t kBackspaceKey = 8;

Glimmet::UISystem* UI() { return Glimmet::UISystem::Instance(); }

// The log front's sink while a framework lives: standard error, and the
// HTML log too while logging to HTML is on. Any thread (pool workers report
// the errors of their jobs); the framework takes it back before it goes.
void WriteFrameworkLog(const std::string& line) {
  if (AppFramework* app = g_Instance.load(std::memory_order_acquire)) {
    app->LogEngineLine(line);
    return;
  }
  LogFront::WriteToStandardError(line);
}

// The replay's way back into the framework: its touches and its clock.
class FrameworkTouchSink : public TouchSink {
 public:
  void TouchBegan(float x, float y, int id) override {
    if (AppFramework* app = AppFramework::Instance()) app->DispatchTouchBegan(1, &id, &x, &y);
  }
  void TouchMoved(float x, float y, int id) override {
    if (AppFramework* app = AppFramework::Instance()) app->DispatchTouchMoved(x, y, id);
  }
  void TouchEnded(float x, float y, int id) override {
    if (AppFramework* app = AppFramework::Instance()) app->DispatchTouchEnded(x, y, id);
  }
  float GetRunningTime() const override {
    AppFramework* app = AppFramework::Instance();
    return app ? app->GetRunningTime() : 0.0f;
  }
};

FrameworkTouchSink g_TouchSink;

// The managers a fight that could not be stopped may still use, never
// deleted: held here for the process's life.
MemoryObject* g_KeptForARunningFight[3] = {};

}  // namespace

// --- the application object ------------------------------------------------

AppFramework* AppFramework::Instance() {
  AppFramework* app = g_Instance.load(std::memory_order_acquire);
  if (!app && g_Factory) {
    app = g_Factory();
    g_Instance.store(app, std::memory_order_release);
  }
  return app;
}

void AppFramework::SetFactory(Factory factory) { g_Factory = factory; }

void AppFramework::DestroyInstance() {
  AppFramework* app = g_Instance.load(std::memory_order_acquire);
  if (!app) return;
  app->Shutdown();
  delete app;
  g_Instance.store(nullptr, std::memory_order_release);
}

AppFramework::AppFramework() {
  // The managers publish themselves; this order is the one the rest of the
  // engine may rely on while they are built.
  m_CurlManager.Reset(new CurlManager());
  m_ResTableManager.Reset(new ResTableManager());
  m_TimerManager.Reset(new TimerManager());
  m_EffectScriptManager.Reset(new EffectScriptManager());
  m_NetworkManager.Reset(new NetworkManager());
  m_SoundManager.Reset(new SoundManager());
  m_AsyncLoadManager.Reset(new AsyncLoadManager());
  m_FightResultManager.Reset(new FightResultManager());
  m_EventRecordManager.Reset(new EventRecordManager());
  m_EventRecordManager->SetTouchSink(&g_TouchSink);
  m_HtmlLogSystem.Reset(new HtmlLogSystem());
  m_Flags = kSortRenderSteps;
  // Every line the engine reports reaches the framework's log from here on.
  LogFront::SetSink(&WriteFrameworkLog);

  if (!Glimmet::ImageManager::Instance()) new Glimmet::ImageManager();
  if (!Glimmet::ArmatureManager::Instance()) new Glimmet::ArmatureManager();
  if (!Glimmet::SceneManager::Instance()) new Glimmet::SceneManager();
  if (!Glimmet::UISystem::Instance()) new Glimmet::UISystem();
}

AppFramework::~AppFramework() {
  Shutdown();
  Glimmet::ShutdownGraphicsManagers();
  // A job that finishes from now on has no owner left and deletes itself.
  if (AsyncLoader::GetFinishedHook().GetObject() == this) AsyncLoader::SetFinishedHook(AsyncLoader::FinishedHook());
  {
    ScopedLock lock(m_FinishedJobsLock);
    m_FinishedJobs.clear();
  }
  // The sink first: once SetSink returns no thread is in this framework's
  // Log any more.
  if (LogFront::GetSink() == &WriteFrameworkLog) LogFront::SetSink(nullptr);
  AppFramework* self = this;
  g_Instance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

bool AppFramework::Init() {
  Glimmet::UISystem* ui = UI();
  m_Renderer.Reset(new Glimmet::GLESRenderer());
  if (ui) ui->SetRenderer(m_Renderer.Get());
  ApplyGLState();
  AsyncLoader::SetFinishedHook(AsyncLoader::FinishedHook(this, &AppFramework::OnAsyncLoaderFinished));
  m_Renderer->SetWinSize(static_cast<float>(GetScreenWidth()), static_cast<float>(GetScreenHeight()));
  SetClearColor(Color(kDefaultClearColor));
  SubscribeFocusHandlers();
  // The user interface draws its own pointer; the window's gives way to it.
  Glimmet::MouseCursor::SetSystemPointerHook(&Platform::ShowCursor);
  Glimmet::TextBox::SetClipboard(&Platform::SetClipboardText, &Platform::GetClipboardText);
  m_SoundManager->Init();
  m_EventRecordManager->Init(GetDocumentPath() + "log.bin");
  if (ui) RegisterScriptBindings(ui->GetLuaState());
  const uint32_t seed = static_cast<uint32_t>(std::time(nullptr));
  Math::Srand(seed);
  m_EventRecordManager->SetRandomSeed(seed);
  SetLimitsFPS(40.0f);
  if (ThreadPool* pool = ThreadPool::Instance()) pool->SetSingleThread();
  const bool loaded = LoadMainScript();
  StartFrameClock();
  return loaded;
}

void AppFramework::StartFrameClock() {
  // Loading is no game time: a game that moves by its step would have its
  // first frame jump by all of main.lua's and Init's work.
  m_LastFrameTime = TimeSystem::GetMilliseconds();
}

void AppFramework::Shutdown() {
  // A fight may never end, and it reads the tables deleted below: it is
  // stopped first, before the pool's jobs (it may have posted some). One
  // that cannot be stopped runs on to the process's end with what its
  // bindings reach.
  if (m_FightResultManager && !m_FightResultManager->StopFights()) {
    g_KeptForARunningFight[0] = m_FightResultManager.Release();
    g_KeptForARunningFight[1] = m_ResTableManager.Release();
    g_KeptForARunningFight[2] = m_AsyncLoadManager.Release();
  }
  // Jobs on the pool use the managers deleted below.
  if (ThreadPool* pool = ThreadPool::Instance()) pool->WaitAllFinished();
  m_CurlManager.Reset();
  m_ResTableManager.Reset();
  m_TimerManager.Reset();
  m_EffectScriptManager.Reset();
  m_NetworkManager.Reset();
  m_AsyncLoadManager.Reset();
  m_FightResultManager.Reset();
  ClearRenderSteps();
  m_EventRecordManager.Reset();
  m_SoundManager.Reset();
  if (Glimmet::SceneManager* scenes = Glimmet::SceneManager::Instance()) scenes->RemoveAllScene();
  if (Glimmet::UISystem* ui = UI()) {
    ui->Destroy();
    ui->SetRenderer(nullptr);
  }
  Platform::ShowCursor(true);
  Glimmet::MouseCursor::SetSystemPointerHook(nullptr);
  Glimmet::TextBox::SetClipboard(nullptr, nullptr);
  if (Glimmet::ArmatureManager* armatures = Glimmet::ArmatureManager::Instance()) armatures->UnloadAll();
  if (Glimmet::ImageManager* images = Glimmet::ImageManager::Instance()) images->Clear();
  m_Renderer.Reset();
}

void AppFramework::Reset() { m_Flags |= kResetRequested; }

void AppFramework::OnResetDevice() { ApplyGLState(); }

void AppFramework::ApplyGLState() {
  if (m_Renderer) m_Renderer->ApplyDefaultState();
}

// --- the frame -------------------------------------------------------------

void AppFramework::SetTimeScale(float scale) {
  if (!std::isfinite(scale)) {
    Corvane::Warnings::WriteOnce(std::string("TimeScale ") + (std::isnan(scale) ? "nan" : scale > 0.0f ? "inf" : "-inf") +
                                 " is no number; the scale stays " + Converter::Real2String(m_TimeScale, 2));
    return;
  }
  m_TimeScale = scale > 0.0f ? scale : 0.0f;
}

float AppFramework::ComputeDeltaTime(int64_t& now) const { return RealFrameTime(now) * m_TimeScale; }

float AppFramework::RealFrameTime(int64_t& now) const {
  now = TimeSystem::GetMilliseconds();
  // A clock a script started again (TimeSystem.Reset) stands behind the
  // last frame: that frame took no time, not minus the whole run, which
  // would hold every timer back by as long.
  return static_cast<float>(std::max<int64_t>(now - m_LastFrameTime, 0)) * 0.001f;
}

void AppFramework::OnAsyncLoaderFinished(AsyncLoader* loader) {
  if (!loader) return;
  ScopedLock lock(m_FinishedJobsLock);
  m_FinishedJobs.push_back(loader);
}

void AppFramework::DrainFinishedJobs() {
  const int64_t start = TimeSystem::GetMilliseconds();
  for (;;) {
    AsyncLoader* job = nullptr;
    {
      // The lock is held only to take the job: a job's Finish may start new
      // jobs, or wait for the pool, whose workers hand their jobs in here.
      ScopedLock lock(m_FinishedJobsLock);
      if (m_FinishedJobs.empty()) return;
      job = m_FinishedJobs.front();
      m_FinishedJobs.pop_front();
    }
    try {
      if (!job->GetLoadException().empty()) {
        LogFront::Write(job->GetLoadException());
      } else if (job->IsSucceeded()) {
        job->Finish();
      } else {
        LogFront::Write(job->GetErrorMessage());
      }
    } catch (const std::exception& e) {
      // A broken job costs its own result, never the frame.
      LogFront::Write(e.what());
    }
    delete job;
    if (TimeSystem::GetMilliseconds() - start >= m_DrainBudget) return;
  }
}

void AppFramework::SortRenderSteps() {
  const auto before = [](const RefPointer<RenderStep>& a, const RefPointer<RenderStep>& b) {
    if (a->GetPriority() != b->GetPriority()) return a->GetPriority() < b->GetPriority();
    return a->GetCreationIndex() < b->GetCreationIndex();
  };
  // The list is in order at nearly every frame, and a look over a few steps
  // costs next to nothing.
  if (!std::is_sorted(m_RenderSteps.begin(), m_RenderSteps.end(), before))
    std::sort(m_RenderSteps.begin(), m_RenderSteps.end(), before);
}

class AppFramework::StepWalk {
 public:
  explicit StepWalk(AppFramework* app) : m_App(app) { ++m_App->m_StepWalkDepth; }
  ~StepWalk() { m_App->EndStepWalk(); }
  StepWalk(const StepWalk&) = delete;
  StepWalk& operator=(const StepWalk&) = delete;

 private:
  AppFramework* m_App;
};

void AppFramework::RunFrame() {
  bool pending;
  {
    ScopedLock lock(m_FinishedJobsLock);
    pending = !m_FinishedJobs.empty();
  }
  if (pending) DrainFinishedJobs();

  if (m_Flags & kResetRequested) {
    DoReset();
    m_Flags &= ~kResetRequested;
  }

  // A step or a handler that fails leaves the rest of the frame done; its
  // failure goes on at the frame's end.
  Glimmet::Script::FailureHold failures;

  int64_t now = 0;
  const float realDt = RealFrameTime(now);
  const float dt = realDt * m_TimeScale;
  if (m_CurlManager) m_CurlManager->Update();
  if (m_NetworkManager) m_NetworkManager->Update();
  // Timers run on unscaled time, taken before the scale so that a time
  // scale of 0 gives them the real frame time rather than 0 / 0.
  if (m_TimerManager) m_TimerManager->Update(realDt);
  if (Glimmet::UISystem* ui = UI()) ui->PreUpdate(dt);

  // Besides a step made since the last frame, a step's Priority set since
  // then (a cut-scene raising the world over the interface) puts the list
  // out of order: either way it is sorted before this frame's passes.
  SortRenderSteps();
  m_Flags &= ~kSortRenderSteps;
  {
    // Steps created during the frame join from the next one: a step that
    // makes steps every update cannot keep the frame from ending.
    StepWalk walk(this);
    m_FrameSteps = m_RenderSteps.size();
    for (size_t i = 0; i < m_FrameSteps; ++i) {
      RenderStep* step = m_RenderSteps[i].Get();
      if (!step) continue;
      failures.Run([step, dt] { step->Update(dt); });
      // A reset asked for by a step ends the frame here.
      if (m_Flags & kResetRequested) return;
    }
  }

  if (m_EffectScriptManager) m_EffectScriptManager->Update(dt);
  if (m_SoundManager) m_SoundManager->Update();

  if (!(m_Flags & kInBackground)) {
    if (m_Renderer) m_Renderer->ClearFrame();
    StepWalk walk(this);
    for (size_t i = 0; i < m_FrameSteps && i < m_RenderSteps.size(); ++i) {
      if (RenderStep* step = m_RenderSteps[i].Get()) failures.Run([step] { step->Render(); });
    }
  }

  // Frames a real second shows: slow motion does not make more of them.
  ++m_FrameCount;
  m_FrameTimeAccumulator += realDt;
  if (m_FrameTimeAccumulator >= 1.0f) {
    m_FPS = m_FrameCount;
    m_FrameCount = 0;
    m_FrameTimeAccumulator = 0.0f;
  }
  m_LastFrameTime = now;
}

void AppFramework::DoReset() {
  m_TimeScale = 1.0f;
  m_Progress = 0;
  if (ThreadPool* pool = ThreadPool::Instance()) pool->WaitAllFinished();
  m_LoadedScripts.clear();
  if (m_TimerManager) m_TimerManager->Clear();
  if (m_EffectScriptManager) m_EffectScriptManager->Reset();
  ClearRenderSteps();
  if (m_SoundManager) m_SoundManager->Clear();
  if (m_CurlManager) m_CurlManager->Reset();
  if (m_NetworkManager) m_NetworkManager->Reset();
  if (m_ResTableManager) m_ResTableManager->Reset();
  if (Glimmet::SceneManager* scenes = Glimmet::SceneManager::Instance()) scenes->RemoveAllScene();
  Glimmet::UISystem* ui = UI();
  if (ui) ui->Reset();
  SubscribeFocusHandlers();
  if (ui) RegisterScriptBindings(ui->GetLuaState());
  ApplyGLState();
  LoadMainScript();
  StartFrameClock();
}

// --- render steps ----------------------------------------------------------

RenderStep* AppFramework::CreateRenderStep(const std::string& name) {
  RenderStep* step = new RenderStep(name);
  m_RenderSteps.emplace_back(step);
  m_Flags |= kSortRenderSteps;
  return step;
}

ScriptRenderStep* AppFramework::CreateScriptRenderStep(const std::string& name) {
  ScriptRenderStep* step = new ScriptRenderStep(name);
  m_RenderSteps.emplace_back(step);
  m_Flags |= kSortRenderSteps;
  return step;
}

void AppFramework::DestroyRenderStep(const std::string& name) {
  for (RefPointer<RenderStep>& step : m_RenderSteps) {
    if (!step || step->GetName() != name) continue;
    if (m_StepWalkDepth > 0) {
      // A pass is walking the list (the step may be the one running): keep
      // the object until the pass ends, and leave an empty slot meanwhile.
      m_RetiredSteps.push_back(std::move(step));
    } else {
      const size_t at = size_t(&step - m_RenderSteps.data());
      if (at < m_FrameSteps) --m_FrameSteps;
      m_RenderSteps.erase(m_RenderSteps.begin() + at);
    }
    return;
  }
}

size_t AppFramework::GetRenderStepCount() const {
  return static_cast<size_t>(std::count_if(m_RenderSteps.begin(), m_RenderSteps.end(),
                                           [](const RefPointer<RenderStep>& s) { return !s.IsNull(); }));
}

void AppFramework::ClearRenderSteps() {
  if (m_StepWalkDepth > 0) {
    for (RefPointer<RenderStep>& step : m_RenderSteps)
      if (step) m_RetiredSteps.push_back(std::move(step));
    return;
  }
  m_RenderSteps.clear();
  m_FrameSteps = 0;
}

void AppFramework::EndStepWalk() {
  if (--m_StepWalkDepth > 0) return;
  if (m_RetiredSteps.empty()) return;
  const auto isEmpty = [](const RefPointer<RenderStep>& s) { return s.IsNull(); };
  m_FrameSteps -= size_t(std::count_if(m_RenderSteps.begin(),
                                       m_RenderSteps.begin() + std::min(m_FrameSteps, m_RenderSteps.size()), isEmpty));
  m_RenderSteps.erase(std::remove_if(m_RenderSteps.begin(), m_RenderSteps.end(), isEmpty), m_RenderSteps.end());
  // Releasing may run destructors that touch the list: release a moved-out
  // batch.
  std::vector<RefPointer<RenderStep>> retired;
  retired.swap(m_RetiredSteps);
}

// --- background, time, log -------------------------------------------------

void AppFramework::OnEnterBackground() {
  m_Flags |= kInBackground;
  if (!m_Renderer) return;
  // Textures load on the pool while nothing is drawn.
  if (m_Renderer->GetAsyncLoadFlag()) {
    m_Flags |= kSavedAsyncLoad;
  } else {
    m_Flags &= ~kSavedAsyncLoad;
  }
  m_Renderer->SetAsyncLoadFlag(true);
  m_BackgroundStart = TimeSystem::GetMicroseconds();
  if (m_SoundManager) m_SoundManager->onEnterBackground();
  SetLimitsFPS(10.0f);
}

void AppFramework::OnEnterForeground() {
  if (!(m_Flags & kInBackground) || !m_Renderer) return;
  m_Flags &= ~kInBackground;
  m_Renderer->SetAsyncLoadFlag((m_Flags & kSavedAsyncLoad) != 0);
  if (m_SoundManager) m_SoundManager->onEnterForeground();
  if (m_BackgroundStart != 0) m_BackgroundTotal += TimeSystem::GetMicroseconds() - m_BackgroundStart;
  SetLimitsFPS(60.0f);
}

float AppFramework::GetAllRunningTime() const { return static_cast<float>(TimeSystem::GetMilliseconds()) * 0.001f; }

float AppFramework::GetRunningTime() const {
  // While the window is away this clock stands still, and it takes up from
  // there when the window comes back: counting on meanwhile would make it
  // jump back at the return, and a game's intervals come out negative.
  int64_t away = m_BackgroundTotal;
  if (IsInBackground() && m_BackgroundStart != 0) away += TimeSystem::GetMicroseconds() - m_BackgroundStart;
  return static_cast<float>((TimeSystem::GetMicroseconds() - away) / 1000) * 0.001f;
}

double AppFramework::GetOSTime() const { return static_cast<double>(TimeSystem::GetMicroseconds()); }

void AppFramework::Log(const char* text) {
  if (!text) return;
  if (WriteToHtmlLog(text)) return;
  LogFront::WriteToStandardOutput(text);
}

void AppFramework::LogEngineLine(const std::string& line) {
  LogFront::WriteToStandardError(line);
  WriteToHtmlLog(line);
}

bool AppFramework::WriteToHtmlLog(const std::string& text) {
  if (!(m_Flags & kLogToHtml)) return false;
  HtmlLogSystem* log = m_HtmlLogSystem.Get();
  if (log && log->GetLevel() >= 5) log->Write(text, 0xFF000000u);
  return true;
}

void AppFramework::ReportScriptError(const std::string& errorText) { Glimmet::Script::WriteErrorReport(errorText); }

void AppFramework::SetLogFlag(bool on) {
  if (on) {
    m_Flags |= kLogToHtml;
    if (m_HtmlLogSystem) m_HtmlLogSystem->Open(GetDocumentPath() + HtmlLogSystem::kFileName);
  } else {
    m_Flags &= ~kLogToHtml;
  }
}

void AppFramework::SetClearColor(const Color& color) {
  m_ClearColor = color;
  const float scale = 1.0f / 255.0f;
  if (m_Renderer)
    m_Renderer->SetClearColor(color.GetR() * scale, color.GetG() * scale, color.GetB() * scale,
                              color.GetA() * scale);
}

int AppFramework::GetTotalControlCount() const { return Glimmet::Visual::GetTotalCount(); }

void AppFramework::CopyAppFile(const std::string& source, const std::string& destination) {
  SetProgress(0);
  // The worker knows no script: a failure is placed at the line that asked.
  PostTask(new FileWinCopyer(GetAppPath() + source, destination,
                             FileWinCopyer::ProgressSink(this, &AppFramework::SetProgress), Warnings::Place()));
}

void AppFramework::MergeFileSystem(const std::string& source, const std::string& destination) {
  PostTask(new FileCopyer(source, destination));
}

std::string AppFramework::GetAppFileContent(const std::string& path) const {
  FILE* file = OperationSystem::OpenFile(path, "rb");
  if (!file) return std::string();
  std::string line;
  for (int c; (c = std::fgetc(file)) != EOF && c != '\n';) line.push_back(static_cast<char>(c));
  std::fclose(file);
  line.erase(0, StringUtil::ByteOrderMarkLength(line));
  // A line written on Windows ends in CR LF: its CR would make a version
  // text equal no other.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

bool AppFramework::DoScriptFile(const std::string& path) {
  // Known from before the run on, so that a file that runs itself, or a
  // circle of files, runs once. A run that fails is no run: the path leaves
  // the set, and the next call runs the file (a patch script that has
  // arrived since, a module whose data has been mended).
  if (!m_LoadedScripts.insert(path).second) return true;
  bool ran = false;
  try {
    Glimmet::UISystem* ui = UI();
    ran = ui && ui->DoScriptFile(path);
  } catch (...) {
    m_LoadedScripts.erase(path);
    throw;
  }
  if (!ran) m_LoadedScripts.erase(path);
  return ran;
}

void AppFramework::SetScreenSize(int width, int height) {
  ms_ScreenWidth = width;
  ms_ScreenHeight = height;
}

void AppFramework::FollowWindowSize(int width, int height) {
  SetScreenSize(width, height);
  if (!m_Renderer) return;
  m_Renderer->SetWinSize(static_cast<float>(width), static_cast<float>(height));
  m_Renderer->SetViewport(0, 0, width, height);
}

void AppFramework::RegisterScriptBindings(lua_State* L) {
  if (L) Glimmet::RegisterFrameworkBindings(L);
}

// --- input -----------------------------------------------------------------

void AppFramework::OfferTouch(int slot, float fromX, float fromY, float x, float y, TouchHandler handler) {
  // Each dispatch makes its touch anew: the first fill stands for where the
  // touch was, so that a handler panning by the difference moves by the
  // finger's step, not by its whole position.
  Glimmet::Touch touch;
  touch.SetTouchInfo(slot, fromX, fromY);
  touch.SetTouchInfo(slot, x, y);
  StepWalk walk(this);
  // Steps created meanwhile join the next touch.
  for (size_t i = m_RenderSteps.size(); i-- > 0;) {
    RenderStep* step = m_RenderSteps[i].Get();
    if (step && (step->*handler)(&touch, nullptr)) return;
  }
}

void AppFramework::RecordTouch(int type, float x, float y) {
  if (m_EventRecordManager && m_EventRecordManager->IsRecording())
    m_EventRecordManager->RecordTouch(GetRunningTime(), type, x, y);
}

void AppFramework::DispatchTouchBegan(int count, const int* ids, const float* xs, const float* ys) {
  if (count < 1 || !ids || !xs || !ys) return;
  for (int k = 0; k < count; ++k) {
    const int id = ids[k];
    RecordTouch(kRecordTouchBegan, xs[k], ys[k]);
    if (m_Touches.count(id)) continue;
    int slot = -1;
    for (int b = 0; b < kTouchSlotCount; ++b) {
      if (!(g_TouchSlots & (1u << b))) {
        g_TouchSlots |= 1u << b;
        slot = b;
        break;
      }
    }
    // At its press a touch has been nowhere else.
    m_Touches[id] = TouchDown{slot, xs[k], ys[k]};
    OfferTouch(slot, xs[k], ys[k], xs[k], ys[k], &RenderStep::TouchBegan);
  }
}

AppFramework::TouchDown AppFramework::MoveTouch(TouchDown& down, float x, float y) {
  const TouchDown before = down;
  down.lastX = x;
  down.lastY = y;
  return before;
}

void AppFramework::DispatchTouchMoved(const float& x, const float& y, const int& id) {
  RecordTouch(kRecordTouchMoved, x, y);
  auto found = m_Touches.find(id);
  if (found == m_Touches.end()) return;
  // Noted before the handlers run: one of them may end the touch, or move
  // it again.
  const TouchDown before = MoveTouch(found->second, x, y);
  OfferTouch(before.slot, before.lastX, before.lastY, x, y, &RenderStep::TouchMoved);
}

void AppFramework::DispatchTouchEnded(const float& x, const float& y, const int& id) {
  RecordTouch(kRecordTouchEnded, x, y);
  auto found = m_Touches.find(id);
  if (found == m_Touches.end()) return;
  const TouchDown before = MoveTouch(found->second, x, y);
  const int slot = before.slot;
  OfferTouch(slot, before.lastX, before.lastY, x, y, &RenderStep::TouchEnded);
  if (slot >= 0 && slot < kTouchSlotCount) g_TouchSlots &= ~(1u << slot);
  m_Touches.erase(id);
}

void AppFramework::DispatchInsertText(const char* text, int length) {
  if (!text || length <= 0) return;
  const size_t size = strnlen(text, static_cast<size_t>(length));
  const WString units = Converter::String2WString(std::string(text, size), Converter::CP_UTF8);
  Glimmet::UISystem* ui = UI();
  if (!ui) return;
  for (char16_t unit : units) ui->HandleKeyChar(unit);
}

void AppFramework::DispatchDeleteBackward() {
  Glimmet::UISystem* ui = UI();
  if (!ui) return;
  ui->HandleKeyDown(kNoScanCode, kBackspaceKey);
  ui->HandleKeyUp(kNoScanCode, kBackspaceKey);
}

void AppFramework::StopInput() {
  Glimmet::UISystem* ui = UI();
  Glimmet::Desktop* desktop = ui ? ui->GetActiveDesktop() : nullptr;
  if (!desktop) return;
  // The lost-focus handlers may destroy the desktop: it is kept until both
  // steps are over.
  const Glimmet::HandlerWalkScope<Glimmet::Visual> keep(*desktop);
  // A failing handler of the keys' move leaves the focus's to do all the
  // same (the move hands its failure on at its end).
  Glimmet::Script::FailureHold failures;
  failures.Run([desktop] { desktop->SetKeyFocusControl(nullptr); });
  desktop->ClearFocusControl();
}

namespace {

// The control of a keyboard-focus event when it takes keyboard input on the
// desktop shown, else null.
Glimmet::UIControl* KeyboardControl(Glimmet::UIEventArgs* args) {
  auto* controlArgs = dynamic_cast<Glimmet::UIControlEventArgs*>(args);
  Glimmet::UIControl* control = controlArgs ? controlArgs->m_pOriginalControl : nullptr;
  Glimmet::UISystem* ui = UI();
  if (!control || !ui || !ui->IsBelongActiveDesktop(control)) return nullptr;
  return (control->GetClassFlags() & Glimmet::UIControl::kTakesKeyboardInput) ? control : nullptr;
}

}  // namespace

void AppFramework::OnGotKeyboardFocus(Glimmet::UIEventArgs* args) {
  if (KeyboardControl(args)) SetKeyboardVisible(true);
}

void AppFramework::OnLostKeyboardFocus(Glimmet::UIEventArgs* args) {
  if (KeyboardControl(args)) SetKeyboardVisible(false);
}

void AppFramework::SubscribeFocusHandlers() {
  Glimmet::UISystem* ui = UI();
  if (!ui) return;
  ui->SubscribeGlobalEvent("UIControl::GotKeyboardFocusEvent",
                           Glimmet::UIEventHandler(this, &AppFramework::OnGotKeyboardFocus));
  ui->SubscribeGlobalEvent("UIControl::LostKeyboardFocusEvent",
                           Glimmet::UIEventHandler(this, &AppFramework::OnLostKeyboardFocus));
}

void AppFramework::CallScriptGlobal(const char* name) {
  Glimmet::UISystem* ui = UI();
  lua_State* L = ui ? ui->GetLuaState() : nullptr;
  if (!L) return;
  Glimmet::Script::HandlerCall call(L, name);
  if (call.Invoke()) return;
  LogScriptError(call.Error(), std::string("in the global function '") + name + "' the desktop's keys call");
}

void AppFramework::OnBackClicked() { CallScriptGlobal("OnBackClicked"); }

void AppFramework::OnMenuClicked() { CallScriptGlobal("OnMenuClicked"); }

namespace {

// Text widths count characters by their lead bytes; wide ones take more.
size_t Utf8Step(const std::string& text, size_t i, bool& wide) {
  const size_t length = StringUtil::Utf8LeadLength(static_cast<unsigned char>(text[i]));
  wide = length > 1;
  return length;
}

}  // namespace

int AppFramework::GetStringLengthOfUtf8(const std::string& text, float wideWidth) const {
  float width = 0.0f;
  for (size_t i = 0; i < text.size();) {
    bool wide = false;
    i += Utf8Step(text, i, wide);
    width += wide ? wideWidth : 1.0f;
  }
  // The width is the script's number: an infinity or NaN, or a sum beyond
  // the int range, is held to the range (NaN as 0).
  return Math::ITrunc(width);
}

std::string AppFramework::SubStringLengthOfUtf8(const std::string& text, int maxWidth, float wideWidth) const {
  float width = 0.0f;
  for (size_t i = 0; i < text.size();) {
    bool wide = false;
    const size_t start = i;
    i += Utf8Step(text, i, wide);
    width += wide ? wideWidth : 1.0f;
    if (width >= static_cast<float>(maxWidth)) return text.substr(0, start);
  }
  return std::string();
}

}  // namespace Corvane
