// The customisation point through which a value kind gets its own script
// form, declared beside the type (never in a central list):
//
//   // in the type's own header
//   #include "ScriptConversion.h"
//   template <>
//   struct Glimmet::Script::Conversion<Percent> {
//     // How well the value at `index` fits: 0 best, higher worse, -1 no match.
//     static int Score(lua_State* L, int index);
//     // Reads the value at `index`; false when it does not convert.
//     static bool Fetch(lua_State* L, int index, Percent& out);
//     // Pushes one script value.
//     static void Push(lua_State* L, const Percent& value);
//     // The type's name in the candidate lists of overload errors.
//     static const char* Name();
//   };
//
// The members are plain functions (define them in the type's .cpp). A
// parameter taken by value or by const reference and any result of the type
// then use them; non-const references to it match nothing. The
// specialisation must be visible wherever the type is, hence beside it.
#pragma once

#include <lua.hpp>

namespace Glimmet {
namespace Script {

template <typename T>
struct Conversion {
  // No Fetch: the type converts the default way (a class by its script
  // class, numbers, strings ...).
};

}  // namespace Script
}  // namespace Glimmet
