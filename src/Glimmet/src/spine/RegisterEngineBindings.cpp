#include "RegisterEngineBindings.h"

#include "LuaXML.h"
#include "RegisterCoreBindings.h"
#include "RegisterFontBindings.h"
#include "RegisterRenderBindings.h"
#include "RegisterSceneBindings.h"
#include "RegisterUIBindings.h"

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

  // 22: the enumeration classes.
  RegisterUIEnums(L);

  // 23 to 43: resources, images, fonts, brushes, textures, the renderer
  // and the input constants (the rest added by the issues that build them).
  RegisterIResource(L);  // 23
  RegisterIFont(L);      // 24
  RegisterArtFont(L);    // 25
  RegisterTextCanvas(L);  // not a numbered step: text over the frame
  RegisterImage(L);  // 26
  RegisterFileImage(L);  // 27
  RegisterGrayImage(L);  // 28
  RegisterRefImage(L);   // 29
  RegisterImageFile(L);     // 30
  RegisterImageManager(L);  // 31
  RegisterResourceGroup(L);  // 32
  RegisterBrush(L);                 // 33
  RegisterTextureBrush(L);          // 34
  RegisterNineGridTextureBrush(L);  // 35
  RegisterCenterStretchBrush(L);    // 36
  RegisterClipTextureBrush(L);      // 37
  RegisterSolidColorBrush(L);       // 38
  RegisterKey(L);                   // 41
  RegisterMouse(L);                 // 42
  RegisterSystemKey(L);             // 43

  // 44 to 55: the camera interface and the scene.
  RegisterICamera(L);          // 44
  RegisterArmatureManager(L);  // 45
  RegisterSceneNode(L);        // 46
  RegisterFrustum(L);          // 47
  RegisterCamera(L);           // 48
  RegisterScene(L);            // 49
  RegisterSprite(L);           // 50
  RegisterArmature(L);         // 51
  RegisterParticleSystem(L);   // 52
  RegisterTMXTiledMap(L);      // 53
  RegisterSceneManager(L);     // 54
  RegisterSceneDownCasts(L);   // 55

  // 56 to 79: the property and event system with the event arguments.
  RegisterUIPropertyReceiver(L);
  RegisterUIProperty(L);
  RegisterUIPropertySet(L);
  RegisterUIEvent(L);
  RegisterUIEventArgs(L);
  RegisterUIVisualEventArgs(L);
  RegisterUIControlEventArgs(L);
  RegisterStoryboardKeyFrameArgs(L);
  RegisterUITooltipEventArgs(L);
  RegisterUIProgressBarValueChangedEventArgs(L);
  RegisterUITrackBarValueChangedEventArgs(L);
  RegisterUIScrollBarEventArgs(L);
  RegisterUITextBoxCharArgs(L);
  RegisterUIComboboxSelectChangedEventArgs(L);
  RegisterUIMenuItemClickEventArgs(L);
  RegisterUITreeViewSelectedChangeEventArgs(L);
  RegisterUIListViewPageChangeEventArgs(L);
  RegisterUITabControlPageChangeEventArgs(L);
  RegisterUIScrolledLotterySelectedEventArgs(L);
  RegisterUIKeyEventArgs(L);
  RegisterUIMouseEventArgs(L);
  RegisterUIMouseButtonEventArgs(L);
  RegisterUIDragDopEventArgs(L);
  RegisterUIEventSet(L);

  // 80 and 81: Touch and TouchEvent.
  RegisterTouch(L);

  // 82: the camera of the user interface.
  RegisterUICamera(L);

  // 83: Visual.
  RegisterVisual(L);

  // 84: UIControl.
  RegisterUIControl(L);

  // 85: Container (added with the containers).
  // 86: Desktop.
  RegisterDesktop(L);

  // 87 to 134: the controls (added by the issues that build them). Of them
  // so far:
  RegisterImageElement(L);  // 107

  // 135: StoryboardInstance and Storyboard.
  RegisterStoryboard(L);
  // 136: MouseCursor.
  RegisterMouseCursor(L);
  // 137: the down-cast functions (added with the controls).

  // 138: Converter.
  RegisterConverter(L);

  // 139: UISystem.
  RegisterUISystem(L);
}

}  // namespace Glimmet
