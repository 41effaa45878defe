// The platform-service facade: its script face in a real state, and the
// hardware address chosen from a device tree laid out as the kernel does.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "GlimmetLuaScriptVM.h"
#include "LuaTestSupport.h"
#include "PlatformMessageBox.h"
#include "PlatformSDK.h"
#include "RegisterShellFunctions.h"
#include "TestSupport.h"

namespace {

using Corvane::PlatformSDK;

// Exercises the platform service as game scripts see it, giving each test a new Lua state with the
// shell functions registered. Tests run chunks through RunChunk, where an empty string means the
// chunk ran without an error, or read a value back through ResultOf. The service object is one
// shared instance, so a change made to it in one test would still be there in the next.
class PlatformSDKScript : public ::testing::Test {
 protected:
  void SetUp() override {
    m_L = Glimmet::CreateLuaState();
    Corvane::RegisterShellFunctions(m_L);
  }
  void TearDown() override {
    lua_close(m_L);
    // The hook lives outside the Lua state and may hold references to a test's locals, so it has
    // to go here, even when an ASSERT ended the test early.
    Platform::SetMessageBoxHook(nullptr);
  }
  lua_State* m_L = nullptr;
};

TEST_F(PlatformSDKScript, OneInstanceWithTheDesktopsReadOnlyIdentity) {
  ASSERT_NE(PlatformSDK::Instance(), nullptr);
  EXPECT_EQ(PlatformSDK::Instance(), PlatformSDK::Instance());
  // The brackets make an empty token visible as [], and tostring is needed because table.concat
  // refuses booleans.
  EXPECT_EQ(ResultOf(m_L, R"(local sdk = PlatformSDK.Instance()
    __result = table.concat({sdk.m_System, sdk.m_UserName, sdk.m_SystemVersion, sdk.m_DeviceVersion,
                             "[" .. sdk.m_Token .. "]", tostring(sdk.m_IsInit), sdk:GetNetStatus()}, ","))"),
            "Win32,Win32User,Windows,PC,[],true,Wifi");
  EXPECT_EQ(RunChunk(m_L, "PlatformSDK.Instance().m_UserName = 'x'"), "property 'm_UserName' is read only");
  // Read from the C++ side to show that the refused assignment left the shared instance unchanged.
  EXPECT_EQ(PlatformSDK::Instance()->m_UserName, "Win32User");
}

TEST_F(PlatformSDKScript, TheServicesOfOtherPlatformsAcceptTheirArgumentsAndDoNothing) {
  // All calls share one chunk, so the first that raises an error ends it and its message replaces
  // the expected empty string.
  EXPECT_EQ(RunChunk(m_L, R"(local sdk = PlatformSDK.Instance()
    sdk:Init(); sdk:OnLogin(); sdk:OnRelogin(); sdk:onUserLoginArgs("a"); sdk:OnRequestFriendList()
    sdk:OnInviteFriend(); sdk:OnRequestPaypage("p"); sdk:onOpenPersonalCenter(); sdk:onPlatformLogout()
    sdk:SendShare("t", "u")
    sdk:SendUmengEvent("e"); sdk:SendUmengEvent("e", 1); sdk:SendUmengEvent("e", "v"); sdk:SendUmengEvent("e", "v", 2)
    sdk:SetIsLogEnabled(true); sdk:BIReInitWithServer("s"); sdk:BIUserRegister("a", "b"); sdk:BIUserLogin("a", "b")
    sdk:BICreateRole("a", "b", "c", "d"); sdk:BIRoleLogin("a", "b", "c", 1); sdk:BIAddCash("a", 1, 2, 3)
    sdk:BIShopTrade("a", "b", "c", 1, 2, 3, 4); sdk:BIRoleLogout("a", "b", "c", 1, 2)
    sdk:BICustomEvent("a", "b", "c", "d", "e"); sdk:TPUserLogin("a", "b"); sdk:TPCreateRole("a", "b", "c", "d", "e")
    sdk:TPRoleLogin("a", "b", "c", 1, "e"))"),
            "");
  // A boolean second argument fits none of the accepted shapes and must raise an error, not be
  // converted to a number or string.
  EXPECT_NE(RunChunk(m_L, "PlatformSDK.Instance():SendUmengEvent('e', true)").find("No matching overload"),
            std::string::npos);
}

TEST_F(PlatformSDKScript, ShowMessageOpensABoxWithTheTextUnderTheCaption) {
  std::vector<std::pair<std::string, std::string>> boxes;
  Platform::SetMessageBoxHook([&](const std::string& caption, const std::string& text) {
    boxes.push_back({caption, text});
  });
  // The script passes the text first and the caption second, while the hook receives the caption
  // first.
  ASSERT_EQ(RunChunk(m_L, "PlatformSDK.Instance():ShowMessage('更新完成', '提示')"), "");
  // Must stop the test on failure, since the next lines index the first box.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, "提示");
  EXPECT_EQ(boxes[0].second, "更新完成");
}

// A device tree with the kernel's layout: class/net/<name> links to the
// device's folder, which holds ifindex, address and, for wireless, a
// "wireless" folder.
class DeviceTree {
 public:
  // Add("lo", 1, "devices/virtual", ...) writes devices/virtual/net/lo/ifindex and address, then
  // links class/net/lo to that folder. The bus can be told only from the link's target, so
  // deviceFolder decides whether an adapter counts as PCI.
  void Add(const std::string& name, int index, const std::string& deviceFolder, const std::string& address,
           bool wireless = false) {
    namespace fs = std::filesystem;
    const std::string folder = deviceFolder + "/net/" + name;
    m_Dir.Write(folder + "/ifindex", std::to_string(index) + "\n");
    m_Dir.Write(folder + "/address", address + "\n");
    if (wireless) fs::create_directories(m_Dir.File(folder + "/wireless"));
    fs::create_directories(m_Dir.File("class/net"));
    // A relative target is resolved from the link's own folder, class/net, so two steps up reach
    // the tree's root. The parent folder must exist before the link is made.
    fs::create_directory_symlink("../../" + folder, m_Dir.File("class/net/" + name));
  }
  std::string Root() const { return m_Dir.Path(); }

