#include "RegisterEngineBindings.h"

#include <vector>

#include "GlimmetAddressData.h"
#include "GlimmetArmatureUI.h"
#include "GlimmetButton.h"
#include "GlimmetCapabilityTable.h"
#include "GlimmetCheckBox.h"
#include "GlimmetCombinedElement.h"
#include "GlimmetComboBox.h"
#include "GlimmetControlManager.h"
#include "GlimmetCoolingButton.h"
#include "GlimmetHScrollText.h"
#include "GlimmetIconGrid.h"
#include "GlimmetItemCell.h"
#include "GlimmetLabel.h"
#include "GlimmetListView.h"
#include "GlimmetMapControl.h"
#include "GlimmetMenu.h"
#include "GlimmetPanel.h"
#include "GlimmetProgressBar.h"
#include "GlimmetRadioButton.h"
#include "GlimmetRichTextBox.h"
#include "GlimmetScaleButton.h"
#include "GlimmetScrollBar.h"
#include "GlimmetScrollLottery.h"
#include "GlimmetScrollablePanel.h"
#include "GlimmetSpriteUI.h"
#include "GlimmetStackPanel.h"
#include "GlimmetTabControl.h"
#include "GlimmetTextBox.h"
#include "GlimmetTextElement.h"
#include "GlimmetTooltip.h"
#include "GlimmetTouchScrollPanel.h"
#include "GlimmetTouchTail.h"
#include "GlimmetTrackBar.h"
#include "GlimmetTreeView.h"
#include "LuaXML.h"
#include "RegisterControlBindings.h"
#include "RegisterCoreBindings.h"
#include "RegisterFontBindings.h"
#include "RegisterRenderBindings.h"
#include "RegisterSceneBindings.h"
#include "RegisterUIBindings.h"
#include "RegisterUIClass.h"

