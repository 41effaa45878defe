/*
 * Exposes the network manager to scripts, covering connection, sending and handlers, through the
 * object that Instance returns.
 */
#include "CorvaneNetworkManager.h"
#include "RegisterFrameworkBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterNetworkManager(lua_State* L) {
  using namespace Script;
  using Corvane::NetworkManager;
  // SendMsg is overloaded, so each registration spells out its member pointer type to pick one.
  // The two forms differ in a trailing bool, giving two or three script arguments.
  Class<NetworkManager>(L, "NetworkManager")
      .Static("Instance", &NetworkManager::Instance)
      .Method("Connect", &NetworkManager::Connect)
      .Method("Disconnet", &NetworkManager::Disconnet)
      .Method("IsConnectSuccess", &NetworkManager::IsConnectSuccess)
      .Method<bool (NetworkManager::*)(short, const std::string&)>("SendMsg", &NetworkManager::SendMsg)
      .Method<bool (NetworkManager::*)(short, const std::string&, bool)>("SendMsg", &NetworkManager::SendMsg)
      .Method("SetMsgHandler", &NetworkManager::SetMsgHandler)
      .Method("SetErrorHandler", &NetworkManager::SetErrorHandler)
      .Method("GenerateDeckey", &NetworkManager::GenerateDeckey);
}

}  // namespace Glimmet
