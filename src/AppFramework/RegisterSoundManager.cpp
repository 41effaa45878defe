/*
 * Exposes sound to scripts: the source types, buffers, sources and the manager that creates, plays
 * and destroys them. The helper types are registered ahead of the manager whose signatures use
 * them. Scripts reach the manager through Instance, and sources through its calls, as no
 * constructor is bound.
 */
#include "CorvaneSoundManager.h"
#include "CorvaneVector.h"
#include "RegisterFrameworkBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterSoundManager(lua_State* L) {
  using namespace Script;
  using Corvane::SoundBuffer;
  using Corvane::SoundManager;
  using Corvane::SoundSource;
  using Corvane::SoundSourceType;
  using Corvane::Vector3;
  using Type = SoundSourceType::TYPE;
  using File = const std::string&;
  // Scripts use these enumerators wherever a bound call takes a TYPE, as PlaySound does.
  Class<SoundSourceType>(L, "SoundSourceType")
      .Enum("MainScene", SoundSourceType::MainScene)
      .Enum("FightScene", SoundSourceType::FightScene)
      .Enum("Fight", SoundSourceType::Fight)
      .Enum("UI", SoundSourceType::UI)
      .Enum("Count", SoundSourceType::Count);
  // No members are bound, so a script can hold a buffer and pass it on but call nothing on it.
  Class<SoundBuffer>(L, "SoundBuffer");
  // Type has a getter only, while Volume can also be assigned.
  Class<SoundSource>(L, "SoundSource")
      .Property("Type", &SoundSource::GetType)
      .Method("Is3DMode", &SoundSource::Is3DMode)
      .Method("Play", &SoundSource::Play)
      .Method("Stop", &SoundSource::Stop)
      .Method("SetPause", &SoundSource::SetPause)
      .Method("SetLoop", &SoundSource::SetLoop)
      .Property("Volume", &SoundSource::GetVolume, &SoundSource::SetVolume)
      .Method("SetPos", &SoundSource::SetPos);
  // The script name Reset runs Clear. DestroySource takes either one source or a source type, so
  // the argument's type decides between them. PlaySound has a five-argument form and a
  // six-argument form with a Vector3 in third place. Volume is a pair of methods here, unlike the
  // property on SoundSource.
  Class<SoundManager>(L, "SoundManager")
      .Static("Instance", &SoundManager::Instance)
      .Method("Reset", &SoundManager::Clear)
      .Method("ReleaseUnusedSound", &SoundManager::ReleaseUnusedSound)
      .Method("CreateBuffer", &SoundManager::CreateBuffer)
      .Method("DestroyBuffer", &SoundManager::DestroyBuffer)
      .Method("CreateSource", &SoundManager::CreateSource)
      .Method<void (SoundManager::*)(SoundSource*)>("DestroySource", &SoundManager::DestroySource)
      .Method<void (SoundManager::*)(Type)>("DestroySource", &SoundManager::DestroySource)
      .Method<SoundSource* (SoundManager::*)(File, Type, bool, bool, bool)>("PlaySound", &SoundManager::PlaySound)
      .Method<SoundSource* (SoundManager::*)(File, Type, const Vector3&, bool, bool, bool)>("PlaySound",
                                                                                         &SoundManager::PlaySound)
      .Method("PauseAll", &SoundManager::PauseAll)
      .Method("ContinueAll", &SoundManager::ContinueAll)
      .Method("onEnterBackground", &SoundManager::onEnterBackground)
      .Method("onEnterForeground", &SoundManager::onEnterForeground)
      .Method("GetListenerPos", &SoundManager::GetListenerPos)
      .Method("SetListenerPos", &SoundManager::SetListenerPos)
      .Method("GetVolume", &SoundManager::GetVolume)
      .Method("SetVolume", &SoundManager::SetVolume)
      .Method("SetUsePackageFile", &SoundManager::SetUsePackageFile);
}

}  // namespace Glimmet
