// The script class of a user-interface element class, for registration files
// only: named by the class's type name, with the base its class body names
// (ClassTypeBase) as its one base.
//
//   UIScriptClass<CheckBox>(L)   // Script::Class<CheckBox, Label>(L, "CheckBox")
#pragma once

#include "ScriptClass.h"

namespace Glimmet {

template <class T>
Script::Class<T, typename T::ClassTypeBase> UIScriptClass(lua_State* L) {
  return Script::Class<T, typename T::ClassTypeBase>(L, T::GetStaticClassType()->GetTypeName());
}

}  // namespace Glimmet
