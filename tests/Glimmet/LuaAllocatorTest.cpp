// The pooled allocator of the engine's Lua states: blocks moved between
// size classes, the pools and the C heap keep their bytes and alignment,
// many live blocks of one class never overlap, and a script that churns
// values through many collections reads back what it stored.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "GlimmetLuaAllocator.h"
#include "GlimmetLuaScriptVM.h"

namespace {

// The state's allocator, called as Lua calls it.
struct StateAllocator {
  explicit StateAllocator(lua_State* L) { alloc = lua_getallocf(L, &ud); }
  void* Realloc(void* block, size_t oldSize, size_t newSize) { return alloc(ud, block, oldSize, newSize); }
  lua_Alloc alloc;
  void* ud = nullptr;
};

void Fill(void* block, size_t size, unsigned seed) {
  auto* bytes = static_cast<unsigned char*>(block);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(seed * 31 + i);
}

bool Holds(const void* block, size_t size, unsigned seed) {
  const auto* bytes = static_cast<const unsigned char*>(block);
  for (size_t i = 0; i < size; ++i)
    if (bytes[i] != static_cast<unsigned char>(seed * 31 + i)) return false;
  return true;
}

class LuaAllocatorTest : public ::testing::Test {
 protected:
  void SetUp() override { L = Glimmet::NewPooledLuaState(); }
  void TearDown() override {
    if (L) lua_close(L);
  }
  lua_State* L = nullptr;
};

TEST_F(LuaAllocatorTest, MovedBlocksKeepTheirBytesAndAlignment) {
  ASSERT_NE(L, nullptr);
  StateAllocator a(L);
  // Within a class, across classes, across the largest pooled size (512)
  // both ways, and within the C heap.
  const struct {
    size_t from, to;
  } kMoves[] = {{1, 16},    {16, 17},    {20, 30},     {30, 20},    {100, 300}, {300, 100},
                {512, 513}, {513, 512},  {100, 2000},  {2000, 100}, {2000, 9000}, {9000, 2000}};
  for (const auto& move : kMoves) {
    SCOPED_TRACE(std::to_string(move.from) + " -> " + std::to_string(move.to));
    void* block = a.Realloc(nullptr, 0, move.from);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    Fill(block, move.from, 7);
    void* moved = a.Realloc(block, move.from, move.to);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(moved) % 16, 0u);
    EXPECT_TRUE(Holds(moved, move.from < move.to ? move.from : move.to, 7));
    Fill(moved, move.to, 9);  // the whole new size is the caller's
    EXPECT_EQ(a.Realloc(moved, move.to, 0), nullptr);
  }
}

TEST_F(LuaAllocatorTest, LiveBlocksOfOneClassNeverShareBytes) {
  ASSERT_NE(L, nullptr);
  StateAllocator a(L);
  // More blocks than several slabs hold; every other one freed and made
  // again, so that freed blocks are handed out a second time.
  constexpr size_t kSize = 100;
  std::vector<void*> blocks(6000);
  for (size_t i = 0; i < blocks.size(); ++i) {
    blocks[i] = a.Realloc(nullptr, 0, kSize);
    ASSERT_NE(blocks[i], nullptr);
    Fill(blocks[i], kSize, unsigned(i));
  }
  for (size_t i = 0; i < blocks.size(); i += 2) a.Realloc(blocks[i], kSize, 0);
  for (size_t i = 0; i < blocks.size(); i += 2) {
    blocks[i] = a.Realloc(nullptr, 0, kSize - 8);  // the same class
    ASSERT_NE(blocks[i], nullptr);
    Fill(blocks[i], kSize - 8, unsigned(i));
  }
  size_t intact = 0;
  for (size_t i = 0; i < blocks.size(); ++i) intact += Holds(blocks[i], i % 2 ? kSize : kSize - 8, unsigned(i));
  EXPECT_EQ(intact, blocks.size());
  for (size_t i = 0; i < blocks.size(); ++i) a.Realloc(blocks[i], i % 2 ? kSize : kSize - 8, 0);
}

TEST(LuaAllocatorScript, ValuesChurnedThroughManyCollectionsReadBack) {
  // The engine's own state: userdata values, strings of every size class
  // and tables grown and dropped, collected again and again.
  lua_State* L = Glimmet::CreateLuaState();
  ASSERT_NE(L, nullptr);
  const char* script = R"(
    local kept = {}
    for round = 1, 40 do
      local t = {}
      for i = 1, 2000 do
        local r = Radian(i * 0.001 + round)
        t[i] = { r, string.rep("x", (i * 7 + round) % 700), i }
      end
      collectgarbage("collect")
      for i = 1, 2000, 97 do
        local e = t[i]
        assert(math.abs(e[1]:Value() - (i * 0.001 + round)) < 1e-4, "radian " .. i)
        assert(#e[2] == (i * 7 + round) % 700, "string " .. i)
        assert(e[3] == i, "number " .. i)
      end
      kept[round] = t[round]
    end
    for round = 1, 40 do assert(kept[round][3] == round) end
    return "ok"
  )";
  ASSERT_EQ(luaL_dostring(L, script), 0) << lua_tostring(L, -1);
  EXPECT_STREQ(lua_tostring(L, -1), "ok");
  lua_close(L);
}

}  // namespace
