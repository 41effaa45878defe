/*
 * Binds ParticleSystem to Lua as a kind of SceneNode, with loading, playback control and its
 * position type.
 */
#include "GlimmetParticleSystem.h"
#include "RegisterSceneBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterParticleSystem(lua_State* L) {
  using namespace Script;
  using System = ParticleSystem;
  // PositionType is a property, so scripts assign it instead of calling a setter.
  Class<System, SceneNode>(L, "ParticleSystem")
      .DownCastFrom<SceneNode*>()
      .Method("LoadFromFile", &System::LoadFromFile)
      .Method("Start", &System::Start)
      .Method("Pause", &System::Pause)
      .Method("Stop", &System::Stop)
      .Property("PositionType", &System::GetPositionType, &System::SetPositionType);
}

}  // namespace Glimmet
