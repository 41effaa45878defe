/*
 * Keeps two process-wide tables, one of user interface properties and one of events, filled from
 * constant rows on first use and extended at the back when a class declares something new. Handles
 * link themselves into their class's declaration when constructed; binding that declaration later
 * looks each name up, adds the rows the handles bring, attaches the property operations and leaves
 * each handle pointing at its entry. The catalogue's own entries stay in front of the brought
 * ones, so an index tells the two apart and brought ones drop off the back. Unbinding clears only
 * the handles' pointers.
 */
#include "GlimmetUICatalogue.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <stdexcept>
#include <string>

#include "ScriptCore.h"

namespace Glimmet {

namespace {

// The rows below are positional initialisers, so the order of these fields is the order of their
// columns: a field moved or inserted here shifts the meaning of the whole table. The rows stay
// constant; a change made at run time lands in the entry built from a row, not in the row.
struct PropertyRow {
  const char* owner;
  const char* name;
  const char* type;
  const char* defaultValue;  // null: no default text
  const char* helpInfo;
  // A starting value. In the table just KeyboardFocused and MouseCaptured begin as false; a row
  // brought through Add begins as true.
  bool browsable;
  const char* category;
};

// Owner, name, type, default, help, browsable, category. Default texts stand
// as the rows were written, whatever form the property's own writer uses:
// layout writers compare with them as text.
const PropertyRow kPropertyRows[] = {
    {"MouseCursor", "HotPoint", "Vector2", "X:0.0f Y:0.0f", "响应点属性", true, "外观"},
    {"UIControl", "UID", "String", nullptr, "唯一ID属性", true, "行为"},
    {"UIControl", "Enable", "Bool", "true", "可用属性", true, "行为"},
    {"UIControl", "Clip", "Bool", "false", "裁剪属性", true, "行为"},
    {"UIControl", "Margin", "Rect", "L:0.000000 T:0.000000 R:0.000000 B:0.000000", "Margin属性", true, "布局"},
    {"UIControl", "HLayout", "ControlLayout", "Left", "水平布局属性", true, "布局"},
    {"UIControl", "VLayout", "ControlLayout", "Top", "垂直布局属性", true, "布局"},
    {"UIControl", "Background", "Brush", nullptr, "背景刷子属性", true, "行为"},
    {"UIControl", "Focusable", "Bool", "false", "可获得焦点属性", true, "行为"},
    {"UIControl", "KeyboardFocused", "Bool", "false", "键盘焦点属性", false, "行为"},
    {"UIControl", "MouseCaptured", "Bool", "false", "鼠标捕获属性", false, "行为"},
    {"UIControl", "Style", "String", nullptr, "样式属性", true, "外观"},
    {"UIControl", "AllowDrag", "Bool", "false", "允许拖动属性", true, "拖放"},
    {"UIControl", "AllowDrop", "Bool", "false", "允许放下属性", true, "拖放"},
    {"UIControl", "Tooltip", "String", nullptr, "自定义Tooltip属性", true, "行为"},
    {"UIControl", "TooltipText", "String", nullptr, "提示文字属性", true, "行为"},
    {"Desktop", "ClickBringToFront", "bool", "true", "是否点击置顶", true, "行为"},
    {"Desktop", "ShowTooltip", "bool", "false", "是否显示Tooltip", true, "行为"},
    {"Visual", "Name", "String", nullptr, "名称属性", true, "行为"},
    {"Visual", "Visibility", "Visibility", "Visible", "可见性属性", true, "行为"},
    {"Visual", "AlwaysOnTop", "Bool", "false", "总在最前属性", true, "行为"},
    {"Visual", "Pick", "Bool", "true", "可拾取属性", true, "行为"},
    {"Visual", "AlphaHit", "Bool", "false", "透明度拾取属性", true, "行为"},
    {"Visual", "Opacity", "Real", "1.00", "不透明度属性", true, "行为"},
    {"Visual", "VertexColor", "QuadColor", "0xffffffff", "顶点色属性", true, "行为"},
    {"Visual", "Translate", "Vector2", "X:0.000000 Y:0.000000", "平移属性", true, "变换"},
    {"Visual", "Scale", "Vector2", "X:1.000000 Y:1.000000", "缩放属性", true, "变换"},
    {"Visual", "Skew", "Vector2", "X:0.000000 Y:0.000000", "斜切属性", true, "变换"},
    {"Visual", "TransformPoint", "Vector2", "X:0.500000 Y:0.500000", "变换中心点属性", true, "变换"},
    {"Visual", "Size", "Size", "W:10.000000 H:10.000000", "大小属性", true, "布局"},
    {"Visual", "ZOrder", "Int", "0", "Z序属性", true, "布局"},
    {"Visual", "ShaderType", "int", "0", "着色器类型属性", true, "行为"},
    {"Visual", "Storyboard", "String", nullptr, "故事板属性", true, "行为"},
    {"Visual", "Tag", "Int", "0", "标签属性", true, "行为"},
    {"Visual", "TagExt", "Int", "0", "扩展标签属性", true, "行为"},
    {"TextElement", "Font", "Font", nullptr, "字体属性", true, "行为"},
    {"TextElement", "Text", "String", nullptr, "文字内容属性", true, "行为"},
    {"TextElement", "TextColor", "QuadColor", "0xffffffff", "字体颜色属性", true, "行为"},
    {"ImageElement", "Image", "Image", nullptr, "图片属性", true, "行为"},
    {"ImageElement", "AutoSize", "Bool", "true", "自动大小属性", true, "行为"},
    {"CombinedElement", "Alignment", "Alignment", "Bottom", "对齐属性", true, "行为"},
    {"CombinedElement", "Space", "Real", "5.00", "间隔属性", true, "行为"},
    {"Button", "NormalBrush", "Brush", nullptr, "普通刷子属性", true, "刷子"},
    {"Button", "CoverBrush", "Brush", nullptr, "悬停刷子属性", true, "刷子"},
    {"Button", "PressBrush", "Brush", nullptr, "按下刷子属性", true, "刷子"},
    {"Button", "DisableBrush", "Brush", nullptr, "禁用刷子属性", true, "刷子"},
    {"Button", "PressTextColor", "QuadColor", "0xffffffff", "按下文字颜色属性", true, "行为"},
    {"CapabilityTable", "CenterColor", "Color", nullptr, "中心点颜色属性", true, "外观"},
    {"CapabilityTable", "ColorList", "String", nullptr, "颜色列表属性", true, "外观"},
    {"CapabilityTable", "RadiusList", "Real", "100.00000f", "半径列表属性", true, "外观"},
    {"CapabilityTable", "StartAngle", "Real", "-90.00000f", "起始角度属性", true, "外观"},
    {"CheckBox", "Checked", "Bool", "false", "选中属性", true, "行为"},
    {"CheckBox", "UnCheckedBrush", "Brush", nullptr, "未选中刷子属性", true, "行为"},
    {"CheckBox", "CheckedBrush", "Brush", nullptr, "选中刷子属性", true, "行为"},
    {"CheckBox", "CoverBrush", "Brush", nullptr, "悬停刷子属性", true, "刷子"},
    {"CheckBox", "CheckedTextColor", "QuadColor", "0xffffffff", "选中文字颜色属性", true, "行为"},
    {"Combobox", "ItemDirection", "Int", "2", "下拉菜单停靠位置属性", true, "行为"},
    {"CoolingButton", "CoolingBrush", "Brush", nullptr, "冷却刷子属性", true, "行为"},
    {"CoolingButton", "CoolingTime", "Real", "5.00", "冷却时间属性", true, "行为"},
    {"EffectProgressBar", "EffectBrush", "Brush", nullptr, "效果画刷属性", true, "行为"},
    {"EffectProgressBar", "EffectSpeed", "Int", "50", "效果速度属性", true, "行为"},
    {"HScrollText", "Font", "Font", nullptr, "字体属性", true, "行为"},
    {"HScrollText", "Text", "String", nullptr, "文字内容属性", true, "行为"},
    {"HScrollText", "TextColor", "QuadColor", "0xffffffff", "字体颜色属性", true, "行为"},
    {"HScrollText", "ScrolledSpeed", "Real", "10.00", "滚动速度属性", true, "行为"},
    {"HScrollText", "IntervalTime", "Real", "2.00", "间歇时间属性", true, "行为"},
    {"HScrollText", "Alignment", "Alignment", "Center", "对齐属性", true, "行为"},
    {"IconGrid", "Orientation", "Orientation", "Horizontal", "排列方向属性", true, "行为"},
    {"IconGrid", "StartPos", "Vector2", "X:0.000000 Y:0.000000", "单元起点属性", true, "行为"},
    {"IconGrid", "EndPos", "Vector2", "X:0.000000 Y:0.000000", "单元终点属性", true, "行为"},
    {"IconGrid", "CellWidth", "Real", "32.00", "单元宽度属性", true, "行为"},
    {"IconGrid", "CellHeight", "Real", "32.00", "单元高度属性", true, "行为"},
    {"IconGrid", "CellHSpace", "Real", "8.00", "单元水平间距属性", true, "行为"},
    {"IconGrid", "CellVSpace", "Real", "8.00", "单元垂直间距属性", true, "行为"},
    {"ItemCell", "Image", "Image", nullptr, "图片属性", true, "行为"},
    {"ItemCell", "CheckedBrush", "Brush", nullptr, "选中画刷属性", true, "行为"},
    {"ItemCell", "CoolingBrush", "Brush", nullptr, "冷却画刷属性", true, "行为"},
    {"ItemCell", "CoolingTime", "Real", "5.00", "冷却时间属性", true, "行为"},
    {"ItemCell", "Checked", "Bool", nullptr, "选中属性", true, "行为"},
    {"ItemCell", "ItemNum", "Int", "0", "数量属性", true, "行为"},
    {"ItemCell", "IconMargin", "Rect", "L:0.000000 T:0.000000 R:0.000000 B:0.000000", "IconMargin属性", true, "行为"},
    {"ItemCell", "ItemNumFont", "Font", nullptr, "字体属性", true, "行为"},
    {"ItemCell", "ItemNumTextColor", "QuadColor", "0xffffffff", "ItemNum字体颜色属性", true, "行为"},
    {"ItemCell", "TextFont", "Font", nullptr, "文字字体属性", true, "行为"},
    {"ItemCell", "Text", "String", nullptr, "文字属性", true, "行为"},
    {"ItemCell", "TextColor", "QuadColor", "0xffffffff", "字体颜色属性", true, "行为"},
    {"Label", "Font", "Font", nullptr, "字体属性", true, "行为"},
    {"Label", "Text", "String", nullptr, "文字属性", true, "行为"},
    {"Label", "TextAlignStyle", "TextAlignStyle", "MiddleLeft", "文字对齐方式属性", true, "行为"},
    {"Label", "LineGap", "Int", "3", "行间距属性", true, "行为"},
    {"Label", "AutoNewline", "Bool", "false", "自动换行属性", true, "行为"},
    {"Label", "TextColor", "QuadColor", "0xffffffff", "文字颜色属性", true, "行为"},
    {"Label", "TextMask", "String", nullptr, "文字掩码属性", true, "行为"},
    {"ListView", "SelectedPageBrush", "Brush", nullptr, "选中页刷子属性", true, "行为"},
    {"ListView", "UnSelectedPageBrush", "Brush", nullptr, "未选中页刷子属性", true, "行为"},
    {"ListView", "ShowPageBrush", "Bool", "True", "显示页刷子属性", true, "行为"},
    {"ListView", "PageBrushSize", "Size", "W:10.000000 H:10.000000", "页刷子大小属性", true, "布局"},
    {"ListView", "PageBrushMargin", "Rect", "L:0.000000 T:0.000000 R:0.000000 B:0.000000", "页刷子边距属性", true, "布局"},
    {"ListView", "PageBrushHLayout", "ControlLayout", "Center", "页刷子水平布局属性", true, "布局"},
    {"ListView", "PageBrushVLayout", "ControlLayout", "Bottom", "页刷子垂直布局属性", true, "布局"},
    {"ListView", "ActivePageIndex", "Int", "-1", "活动页面索引", true, "行为"},
    {"ListView", "ScrollPageTime", "Real", "0.500000", "翻页时间属性", true, "行为"},
    {"MapControl", "BackgroundImage", "Image", nullptr, "背景图片属性", true, "行为"},
    {"MapControl", "HeroImage", "Image", nullptr, "英雄图片属性", true, "行为"},
    {"MapControl", "WayPointImage", "Image", nullptr, "路点图片属性", true, "行为"},
    {"MapControl", "HeroPosition", "Vector2", "X:0.000000 Y:0.000000", "英雄位置属性", true, "行为"},
    {"MapControl", "HeroDirection", "Real", "0.00", "英雄朝向属性", true, "行为"},
    {"MapControl", "FullScreen", "Bool", "true", "全屏属性", true, "行为"},
    {"MemoryAddressData", "Interval", "Real", "1.00", "间隔时间属性", true, "行为"},
    {"MemoryAddressData", "DDXType", "Int", "2", "交换类型属性", true, "行为"},
    {"MemoryAddressData", "Pause", "Bool", "false", "暂停属性", true, "行为"},
    {"MenuItem", "ReactionTime", "Real", "1.00", "响应时间属性", true, "行为"},
    {"MenuItem", "Direction", "ItemDirection", "Auto", "展开方向属性", true, "行为"},
    {"MenuItem", "Role", "MenuItemRole", "TopLevelItem", "菜单项角色属性", true, "行为"},
    {"NormalTooltip", "Border", "Rect", "L:0.000000 T:0.000000 R:0.000000 B:0.000000", "边界属性", true, "行为"},
    {"NormalTooltip", "LineSpace", "Real", "5.00", "行间隔属性", true, "行为"},
    {"NormalTooltip", "MaxWidth", "Real", "200.00", "最大宽度属性", true, "行为"},
    {"NormalTooltip", "Alignment", "Real", "Bottom", "排列方式属性", true, "行为"},
    {"NormalTooltipContainer", "Border", "Rect", "L:0.000000 T:0.000000 R:0.000000 B:0.000000", "边界属性", true, "行为"},
    {"NormalTooltipContainer", "Space", "Real", "5.00", "间隔属性", true, "行为"},
    {"NormalTooltipContainer", "LineSpace", "Real", "5.00", "行间隔属性", true, "行为"},
    {"NormalTooltipContainer", "MaxWidth", "Real", "200.00", "最大宽度属性", true, "行为"},
    {"NormalTooltipContainer", "Alignment", "Real", "Bottom", "排列方式属性", true, "行为"},
    {"PopupMenu", "DockType", "DockType", "Auto", "停靠方式属性", true, "行为"},
    {"ProgressBar", "ShowText", "Brush", nullptr, "显示文字属性", true, "行为"},
    {"ProgressBar", "ForwardBrush", "Brush", nullptr, "前景画刷属性", true, "行为"},
    {"ProgressBar", "MaxValue", "Int", "2147483647", "最大值属性", true, "行为"},
    {"ProgressBar", "MinValue", "Int", "0", "最小值属性", true, "行为"},
    {"ProgressBar", "StepValue", "Int", "5", "步进值属性", true, "行为"},
    {"ProgressBar", "CurValue", "Int", "0", "当前值属性", true, "行为"},
    {"ProgressBar", "StepOrientation", "StepOrientation", "Left2Right", "步进方向属性", true, "行为"},
    {"RadarMapControl", "BackgroundImage", "Image", nullptr, "背景图片属性", true, "行为"},
    {"RadarMapControl", "HeroImage", "Image", nullptr, "英雄图片属性", true, "行为"},
    {"RadarMapControl", "WayPointImage", "Image", nullptr, "路点图片属性", true, "行为"},
    {"RadarMapControl", "Radius", "Real", "0.00", "半径属性", true, "行为"},
    {"RadarMapControl", "Zoom", "Real", "0.00", "缩放属性", true, "行为"},
    {"RadarMapControl", "HeroPosition", "Vector2", "X:0.000000 Y:0.000000", "英雄位置属性", true, "行为"},
    {"RadarMapControl", "HeroDirection", "Real", "0.00", "英雄朝向属性", true, "行为"},
    {"RadioButton", "GroupID", "Int", "0", "组ID", true, "行为"},
    {"RadioButton", "Selected", "Bool", "false", "选中属性", true, "行为"},
    {"RadioButton", "UnSelectedBrush", "Brush", nullptr, "未选中刷子属性", true, "行为"},
    {"RadioButton", "SelectedBrush", "Brush", nullptr, "选中刷子属性", true, "行为"},
    {"RichTextBox", "LineSpace", "Real", "5.00", "默认行间距属性", true, "行为"},
    {"RichTextBox", "AutoScrollEnd", "Bool", "true", "是否自动滚动到底属性", true, "行为"},
    {"RichTextBox", "LogicMaxLine", "Int", "30", "逻辑最大行数属性", true, "行为"},
    {"RichTextBox", "VisualMaxLine", "Int", "30", "可视最大行数属性", true, "行为"},
    {"ScaleButton", "MaxScale", "Vector2", "X:1.300000 Y:1.300000", "最大缩放属性", true, "行为"},
    {"ScaleButton", "ScaleTime", "Real", "0.04", "缩放时间属性", true, "行为"},
    {"ScriptAddressData", "Interval", "Real", "1.00", "间隔时间属性", true, "行为"},
    {"ScriptAddressData", "DDXType", "Int", "2", "交换类型属性", true, "行为"},
    {"ScriptAddressData", "Pause", "Bool", "false", "暂停属性", true, "行为"},
    {"ScrollablePanel", "CanVScroll", "Bool", "true", "是否可以垂直滚动属性", true, "行为"},
    {"ScrollablePanel", "CanHScroll", "Bool", "true", "是否可以水平滚动属性", true, "行为"},
    {"ScrollablePanel", "ClipBorder", "Rect", "L:0.000000 T:0.000000 R:0.000000 B:0.000000", "ClipBorder属性", true, "行为"},
    {"ScrollLottery", "ImageList", "String", nullptr, "图片列表属性", true, "行为"},
    {"ScrollLottery", "Acceleration", "Real", "20.00000f", "加速度属性", true, "行为"},
    {"ScrollLottery", "MaxVelocity", "Real", "50.00000f", "最大速度属性", true, "行为"},
    {"ScrollLottery", "MoveOrientation", "Brush", "Bottom2Top", "移动方向属性", true, "行为"},
    {"ScrollLottery", "ItemSize", "Size", "W:30.000000 H:20.000000", "单元大小属性", true, "行为"},
    {"SimpleTooltip", "Font", "Font", nullptr, "字体属性", true, "行为"},
    {"SimpleTooltip", "TextColor", "QuadColor", "0xff000000", "字体颜色属性", true, "行为"},
    {"StackPanel", "Border", "Rect", "L:0.000000 T:0.000000 R:0.000000 B:0.000000", "边界属性", true, "行为"},
    {"StackPanel", "Orientation", "Orientation", "Vertical", "堆叠方向属性", true, "行为"},
    {"StackPanel", "Space", "Real", "5.00", "堆叠方向间隔属性", true, "行为"},
    {"StackPanel", "Alignment", "Alignment", "None", "排列方式属性", true, "行为"},
    {"StackPanel", "AutoSize", "Bool", "false", "自动调整大小属性", true, "行为"},
    {"TabControl", "ActivePageIndex", "Int", "-1", "活动页索引属性", true, "行为"},
    {"TabPage", "TabItemText", "String", nullptr, "TabText属性", true, "行为"},
    {"TextBox", "CanEdit", "Bool", "true", "可编辑属性", true, "行为"},
    {"TextBox", "MultiLineEdit", "Bool", "false", "多行编辑属性", true, "行为"},
    {"TextBox", "SelectedColor", "QuadColor", "0x7fff0000", "选中颜色属性", true, "行为"},
    {"TextBox", "CursorColor", "QuadColor", "0xff0000ff", "光标颜色属性", true, "行为"},
    {"TextBox", "CursorWidth", "Int", "1", "光标宽度属性", true, "行为"},
    {"Tooltip", "HoverTime", "Real", "1.00", "覆盖反应时间属性", true, "行为"},
    {"Tooltip", "DisplayTime", "Real", "10.00", "显示时间属性", true, "行为"},
    {"Tooltip", "FadeTime", "Real", "1.00", "过渡时间属性", true, "行为"},
    {"Tooltip", "DockType", "DockType", "Bottom", "停靠类型属性", true, "行为"},
    {"TouchScrollPanel", "CanVScroll", "Bool", "true", "是否可以垂直滚动属性", true, "行为"},
    {"TouchScrollPanel", "CanHScroll", "Bool", "false", "是否可以水平滚动属性", true, "行为"},
    {"TouchScrollPanel", "Border", "Rect", "L:0.000000 T:0.000000 R:0.000000 B:0.000000", "Border属性", true, "行为"},
    {"TrackBar", "MaxValue", "Int", "100", "最大值属性", true, "行为"},
    {"TrackBar", "MinValue", "Int", "0", "最小值属性", true, "行为"},
    {"TrackBar", "StepValue", "Int", "5", "步进值属性", true, "行为"},
    {"TrackBar", "CurValue", "Int", "0", "当前值属性", true, "行为"},
    {"TrackBar", "Orientation", "Orientation", "Horizontal", "方向属性", true, "行为"},
    {"TreeView", "CanVScroll", "Bool", "true", "可垂直滚动属性", true, "行为"},
    {"TreeView", "CanHScroll", "Bool", "true", "可水平滚动属性", true, "行为"},
    {"TreeView", "SpreadBrush", "Brush", nullptr, "展开刷子属性", true, "行为"},
    {"TreeView", "UnSpreadBrush", "Brush", nullptr, "收起刷子属性", true, "行为"},
    {"TreeView", "Indent", "Real", "25.00", "缩进属性", true, "行为"},
    {"TreeView", "LineSpace", "Real", "5.00", "默认行间距属性", true, "行为"},
    {"TreeView", "InnerSpace", "Real", "10.00", "内部间距属性", true, "行为"},
    {"TreeView", "CheckBoxSize", "Size", "W:15.000000 H:15.000000", "CheckBox的大小属性", true, "行为"},
    {"TreeView", "SelectedBrush", "Brush", "GlimmetSystem.SelectedBrush", "选中刷子属性", true, "行为"},
    {"TreeView", "MultiSelect", "Bool", "false", "多选属性", true, "行为"},
    {"TreeView", "ClipBorder", "Rect", "L:0.000000 T:0.000000 R:0.000000 B:0.000000", "裁剪边框属性", true, "行为"},
    {"TreeViewItem", "Alignment", "Alignment", "Center", "对齐方式属性", true, "行为"},
    {"TreeViewItem", "Spread", "Bool", "false", "展开属性", true, "行为"},
    {"TreeViewItem", "Selected", "Bool", "false", "选中属性", true, "行为"},
    {"WrapPanel", "Border", "Rect", "L:0.000000 T:0.000000 R:0.000000 B:0.000000", "边界属性", true, "行为"},
    {"WrapPanel", "Orientation", "Orientation", "Vertical", "堆叠方向属性", true, "行为"},
    {"WrapPanel", "VSpace", "Real", "5.00", "垂直间隔属性", true, "行为"},
    {"WrapPanel", "HSpace", "Real", "5.00", "水平间隔属性", true, "行为"},
    {"WrapPanel", "Alignment", "Alignment", "None", "排列方式属性", true, "行为"},
    {"WrapPanel", "AutoSize", "Bool", "false", "自动调整大小属性", true, "行为"},
    {"ScrollBar", "Maximum", "Int", "100", "最大值属性", true, "行为"},
    {"ScrollBar", "Minimum", "Int", "0", "最小值属性", true, "行为"},
    {"ScrollBar", "LargeChange", "Int", "1", "最大改变值属性", true, "行为"},
    {"ScrollBar", "SmallChange", "Int", "0", "最小改变值属性", true, "行为"},
    {"ScrollBar", "Value", "Int", "0", "当前值属性", true, "行为"},
    {"ScrollBar", "BarAutoSize", "Bool", "true", "Bar自动大小属性", true, "行为"},
    {"Container", "CanMove", "Bool", "false", "可以移动属性", true, "行为"},
    {"Menu", "HSpace", "Real", "5.00", "水平间距属性", true, "行为"},
    {"Menu", "VSpace", "Real", "5.00", "垂直间距属性", true, "行为"},
};

// The argument class is not handed to the event built from a row. It stays here, and ArgumentsOf
// gets back to it by index, so these rows and the events made from them must keep the same order.
struct EventRow {
  const char* owner;
  const char* name;
  const char* arguments;  // the class of the arguments its handlers get
};

// The first 31 rows are UIControl's, in the order of its raising methods.
const EventRow kEventRows[] = {
    {"UIControl", "PreviewGotKeyboardFocusEvent", "UIControlEventArgs"},
    {"UIControl", "PreviewLostKeyboardFocusEvent", "UIControlEventArgs"},
    {"UIControl", "PreviewKeyDownEvent", "UIKeyEventArgs"},
    {"UIControl", "PreviewKeyUpEvent", "UIKeyEventArgs"},
    {"UIControl", "PreviewKeyCharEvent", "UIKeyEventArgs"},
    {"UIControl", "PreviewMouseDownEvent", "UIMouseButtonEventArgs"},
    {"UIControl", "PreviewMouseUpEvent", "UIMouseButtonEventArgs"},
    {"UIControl", "PreviewMouseWheelEvent", "UIMouseButtonEventArgs"},
    {"UIControl", "GotFocusEvent", "UIControlEventArgs"},
    {"UIControl", "LostFocusEvent", "UIControlEventArgs"},
    {"UIControl", "GotKeyboardFocusEvent", "UIControlEventArgs"},
    {"UIControl", "LostKeyboardFocusEvent", "UIControlEventArgs"},
    {"UIControl", "GotMouseCaptureEvent", "UIControlEventArgs"},
    {"UIControl", "LostMouseCaptureEvent", "UIControlEventArgs"},
    {"UIControl", "KeyDownEvent", "UIKeyEventArgs"},
    {"UIControl", "KeyUpEvent", "UIKeyEventArgs"},
    {"UIControl", "KeyCharEvent", "UIKeyEventArgs"},
    {"UIControl", "MouseEnterEvent", "UIMouseEventArgs"},
    {"UIControl", "MouseLeaveEvent", "UIMouseEventArgs"},
    {"UIControl", "MouseDownEvent", "UIMouseButtonEventArgs"},
    {"UIControl", "MouseUpEvent", "UIMouseButtonEventArgs"},
    {"UIControl", "MouseClickEvent", "UIMouseButtonEventArgs"},
    {"UIControl", "MouseDoubleClickEvent", "UIMouseButtonEventArgs"},
    {"UIControl", "MouseMoveEvent", "UIMouseEventArgs"},
    {"UIControl", "MouseWheelEvent", "UIMouseButtonEventArgs"},
    {"UIControl", "DragEnterEvent", "UIDragDopEventArgs"},
    {"UIControl", "DragLeaveEvent", "UIDragDopEventArgs"},
    {"UIControl", "ToolTipOpeningEvent", "UITooltipEventArgs"},
    {"UIControl", "ToolTipClosingEvent", "UITooltipEventArgs"},
    {"UIControl", "RenderSizeChangedEvent", "UIControlEventArgs"},
    {"UIControl", "LayoutEvent", "UIControlEventArgs"},
    {"Desktop", "DragStartEvent", "UIDragDopEventArgs"},
    {"Desktop", "DragDropEvent", "UIDragDopEventArgs"},
    {"Desktop", "DragDropCancelEvent", "UIDragDopEventArgs"},
    {"Visual", "LoadedEvent", "UIVisualEventArgs"},
    {"Visual", "MovedEvent", "UIVisualEventArgs"},
    {"Button", "ClickEvent", "UIControlEventArgs"},
    {"Button", "DoubleClickEvent", "UIControlEventArgs"},
    {"CheckBox", "CheckChangedEvent", "UIControlEventArgs"},
    {"ComboBox", "SelectedChangeEvent", "UIComboboxSelectChangedEventArgs"},
    {"ItemCell", "CheckChangedEvent", "UIControlEventArgs"},
    {"Label", "TextChangedEvent", "UIControlEventArgs"},
    {"ListView", "PageChangeEvent", "UIListViewPageChangeEventArgs"},
    {"ProgressBar", "ValueChangedEvent", "UIProgressBarValueChangedEventArgs"},
    {"RadioButton", "SelectedEvent", "UIControlEventArgs"},
    {"RadioButton", "UnselectedEvent", "UIControlEventArgs"},
    {"ScrollLottery", "SelectedEvent", "UIScrolledLotterySelectedEventArgs"},
    {"TabControl", "TabPageChangedEvent", "UITabControlPageChangeEventArgs"},
    {"TextBox", "CharEvent", "UITextBoxCharArgs"},
    {"Tooltip", "FillDataEvent", "UIControlEventArgs"},
    {"TrackBar", "ValueChangedEvent", "UITrackBarValueChangedEventArgs"},
    {"TreeView", "SelectedChangEvent", "UITreeViewSelectedChangeEventArgs"},
    {"TreeViewItem", "SelectedChangEvent", "UIControlEventArgs"},
    {"StoryboardInstance", "KeyFrameEvent", "StoryboardKeyFrameArgs"},
    {"StoryboardInstance", "FinishedEvent", "StoryboardKeyFrameArgs"},
    {"ScrollBar", "ScrolledEvent", "UIScrollBarEventArgs"},
    {"MenuBase", "ClickEvent", "UIMenuItemClickEventArgs"},
};

// Built on first use, so that no static initialiser elsewhere can see them
// half made; never freed before exit.
std::deque<BoundUIProperty>& Properties() {
  // The static is only a pointer, so no destructor of the entries runs at exit and code that runs
  // during shutdown can still read them. The language runs this initialiser once, even when
  // several threads arrive at the first call together.
  static std::deque<BoundUIProperty>* const properties = [] {
    // A deque because handles keep pointers to entries: adding or removing at the back leaves the
    // addresses of the other elements as they were. A vector would move its elements when it grew,
    // and the handles already bound would point at freed memory.
    auto* made = new std::deque<BoundUIProperty>;
    // No row is skipped or reordered, so entry i comes from row i and the first
    // std::size(kPropertyRows) entries are the catalogue's own. IsOwn and DropBrought rest on
    // that.
    for (const PropertyRow& r : kPropertyRows)
      made->emplace_back(r.owner, r.name, r.type, r.defaultValue, r.helpInfo, r.browsable, r.category);
    return made;
  }();
  return *properties;
}

// The same scheme as Properties(), with a build of its own: touching one table does not build the
// other.
std::deque<UIEvent>& Events() {
  static std::deque<UIEvent>* const events = [] {
    auto* made = new std::deque<UIEvent>;
    // Entry i again comes from row i. The 31 rows of UIControl fill indexes 0 to 30, so Desktop's
    // DragStartEvent is event 31 and its argument class is found in kEventRows[31].
    for (const EventRow& r : kEventRows) made->emplace_back(r.owner, r.name);
    return made;
  }();
  return *events;
}

// The entry's place among the first `own` (the catalogue's own; those a
// new class brought come after them), or `own` when it is none of them.
template <typename Entry>
size_t PlaceAmongFirst(const std::deque<Entry>& entries, size_t own, const Entry& entry) {
  // Compares addresses, not contents: a copy of an entry is not found, however equal its text. The
  // second bound keeps the walk inside the deque should it hold fewer than own entries.
  for (size_t i = 0; i < own && i < entries.size(); ++i)
    if (&entries[i] == &entry) return i;
  // The answer for "not found" lies just past the valid places, so it cannot be mistaken for one.
  // With own 3, the entry at index 1 gives 1, while a brought entry at index 4 is not reached and
  // gives 3.
  return own;
}

// Callers pass the length of the constant table as own; the result is then true just for entries
// built from that table, and false for brought entries and for objects outside the deque alike.
template <typename Entry>
bool IsAmongFirst(const std::deque<Entry>& entries, size_t own, const Entry& entry) {
  return PlaceAmongFirst(entries, own, entry) < own;
}

// Drops the brought entries, at the back: the catalogue's own keep their
// places.
template <typename Entry>
void DropAfter(std::deque<Entry>& entries, size_t own) {
  while (entries.size() > own) entries.pop_back();
}

}  // namespace

// Counts own and brought rows together, so the number rises with Add and falls back to the table's
// length after DropBrought. An index kept across either call may no longer fit.
size_t UIPropertyCatalogue::Count() { return Properties().size(); }

// Not const: owners bind their operations, scripts change browsable flags
// and categories.
BoundUIProperty& UIPropertyCatalogue::At(size_t index) { return Properties().at(index); }

// Owner and name must match exactly, case included, and base classes are not searched: the table's
// Enable row is found under UIControl, while asking for Button and Enable gives null unless a
// class brought such a row. It is a walk over the whole table, so a result that is needed often is
// better kept, as handles do.
BoundUIProperty* UIPropertyCatalogue::Find(std::string_view owner, std::string_view name) {
  // The count is read once, which holds because nothing in the loop adds or drops rows.
  for (size_t i = 0, n = Count(); i < n; ++i) {
    BoundUIProperty& property = At(i);
    // The first match wins, and the catalogue's own rows come first, so a brought row could not
    // hide one of them.
    if (owner == property.GetOwner() && name == property.GetName()) return &property;
  }
  // Null is an ordinary answer here. UIPropertyHandle::Row decides whether it means a row to add
  // or an error.
  return nullptr;
}

// Appends without looking for a row of the same owner and name. A duplicate would sit behind the
// first one and Find would go on returning the first, which is why Row looks before it adds.
BoundUIProperty& UIPropertyCatalogue::Add(const char* owner, const char* name, const char* type,
                                          const char* defaultValue, const char* helpInfo, const char* category) {
  // The constant true is the browsable flag, which callers of Add cannot choose. The returned
  // reference stays good while further rows are added, until DropBrought removes the row.
  return Properties().emplace_back(owner, name, type, defaultValue, helpInfo, true, category);
}

// The row must be the very object that At, Find or Add returned, since it is recognised by its
// address.
bool UIPropertyCatalogue::IsOwn(const BoundUIProperty& row) { return IsAmongFirst(Properties(), std::size(kPropertyRows), row); }

// Destroys the brought rows, so references to them end here, including the descriptor a handle
// took in Bind; UIDeclaration::Unbind is what clears those. The catalogue's own rows are left as
// they are, with the operations and flags set on them since they were built.
void UIPropertyCatalogue::DropBrought() { DropAfter(Properties(), std::size(kPropertyRows)); }

size_t UIEventCatalogue::Count() { return Events().size(); }

// An index at or beyond Count() throws std::out_of_range. Events are handed out const, unlike
// property rows, because binding one changes nothing in it: the handle just keeps its address.
const UIEvent& UIEventCatalogue::At(size_t index) { return Events().at(index); }

// Owner and name come as one text, such as "Tooltip::FillDataEvent", and are compared whole with
// the event's name, where the property lookup takes the two apart.
const UIEvent* UIEventCatalogue::Find(std::string_view qualifiedName) {
  for (const UIEvent& event : Events())
    if (event.GetName() == qualifiedName) return &event;
  // Null tells UIEventHandle::Bind that the event has to be added, or that the name is an error.
  return nullptr;
}

// Takes the joined form that handles carry and splits it back into the two parts an event is made
// from. Like the property Add it does not check for duplicates; UIEventHandle::Bind has looked the
// name up before it calls this.
const UIEvent& UIEventCatalogue::Add(std::string_view qualifiedName) {
  // The first "::" divides the text. In "Tooltip::FillDataEvent" it stands at 7, so the owner is
  // the 7 characters before it and the name starts at 9, past the two colons.
  const size_t split = qualifiedName.find("::");
  const std::string_view owner = qualifiedName.substr(0, split);
  // Without "::" the whole text has become the owner and the name is left empty. The case needs
  // its own branch because npos + 2 wraps round to 1: substr would then return the text from its
  // second character, or throw on an empty one.
  const std::string_view name = split == std::string_view::npos ? std::string_view() : qualifiedName.substr(split + 2);
  // The two parts are views into the caller's text and the owner has no terminating zero of its
  // own, so each is made into a string before it is passed on.
  return Events().emplace_back(std::string(owner), std::string(name));
}

// Lets UIEventHandle::Bind tell an event of the constant table, which must not be brought again,
// from one that an earlier bind added.
bool UIEventCatalogue::IsOwn(const UIEvent& event) { return IsAmongFirst(Events(), std::size(kEventRows), event); }

// Gives null for a brought event, since the constant table has no row for it; the caller has to
// allow for that.
const char* UIEventCatalogue::ArgumentsOf(const UIEvent& event) {
  // The place among the events serves directly as the index into the rows, because Events() was
  // filled from them in order.
  const size_t place = PlaceAmongFirst(Events(), std::size(kEventRows), event);
  // A brought event yields a place equal to the table's size, one past the last row, so the test
  // has to come before the read.
  return place < std::size(kEventRows) ? kEventRows[place].arguments : nullptr;
}

// The event pointers that handles took for brought events end here too; those to the catalogue's
// own events remain good.
void UIEventCatalogue::DropBrought() { DropAfter(Events(), std::size(kEventRows)); }

// --- the classes' handles on the catalogue ----------------------------------------------

UIPropertyHandle::UIPropertyHandle(UIDeclaration& declaration, const char* name, const UIPropertyOps& operations,
                                   ScriptAttribute attribute, const char* scriptName)
    : m_Owner(declaration.m_Owner),
      m_Name(name),
      m_Operations(&operations),
      m_ScriptAttribute(attribute),
      m_ScriptName(scriptName ? scriptName : name) {
  (declaration.m_LastProperty ? declaration.m_LastProperty->m_Next : declaration.m_FirstProperty) = this;
  // The tail moves only after the line above has linked this handle behind the old tail, or made
  // it the head of an empty list. Done the other way round, the handle would link to itself and
  // the walks would not reach it. The list holds the handle's address, so the handle must stay
  // where it was constructed.
  declaration.m_LastProperty = this;
}

// Finds the row this handle names and, when the handle brings it, creates it the first time.
// Repeated calls return the same row until DropBrought, so it can serve as a check before it is
// used for binding. It does not touch the handle or the row's operations.
BoundUIProperty& UIPropertyHandle::Row() const {
  BoundUIProperty* row = UIPropertyCatalogue::Find(m_Owner, m_Name);
  // A type marks a handle that carries the text of a new row. A handle without one refers to a row
  // that must exist already, and skips to the check at the end.
  if (m_Type) {
    // Bringing a name the constant table has is an error, as the two descriptions could differ. A
    // row that is found but is not the catalogue's own was added by an earlier call and is used
    // again; UIDeclaration::Bind needs this, since it comes here twice for each property.
    if (row && UIPropertyCatalogue::IsOwn(*row))
      throw std::logic_error(std::string("property row ") + m_Owner + "::" + m_Name +
                             " is the catalogue's own: its declaration brings it again");
    // Goes to the back, behind the catalogue's own rows, so IsOwn gives false for it and
    // DropBrought can remove it. Its operations follow in Bind.
    if (!row)
      row = &UIPropertyCatalogue::Add(m_Owner, m_Name, m_Type, m_RowText.defaultValue, m_RowText.helpInfo,
                                      m_RowText.category);
  }
  // By now a handle that brings its row has one, so a null can only come from a handle that does
  // not. A misspelt owner or name shows up here as a std::logic_error naming both.
  if (!row) throw std::logic_error(std::string("no property row ") + m_Owner + "::" + m_Name + " in the catalogue");
  return *row;
}

// The row is looked up before anything is changed: if Row throws, the handle keeps the descriptor
// it had.
BoundUIProperty& UIPropertyHandle::Bind() const {
  BoundUIProperty& row = Row();
  // The row takes the address of the operations object given to the handle's constructor, so that
  // object has to live as long as the row may be used.
  row.BindOperations(m_Operations);
  // Remembered so that later uses need no search through the catalogue. It can be set in a const
  // method only because the member is mutable: binding leaves what the handle declares unchanged.
  m_Descriptor = &row;
  return row;
}

// The owner is part of the qualified name here and is not read from the declaration, as a property
// handle does. What is taken from the declaration is its list of events.
UIEventHandle::UIEventHandle(UIDeclaration& declaration, const char* qualifiedName) : m_Name(qualifiedName) {
  (declaration.m_LastEvent ? declaration.m_LastEvent->m_Next : declaration.m_FirstEvent) = this;
  // Must follow the linking above, as for property handles. Events therefore stand in the order of
  // their construction, which is the order Bind and Unbind walk them in.
  declaration.m_LastEvent = this;
}

// The unnamed UINewEvent argument only selects this constructor, for an event the constant table
// does not have. Delegating to the other constructor links the handle into the list exactly once.
UIEventHandle::UIEventHandle(UIDeclaration& declaration, const char* qualifiedName, UINewEvent)
    : UIEventHandle(declaration, qualifiedName) {
  // Set in the body because a delegating constructor may have no member initialisers of its own.
  // Nothing reads the flag until Bind or Brings runs.
  m_Brings = true;
}

// Follows the rules of UIPropertyHandle::Row and Bind in one step: a new event is added once and
// found again afterwards, any other must exist already, and m_Event is written only after the
// checks have passed.
const UIEvent& UIEventHandle::Bind() const {
  const UIEvent* event = UIEventCatalogue::Find(m_Name);
  if (m_Brings) {
    // Only a name from the constant table is refused. One brought by an earlier bind passes, so a
    // declaration can be bound again without a second copy of its events.
    if (event && UIEventCatalogue::IsOwn(*event))
      throw std::logic_error(std::string("event ") + m_Name + " is the catalogue's own: its declaration brings it again");
    // Add appends at the back of the deque, so the event pointers other handles hold stay good.
    if (!event) event = &UIEventCatalogue::Add(m_Name);
  }
  // Only a handle that does not bring its event can still have null here, so the message reports a
  // name missing from the table.
  if (!event) throw std::logic_error(std::string("no event ") + m_Name + " in the catalogue");
  // Points into the catalogue, so for a brought event it must be cleared by Unbind once
  // DropBrought has run, or before.
  m_Event = event;
  return *event;
}

// Offers the declared properties to scripts as attributes of the class. Whatever the class has
// registered by hand under the same name comes first, so the declaration only fills the gaps.
// Neither the catalogue nor Bind is needed for this: the handles alone carry the name and the
// registering function.
void UIDeclaration::AddTo(lua_State* L, Script::ClassRep* rep) const {
  // The class's own members only: a declared property of a base's name is
  // the class's own attribute, which shadows the base's.
  const auto named = [rep](const char* name) {
    // The kind is tested as well as the name, so a member of another kind with that name does not
    // hold a property back.
    return std::any_of(rep->registered.begin(), rep->registered.end(), [name](const Script::MemberRecord& member) {
      return member.kind == Script::MemberRecord::Property && member.name == name;
    });
  };
  // A handle without a registering function stays out of scripts. The name used is the script
  // name, which the handle's constructor sets to the property's own name when none is given, so
  // both the check and the registration go by what scripts will see.
  for (const UIPropertyHandle* handle = m_FirstProperty; handle; handle = handle->m_Next)
    if (handle->m_ScriptAttribute && !named(handle->m_ScriptName))
      handle->m_ScriptAttribute(L, rep, handle->m_ScriptName);
}

// Tells whether binding this declaration could add entries to the catalogue, judged from the
// handles alone. It gives the same answer before and after Bind, and one new property or event is
// enough.
bool UIDeclaration::Brings() const {
  // A type is what marks a property handle as bringing its row, the same test that Row makes.
  for (const UIPropertyHandle* handle = m_FirstProperty; handle; handle = handle->m_Next)
    if (handle->m_Type) return true;
  // Events carry no type, so they have a flag of their own for this.
  for (const UIEventHandle* handle = m_FirstEvent; handle; handle = handle->m_Next)
    if (handle->m_Brings) return true;
  // Also the result for a declaration without handles, whose two lists are empty.
  return false;
}

// Puts the handles back to their unbound state, so that none keeps a pointer to an entry that
// DropBrought destroys. The handles stay linked and Bind can be called again. Operations already
// given to rows of the catalogue are not taken back.
void UIDeclaration::Unbind() {
  for (const UIPropertyHandle* handle = m_FirstProperty; handle; handle = handle->m_Next)
    handle->m_Descriptor = nullptr;
  // Cleared for the catalogue's own events as well as brought ones; the next Bind finds them again
  // by name.
  for (const UIEventHandle* handle = m_FirstEvent; handle; handle = handle->m_Next) handle->m_Event = nullptr;
}

// Works in three passes: property rows, then events, then property operations. It may be repeated,
// since rows and events brought the first time are found and used again.
void UIDeclaration::Bind() {
  // Every name is looked up before any row is bound: a declaration that
  // fails binds nothing.
  for (const UIPropertyHandle* handle = m_FirstProperty; handle; handle = handle->m_Next) handle->Row();
  // Comes after the property check, so a property that is missing throws before an event handle is
  // changed. It comes before the operations are attached, so a missing event leaves the property
  // rows without them.
  for (const UIEventHandle* handle = m_FirstEvent; handle; handle = handle->m_Next) handle->Bind();
  // Looks each row up a second time, now sure to find it because the first pass found or added it,
  // and attaches the operations.
  for (const UIPropertyHandle* handle = m_FirstProperty; handle; handle = handle->m_Next) handle->Bind();
}

}  // namespace Glimmet