namespace Glimmet {

namespace {

// One class of the controls area: what the control manager makes and binds
// of it, and its script class.
struct ControlRow {
  const char* typeName;
  UIControlManager::Factory factory;  // null: not made by name
  UIDeclaration* declaration;         // null: no catalogue rows or events of its own
  void (*scriptClass)(lua_State* L);  // null: none
  const Corvane::ClassType* type;     // the class (a new one stands on its base)
};

// The class's own declaration, or null when it has none but its base's.
template <class T>
constexpr UIDeclaration* OwnDeclaration() {
  if constexpr (&T::ms_Declaration == &T::ClassTypeBase::ms_Declaration)
    return nullptr;
  else
    return &T::ms_Declaration;
}

// The script class of a control that has nothing but its declared
// properties: named by its type name, with its base, its down-cast from
// UIControl* and the script attributes of its declaration.
template <class T>
void DeclaredScriptClass(lua_State* L) {
  auto scriptClass = UIScriptClass<T>(L);
  scriptClass.template DownCastFrom<UIControl*>();
  if constexpr (OwnDeclaration<T>() != nullptr) scriptClass.Properties(T::ms_Declaration);
}

using ScriptClass = void (*)(lua_State* L);
constexpr ScriptClass kNoScriptClass = nullptr;

// A control made by name. Its script class is its declared properties, or
// the registration function named (a class with methods or script members
// of its own writes one, beside it).
template <class T>
ControlRow Control(ScriptClass scriptClass = &DeclaredScriptClass<T>) {
  return {T::GetStaticClassType()->GetTypeName(), &UIControlManager::Make<T>, OwnDeclaration<T>(), scriptClass,
          T::GetStaticClassType()};
}
// A base of controls, not made by name.
template <class T>
ControlRow Base(ScriptClass scriptClass = &DeclaredScriptClass<T>) {
  return {T::GetStaticClassType()->GetTypeName(), nullptr, OwnDeclaration<T>(), scriptClass, T::GetStaticClassType()};
}
// A class of the interface core among the controls' steps: the control
// manager's own list makes and binds it, this row only registers its script
// class at its step.
ControlRow Core(ScriptClass scriptClass) { return {nullptr, nullptr, nullptr, scriptClass, nullptr}; }

// The controls, one row each, at their steps of the spine (the numbers):
// every class after its bases. The control manager's part of a row (type
// name, factory, declaration) does not depend on its place; the rows
// without a script class come last.
const std::vector<ControlRow>& ControlRows() {
  static const std::vector<ControlRow> rows = {
      Base<Container>(),  // 85
      Core(&RegisterDesktop),  // 86
      Control<Panel>(),  // 87
      Control<ScrollablePanel>(&RegisterScrollablePanel),  // 88
      Control<ScrolledContainer>(&RegisterScrolledContainer),  // 89
      Control<Label>(&RegisterLabel),  // 90
      Control<Button>(),  // 91
      Control<ScaleButton>(),  // 92
      Base<ScrollBar>(&RegisterScrollBar),  // 93
      Control<HScrollBar>(),  // 94
      Control<HScrollText>(&RegisterHScrollText),  // 95
      Control<VScrollBar>(),  // 96
      Control<ProgressBar>(&RegisterProgressBar),  // 97
      Control<EffectProgressBar>(&RegisterEffectProgressBar),  // 98
      Control<TrackBar>(&RegisterTrackBar),  // 99
      Control<RadioButton>(),  // 100
      Control<CheckBox>(),  // 101
      Control<TextBox>(&RegisterTextBox),  // 102
      Control<TextElement>(&RegisterTextElement),  // 103
      Control<ScriptAddressData>(&RegisterScriptAddressData),  // 104
      Control<MemoryAddressData>(&RegisterMemoryAddressData),  // 105
      Control<BrushElement>(&RegisterBrushElement),  // 106
      Core(&RegisterImageElement),  // 107
      Control<CombinedElement>(&RegisterCombinedElement),  // 108
      Control<ComboBox>(&RegisterComboBox),  // 109
      Control<CoolingButton>(&RegisterCoolingButton),  // 110
      Control<IconGrid>(),  // 111
      Control<ItemCell>(&RegisterItemCell),  // 112
      Control<ListView>(&RegisterListView),  // 113
      Base<MenuBase>(),  // 114
      Control<Menu>(),  // 115
      Control<PopupMenu>(&RegisterPopupMenu),  // 116
      Control<MenuItem>(&RegisterMenuItem),  // 117
      Control<Tooltip>(&RegisterTooltip),  // 118
      Control<NormalTooltip>(&RegisterNormalTooltip),  // 119
      Control<SimpleTooltip>(),  // 120
      Control<TouchScrollPanel>(&RegisterTouchScrollPanel),  // 121
      Control<TouchTail>(&RegisterTouchTail),  // 122
      Control<RichTextBox>(&RegisterRichTextBox),  // 123
      Control<StackPanel>(),  // 124
      Control<TabPage>(&RegisterTabPage),  // 125
      Control<TabControl>(&RegisterTabControl),  // 126
      Control<TreeViewItem>(&RegisterTreeViewItem),  // 127
      Control<TreeView>(&RegisterTreeView),  // 128
      Core(&RegisterUserControl),  // 129
      Control<WrapPanel>(),  // 130
      Control<ScrollLottery>(&RegisterScrollLottery),  // 131
      Control<CapabilityTable>(&RegisterCapabilityTable),  // 132
      Control<SpriteUI>(&RegisterSpriteUI),  // 133
      Control<ArmatureUI>(&RegisterArmatureUI),  // 134
      Control<TabElement>(kNoScriptClass),
      Control<NormalTooltipContainer>(kNoScriptClass),
      Control<MapControl>(kNoScriptClass),
      Control<RadarMapControl>(kNoScriptClass),
  };
  return rows;
}

// The script classes of the controls' rows, at their steps.
void RegisterControlRows(lua_State* L) {
  for (const ControlRow& row : ControlRows())
    if (row.scriptClass) row.scriptClass(L);
}

}  // namespace

void RegisterControlClasses(UIControlManager& manager) {
  for (const ControlRow& row : ControlRows())
    if (row.typeName) manager.RegisterClass({row.typeName, row.factory, row.declaration, row.type});
}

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

  // The controls (and the desktop among them), one row each of their table
  // above.
  RegisterControlRows(L);  // 85 to 134

  // Storyboards, the cursor, the down-casts of the user interface, the
  // converters and the user interface system, last.
  RegisterStoryboard(L);  // 135
  RegisterMouseCursor(L);  // 136
  RegisterDownCasts(L);  // 137
  RegisterConverter(L);  // 138
  RegisterUISystem(L);  // 139
}

}  // namespace Glimmet
