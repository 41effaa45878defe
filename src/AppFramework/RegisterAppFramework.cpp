/*
 * Exposes the application object to Lua as the class AppFramework. RegisterAppFramework works on
 * the Lua state it is given and builds one chain of entries, each pairing a script name with a
 * function of AppFramework, so script calls land directly in the engine. Scripts get the object
 * from the static Instance and then use its methods and properties. The two screen sizes go
 * through small free functions instead, because their getters are static. The code keeps no state
 * of its own.
 */
#include "CorvaneAppFramework.h"
#include "CorvaneRenderStep.h"
#include "GlimmetTouch.h"
#include "RegisterFrameworkBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

namespace {

using Corvane::AppFramework;

// The shell's configured client size, read through the application object.
int ScreenWidth(const AppFramework&) { return AppFramework::GetScreenWidth(); }
// The object parameter has no name because the static getter does not need it; it is there to give
// the function the form of a getter that is handed its object, as the property entry below uses
// it.
int ScreenHeight(const AppFramework&) { return AppFramework::GetScreenHeight(); }

}  // namespace

void RegisterAppFramework(lua_State* L) {
  using namespace Script;
  // Properties given two functions can be read and written, such as TimeScale; those given one,
  // such as FPS and ScreenWidth, have no setter. The methods are bound by plain address, which
  // compiles only while each name has a single overload: a second OpenUrl would make its address
  // ambiguous and need its signature spelled out.
  Class<AppFramework>(L, "AppFramework")
      .Static("Instance", &AppFramework::Instance)
      .Enum("Portrait", AppFramework::Portrait)
      .Enum("PortraitUpsideDown", AppFramework::PortraitUpsideDown)
      .Enum("LandscapeLeft", AppFramework::LandscapeLeft)
      .Enum("LandscapeRight", AppFramework::LandscapeRight)
      .Method("Reset", &AppFramework::Reset)
      .Method("Terminate", &AppFramework::Terminate)
      .Method("GetTargetPlatform", &AppFramework::GetTargetPlatform)
      .Method("GetAppPath", &AppFramework::GetAppPath)
      .Method("GetDocumentPath", &AppFramework::GetDocumentPath)
      .Method("GetCachePath", &AppFramework::GetCachePath)
      .Method("GetVMVersion", &AppFramework::GetVMVersion)
      .Method("GetPKGFileName", &AppFramework::GetPKGFileName)
      .Property("TimeScale", &AppFramework::GetTimeScale, &AppFramework::SetTimeScale)
      .Method("IsInBackground", &AppFramework::IsInBackground)
      .Method("SetLimitsFPS", &AppFramework::SetLimitsFPS)
      .Property("FPS", &AppFramework::GetFPS)
      .Method("GetAllRunningTime", &AppFramework::GetAllRunningTime)
      .Method("GetRunningTime", &AppFramework::GetRunningTime)
      .Property("Progress", &AppFramework::GetProgress, &AppFramework::SetProgress)
      .Method("GetTotalControlCount", &AppFramework::GetTotalControlCount)
      .Method("SetClearColor", &AppFramework::SetClearColor)
      .Method("SetOrientation", &AppFramework::SetOrientation)
      .Property("LogFlag", &AppFramework::GetLogFlag, &AppFramework::SetLogFlag)
      .Method("DispatchDeleteBackward", &AppFramework::DispatchDeleteBackward)
      .Method("DispatchInsertText", &AppFramework::DispatchInsertText)
      .Method("StopInput", &AppFramework::StopInput)
      .Method("GetStringLengthOfUtf8", &AppFramework::GetStringLengthOfUtf8)
      .Method("SubStringLengthOfUtf8", &AppFramework::SubStringLengthOfUtf8)
      .Method("OpenUrl", &AppFramework::OpenUrl)
      .Method("Vibrate", &AppFramework::Vibrate)
      .Method("GetShout", &AppFramework::GetShout)
      .Method("CopyAppFile", &AppFramework::CopyAppFile)
      .Method("MergeFileSystem", &AppFramework::MergeFileSystem)
      .Method("GetAppFileContent", &AppFramework::GetAppFileContent)
      .Method("GetOSTime", &AppFramework::GetOSTime)
      .Method("DoScriptFile", &AppFramework::DoScriptFile)
      .Method("CreateRenderStep", &AppFramework::CreateRenderStep)
      .Method("CreateScriptRenderStep", &AppFramework::CreateScriptRenderStep)
      .Method("DestroyRenderStep", &AppFramework::DestroyRenderStep)
      .Method("ScheduleLocalNotification", &AppFramework::ScheduleLocalNotification)
      .Method("CancelAllLocalNotifications", &AppFramework::CancelAllLocalNotifications)
      .Property("ScreenWidth", &ScreenWidth)
      .Property("ScreenHeight", &ScreenHeight);
}

}  // namespace Glimmet