 private:
  EngineTest::TempDir m_Dir;
};

// Runs listing and selection together, as neither alone shows which adapter of a tree wins.
std::string AddressIn(const DeviceTree& tree) {
  return PlatformSDK::SelectHardwareAddress(PlatformSDK::ListNetworkAdapters(tree.Root()));
}

TEST(PlatformSDKHardwareAddress, TheFirstAdapterOnThePciBusOrWirelessGivesTheAddress) {
  {
    // A virtual adapter comes first; the card on the PCI bus is taken.
    DeviceTree tree;
    tree.Add("lo", 1, "devices/virtual", "00:00:00:00:00:00");
    tree.Add("docker0", 2, "devices/virtual", "02:42:ac:11:00:02");
    tree.Add("enp3s0", 3, "devices/pci0000:00/0000:00:1c.0/0000:03:00.0", "3C:97:0E:AB:CD:EF");
    tree.Add("enp4s0", 4, "devices/pci0000:00/0000:00:1c.1/0000:04:00.0", "3c:97:0e:00:00:01");
    // Both PCI cards qualify and the one with index 3 wins over index 4; 3C:97:0E:AB:CD:EF loses
    // its colons and becomes lower case.
    EXPECT_EQ(AddressIn(tree), "3c970eabcdef");
  }
  {
    // A wireless adapter on another bus counts too.
    DeviceTree tree;
    tree.Add("usb0", 2, "devices/platform/usb", "aa:bb:cc:dd:ee:01");
    // Only the wireless flag sets this adapter apart from usb0, which has the lower index but is
    // passed over.
    tree.Add("wlan0", 3, "devices/platform/sdio", "aa:bb:cc:dd:ee:02", true);
    EXPECT_EQ(AddressIn(tree), "aabbccddee02");
  }
  {
    DeviceTree tree;
    tree.Add("lo", 1, "devices/virtual", "00:00:00:00:00:00");
    EXPECT_EQ(AddressIn(tree), "");
  }
  // A root that does not exist gives an empty address, the same answer as a tree without a
  // suitable adapter.
  EXPECT_EQ(PlatformSDK::SelectHardwareAddress(PlatformSDK::ListNetworkAdapters("/no/such/root")), "");

  // This machine's own answer: nothing, or whole bytes in lower-case hex.
  const std::string own = PlatformSDK::Instance()->GetMacAddress();
  // The address depends on the machine, so only its form is checked; an empty string passes both
  // checks.
  EXPECT_EQ(own.size() % 2, 0u);
  EXPECT_EQ(own.find_first_not_of("0123456789abcdef"), std::string::npos) << own;
}

}  // namespace
