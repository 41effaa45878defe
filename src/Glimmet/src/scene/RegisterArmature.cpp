/*
 * Binds ArmatureManager and Armature to Lua, so that a script call on either reaches the C++
 * member given beside its name. Each class has its own register function, which takes the Lua
 * state and does its work as one chain of calls on a Class object. Armature is declared with
 * Sprite as its base, and most of its entries point straight at members; SetPath goes through a
 * small function here.
 */
#include "GlimmetArmature.h"
#include "GlimmetArmatureManager.h"
#include "RegisterSceneBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

namespace {

// Scripts set the path without a result: the load's answer shows in
// LoadArmature.
void SetPath(Armature& armature, const std::string& folder) { armature.SetPath(folder); }

}  // namespace

// No constructor is bound: scripts get hold of the manager through the static Instance and call
// the loading methods on what it returns.
void RegisterArmatureManager(lua_State* L) {
  using namespace Script;
  using Manager = ArmatureManager;
  // ms_FPS is a copy: a script that assigns it changes only its own.
  Class<Manager>(L, "ArmatureManager")
      .Static("Instance", &Manager::Instance)
      .Method("LoadFile", &Manager::LoadFile)
      .Method("LoadFileAsync", &Manager::LoadFileAsync)
      .Method("UnloadAll", &Manager::UnloadAll)
      .Method("GetArmatures", &Manager::GetArmatures)
      .StaticValue("ms_FPS", Manager::ms_FPS);
}

void RegisterArmature(lua_State* L) {
  using namespace Script;
  using A = Armature;
  // SetAnimation, Continue, Pause, AttachEffect and DetachEffect are overloaded, so a bare member
  // address would be ambiguous; each static_cast picks one signature, and both go in under the
  // same script name. The unqualified &SetPath is the function above, which drops the result,
  // whereas &A::SetPath would bind the member itself.
  Class<A, Sprite>(L, "Armature")
      .DownCastFrom<SceneNode*>()
      .Method("Destroy", &A::Destroy)
      .Method("GetPath", &A::GetPath)
      .Method("SetPath", &SetPath)
      .Property("LoadedAutoPlayFlag", &A::GetLoadedAutoPlayFlag, &A::SetLoadedAutoPlayFlag)
      .Method("GetArmatureName", &A::GetArmatureName)
      .Method("LoadArmature", &A::LoadArmature)
      .Method("GetAnimation", &A::GetAnimation)
      .Method("SetAnimation", static_cast<void (A::*)(const std::string&)>(&A::SetAnimation))
      .Method("SetAnimation", static_cast<void (A::*)(const std::string&, float)>(&A::SetAnimation))
      .Method("IsCurAnimationLoop", &A::IsCurAnimationLoop)
      .Method("IsHaveAnimation", &A::IsHaveAnimation)
      .Method("IsPlaying", &A::IsPlaying)
      .Method("Replay", &A::Replay)
      .Method("Continue", static_cast<void (A::*)(bool)>(&A::Continue))
      .Method("Continue", static_cast<void (A::*)()>(&A::Continue))
      .Method("Pause", static_cast<void (A::*)(bool)>(&A::Pause))
      .Method("Pause", static_cast<void (A::*)()>(&A::Pause))
      .Method("GoTo", &A::GoTo)
      .Method("Stop", &A::Stop)
      .Method("SetColor", &A::SetColor)
      .Method("SetScriptAnimationCallback", &A::SetScriptAnimationCallback)
      .Method("StopAnimationCallback", &A::StopAnimationCallback)
      .Method("AttachEffect", static_cast<void (A::*)(const std::string&, A*)>(&A::AttachEffect))
      .Method("AttachEffect", static_cast<void (A::*)(const std::string&, A*, bool)>(&A::AttachEffect))
      .Method("DetachEffect", static_cast<void (A::*)(A*)>(&A::DetachEffect))
      .Method("DetachEffect", static_cast<void (A::*)(const std::string&)>(&A::DetachEffect))
      .Method("DetachAllEffect", &A::DetachAllEffect)
      .Method("IsHaveBone", &A::IsHaveBone)
      .Method("GetBonePos", &A::GetBonePos)
      .Method("GetBoneAbsPos", &A::GetBoneAbsPos);
}

}  // namespace Glimmet
