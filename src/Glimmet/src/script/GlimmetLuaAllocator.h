// The memory of the engine's Lua states.
//
// A game's frame makes and collects thousands of small blocks: every
// Radian, Vector2 or Rect a script builds is a userdata of about a hundred
// bytes, gone by the next collection. The C heap pays for each with its bin
// bookkeeping, and for a whole frame's worth at once when a large request
// makes it consolidate its fast bins. Lua tells its allocator the size of
// every block it frees or moves, so small blocks need no header: they come
// from free lists of 16-byte size classes carved from slabs the state owns,
// and go back onto their list when freed. Larger blocks go to the C heap.
// The slabs are freed when the state closes.
#pragma once

#include <lua.hpp>

namespace Glimmet {

// A new bare state (no libraries) on the pooled allocator, with the same
// panic function as luaL_newstate's; null when there is no memory for it.
// It is closed with lua_close like any state, which frees its pools.
lua_State* NewPooledLuaState();

}  // namespace Glimmet
