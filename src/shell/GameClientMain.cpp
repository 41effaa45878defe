#include "GameClientMain.h"

#include <cstdio>
#include <exception>

#include "CorvaneCore.h"
#include "CorvaneException.h"
#include "CorvaneLog.h"
#include "CorvaneMemoryManager.h"
#include "GlimmetLuaScriptVM.h"
#include "PlatformEvents.h"
#include "PlatformMessageBox.h"
#include "ScriptCall.h"
#include "ScriptCore.h"
#include "ScriptErrorReport.h"
#include "Win32App.h"

namespace Corvane {

const char* const kErrorCaption = "Error";

namespace {

// A failure that ends the client: a script's shows what went wrong in the
// game's own file and line first, in the box and on the last line of
// standard error (after its traceback); any other its text.
void ReportFatal(const std::string& text) {
  Glimmet::Script::ScriptFailure failure;
  if (!Glimmet::Script::FindFailure(text, failure)) {
    Platform::ShowMessageBox(kErrorCaption, text, Platform::MessageBoxIcon::Error);
    return;
  }
  // The report first: the box may wait for a click.
  LogFront::Write(failure.Report());
  Platform::ShowMessageBox(kErrorCaption, failure.BoxText(), Platform::MessageBoxIcon::Error, false);
}

}  // namespace

int GameClientMain(AppFramework::Factory factory) {
  Platform::InstallStopSignals();
  AppFramework::SetFactory(factory ? factory : &Win32App::Create);
  MemoryManager::ConfigureSystemHeap();
  try {
    Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
    CoreStartup();
    AppFramework* app = AppFramework::Instance();
    app->Init();
    WinMainLoop();
    AppFramework::DestroyInstance();
    CoreShutdown();
    return 0;
  } catch (const Glimmet::Script::ScriptError& e) {
    ReportFatal(e.what());
  } catch (const Exception& e) {
    ReportFatal(e.what());
  } catch (const Glimmet::Script::LuaError& e) {
    // A finalizer that failed in the engine's own work, outside a script.
    ReportFatal(e.what());
  } catch (const std::exception& e) {
    // The shell could not make its window: it has said why (no display, or
    // its own box).
    std::fprintf(stderr, "%s\n", e.what());
  }
  // A failure is never reported as success; nothing is shut down after one.
  return 1;
}

}  // namespace Corvane
