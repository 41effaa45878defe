#include "GlimmetControlManager.h"

#include <cstring>
#include <map>
#include <memory>

#include "CorvaneException.h"
#include "GlimmetUICatalogue.h"
#include "GlimmetUIControl.h"
#include "GlimmetUIControlProperty.h"
#include "GlimmetVisualProperty.h"

namespace Glimmet {

namespace {

// The id registry's two refusals, with the lines scripts and logs know them by.
const char* const kUIDMismatch = "VisualManager::ChangeControlUID中控件UID和控件不匹配！UID为：";
const char* const kUIDMismatchName = "控件Name为：";
constexpr int kUIDMismatchLine = 298;
const char* const kUIDTaken = "控件改UID时重复！UID为：";
constexpr int kUIDTakenLine = 313;

// One class of the user interface and what its registration adds: the
// catalogue rows of `propertyOwner` (all of them but `notRegistered`) and
// the listed event rows (1-based, in the order added), before its base's.
struct ClassRegistration {
  const char* typeName;
  const char* base;
  const char* propertyOwner;
  const char* notRegistered;
  const int* events;  // ends with 0; null for none
};

// UIControl adds Visual's two events after its own: Visual registers none.
constexpr int kUIControlEvents[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                                    18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 35, 36, 0};
constexpr int kDesktopEvents[] = {32, 33, 34, 0};
constexpr int kButtonEvents[] = {37, 38, 0};
constexpr int kCheckBoxEvents[] = {39, 0};
constexpr int kComboBoxEvents[] = {40, 0};
constexpr int kItemCellEvents[] = {41, 0};
constexpr int kLabelEvents[] = {42, 0};
constexpr int kListViewEvents[] = {43, 0};
constexpr int kProgressBarEvents[] = {44, 0};
constexpr int kRadioButtonEvents[] = {45, 46, 0};
constexpr int kScrollLotteryEvents[] = {47, 0};
constexpr int kTabControlEvents[] = {48, 0};
constexpr int kTextBoxEvents[] = {49, 0};
constexpr int kTooltipEvents[] = {50, 0};
constexpr int kTrackBarEvents[] = {51, 0};
// The item's selection event is the tree's: an item reaches it by bubbling.
constexpr int kTreeViewEvents[] = {53, 52, 0};
constexpr int kStoryboardInstanceEvents[] = {54, 55, 0};
constexpr int kScrollBarEvents[] = {56, 0};
// A menu answers Button's click event too.
constexpr int kMenuBaseEvents[] = {57, 37, 0};

// The owner texts "Combobox" and "Menu" are those of the rows (and of the
// ids); MouseCursor's HotPoint and HScrollText's Alignment are registered
// nowhere: their setters notify under them, but no name reaches them.
const ClassRegistration kClasses[] = {
    {"Visual", nullptr, "Visual", nullptr, nullptr},
    {"UIControl", "Visual", "UIControl", nullptr, kUIControlEvents},
    {"Desktop", "UIControl", "Desktop", nullptr, kDesktopEvents},
    {"TextElement", "UIControl", "TextElement", nullptr, nullptr},
    {"MemoryAddressData", "TextElement", "MemoryAddressData", nullptr, nullptr},
    {"ScriptAddressData", "TextElement", "ScriptAddressData", nullptr, nullptr},
    {"ImageElement", "UIControl", "ImageElement", nullptr, nullptr},
    {"CombinedElement", "UIControl", "CombinedElement", nullptr, nullptr},
    {"Label", "UIControl", "Label", nullptr, kLabelEvents},
    {"Button", "Label", "Button", nullptr, kButtonEvents},
    {"CoolingButton", "Button", "CoolingButton", nullptr, nullptr},
    {"ScaleButton", "Button", "ScaleButton", nullptr, nullptr},
    {"MenuItem", "Button", "MenuItem", nullptr, nullptr},
    {"CheckBox", "Label", "CheckBox", nullptr, kCheckBoxEvents},
    {"TextBox", "Label", "TextBox", nullptr, kTextBoxEvents},
    {"ProgressBar", "Label", "ProgressBar", nullptr, kProgressBarEvents},
    {"EffectProgressBar", "ProgressBar", "EffectProgressBar", nullptr, nullptr},
    {"CapabilityTable", "UIControl", "CapabilityTable", nullptr, nullptr},
    {"ComboBox", "UIControl", "Combobox", nullptr, kComboBoxEvents},
    {"HScrollText", "UIControl", "HScrollText", "Alignment", nullptr},
    {"ItemCell", "UIControl", "ItemCell", nullptr, kItemCellEvents},
    {"ListView", "UIControl", "ListView", nullptr, kListViewEvents},
    {"MapControl", "UIControl", "MapControl", nullptr, nullptr},
    {"RadarMapControl", "UIControl", "RadarMapControl", nullptr, nullptr},
    {"RadioButton", "UIControl", "RadioButton", nullptr, kRadioButtonEvents},
    {"ScrollLottery", "UIControl", "ScrollLottery", nullptr, kScrollLotteryEvents},
    {"TabControl", "UIControl", "TabControl", nullptr, kTabControlEvents},
    {"TouchScrollPanel", "UIControl", "TouchScrollPanel", nullptr, nullptr},
    {"TrackBar", "UIControl", "TrackBar", nullptr, kTrackBarEvents},
    {"TreeView", "UIControl", "TreeView", nullptr, kTreeViewEvents},
    {"TreeViewItem", "UIControl", "TreeViewItem", nullptr, nullptr},
    {"ScrollBar", "UIControl", "ScrollBar", nullptr, kScrollBarEvents},
    {"Container", "UIControl", "Container", nullptr, nullptr},
    {"RichTextBox", "TouchScrollPanel", "RichTextBox", nullptr, nullptr},
    {"Panel", "Container", nullptr, nullptr, nullptr},
    {"IconGrid", "Panel", "IconGrid", nullptr, nullptr},
    {"ScrollablePanel", "Panel", "ScrollablePanel", nullptr, nullptr},
    {"StackPanel", "Panel", "StackPanel", nullptr, nullptr},
    {"WrapPanel", "Panel", "WrapPanel", nullptr, nullptr},
    {"Tooltip", "Panel", "Tooltip", nullptr, kTooltipEvents},
    {"MenuBase", "Panel", "Menu", nullptr, kMenuBaseEvents},
    {"TabPage", "ScrollablePanel", "TabPage", nullptr, nullptr},
    {"NormalTooltip", "Tooltip", "NormalTooltip", nullptr, nullptr},
    {"NormalTooltipContainer", "Tooltip", "NormalTooltipContainer", nullptr, nullptr},
    {"SimpleTooltip", "NormalTooltip", "SimpleTooltip", nullptr, nullptr},
    {"PopupMenu", "MenuBase", "PopupMenu", nullptr, nullptr},
    {"Menu", "MenuBase", nullptr, nullptr, nullptr},
    {"HScrollBar", "ScrollBar", nullptr, nullptr, nullptr},
    {"VScrollBar", "ScrollBar", nullptr, nullptr, nullptr},
    {"ArmatureUI", "UIControl", nullptr, nullptr, nullptr},
    {"BrushElement", "UIControl", nullptr, nullptr, nullptr},
    {"ScrolledContainer", "UIControl", nullptr, nullptr, nullptr},
    {"SpriteUI", "UIControl", nullptr, nullptr, nullptr},
    {"TabElement", "UIControl", nullptr, nullptr, nullptr},
    {"TouchTail", "UIControl", nullptr, nullptr, nullptr},
    {"UserControl", "UIControl", nullptr, nullptr, nullptr},
    {"StoryboardInstance", nullptr, nullptr, nullptr, kStoryboardInstanceEvents},
};

const ClassRegistration* FindClass(const std::string& typeName) {
  for (const ClassRegistration& c : kClasses)
    if (typeName == c.typeName) return &c;
  return nullptr;
}

template <typename Table>
using TableMap = std::map<std::string, std::unique_ptr<Table>, std::less<>>;

template <typename Table>
TableMap<Table>& Tables() {
  static TableMap<Table> tables;
  return tables;
}

template <typename Table>
Table* GetTable(const std::string& typeName) {
  std::unique_ptr<Table>& table = Tables<Table>()[typeName];
  if (!table) table = std::make_unique<Table>();
  return table.get();
}

template <typename Table>
const Table* FindTable(const std::string& typeName) {
  auto found = Tables<Table>().find(typeName);
  return found == Tables<Table>().end() ? nullptr : found->second.get();
}

}  // namespace

// Alphabetical but for RichTextBox before RadioButton.
const char* const UIControlManager::kControlTypeNames[kControlTypeCount] = {
    "ArmatureUI", "BrushElement", "Button", "CapabilityTable", "CheckBox", "CombinedElement", "ComboBox",
    "CoolingButton", "Desktop", "EffectProgressBar", "HScrollBar", "HScrollText", "IconGrid", "ImageElement",
    "ItemCell", "Label", "ListView", "MapControl", "MemoryAddressData", "Menu", "MenuItem", "NormalTooltip",
    "NormalTooltipContainer", "Panel", "PopupMenu", "ProgressBar", "RadarMapControl", "RichTextBox",
    "RadioButton", "ScaleButton", "ScriptAddressData", "ScrollablePanel", "ScrolledContainer", "ScrollLottery",
    "SimpleTooltip", "SpriteUI", "StackPanel", "TabControl", "TabElement", "TabPage", "TextBox", "TextElement",
    "Tooltip", "TouchScrollPanel", "TouchTail", "TrackBar", "TreeView", "TreeViewItem", "UserControl",
    "VScrollBar", "WrapPanel",
};

UIControlManager::UIControlManager() {
  UIVisualProperty::BindOperations();
  UIControlProperty::BindOperations();
  for (const char* typeName : kControlTypeNames) {
    RegisterProperties(typeName);
    RegisterEvents(typeName);
  }
  RegisterEvents("StoryboardInstance");
}

UIControlManager::~UIControlManager() {
  Tables<UIPropertyTable>().clear();
  Tables<UIEventTable>().clear();
}

UIControl* UIControlManager::CreateControl(const std::string& typeName) const {
  auto found = m_Factories.find(typeName);
  if (found == m_Factories.end()) return nullptr;
  UIControl* control = found->second();
  if (control) control->AttachClassTables();
  return control;
}

UIControl* UIControlManager::FindControl(const std::string& uid) const {
  auto found = m_Controls.find(uid);
  return found == m_Controls.end() ? nullptr : found->second;
}

bool UIControlManager::ChangeControlUID(const std::string& newUID, UIControl* control, const std::string& oldUID) {
  if (!oldUID.empty()) {
    auto found = m_Controls.find(oldUID);
    if (found != m_Controls.end()) {
      if (found->second != control)
        CORVANE_THROW_AT(kUIDMismatchLine, std::string(kUIDMismatch) + oldUID + kUIDMismatchName +
                                               (control ? control->GetName() : std::string()));
      m_Controls.erase(found);
    }
  }
  if (control && !newUID.empty()) {
    if (m_Controls.count(newUID)) CORVANE_THROW_AT(kUIDTakenLine, kUIDTaken + newUID);
    m_Controls.emplace(newUID, control);
  }
  return true;
}

bool UIControlManager::RegisterFactory(const std::string& typeName, Factory factory) {
  if (!factory) return false;
  return m_Factories.emplace(typeName, factory).second;
}

UIPropertyTable* UIControlManager::GetPropertyTable(const std::string& typeName) {
  return GetTable<UIPropertyTable>(typeName);
}

UIEventTable* UIControlManager::GetEventTable(const std::string& typeName) { return GetTable<UIEventTable>(typeName); }

const UIPropertyTable* UIControlManager::FindPropertyTable(const std::string& typeName) {
  return FindTable<UIPropertyTable>(typeName);
}

const UIEventTable* UIControlManager::FindEventTable(const std::string& typeName) {
  return FindTable<UIEventTable>(typeName);
}

void UIControlManager::RegisterProperties(const std::string& typeName, UIPropertyTable* table) {
  const ClassRegistration* c = FindClass(typeName);
  if (!c) return;
  if (!table) table = GetPropertyTable(typeName);
  for (; c; c = c->base ? FindClass(c->base) : nullptr) {
    if (!c->propertyOwner) continue;
    for (size_t i = 0, n = UIPropertyCatalogue::Count(); i < n; ++i) {
      BoundUIProperty& property = UIPropertyCatalogue::At(i);
      if (std::strcmp(property.GetOwner(), c->propertyOwner) != 0) continue;
      if (c->notRegistered && std::strcmp(property.GetName(), c->notRegistered) == 0) continue;
      UIPropertySet::RegisterProperty(&property, table);
    }
  }
}

void UIControlManager::RegisterEvents(const std::string& typeName, UIEventTable* table) {
  const ClassRegistration* c = FindClass(typeName);
  if (!c) return;
  if (!table) table = GetEventTable(typeName);
  for (; c; c = c->base ? FindClass(c->base) : nullptr) {
    if (!c->events) continue;
    for (const int* row = c->events; *row; ++row) UIEventSet::AddEvent(UIEventCatalogue::At(size_t(*row - 1)), table);
  }
}

}  // namespace Glimmet
