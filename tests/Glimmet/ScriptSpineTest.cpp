// The registration spine as scripts see it: the classes of a new main state
// in their fixed order, the same in every state, and the constant classes
// (pixel formats and input) with the values scripts compare against.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GlimmetLuaScriptVM.h"
#include "GlimmetPixelFormat.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"

namespace {

// The classes of each step, in order. A step whose class is not built yet
// simply has none in the state; every class a state has must stand here.
const char* const kSteps[] = {
    "Rect", "Size", "Radian", "Degree", "Vector2", "Vector3", "Vector4", "Transform2", "Matrix3", "Transform3",
    "Matrix4", "Math", "Color", "QuadColor", "StringUtil", "FileAttribute OperationSystem", "TimeSystem",
    "MemoryManager", "ThreadPool", "FILEOPENINFO FileVersion PathTreeNode FileSystem WString",
    "",  // the XML functions
    "PixelFormat DDXTYPE FontStyle Visibility ControlLayout Orientation Alignment DockType MenuItemRole "
    "ItemDirection StepOrientation InterpolationType ParticlePosType TextFormat",
    "IResource", "IFont", "ArtFont TextCanvas",  // text over the frame is ours, beside the fonts
    "Image", "FileImage", "GrayImage", "RefImage", "ImageFile", "ImageManager", "ResourceGroup", "Brush",
    "TextureBrush", "NineGridTextureBrush", "CenterStretchBrush", "ClipTextureBrush", "SolidColorBrush", "ITexture",
    "IRenderer", "Key", "Mouse", "SystemKey", "ICamera", "ArmatureManager", "SceneNode", "Frustum", "Camera",
    "Scene", "Sprite", "Armature", "ParticleSystem", "TMXTiledMap", "SceneManager",
    "",  // the scene's down-casts
    "UIPropertyReceiver", "UIProperty", "UIPropertySet", "UIEvent", "UIEventArgs", "UIVisualEventArgs",
    "UIControlEventArgs", "StoryboardKeyFrameArgs", "UITooltipEventArgs", "UIProgressBarValueChangedEventArgs",
    "UITrackBarValueChangedEventArgs", "UIScrollBarEventArgs", "UITextBoxCharArgs",
    "UIComboboxSelectChangedEventArgs", "UIMenuItemClickEventArgs", "UITreeViewSelectedChangeEventArgs",
    "UIListViewPageChangeEventArgs", "UITabControlPageChangeEventArgs", "UIScrolledLotterySelectedEventArgs",
    "UIKeyEventArgs", "UIMouseEventArgs", "UIMouseButtonEventArgs", "UIDragDopEventArgs", "UIEventSet",
    "Touch TouchEvent", "UICamera", "Visual", "UIControl", "Container", "Desktop",
    // The 48 controls.
    "Panel", "ScrollablePanel", "ScrolledContainer", "Label", "Button", "ScaleButton", "ScrollBar", "HScrollBar",
    "HScrollText", "VScrollBar", "ProgressBar", "EffectProgressBar", "TrackBar", "RadioButton", "CheckBox",
    "TextBox", "TextElement", "ScriptAddressData", "MemoryAddressData", "BrushElement", "ImageElement",
    "CombinedElement", "ComboBox", "CoolingButton", "IconGrid", "ItemCell", "ListView", "MenuBase", "Menu",
    "PopupMenu", "MenuItem", "Tooltip", "NormalTooltip", "SimpleTooltip", "TouchScrollPanel", "TouchTail",
    "RichTextBox", "StackPanel", "TabPage", "TabControl", "TreeViewItem", "TreeView", "UserControl", "WrapPanel",
    "ScrollLottery", "CapabilityTable", "SpriteUI", "ArmatureUI",
    "StoryboardInstance Storyboard", "MouseCursor",
    "",  // the down-casts and IsEqual
    "Converter", "UISystem",
};

std::vector<std::string> StepOrder() {
  std::vector<std::string> order;
  for (const char* step : kSteps) {
    std::istringstream names(step);
    for (std::string name; names >> name;) order.push_back(name);
  }
  return order;
}

std::vector<std::string> ClassNames(lua_State* L) {
  std::vector<std::string> names;
  lua_getglobal(L, "class_names");
  lua_call(L, 0, 1);
  for (int i = 1;; ++i) {
    lua_rawgeti(L, -1, i);
    if (lua_isnil(L, -1)) break;
    names.push_back(lua_tostring(L, -1));
    lua_pop(L, 1);
  }
  lua_pop(L, 2);
  return names;
}

std::vector<std::string> NamesOfState(lua_State* L) {
  std::vector<std::string> names = ClassNames(L);
  lua_close(L);
  return names;
}

TEST(ScriptSpine, EveryStateHasTheClassesInTheStepOrder) {
  const std::vector<std::string> first = NamesOfState(Glimmet::CreateLuaState());
  const std::set<std::string> registered(first.begin(), first.end());
  ASSERT_EQ(registered.size(), first.size()) << "a class name registered twice";
  std::vector<std::string> expected;
  for (const std::string& name : StepOrder())
    if (registered.count(name)) expected.push_back(name);
  EXPECT_EQ(first, expected) << "a class out of its step's place, or one without a step";

  EXPECT_EQ(NamesOfState(Glimmet::CreateLuaState()), first);
  Glimmet::UISystem ui;
  EXPECT_EQ(ClassNames(ui.GetLuaState()), first);
  ui.Reset();
  EXPECT_EQ(ClassNames(ui.GetLuaState()), first);
}

class ScriptConstants : public ::testing::Test {
 protected:
  void SetUp() override { L = Glimmet::CreateLuaState(); }
  void TearDown() override { lua_close(L); }
  std::string Eval(const std::string& expression) { return ResultOf(L, "__result = tostring(" + expression + ")"); }
  lua_State* L = nullptr;
};

TEST_F(ScriptConstants, ReadAsScriptsCompareThem) {
  struct Case {
    const char* expression;
    const char* value;
  };
  const Case cases[] = {
      // Pixel formats: the BYTE_ names count bytes in memory, the others
      // bits of a word.
      {"PixelFormat.PF_BYTE_RGB", "11"},
      {"PixelFormat.PF_B8G8R8", "11"},
      {"PixelFormat.PF_BYTE_BGR", "10"},
      {"PixelFormat.PF_R8G8B8", "10"},
      {"PixelFormat.PF_BYTE_L + PixelFormat.PF_SHORT_L + PixelFormat.PF_BYTE_A", "6"},
      {"PixelFormat.PF_COUNT", "42"},
      // Scan codes and virtual-key codes number one key differently.
      {"Key.SKEY_Escape", "1"},
      {"Key.VKEY_ESCAPE", "27"},
      {"Key.SKEY_A", "30"},
      {"Key.VKEY_A", "65"},
      {"Key.SKEY_One .. ' ' .. Key.VKEY_ONE", "2 49"},
      {"Key.SKEY_ArrowUp .. ' ' .. Key.SKEY_ArrowLeft .. ' ' .. Key.SKEY_ArrowRight .. ' ' .. Key.SKEY_ArrowDown",
       "200 203 205 208"},
      {"Key.SKEY_RightWindow .. ' ' .. Key.SKEY_RightWindows", "220 220"},
      {"Key.VKEY_KANA .. ' ' .. Key.VKEY_HANGEUL .. ' ' .. Key.VKEY_HANGUL", "21 21 21"},
      {"Key.VKEY_OEM_NEC_EQUAL .. ' ' .. Key.VKEY_OEM_FJ_JISHO", "146 146"},
      {"Key.SKEY_MediaSelect .. ' ' .. Key.VKEY_OEM_CLEAR", "237 254"},
      {"Mouse.NoButton", "6"},
      {"Mouse.MouseButtonCount", "5"},
      {"Mouse.RightButton", "1"},
      {"SystemKey.Shift + SystemKey.Control", "12"},
      {"SystemKey.Alt", "128"},
      // A misspelled name is an error, never nil.
      {"Key.SKEY_Nope", "error: no static 'SKEY_Nope' in class 'Key'"},
      {"PixelFormat.PF_RGB", "error: no static 'PF_RGB' in class 'PixelFormat'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

// Each of the 42 formats is the script constant of the format table's own
// name for it (the seven further names are in the cases above).
TEST_F(ScriptConstants, PixelFormatsAreTheFormatTablesOwn) {
  for (int value = Glimmet::PF_UNKNOWN; value < Glimmet::PF_COUNT; ++value) {
    const std::string name = Glimmet::PixelUtil::GetFormatName(Glimmet::PixelFormat(value));
    EXPECT_EQ(Eval("PixelFormat." + name), std::to_string(value)) << name;
  }
}

}  // namespace
