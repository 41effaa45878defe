#include "RegisterEngineBindings.h"

#include "LuaXML.h"
#include "RegisterControlBindings.h"
#include "RegisterCoreBindings.h"
#include "RegisterFontBindings.h"
#include "RegisterRenderBindings.h"
#include "RegisterSceneBindings.h"
#include "RegisterUIBindings.h"

namespace Glimmet {

// One call per step, in the order the script API fixes (docs/
// SCRIPT_BINDINGS.md has the table, which a test holds the spine to): every
// class after its bases, the down-casts after every class whose name they
// take over, UISystem last. Nothing is ever registered outside this list
// (the framework adds its own classes to the state afterwards).
void RegisterEngineBindings(lua_State* L) {
  // Core types and services.
  RegisterRect(L);  // 1
  RegisterSize(L);  // 2
  RegisterRadian(L);  // 3
  RegisterDegree(L);  // 4
  RegisterVector2(L);  // 5
  RegisterVector3(L);  // 6
  RegisterVector4(L);  // 7
  RegisterTransform2(L);  // 8
  RegisterMatrix3(L);  // 9
  RegisterTransform3(L);  // 10
  RegisterMatrix4(L);  // 11
  RegisterMath(L);  // 12
  RegisterColor(L);  // 13
  RegisterQuadColor(L);  // 14
  RegisterStringUtil(L);  // 15
  RegisterOperationSystem(L);  // 16
  RegisterTimeSystem(L);  // 17
  RegisterMemoryManager(L);  // 18
  RegisterThreadPool(L);  // 19
  RegisterFileSystem(L);  // 20

  // The XML-to-table functions.
  RegisterLuaXML(L);  // 21

  // The enumeration classes.
  RegisterUIEnums(L);  // 22

  // Resources, fonts, images, brushes, textures, the renderer and the input constants.
  RegisterIResource(L);  // 23
  RegisterIFont(L);  // 24
  RegisterArtFont(L);  // 25
  RegisterTextCanvas(L);  // ours, no step: text over the frame
  RegisterImage(L);  // 26
  RegisterFileImage(L);  // 27
  RegisterGrayImage(L);  // 28
  RegisterRefImage(L);  // 29
  RegisterImageFile(L);  // 30
  RegisterImageManager(L);  // 31
  RegisterResourceGroup(L);  // 32
  RegisterBrush(L);  // 33
  RegisterTextureBrush(L);  // 34
  RegisterNineGridTextureBrush(L);  // 35
  RegisterCenterStretchBrush(L);  // 36
  RegisterClipTextureBrush(L);  // 37
  RegisterSolidColorBrush(L);  // 38
  RegisterITexture(L);  // 39
  RegisterIRenderer(L);  // 40
  RegisterKey(L);  // 41
  RegisterMouse(L);  // 42
  RegisterSystemKey(L);  // 43

  // The camera interface and the scene; the scene's down-casts.
  RegisterICamera(L);  // 44
  RegisterArmatureManager(L);  // 45
  RegisterSceneNode(L);  // 46
  RegisterFrustum(L);  // 47
  RegisterCamera(L);  // 48
  RegisterScene(L);  // 49
  RegisterSprite(L);  // 50
  RegisterArmature(L);  // 51
  RegisterParticleSystem(L);  // 52
  RegisterTMXTiledMap(L);  // 53
  RegisterSceneManager(L);  // 54
  RegisterSceneDownCasts(L);  // 55

  // The property and event system with the event arguments.
  RegisterUIPropertyReceiver(L);  // 56
  RegisterUIProperty(L);  // 57
  RegisterUIPropertySet(L);  // 58
  RegisterUIEvent(L);  // 59
  RegisterUIEventArgs(L);  // 60
  RegisterUIVisualEventArgs(L);  // 61
  RegisterUIControlEventArgs(L);  // 62
  RegisterStoryboardKeyFrameArgs(L);  // 63
  RegisterUITooltipEventArgs(L);  // 64
  RegisterUIProgressBarValueChangedEventArgs(L);  // 65
  RegisterUITrackBarValueChangedEventArgs(L);  // 66
  RegisterUIScrollBarEventArgs(L);  // 67
  RegisterUITextBoxCharArgs(L);  // 68
  RegisterUIComboboxSelectChangedEventArgs(L);  // 69
  RegisterUIMenuItemClickEventArgs(L);  // 70
  RegisterUITreeViewSelectedChangeEventArgs(L);  // 71
  RegisterUIListViewPageChangeEventArgs(L);  // 72
  RegisterUITabControlPageChangeEventArgs(L);  // 73
  RegisterUIScrolledLotterySelectedEventArgs(L);  // 74
  RegisterUIKeyEventArgs(L);  // 75
  RegisterUIMouseEventArgs(L);  // 76
  RegisterUIMouseButtonEventArgs(L);  // 77
  RegisterUIDragDopEventArgs(L);  // 78
  RegisterUIEventSet(L);  // 79

  // Touches, the user interface's camera, the base classes of every element.
  RegisterTouch(L);  // 80 and 81: Touch and TouchEvent
  RegisterUICamera(L);  // 82
  RegisterVisual(L);  // 83
  RegisterUIControl(L);  // 84
  RegisterContainer(L);  // 85
  RegisterDesktop(L);  // 86

  // The controls, one class each.
  RegisterPanel(L);  // 87
  RegisterScrollablePanel(L);  // 88
  RegisterScrolledContainer(L);  // 89
  RegisterLabel(L);  // 90
  RegisterButton(L);  // 91
  RegisterScaleButton(L);  // 92
  RegisterScrollBar(L);  // 93
  RegisterHScrollBar(L);  // 94
  RegisterHScrollText(L);  // 95
  RegisterVScrollBar(L);  // 96
  RegisterProgressBar(L);  // 97
  RegisterEffectProgressBar(L);  // 98
  RegisterTrackBar(L);  // 99
  RegisterRadioButton(L);  // 100
  RegisterCheckBox(L);  // 101
  RegisterTextBox(L);  // 102
  RegisterTextElement(L);  // 103
  RegisterScriptAddressData(L);  // 104
  RegisterMemoryAddressData(L);  // 105
  RegisterBrushElement(L);  // 106
  RegisterImageElement(L);  // 107
  RegisterCombinedElement(L);  // 108
  RegisterComboBox(L);  // 109
  RegisterCoolingButton(L);  // 110
  RegisterIconGrid(L);  // 111
  RegisterItemCell(L);  // 112
  RegisterListView(L);  // 113
  RegisterMenuBase(L);  // 114
  RegisterMenu(L);  // 115
  RegisterPopupMenu(L);  // 116
  RegisterMenuItem(L);  // 117
  RegisterTooltip(L);  // 118
  RegisterNormalTooltip(L);  // 119
  RegisterSimpleTooltip(L);  // 120
  RegisterTouchScrollPanel(L);  // 121
  RegisterTouchTail(L);  // 122
  RegisterRichTextBox(L);  // 123
  RegisterStackPanel(L);  // 124
  RegisterTabPage(L);  // 125
  RegisterTabControl(L);  // 126
  RegisterTreeViewItem(L);  // 127
  RegisterTreeView(L);  // 128
  RegisterUserControl(L);  // 129
  RegisterWrapPanel(L);  // 130
  RegisterScrollLottery(L);  // 131
  RegisterCapabilityTable(L);  // 132
  RegisterSpriteUI(L);  // 133
  RegisterArmatureUI(L);  // 134

  // Storyboards, the cursor, the down-casts of the user interface, the
  // converters and the user interface system, last.
  RegisterStoryboard(L);  // 135
  RegisterMouseCursor(L);  // 136
  RegisterDownCasts(L);  // 137
  RegisterConverter(L);  // 138
  RegisterUISystem(L);  // 139
}

}  // namespace Glimmet
