// The script class of the armature control: loading an armature, playing,
// pausing and jumping through its movements, the end handler, effects on
// bones and the bones' places. Methods only.
#include "GlimmetArmatureUI.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

// Builds the armature control's Lua binding as one chained expression on a temporary, so each call
// adds to the same class and nothing is kept after the function returns. The members go in as
// plain member function pointers, with no wrappers between script and control. Path and animation
// are get and set calls here, not script properties.
void RegisterArmatureUI(lua_State* L) {
  // No script name is passed, because UIScriptClass serves classes named by their row of the
  // table. Five names are given twice: SetAnimation, Continue, Pause, AttachEffect and
  // DetachEffect. Each pair joins two differently named C++ functions, as Pause joins PauseEx and
  // Pause, so a change to one signature must keep it distinct from its partner's.
  UIScriptClass<ArmatureUI>(L)
      .DownCastFrom<UIControl*>()
      .Method("Destroy", &ArmatureUI::Destroy)
      .Method("GetPath", &ArmatureUI::GetPath)
      .Method("SetPath", &ArmatureUI::SetPath)
      .Method("GetArmatureName", &ArmatureUI::GetArmatureName)
      .Method("LoadArmature", &ArmatureUI::LoadArmature)
      .Method("GetAnimation", &ArmatureUI::GetAnimation)
      .Method("SetAnimation", &ArmatureUI::SetAnimation)
      .Method("SetAnimation", &ArmatureUI::SetAnimationEx)
      .Method("IsCurAnimationLoop", &ArmatureUI::IsCurAnimationLoop)
      .Method("IsHaveAnimation", &ArmatureUI::IsHaveAnimation)
      .Method("IsPlaying", &ArmatureUI::IsPlaying)
      .Method("Replay", &ArmatureUI::Replay)
      .Method("Continue", &ArmatureUI::ContinueEx)
      .Method("Continue", &ArmatureUI::Continue)
      .Method("Pause", &ArmatureUI::PauseEx)
      .Method("Pause", &ArmatureUI::Pause)
      .Method("GoTo", &ArmatureUI::GoTo)
      .Method("Stop", &ArmatureUI::Stop)
      .Method("SetColor", &ArmatureUI::SetColor)
      .Method("SetScriptAnimationCallback", &ArmatureUI::SetScriptAnimationCallback)
      .Method("StopAnimationCallback", &ArmatureUI::StopAnimationCallback)
      .Method("AttachEffect", &ArmatureUI::AttachEffect)
      .Method("AttachEffect", &ArmatureUI::AttachEffectEx)
      .Method("DetachEffect", &ArmatureUI::DetachEffect)
      .Method("DetachEffect", &ArmatureUI::DetachEffectEx)
      .Method("DetachAllEffect", &ArmatureUI::DetachAllEffect)
      .Method("IsHaveBone", &ArmatureUI::IsHaveBone)
      .Method("GetBonePos", &ArmatureUI::GetBonePos)
      .Method("GetBoneAbsPos", &ArmatureUI::GetBoneAbsPos);
}

}  // namespace Glimmet
