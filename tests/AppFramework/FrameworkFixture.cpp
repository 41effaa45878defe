/*
 * Builds the process-wide application object for a test and runs Lua text in the main state,
 * handing results back as strings. MakeApp or MakeAppWithWindow installs a factory, lets
 * AppFramework::Instance() produce a TestApp through it, then loads the rec helpers. Eval wraps
 * Run to fetch one value, and Calls uses Eval to read what rec stored. TearDown destroys the
 * application and clears the factory, so the next test starts by making its own.
 */
#include "FrameworkFixture.h"

#include "CorvaneFileSystem.h"
#include "CorvaneThreadPool.h"
#include "GlimmetLuaScriptVM.h"
#include "ScriptCore.h"

namespace FrameworkTest {

namespace {

Corvane::AppFramework* MakeTestApp() { return new TestApp(); }

// Scripts record what reaches them with rec(...); values are joined by ",".
const char* const kHelpers = R"(
calls = {}
function rec(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  calls[#calls + 1] = table.concat(parts, ",")
end
)";

}  // namespace

CoreServices::CoreServices() {
  if (!Corvane::FileSystem::Instance()) {
    new Corvane::FileSystem();
    m_OwnFileSystem = true;
  }
  if (!Corvane::ThreadPool::Instance()) {
    new Corvane::ThreadPool();
    m_OwnThreadPool = true;
  }
}

// The pool goes first, so the file system is still there while the pool shuts down.
CoreServices::~CoreServices() {
  if (m_OwnThreadPool) delete Corvane::ThreadPool::Instance();
  if (m_OwnFileSystem) delete Corvane::FileSystem::Instance();
}

bool TestApp::LoadMainScript() {
  ++m_MainScriptRuns;
  if (!m_MainScript.empty()) Glimmet::UISystem::Instance()->DoScriptString(m_MainScript);
  return true;
}

// A null text is not recorded but still reaches the base class when echoing. The lock is released
// before that call.
void TestApp::Log(const char* text) {
  if (text) {
    const std::lock_guard<std::mutex> lock(m_LogsLock);
    m_Logs.push_back(text);
  }
  if (m_EchoLog) AppFramework::Log(text);
}

void TestApp::LogEngineLine(const std::string& line) {
  {
    const std::lock_guard<std::mutex> lock(m_LogsLock);
    m_Logs.push_back(line);
  }
  if (m_EchoLog) AppFramework::LogEngineLine(line);
}

void Fixture::SetUp() { Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler); }

void Fixture::TearDown() {
  Corvane::AppFramework::DestroyInstance();
  Corvane::AppFramework::SetFactory(nullptr);
  // Released after the application, so the GL context outlives it.
  m_Window.reset();
}

void Fixture::MakeApp(bool recordingUI) {
  if (recordingUI) m_UI = new RecordingUISystem();
  // The factory must be set before Instance() is called: the static_cast below holds only for an
  // object from MakeTestApp.
  Corvane::AppFramework::SetFactory(&MakeTestApp);
  m_App = static_cast<TestApp*>(Corvane::AppFramework::Instance());
  m_App->RegisterScriptBindings(L());
  ASSERT_EQ(Run(kHelpers), "");
}

void Fixture::MakeAppWithWindow(bool recordingUI, const std::string& mainScript) {
  // GTEST_SKIP and the ASSERT macros leave just this function. The test body goes on with m_App
  // still null unless it checks for the skip or failure.
  if (!Platform::Window::HasDisplay()) GTEST_SKIP() << "no X display";
  if (recordingUI) m_UI = new RecordingUISystem();
  m_Window.reset(new Platform::Window());
  ASSERT_TRUE(m_Window->Create("framework test", 320, 200, true)) << Platform::Window::LastError();
  ASSERT_TRUE(m_Window->CreateGLContext().version20);
  Corvane::AppFramework::SetFactory(&MakeTestApp);
  m_App = static_cast<TestApp*>(Corvane::AppFramework::Instance());
  m_App->m_MainScript = mainScript;
  m_App->Init();
  // Init has already run the main script, so rec is not defined while that script loads.
  ASSERT_EQ(Run(kHelpers), "");
}

lua_State* Fixture::L() const { return Glimmet::UISystem::Instance()->GetLuaState(); }

std::string Fixture::Run(const std::string& code) {
  lua_State* state = L();
  const int top = lua_gettop(state);
  std::string error;
  // Loading and running both leave their error on the stack; a non-string one, as from error({}),
  // becomes "(error)".
  if (luaL_loadbuffer(state, code.data(), code.size(), "=test") || lua_pcall(state, 0, 0, 0))
    error = lua_isstring(state, -1) ? lua_tostring(state, -1) : "(error)";
  lua_settop(state, top);
  return error;
}

std::string Fixture::Eval(const std::string& expression) {
  // Run discards return values, so the result travels through a global: Eval("1 + 1") gives "2".
  const std::string error = Run("__result = tostring(" + expression + ")");
  if (!error.empty()) return "error: " + error;
  lua_State* state = L();
  lua_getglobal(state, "__result");
  std::string text = lua_tostring(state, -1);
  lua_pop(state, 1);
  return text;
}

std::string Fixture::Calls() { return Eval("table.concat(calls, ';')"); }

}  // namespace FrameworkTest
