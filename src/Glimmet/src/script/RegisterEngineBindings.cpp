#include "RegisterEngineBindings.h"

#include "LuaXML.h"
#include "RegisterCoreBindings.h"

namespace Glimmet {

// Every class is registered after its bases, and the core value types come
// first because later signatures use them. A new family adds its call at its
// place in this list; nothing is ever registered outside it (the
// application's framework classes are added to the state by the framework).
void RegisterEngineBindings(lua_State* L) {
  // Core types and services, steps 1 to 20.
  RegisterRect(L);
  RegisterSize(L);
  RegisterRadian(L);
  RegisterDegree(L);
  RegisterVector2(L);
  RegisterVector3(L);
  RegisterVector4(L);
  RegisterTransform2(L);
  RegisterMatrix3(L);
  RegisterTransform3(L);
  RegisterMatrix4(L);
  RegisterMath(L);
  RegisterColor(L);
  RegisterQuadColor(L);
  RegisterStringUtil(L);
  RegisterOperationSystem(L);  // also FileAttribute
  RegisterTimeSystem(L);
  RegisterMemoryManager(L);
  RegisterThreadPool(L);
  RegisterFileSystem(L);  // also FILEOPENINFO, FileVersion, PathTreeNode, WString

  // 21: the XML-to-table functions.
  RegisterLuaXML(L);

  // 22 onwards: enumeration classes, resources, images, fonts, brushes,
  // textures, the renderer, input constants, the scene, the user-interface
  // property, event and event-argument classes, the user-interface core and
  // controls, storyboards, MouseCursor, the down-cast functions, Converter
  // and UISystem (added by the issues that build those classes). Of the
  // event-argument classes so far: Touch and TouchEvent.
  RegisterTouch(L);
}

}  // namespace Glimmet
