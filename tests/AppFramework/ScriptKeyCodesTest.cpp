// What a key message carries is what scripts compare it with: every scan
// code and virtual-key code the platform layer gives a key is a constant of
// the script class Key, read from a real main state.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <map>
#include <set>
#include <string>

#include "GlimmetLuaScriptVM.h"
#include "PlatformKeys.h"

namespace {

using Names = std::map<int, std::set<std::string>>;

// The Key constants of a state by value, scan codes and virtual-key codes
// apart.
void ReadKeyConstants(lua_State* L, Names& scan, Names& virtualKey) {
  lua_getglobal(L, "Key");
  lua_getfenv(L, -1);
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TNUMBER) {
      const std::string name = lua_tostring(L, -2);
      const int value = int(lua_tointeger(L, -1));
      if (name.rfind("SKEY_", 0) == 0) scan[value].insert(name);
      if (name.rfind("VKEY_", 0) == 0) virtualKey[value].insert(name);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 2);
}

TEST(ScriptKeyCodes, EveryCodeOfTheKeyTableIsAKeyConstant) {
  lua_State* L = Glimmet::CreateLuaState();
  Names scan, virtualKey;
  ReadKeyConstants(L, scan, virtualKey);
  lua_close(L);
  ASSERT_EQ(scan.size(), 144u);  // 145 names, two of one value
  ASSERT_EQ(virtualKey.size(), 192u);

  int keys = 0;
  for (int scancode = 1; scancode < 512; ++scancode) {
    for (unsigned mods : {Platform::KEYMOD_NONE, Platform::KEYMOD_NUMLOCK}) {
      const Platform::KeyCodes codes = Platform::MapKey(scancode, 0, mods);
      if (codes.scanCode == 0 && codes.virtualKey == 0) continue;
      ++keys;
      EXPECT_TRUE(codes.scanCode == 0 || scan.count(codes.scanCode)) << "scancode " << scancode;
      // One key of Brazilian keyboards has a virtual-key code scripts have
      // no name for.
      EXPECT_TRUE(codes.virtualKey == 0 || codes.virtualKey == Platform::VK_ABNT_C1 ||
                  virtualKey.count(codes.virtualKey))
          << "scancode " << scancode;
    }
    const int side = Platform::SideSpecificVirtualKey(scancode);
    EXPECT_TRUE(side == 0 || virtualKey.count(side)) << "scancode " << scancode;
  }
  EXPECT_GT(keys, 150 * 2);

  // A few keys by name: the codes are the constants that name that key.
  struct Case {
    int scancode;  // SDL's (USB HID usage numbers)
    const char* scanName;
    const char* virtualName;
  };
  const Case cases[] = {
      {41, "SKEY_Escape", "VKEY_ESCAPE"},      {4, "SKEY_A", "VKEY_A"},
      {30, "SKEY_One", "VKEY_ONE"},             {88, "SKEY_NumpadEnter", "VKEY_RETURN"},
      {228, "SKEY_RightControl", "VKEY_CONTROL"}, {231, "SKEY_RightWindows", "VKEY_RWIN"},
      {82, "SKEY_ArrowUp", "VKEY_UP"},          {72, "SKEY_Pause", "VKEY_PAUSE"},
  };
  for (const Case& c : cases) {
    const Platform::KeyCodes codes = Platform::MapKey(c.scancode, 0, Platform::KEYMOD_NUMLOCK);
    EXPECT_TRUE(scan[codes.scanCode].count(c.scanName)) << c.scanName;
    EXPECT_TRUE(virtualKey[codes.virtualKey].count(c.virtualName)) << c.virtualName;
  }
}

}  // namespace
