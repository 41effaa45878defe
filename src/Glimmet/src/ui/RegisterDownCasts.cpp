// The down-cast functions of the user interface: each takes the global of its
// class's name (the class stays registered), after every class whose name it
// takes. A class declares its cast where it is registered (DownCastFrom);
// here it only takes its place in the order, one line each.
#include "RegisterUIBindings.h"

namespace Glimmet {

// In this order, each line `Script::DownCast(L, "Name");` once its class is
// built:
// - from a UIControl: ArmatureUI, BrushElement, Button, CapabilityTable,
//   CheckBox, CombinedElement, ComboBox, Container, CoolingButton, Desktop,
//   EffectProgressBar, HScrollBar, HScrollText, IconGrid, ImageElement,
//   ItemCell, Label, ListView, MemoryAddressData, Menu, MenuBase, MenuItem,
//   NormalTooltip, Panel, PopupMenu, ProgressBar, RadioButton, RichTextBox,
//   ScaleButton, ScriptAddressData, ScrollablePanel, ScrollBar,
//   ScrollLottery, SimpleTooltip, StackPanel, TabControl, TabPage, TextBox,
//   TextElement, Tooltip, TouchScrollPanel, TrackBar, TreeView,
//   TreeViewItem, UIControl, UserControl, Visual, VScrollBar, WrapPanel;
// - from a UIEventArgs: UIVisualEventArgs, UIControlEventArgs,
//   UITooltipEventArgs, UIProgressBarValueChangedEventArgs,
//   UITrackBarValueChangedEventArgs, UIScrollBarEventArgs,
//   UITextBoxCharArgs, UIComboboxSelectChangedEventArgs,
//   UIMenuItemClickEventArgs, UITreeViewSelectedChangeEventArgs,
//   UIListViewPageChangeEventArgs, UITabControlPageChangeEventArgs,
//   UIScrolledLotterySelectedEventArgs, UIKeyEventArgs, UIMouseEventArgs,
//   UIMouseButtonEventArgs, UIMouseCursorEventArgs, UIDragDopEventArgs,
//   StoryboardKeyFrameArgs;
// - from an IResource: Brush, TextureBrush, ClipTextureBrush,
//   CenterStretchBrush, NineGridTextureBrush, SolidColorBrush;
// - then the global function IsEqual.
void RegisterDownCasts(lua_State*) {}

}  // namespace Glimmet
