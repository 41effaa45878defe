// The host platform's services as scripts see them: account login, friends,
// the payment page, sharing, analytics events and the device's identity.
// Scripts call the same names on every platform; on the desktop almost all
// of them do nothing, and only the device queries and ShowMessage act. A
// platform port supplies the services behind the same names.
//
// One instance, made by the first Instance() call and kept for the life of
// the process (it outlives framework resets).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Corvane {

class PlatformSDK {
 public:
  static PlatformSDK* Instance();

  virtual ~PlatformSDK() = default;
  virtual void Init() {}
  virtual void OnLogin() {}
  virtual void OnRelogin() {}
  virtual void onOpenPersonalCenter() {}
  virtual void onPlatformLogout() {}
  virtual void OnRequestPaypage(const char*) {}

  void onUserLoginArgs(const char*) {}
  void OnRequestFriendList() {}
  void OnInviteFriend() {}
  void SendShare(const char*, const char*) {}
  void SendUmengEvent(const char*) {}
  void SendUmengEvent(const char*, int) {}
  void SendUmengEvent(const char*, const char*) {}
  void SendUmengEvent(const char*, const char*, int) {}
  void SetIsLogEnabled(bool) {}
  void BIReInitWithServer(const char*) {}
  void BIUserRegister(const char*, const char*) {}
  void BIUserLogin(const char*, const char*) {}
  void BICreateRole(const char*, const char*, const char*, const char*) {}
  void BIRoleLogin(const char*, const char*, const char*, int) {}
  void BIAddCash(const char*, int, int, int) {}
  void BIShopTrade(const char*, const char*, const char*, int, int, int, int) {}
  void BIRoleLogout(const char*, const char*, const char*, int, long) {}
  void BICustomEvent(const char*, const char*, const char*, const char*, const char*) {}
  void TPUserLogin(const char*, const char*) {}
  void TPCreateRole(const char*, const char*, const char*, const char*, const char*) {}
  void TPRoleLogin(const char*, const char*, const char*, int, const char*) {}

  // The hardware address of the machine's first network adapter on the PCI
  // bus or wireless, as lower-case hexadecimal digits without separators;
  // empty when there is none or the query fails.
  std::string GetMacAddress() const;
  // "Wifi", whatever the connection.
  std::string GetNetStatus() const;
  // A message box with an OK button; returns when it is closed.
  void ShowMessage(const char* text, const char* caption);

  // One network adapter as the system describes it.
  struct NetworkAdapter {
    std::string name;
    int64_t index = 0;      // the system's order of the adapters
    bool onPciBus = false;  // a device on the PCI bus, or behind a bridge on it
    bool wireless = false;
    std::vector<uint8_t> address;
  };
  // The adapters below `systemRoot` (the kernel's device tree, "/sys"), in
  // the system's order; empty when it cannot be read.
  static std::vector<NetworkAdapter> ListNetworkAdapters(const std::string& systemRoot);
  // The address of the first adapter on the PCI bus or wireless, as above.
  static std::string SelectHardwareAddress(const std::vector<NetworkAdapter>& adapters);

  std::string m_System = "Win32";
  std::string m_Platform;
  std::string m_Token;
  std::string m_TokenSecret;
  std::string m_Appid;
  std::string m_PlatformUserID;
  std::string m_UserName = "Win32User";
  std::string m_UserPortrait;
  std::string m_FriendList;
  std::string m_SystemVersion = "Windows";
  std::string m_DeviceVersion = "PC";
  bool m_IsInit = true;

 protected:
  PlatformSDK() = default;
  PlatformSDK(const PlatformSDK&) = delete;
  PlatformSDK& operator=(const PlatformSDK&) = delete;
};

}  // namespace Corvane
