#include "GameClientMain.h"

#include <cstdio>
#include <exception>

#include "CorvaneCore.h"
#include "CorvaneException.h"
#include "CorvaneMemoryManager.h"
#include "GlimmetLuaScriptVM.h"
#include "PlatformEvents.h"
#include "PlatformMessageBox.h"
#include "ScriptCall.h"
#include "ScriptCore.h"
#include "Win32App.h"

namespace Corvane {

const char* const kErrorCaption = "错误";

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
    // The traceback first: the box may wait for a click.
    AppFramework::ReportScriptError(e.what());
    Platform::ShowMessageBox(kErrorCaption, e.what(), Platform::MessageBoxIcon::Error);
  } catch (const Exception& e) {
    AppFramework::ReportScriptError(e.what());
    Platform::ShowMessageBox(kErrorCaption, e.what(), Platform::MessageBoxIcon::Error);
  } catch (const std::exception& e) {
    // The shell could not make its window: it has shown its own boxes.
    std::fprintf(stderr, "%s\n", e.what());
  }
  // A failure is never reported as success; nothing is shut down after one.
  return 1;
}

}  // namespace Corvane
