#include "RegisterEngineBindings.h"

#include "LuaXML.h"

namespace Glimmet {

// Every class is registered after its bases, and the core value types come
// first because later signatures use them. A new family adds its call at its
// place in this list; nothing is ever registered outside it (the
// application's framework classes are added to the state by the framework).
void RegisterEngineBindings(lua_State* L) {
  // Core types and services, steps 1 to 20 (filled in with the core script
  // API):
  //   1 RegisterRect           2 RegisterSize           3 RegisterRadian
  //   4 RegisterDegree         5 RegisterVector2        6 RegisterVector3
  //   7 RegisterVector4        8 RegisterTransform2     9 RegisterMatrix3
  //  10 RegisterTransform3    11 RegisterMatrix4       12 RegisterMath
  //  13 RegisterColor         14 RegisterQuadColor     15 RegisterStringUtil
  //  16 RegisterOperationSystem (also FileAttribute)   17 RegisterTimeSystem
  //  18 RegisterMemoryManager 19 RegisterThreadPool
  //  20 RegisterFileSystem (also FILEOPENINFO, FileVersion, PathTreeNode, WString)

  // 21: the XML-to-table functions.
  RegisterLuaXML(L);

  // 22 onwards: enumeration classes, resources, images, fonts, brushes,
  // textures, the renderer, input constants, the scene, the user-interface
  // property, event and event-argument classes, the user-interface core and
  // controls, storyboards, MouseCursor, the down-cast functions, Converter
  // and UISystem (added by the issues that build those classes).
}

}  // namespace Glimmet
