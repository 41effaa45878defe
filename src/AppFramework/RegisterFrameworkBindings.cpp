#include "RegisterFrameworkBindings.h"

namespace Glimmet {

// Classes a later step's signatures use come first. A family adds its call
// at its place in this list.
void RegisterFrameworkBindings(lua_State* L) {
  //  1 AppFramework
  RegisterAppFramework(L);
  //  2 HttpRequest, HttpScriptRequest, CurlManager
  RegisterCurlManager(L);
  //  3 ResTableManager
  RegisterResTableManager(L);
  //  4 TimerManager
  RegisterTimerManager(L);
  //  5 EffectScript, EffectScriptManager
  RegisterEffectScript(L);
  //  6 NetworkManager
  RegisterNetworkManager(L);
  //  7 RenderStep, ScriptRenderStep
  RegisterRenderStep(L);
  //  8 SoundSourceType, SoundBuffer, SoundSource, SoundManager
  RegisterSoundManager(L);
  //  9 AsyncLoadManager
  RegisterAsyncLoadManager(L);
  // 10 EventRecordManager
  RegisterEventRecordManager(L);
  // 11 Path2D, RecognitionResult, GeometricRecognizer
  RegisterGeometricRecognizer(L);
  // 12 FightResultManager
  RegisterFightResultManager(L);
  // 13 the globals PrintLog and replaceNewLine
  RegisterAppFunctions(L);
}

}  // namespace Glimmet
