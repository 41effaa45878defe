// The down-cast functions of the user interface: each takes the global of its
// class's name (the class stays registered), after every class whose name it
// takes. A class declares its cast where it is registered (DownCastFrom);
// here it only takes its place in the order, one line each.
#include "GlimmetVisual.h"
#include "RegisterUIBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

namespace {

// Whether two references are one engine object (nil is nil): scripts
// compare controls with it, since == between two references is no
// operator of theirs.
bool IsEqual(Visual* a, Visual* b) { return a == b; }

}  // namespace

// In the order scripts find them: the casts from a UIControl, from a
// UIEventArgs and from an IResource, then the global function IsEqual.
void RegisterDownCasts(lua_State* L) {
  using Script::DownCast;
  DownCast(L, "ArmatureUI");
  DownCast(L, "BrushElement");
  DownCast(L, "Button");
  DownCast(L, "CapabilityTable");
  DownCast(L, "CheckBox");
  DownCast(L, "CombinedElement");
  DownCast(L, "ComboBox");
  DownCast(L, "Container");
  DownCast(L, "CoolingButton");
  DownCast(L, "Desktop");
  DownCast(L, "EffectProgressBar");
  DownCast(L, "HScrollBar");
  DownCast(L, "HScrollText");
  DownCast(L, "IconGrid");
  DownCast(L, "ImageElement");
  DownCast(L, "ItemCell");
  DownCast(L, "Label");
  DownCast(L, "ListView");
  DownCast(L, "MemoryAddressData");
  DownCast(L, "Menu");
  DownCast(L, "MenuBase");
  DownCast(L, "MenuItem");
  DownCast(L, "NormalTooltip");
  DownCast(L, "Panel");
  DownCast(L, "PopupMenu");
  DownCast(L, "ProgressBar");
  DownCast(L, "RadioButton");
  DownCast(L, "RichTextBox");
  DownCast(L, "ScaleButton");
  DownCast(L, "ScriptAddressData");
  DownCast(L, "ScrollablePanel");
  DownCast(L, "ScrollBar");
  DownCast(L, "ScrollLottery");
  DownCast(L, "SimpleTooltip");
  DownCast(L, "StackPanel");
  DownCast(L, "TabControl");
  DownCast(L, "TabPage");
  DownCast(L, "TextBox");
  DownCast(L, "TextElement");
  DownCast(L, "Tooltip");
  DownCast(L, "TouchScrollPanel");
  DownCast(L, "TrackBar");
  DownCast(L, "TreeView");
  DownCast(L, "TreeViewItem");
  DownCast(L, "UIControl");
  DownCast(L, "UserControl");
  DownCast(L, "Visual");
  DownCast(L, "VScrollBar");
  DownCast(L, "WrapPanel");
  DownCast(L, "UIVisualEventArgs");
  DownCast(L, "UIControlEventArgs");
  DownCast(L, "UITooltipEventArgs");
  DownCast(L, "UIProgressBarValueChangedEventArgs");
  DownCast(L, "UITrackBarValueChangedEventArgs");
  DownCast(L, "UIScrollBarEventArgs");
  DownCast(L, "UITextBoxCharArgs");
  DownCast(L, "UIComboboxSelectChangedEventArgs");
  DownCast(L, "UIMenuItemClickEventArgs");
  DownCast(L, "UITreeViewSelectedChangeEventArgs");
  DownCast(L, "UIListViewPageChangeEventArgs");
  DownCast(L, "UITabControlPageChangeEventArgs");
  DownCast(L, "UIScrolledLotterySelectedEventArgs");
  DownCast(L, "UIKeyEventArgs");
  DownCast(L, "UIMouseEventArgs");
  DownCast(L, "UIMouseButtonEventArgs");
  // Names no class: it views the arguments as mouse arguments.
  DownCast(L, "UIMouseCursorEventArgs", "UIMouseEventArgs");
  DownCast(L, "UIDragDopEventArgs");
  DownCast(L, "StoryboardKeyFrameArgs");
  DownCast(L, "Brush");
  DownCast(L, "TextureBrush");
  DownCast(L, "ClipTextureBrush");
  DownCast(L, "CenterStretchBrush");
  DownCast(L, "NineGridTextureBrush");
  DownCast(L, "SolidColorBrush");
  Script::Function(L, "IsEqual", &IsEqual);
}

}  // namespace Glimmet
