// The factory-and-bind entries of the controls: every control manager
// registers them when it starts, after the user interface's own classes.
// One line per control, bases before the classes derived from them:
//
//   manager.RegisterClass({"Label", &UIControlManager::Make<Label>, &Label::ms_Declaration});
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

namespace Glimmet {

// The entries pass addresses only, so no control is built while this runs. Each line gives a name,
// a maker and a declaration, and either of the last two may be null. A new control goes below its
// base class: CoolingButton derives from Button, which in turn has Label among its bases, so their
// lines stand in the order Label, Button, CoolingButton.
void RegisterControlClasses(UIControlManager& manager) {
  // The fields of a line are matched by hand. The name is a plain string and the declarations
  // share one type, so a copied line that still names another class's declaration would compile
  // and register the wrong properties.
  manager.RegisterClass({"Label", &UIControlManager::Make<Label>, &Label::ms_Declaration});
  manager.RegisterClass({"Button", &UIControlManager::Make<Button>, &Button::ms_Declaration});
  manager.RegisterClass({"ScaleButton", &UIControlManager::Make<ScaleButton>, &ScaleButton::ms_Declaration});
  manager.RegisterClass({"MenuItem", &UIControlManager::Make<MenuItem>, &MenuItem::ms_Declaration});
  manager.RegisterClass({"ProgressBar", &UIControlManager::Make<ProgressBar>, &ProgressBar::ms_Declaration});
  manager.RegisterClass(
      {"EffectProgressBar", &UIControlManager::Make<EffectProgressBar>, &EffectProgressBar::ms_Declaration});
  manager.RegisterClass({"TrackBar", &UIControlManager::Make<TrackBar>, &TrackBar::ms_Declaration});
  manager.RegisterClass({"RadioButton", &UIControlManager::Make<RadioButton>, &RadioButton::ms_Declaration});
  manager.RegisterClass({"CheckBox", &UIControlManager::Make<CheckBox>, &CheckBox::ms_Declaration});
  // The control's property objects are constructed against this declaration by static initialisers
  // in its own source file. This function therefore has to run after static initialisation, as it
  // does when a starting manager calls it; an earlier call could pass a declaration that has no
  // rows yet.
  manager.RegisterClass({"HScrollText", &UIControlManager::Make<HScrollText>, &HScrollText::ms_Declaration});
  manager.RegisterClass({"ScrollLottery", &UIControlManager::Make<ScrollLottery>, &ScrollLottery::ms_Declaration});
  // A null third field means the class brings no declaration of its own. Writing
  // &TouchTail::ms_Declaration instead could still compile, because the name would find a base's
  // static member, and that base's declaration would then be registered under this name as well.
  manager.RegisterClass({"TouchTail", &UIControlManager::Make<TouchTail>, nullptr});
  // With a null maker the entry gives the manager no way to create a control of this name; it
  // contributes only the declaration.
  manager.RegisterClass({"Container", nullptr, &Container::ms_Declaration});
  manager.RegisterClass({"Panel", &UIControlManager::Make<Panel>, nullptr});
  manager.RegisterClass({"StackPanel", &UIControlManager::Make<StackPanel>, &StackPanel::ms_Declaration});
  manager.RegisterClass({"WrapPanel", &UIControlManager::Make<WrapPanel>, &WrapPanel::ms_Declaration});
  // MenuBase and Menu complement each other: the first has a declaration and no maker, the second
  // a maker and no declaration. PopupMenu has both.
  manager.RegisterClass({"MenuBase", nullptr, &MenuBase::ms_Declaration});
  manager.RegisterClass({"Menu", &UIControlManager::Make<Menu>, nullptr});
  manager.RegisterClass({"PopupMenu", &UIControlManager::Make<PopupMenu>, &PopupMenu::ms_Declaration});
  manager.RegisterClass({"IconGrid", &UIControlManager::Make<IconGrid>, &IconGrid::ms_Declaration});
  manager.RegisterClass({"ScrolledContainer", &UIControlManager::Make<ScrolledContainer>, nullptr});
  manager.RegisterClass(
      {"ScrollablePanel", &UIControlManager::Make<ScrollablePanel>, &ScrollablePanel::ms_Declaration});
  // The combo box makes its button, text box, list and item stack through the manager, yet TextBox
  // is registered further down. That works because the constructor runs when a combo box is made,
  // not when its maker is registered; only the first combo box has to wait until this function is
  // done. The declaration's owner text is spelled "Combobox", so it is not interchangeable with
  // the name given here.
  manager.RegisterClass({"ComboBox", &UIControlManager::Make<ComboBox>, &ComboBox::ms_Declaration});
  // The two bars below have makers but pass no declaration, while this entry passes a declaration
  // but has no maker.
  manager.RegisterClass({"ScrollBar", nullptr, &ScrollBar::ms_Declaration});
  manager.RegisterClass({"HScrollBar", &UIControlManager::Make<HScrollBar>, nullptr});
  manager.RegisterClass({"VScrollBar", &UIControlManager::Make<VScrollBar>, nullptr});
  // This declaration holds just CoolingTime and CoolingBrush. It hides the one inherited from
  // Button, whose rows come in through Button's own entry.
  manager.RegisterClass({"CoolingButton", &UIControlManager::Make<CoolingButton>, &CoolingButton::ms_Declaration});
  manager.RegisterClass({"SpriteUI", &UIControlManager::Make<SpriteUI>, nullptr});
  manager.RegisterClass({"ArmatureUI", &UIControlManager::Make<ArmatureUI>, nullptr});
  manager.RegisterClass({"TextBox", &UIControlManager::Make<TextBox>, &TextBox::ms_Declaration});
  manager.RegisterClass({"TextElement", &UIControlManager::Make<TextElement>, &TextElement::ms_Declaration});
  manager.RegisterClass(
      {"MemoryAddressData", &UIControlManager::Make<MemoryAddressData>, &MemoryAddressData::ms_Declaration});
  manager.RegisterClass(
      {"ScriptAddressData", &UIControlManager::Make<ScriptAddressData>, &ScriptAddressData::ms_Declaration});
  manager.RegisterClass({"TabElement", &UIControlManager::Make<TabElement>, nullptr});
  manager.RegisterClass({"BrushElement", &UIControlManager::Make<BrushElement>, nullptr});
  manager.RegisterClass({"CombinedElement", &UIControlManager::Make<CombinedElement>, &CombinedElement::ms_Declaration});
  manager.RegisterClass({"ItemCell", &UIControlManager::Make<ItemCell>, &ItemCell::ms_Declaration});
  manager.RegisterClass(
      {"CapabilityTable", &UIControlManager::Make<CapabilityTable>, &CapabilityTable::ms_Declaration});
  manager.RegisterClass({"MapControl", &UIControlManager::Make<MapControl>, &MapControl::ms_Declaration});
  manager.RegisterClass(
      {"RadarMapControl", &UIControlManager::Make<RadarMapControl>, &RadarMapControl::ms_Declaration});
  manager.RegisterClass({"Tooltip", &UIControlManager::Make<Tooltip>, &Tooltip::ms_Declaration});
  manager.RegisterClass({"NormalTooltip", &UIControlManager::Make<NormalTooltip>, &NormalTooltip::ms_Declaration});
  manager.RegisterClass({"SimpleTooltip", &UIControlManager::Make<SimpleTooltip>, &SimpleTooltip::ms_Declaration});
  manager.RegisterClass({"NormalTooltipContainer", &UIControlManager::Make<NormalTooltipContainer>,
                         &NormalTooltipContainer::ms_Declaration});
  manager.RegisterClass({"ListView", &UIControlManager::Make<ListView>, &ListView::ms_Declaration});
  manager.RegisterClass(
      {"TouchScrollPanel", &UIControlManager::Make<TouchScrollPanel>, &TouchScrollPanel::ms_Declaration});
  manager.RegisterClass({"RichTextBox", &UIControlManager::Make<RichTextBox>, &RichTextBox::ms_Declaration});
  manager.RegisterClass({"TabPage", &UIControlManager::Make<TabPage>, &TabPage::ms_Declaration});
  manager.RegisterClass({"TabControl", &UIControlManager::Make<TabControl>, &TabControl::ms_Declaration});
  manager.RegisterClass({"TreeViewItem", &UIControlManager::Make<TreeViewItem>, &TreeViewItem::ms_Declaration});
  manager.RegisterClass({"TreeView", &UIControlManager::Make<TreeView>, &TreeView::ms_Declaration});
}

}  // namespace Glimmet
