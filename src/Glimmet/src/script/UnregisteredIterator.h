// The conversion of an engine iterator that has no script class: a member
// that returns one stays registered with its signature (named `name`), and
// calling it raises the binding's "Trying to use unregistered class". Scripts
// walk such containers by count and index instead.
#pragma once

#include "ScriptClass.h"

namespace Glimmet {
namespace Script {

template <typename Iterator>
struct UnregisteredIteratorConversion {
  static int Score(lua_State*, int) { return -1; }
  static bool Fetch(lua_State*, int, Iterator&) { return false; }
  static void Push(lua_State*, const Iterator&) { ThrowUnregistered(); }
};

}  // namespace Script
}  // namespace Glimmet
