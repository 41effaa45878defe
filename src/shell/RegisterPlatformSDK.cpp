/*
 * Binds the PlatformSDK class to a Lua state so that scripts can work with the platform services.
 * A script gets the object from the static Instance, then calls methods and reads fields on it.
 * That one object outlives any single Lua state, so each state registered here reads the same
 * field values.
 */
#include "PlatformSDK.h"
#include "RegisterShellFunctions.h"
#include "ScriptClass.h"

namespace Corvane {

// L is passed on without a null check, so the caller must rule null out, as
// Win32App::RegisterScriptBindings does.
void RegisterPlatformSDK(lua_State* L) {
  using namespace Glimmet::Script;
  using S = const char*;
  // The quoted names are what scripts use, so they must stay as spelled even if a C++ member is
  // renamed. SendUmengEvent has four overloads and its bare name would be ambiguous; the explicit
  // pointer type picks one, for example (S, S, int) for two strings and a number. Virtual methods
  // such as Init are bound through the base class, and a call through such a pointer still reaches
  // a derived class's override.
  Class<PlatformSDK>(L, "PlatformSDK")
      .Static("Instance", &PlatformSDK::Instance)
      .Method("Init", &PlatformSDK::Init)
      .Method("OnLogin", &PlatformSDK::OnLogin)
      .Method("OnRelogin", &PlatformSDK::OnRelogin)
      .Method("onUserLoginArgs", &PlatformSDK::onUserLoginArgs)
      .Method("OnRequestFriendList", &PlatformSDK::OnRequestFriendList)
      .Method("OnInviteFriend", &PlatformSDK::OnInviteFriend)
      .Method("OnRequestPaypage", &PlatformSDK::OnRequestPaypage)
      .Method("onOpenPersonalCenter", &PlatformSDK::onOpenPersonalCenter)
      .Method("onPlatformLogout", &PlatformSDK::onPlatformLogout)
      .Method("SendShare", &PlatformSDK::SendShare)
      .Method<void (PlatformSDK::*)(S)>("SendUmengEvent", &PlatformSDK::SendUmengEvent)
      .Method<void (PlatformSDK::*)(S, int)>("SendUmengEvent", &PlatformSDK::SendUmengEvent)
      .Method<void (PlatformSDK::*)(S, S)>("SendUmengEvent", &PlatformSDK::SendUmengEvent)
      .Method<void (PlatformSDK::*)(S, S, int)>("SendUmengEvent", &PlatformSDK::SendUmengEvent)
      .Method("SetIsLogEnabled", &PlatformSDK::SetIsLogEnabled)
      .Method("BIReInitWithServer", &PlatformSDK::BIReInitWithServer)
      .Method("BIUserRegister", &PlatformSDK::BIUserRegister)
      .Method("BIUserLogin", &PlatformSDK::BIUserLogin)
      .Method("BICreateRole", &PlatformSDK::BICreateRole)
      .Method("BIRoleLogin", &PlatformSDK::BIRoleLogin)
      .Method("BIAddCash", &PlatformSDK::BIAddCash)
      .Method("BIShopTrade", &PlatformSDK::BIShopTrade)
      .Method("BIRoleLogout", &PlatformSDK::BIRoleLogout)
      .Method("BICustomEvent", &PlatformSDK::BICustomEvent)
      .Method("TPUserLogin", &PlatformSDK::TPUserLogin)
      .Method("TPCreateRole", &PlatformSDK::TPCreateRole)
      .Method("TPRoleLogin", &PlatformSDK::TPRoleLogin)
      .Method("GetMacAddress", &PlatformSDK::GetMacAddress)
      .Method("GetNetStatus", &PlatformSDK::GetNetStatus)
      .Method("ShowMessage", &PlatformSDK::ShowMessage)
      .ReadOnlyField("m_System", &PlatformSDK::m_System)
      .ReadOnlyField("m_Platform", &PlatformSDK::m_Platform)
      .ReadOnlyField("m_PlatformUserID", &PlatformSDK::m_PlatformUserID)
      .ReadOnlyField("m_Token", &PlatformSDK::m_Token)
      .ReadOnlyField("m_TokenSecret", &PlatformSDK::m_TokenSecret)
      .ReadOnlyField("m_Appid", &PlatformSDK::m_Appid)
      .ReadOnlyField("m_UserName", &PlatformSDK::m_UserName)
      .ReadOnlyField("m_IsInit", &PlatformSDK::m_IsInit)
      .ReadOnlyField("m_UserPortrait", &PlatformSDK::m_UserPortrait)
      .ReadOnlyField("m_FriendList", &PlatformSDK::m_FriendList)
      .ReadOnlyField("m_SystemVersion", &PlatformSDK::m_SystemVersion)
      .ReadOnlyField("m_DeviceVersion", &PlatformSDK::m_DeviceVersion);
}

}  // namespace Corvane
