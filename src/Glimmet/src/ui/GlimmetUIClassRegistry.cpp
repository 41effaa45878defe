/*
 * Turns a class name into a chain of registrations and, from it, into property and event tables,
 * controls and their ids. A fixed list of classes, joined at run time by those RegisterClass adds,
 * gives each name its base and owner texts; the two registration walks follow the bases and copy
 * matching catalogue entries into a table. The tables, their lookup by type and the added classes
 * are process-wide statics, while factories and ids belong to one registry object. Its destructor
 * clears those statics in a fixed order, so that a later registry starts with none of them.
 */
#include "GlimmetUIClassRegistry.h"

#include <cstring>
#include <deque>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "CorvaneException.h"
#include "GlimmetUICatalogue.h"

// The id registry's refusals name the control manager's source: scripts and
// logs know them by it.
#undef CORVANE_SOURCE_NAME
#define CORVANE_SOURCE_NAME "GlimmetControlManager"

namespace Glimmet {

namespace {

// The id registry's two refusals, with the lines scripts and logs know them by.
const char* const kUIDMismatch = "a control's UID changes from one it does not have: the UID ";
// Stands between the old id and the control's name: for old id "shop" and a control named "Bag"
// the message ends with "the UID shop belongs to another control than Bag".
const char* const kUIDMismatchName = " belongs to another control than ";
constexpr int kUIDMismatchLine = 298;
const char* const kUIDTaken = "a control takes a UID another control has: ";
constexpr int kUIDTakenLine = 313;

// One class of the user interface and what its registration adds, before
// its base's: the catalogue rows of `propertyOwner` (all of them but
// `notRegistered`), and the events of `eventOwner` with the events named in
// `moreEvents` (qualified names, ending with null).
struct ClassRegistration {
  // Compared character by character, case included; it is also the key of the class's tables.
  const char* typeName;
  // Null ends the chain. The text has to match another entry's typeName, since the walk also
  // stops, without a word, at a base that FindClass does not know.
  const char* base;
  // May differ from typeName: ComboBox finds its rows under "Combobox". Null means that the class
  // adds no rows of its own, not that the chain ends.
  const char* propertyOwner;
  const char* notRegistered;
  // Matched apart from propertyOwner and not always spelled like it: the same ComboBox entry has
  // "ComboBox" here.
  const char* eventOwner;
  const char* const* moreEvents;
};

// UIControl's table holds Visual's two events: Visual registers none.
const char* const kVisualEvents[] = {"Visual::LoadedEvent", "Visual::MovedEvent", nullptr};
// The item's selection event is the tree's: an item reaches it by bubbling.
const char* const kTreeViewItemEvents[] = {"TreeViewItem::SelectedChangEvent", nullptr};
// A menu answers Button's click event too.
const char* const kButtonClickEvent[] = {"Button::ClickEvent", nullptr};

// The owner texts "Combobox" and "Menu" are those of the rows (and of the
// ids); MouseCursor's HotPoint and HScrollText's Alignment are registered
// nowhere: their setters notify under them, but no name reaches them.
const ClassRegistration kClasses[] = {
    {"Visual", nullptr, "Visual", nullptr, nullptr, nullptr},
    {"UIControl", "Visual", "UIControl", nullptr, "UIControl", kVisualEvents},
    {"Desktop", "UIControl", "Desktop", nullptr, "Desktop", nullptr},
    {"TextElement", "UIControl", "TextElement", nullptr, nullptr, nullptr},
    {"MemoryAddressData", "TextElement", "MemoryAddressData", nullptr, nullptr, nullptr},
    {"ScriptAddressData", "TextElement", "ScriptAddressData", nullptr, nullptr, nullptr},
    {"ImageElement", "UIControl", "ImageElement", nullptr, nullptr, nullptr},
    {"CombinedElement", "UIControl", "CombinedElement", nullptr, nullptr, nullptr},
    {"Label", "UIControl", "Label", nullptr, "Label", nullptr},
    {"Button", "Label", "Button", nullptr, "Button", nullptr},
    {"CoolingButton", "Button", "CoolingButton", nullptr, nullptr, nullptr},
    {"ScaleButton", "Button", "ScaleButton", nullptr, nullptr, nullptr},
    {"MenuItem", "Button", "MenuItem", nullptr, nullptr, nullptr},
    {"CheckBox", "Label", "CheckBox", nullptr, "CheckBox", nullptr},
    {"TextBox", "Label", "TextBox", nullptr, "TextBox", nullptr},
    {"ProgressBar", "Label", "ProgressBar", nullptr, "ProgressBar", nullptr},
    {"EffectProgressBar", "ProgressBar", "EffectProgressBar", nullptr, nullptr, nullptr},
    {"CapabilityTable", "UIControl", "CapabilityTable", nullptr, nullptr, nullptr},
    {"ComboBox", "UIControl", "Combobox", nullptr, "ComboBox", nullptr},
    {"HScrollText", "UIControl", "HScrollText", "Alignment", nullptr, nullptr},
    {"ItemCell", "UIControl", "ItemCell", nullptr, "ItemCell", nullptr},
    {"ListView", "UIControl", "ListView", nullptr, "ListView", nullptr},
    {"MapControl", "UIControl", "MapControl", nullptr, nullptr, nullptr},
    {"RadarMapControl", "UIControl", "RadarMapControl", nullptr, nullptr, nullptr},
    {"RadioButton", "UIControl", "RadioButton", nullptr, "RadioButton", nullptr},
    {"ScrollLottery", "UIControl", "ScrollLottery", nullptr, "ScrollLottery", nullptr},
    {"TabControl", "UIControl", "TabControl", nullptr, "TabControl", nullptr},
    {"TouchScrollPanel", "UIControl", "TouchScrollPanel", nullptr, nullptr, nullptr},
    {"TrackBar", "UIControl", "TrackBar", nullptr, "TrackBar", nullptr},
    {"TreeView", "UIControl", "TreeView", nullptr, "TreeView", kTreeViewItemEvents},
    {"TreeViewItem", "UIControl", "TreeViewItem", nullptr, nullptr, nullptr},
    {"ScrollBar", "UIControl", "ScrollBar", nullptr, "ScrollBar", nullptr},
    {"Container", "UIControl", "Container", nullptr, nullptr, nullptr},
    {"RichTextBox", "TouchScrollPanel", "RichTextBox", nullptr, nullptr, nullptr},
    {"Panel", "Container", nullptr, nullptr, nullptr, nullptr},
    {"IconGrid", "Panel", "IconGrid", nullptr, nullptr, nullptr},
    {"ScrollablePanel", "Panel", "ScrollablePanel", nullptr, nullptr, nullptr},
    {"StackPanel", "Panel", "StackPanel", nullptr, nullptr, nullptr},
    {"WrapPanel", "Panel", "WrapPanel", nullptr, nullptr, nullptr},
    {"Tooltip", "Panel", "Tooltip", nullptr, "Tooltip", nullptr},
    {"MenuBase", "Panel", "Menu", nullptr, "MenuBase", kButtonClickEvent},
    {"TabPage", "ScrollablePanel", "TabPage", nullptr, nullptr, nullptr},
    {"NormalTooltip", "Tooltip", "NormalTooltip", nullptr, nullptr, nullptr},
    {"NormalTooltipContainer", "Tooltip", "NormalTooltipContainer", nullptr, nullptr, nullptr},
    {"SimpleTooltip", "NormalTooltip", "SimpleTooltip", nullptr, nullptr, nullptr},
    {"PopupMenu", "MenuBase", "PopupMenu", nullptr, nullptr, nullptr},
    {"Menu", "MenuBase", nullptr, nullptr, nullptr, nullptr},
    {"HScrollBar", "ScrollBar", nullptr, nullptr, nullptr, nullptr},
    {"VScrollBar", "ScrollBar", nullptr, nullptr, nullptr, nullptr},
    {"ArmatureUI", "UIControl", nullptr, nullptr, nullptr, nullptr},
    {"BrushElement", "UIControl", nullptr, nullptr, nullptr, nullptr},
    {"ScrolledContainer", "UIControl", nullptr, nullptr, nullptr, nullptr},
    {"SpriteUI", "UIControl", nullptr, nullptr, nullptr, nullptr},
    {"TabElement", "UIControl", nullptr, nullptr, nullptr, nullptr},
    {"TouchTail", "UIControl", nullptr, nullptr, nullptr, nullptr},
    {"UserControl", "UIControl", nullptr, nullptr, nullptr, nullptr},
    {"StoryboardInstance", nullptr, nullptr, nullptr, "StoryboardInstance", nullptr},
};

// The classes new to the table (controls of new names), while the registry
// that took them lives.
std::deque<ClassRegistration>& AddedClasses() {
  // A deque, because FindClass hands out pointers to its entries, and push_back on a deque leaves
  // those valid.
  static std::deque<ClassRegistration> added;
  return added;
}

// The fixed list is searched first, so an added class could not replace one of its entries.
// RegisterClass adds a name only when this returns null, which also keeps the added names unique.
const ClassRegistration* FindClass(const std::string& typeName) {
  for (const ClassRegistration& c : kClasses)
    if (typeName == c.typeName) return &c;
  for (const ClassRegistration& c : AddedClasses())
    if (typeName == c.typeName) return &c;
  return nullptr;
}

// The table sits behind a unique_ptr so that it can move to the retired list without changing its
// address.
template <typename Table>
using TableMap = std::map<std::string, std::unique_ptr<Table>, std::less<>>;

// Each table type gets a static map of its own, so property and event tables of one class name do
// not meet. Being made at first use, the map is ready whenever a caller first asks.
template <typename Table>
TableMap<Table>& Tables() {
  static TableMap<Table> tables;
  return tables;
}

// The tables already found for a class type (its name's table).
template <typename Table>
std::unordered_map<const Corvane::ClassType*, Table*>& TablesByType() {
  static std::unordered_map<const Corvane::ClassType*, Table*> tables;
  return tables;
}

// Tables of a manager that is gone, emptied: elements made under it still
// point at them.
template <typename Table>
std::vector<std::unique_ptr<Table>>& RetiredTables() {
  static std::vector<std::unique_ptr<Table>> retired;
  return retired;
}

template <typename Table>
void RetireTables() {
  // The table object is overwritten in place before it moves: elements hold its address, and they
  // must find it empty, with no pointer left to a descriptor that is about to be dropped.
  for (auto& entry : Tables<Table>()) {
    *entry.second = Table();
    RetiredTables<Table>().push_back(std::move(entry.second));
  }
  Tables<Table>().clear();
  // Left filled, this map would give the next registry's controls the retired, empty tables.
  TablesByType<Table>().clear();
}

template <typename Table>
Table* GetTable(const std::string& typeName) {
  // The subscript inserts a null pointer for a new name, which the next line fills; later calls
  // find the table there.
  std::unique_ptr<Table>& table = Tables<Table>()[typeName];
  if (!table) table = std::make_unique<Table>();
  return table.get();
}

template <typename Table>
Table* GetTable(const Corvane::ClassType* type) {
  // The reference stays good through the call below, which inserts into the map by name and not
  // into this one.
  Table*& table = TablesByType<Table>()[type];
  if (!table) table = GetTable<Table>(std::string(type->GetTypeName()));
  return table;
}

template <typename Table>
const Table* FindTable(const std::string& typeName) {
  auto found = Tables<Table>().find(typeName);
  return found == Tables<Table>().end() ? nullptr : found->second.get();
}

}  // namespace

// The attach function and the template lookup are called without a test, so both must be set; only
// the fallback may be empty.
UIClassRegistry::UIClassRegistry(AttachTables attach, Fallback fallback, TemplateLookup findTemplate)
    : m_AttachTables(attach), m_Fallback(std::move(fallback)), m_FindTemplate(std::move(findTemplate)) {}

// The order matters. Tables are emptied while the descriptors they point to still exist, then the
// declarations let go of their handles, and only then does the catalogue drop the brought rows and
// events.
UIClassRegistry::~UIClassRegistry() {
  RetireTables<UIPropertyTable>();
  RetireTables<UIEventTable>();
  AddedClasses().clear();
  for (UIDeclaration* declaration : m_Bringing) declaration->Unbind();
  UIPropertyCatalogue::DropBrought();
  UIEventCatalogue::DropBrought();
}

// Takes the entry by reference because the attach function writes the tables it found into it,
// which spares later makes the search. A factory that returns null passes through with nothing
// attached.
UIControl* UIClassRegistry::Make(FactoryEntry& entry) const {
  UIControl* control = entry.make();
  if (control) m_AttachTables(control, entry.tables);
  return control;
}

UIControl* UIClassRegistry::CreateControl(const Corvane::ClassType* type) const {
  if (!type) return nullptr;
  auto known = m_FactoriesByType.find(type);
  if (known != m_FactoriesByType.end()) return Make(*known->second);
  // Its name's factory, found by name the first time: entries stay where
  // they are until the registry goes.
  const auto found = m_Factories.find(type->GetTypeName());
  // Goes on by name to reach the fallback. Nothing is remembered for the type, so a factory
  // registered later is found at the next call.
  if (found == m_Factories.end()) return CreateControl(type->GetTypeName());
  // Keeping the address is sound because an unordered_map does not move its elements when it
  // grows.
  m_FactoriesByType.emplace(type, &found->second);
  return Make(found->second);
}

UIControl* UIClassRegistry::CreateControl(const std::string& typeName) const {
  auto found = m_Factories.find(typeName);
  if (found != m_Factories.end()) return Make(found->second);
  // The fallback's control is returned as it comes: this path does not call the attach function.
  return m_Fallback ? m_Fallback(typeName) : nullptr;
}

bool UIClassRegistry::RegisterFactory(const std::string& typeName, Factory factory) {
  if (!factory) return false;
  // emplace leaves an existing entry alone, and its second value tells whether the name was new.
  return m_Factories.emplace(typeName, FactoryEntry{factory, {}}).second;
}

void UIClassRegistry::RegisterClass(const ClassEntry& entry) {
  if (entry.declaration) entry.declaration->Bind();
  // Remembered for the destructor, which must unbind these before their rows go.
  if (entry.declaration && entry.declaration->Brings()) m_Bringing.push_back(entry.declaration);
  // Asked before the class is added, since afterwards FindClass would know it. An entry without a
  // class type is not added to the list and gets at most a factory.
  const bool isNew = entry.type && !FindClass(entry.typeName);
  if (isNew) {
    // Climbs to the nearest known ancestor. If a new class derives from an unregistered one that
    // derives from Button, its base becomes "Button" and the middle class's rows are not reached;
    // so a new base has to be registered before the classes built on it. With no known ancestor
    // the chain is the class alone.
    const Corvane::ClassType* base = entry.type->GetParent();
    while (base && !FindClass(base->GetTypeName())) base = base->GetParent();
    const char* owner = entry.declaration ? entry.declaration->GetOwner() : nullptr;
    // Only pointers are stored: the type names and the owner text must live as long as the entry.
    // One owner text serves for both rows and events.
    AddedClasses().push_back({entry.typeName, base ? base->GetTypeName() : nullptr, owner, nullptr, owner, nullptr});
  }
  if (entry.factory) RegisterFactory(entry.typeName, entry.factory);
  // A new class without a factory gets no tables here, yet its rows still reach derived classes
  // through their chains.
  if (isNew && entry.factory) {
    RegisterProperties(entry.typeName);
    RegisterEvents(entry.typeName);
  }
}

UIControl* UIClassRegistry::FindControl(const std::string& uid) const {
  auto found = m_Controls.find(uid);
  return found == m_Controls.end() ? nullptr : found->second;
}

bool UIClassRegistry::ChangeControlUID(const std::string& newUID, UIControl* control, const std::string& oldUID,
                                       const std::string& controlName) {
  // Both refusals come before any change: a refused id leaves the control
  // registered as it was.
  auto old = oldUID.empty() ? m_Controls.end() : m_Controls.find(oldUID);
  // Stored controls are never null, so a null control with a registered old id is refused here
  // too.
  if (old != m_Controls.end() && old->second != control)
    CORVANE_THROW_AT(kUIDMismatchLine, std::string(kUIDMismatch) + oldUID + kUIDMismatchName + controlName);
  const bool registers = control && !newUID.empty();
  if (registers) {
    auto taken = m_Controls.find(newUID);
    // A control asking for the id it already holds passes; its entry is then erased and written
    // again. If A, known as "a", asks for B's "b", this throws and A can still be found under "a".
    if (taken != m_Controls.end() && taken->second != control) CORVANE_THROW_AT(kUIDTakenLine, kUIDTaken + newUID);
  }
  if (old != m_Controls.end()) m_Controls.erase(old);
  if (registers) m_Controls[newUID] = control;
  return true;
}

UIPropertyTable* UIClassRegistry::GetPropertyTable(const std::string& typeName) {
  return GetTable<UIPropertyTable>(typeName);
}

UIEventTable* UIClassRegistry::GetEventTable(const std::string& typeName) { return GetTable<UIEventTable>(typeName); }

UIPropertyTable* UIClassRegistry::GetPropertyTable(const Corvane::ClassType* type) {
  return GetTable<UIPropertyTable>(type);
}

UIEventTable* UIClassRegistry::GetEventTable(const Corvane::ClassType* type) { return GetTable<UIEventTable>(type); }

const UIPropertyTable* UIClassRegistry::FindPropertyTable(const std::string& typeName) {
  return FindTable<UIPropertyTable>(typeName);
}

const UIEventTable* UIClassRegistry::FindEventTable(const std::string& typeName) {
  return FindTable<UIEventTable>(typeName);
}

void UIClassRegistry::RegisterProperties(const std::string& typeName, UIPropertyTable* table) {
  const ClassRegistration* c = FindClass(typeName);
  // Leaves before GetPropertyTable, so an unknown name does not create an empty table.
  if (!c) return;
  if (!table) table = GetPropertyTable(typeName);
  // For MenuItem the walk visits MenuItem, Button, Label, UIControl and Visual. Own rows must come
  // first, because the first descriptor of a name is the one the table keeps.
  for (; c; c = c->base ? FindClass(c->base) : nullptr) {
    // Skips only this level, as the loop still steps to the base: Panel has no owner text, and its
    // walk goes on to Container.
    if (!c->propertyOwner) continue;
    for (size_t i = 0, n = UIPropertyCatalogue::Count(); i < n; ++i) {
      BoundUIProperty& property = UIPropertyCatalogue::At(i);
      if (std::strcmp(property.GetOwner(), c->propertyOwner) != 0) continue;
      if (c->notRegistered && std::strcmp(property.GetName(), c->notRegistered) == 0) continue;
      UIPropertySet::RegisterProperty(&property, table);
    }
  }
}

void UIClassRegistry::RegisterEvents(const std::string& typeName, UIEventTable* table) {
  const ClassRegistration* c = FindClass(typeName);
  if (!c) return;
  if (!table) table = GetEventTable(typeName);
  for (; c; c = c->base ? FindClass(c->base) : nullptr) {
    if (c->eventOwner) {
      for (size_t i = 0, n = UIEventCatalogue::Count(); i < n; ++i) {
        const UIEvent& event = UIEventCatalogue::At(i);
        if (event.GetType() == c->eventOwner) UIEventSet::AddEvent(event, table);
      }
    }
    // Runs even when the class has no event owner. For MenuBase it adds Button::ClickEvent after
    // the MenuBase events and before those of its bases.
    for (const char* const* name = c->moreEvents; name && *name; ++name) {
      const UIEvent* event = UIEventCatalogue::Find(*name);
      // A misspelled name in one of the arrays stops registration here instead of leaving the
      // class without the event.
      if (!event) throw std::logic_error(std::string("no event ") + *name + " in the catalogue");
      UIEventSet::AddEvent(*event, table);
    }
  }
}

}  // namespace Glimmet
