/*
 * Makes user interface controls by type name and owns the templates and desktops they come from
 * and live in. The constructor binds the classes first and fills their tables afterwards; from
 * then on the registry calls back here for a name that no factory makes. CreateFromTemplate then
 * builds a UserControl and loads the stored XML into it, while a set of names in progress stops
 * recursion and pins the template in the map. Removing desktops, one or all, takes them off the
 * list before their controls are let go.
 */
#include "GlimmetControlManager.h"

#include <algorithm>
#include <memory>

#include <tinyxml.h>

#include "CorvaneWarning.h"
#include "GlimmetDelegateList.h"
#include "GlimmetDesktop.h"
#include "GlimmetImageElement.h"
#include "GlimmetMouseCursor.h"
#include "GlimmetStoryboardInstance.h"
#include "GlimmetUIControl.h"
#include "GlimmetUserControl.h"

namespace Glimmet {

namespace {

// The classes of the user interface made by name or bound here: a factory
// for each class made by name, the declaration of each class that keeps
// catalogue rows or raises events of its own.
const UIControlManager::ClassEntry kClassEntries[] = {
    {"Visual", nullptr, &Visual::ms_Declaration},
    {"UIControl", nullptr, &UIControl::ms_Declaration},
    {"Desktop", &UIControlManager::Make<Desktop>, &Desktop::ms_Declaration},
    {"ImageElement", &UIControlManager::Make<ImageElement>, &ImageElement::ms_Declaration},
    {"MouseCursor", nullptr, &MouseCursor::ms_Declaration},
    {"StoryboardInstance", nullptr, &StoryboardInstance::ms_Declaration},
    {"UserControl", &UIControlManager::Make<UserControl>, nullptr},
};

// Marks a template as being made for the scope of its making.
class TemplateInProgress {
 public:
  // The name is in the set from here until the destructor runs, so an early return or an exception
  // in the making also clears it.
  TemplateInProgress(std::set<std::string>& set, const std::string& name) : m_Set(set), m_Name(name) {
    m_Set.insert(m_Name);
  }
  ~TemplateInProgress() { m_Set.erase(m_Name); }
  // A copy would erase the name when it went out of scope, while the making still ran.
  TemplateInProgress(const TemplateInProgress&) = delete;
  TemplateInProgress& operator=(const TemplateInProgress&) = delete;

 private:
  std::set<std::string>& m_Set;
  // An own copy, so that the erasing does not depend on the caller's string.
  const std::string m_Name;
};

// A control just made gets its class tables: found by its class the first
// time, then handed on (a factory makes one class).
void AttachMadeTables(UIControl* control, UIClassRegistry::MadeTables& tables) {
  // The property table alone tells whether this is the first control of the class; the event table
  // is stored in the same step and needs no test of its own.
  if (!tables.properties) {
    control->AttachClassTables();
    tables.properties = control->GetPropertyTable();
    tables.events = control->GetEventTable();
  } else {
    control->SetPropertyTable(tables.properties);
    control->SetEventTable(tables.events);
  }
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

// The callbacks capture this and read m_Templates, which is constructed after m_Registry, so the
// registry may call them only once construction has passed the member list.
UIControlManager::UIControlManager()
    : m_Registry(
          &AttachMadeTables, [this](const std::string& typeName) { return CreateFromTemplate(typeName); },
          [this](const std::string& typeName) -> const UserControlTemplate* {
            auto found = m_Templates.find(typeName);
            return found == m_Templates.end() ? nullptr : &found->second;
          }) {
  // Declarations are bound before the loop below fills the tables.
  for (const ClassEntry& entry : kClassEntries) RegisterClass(entry);
  RegisterControlClasses(*this);
  for (const char* typeName : kControlTypeNames) {
    RegisterProperties(typeName);
    RegisterEvents(typeName);
  }
  // Not among the control type names, so the loop above passes it by; only its events are filled.
  RegisterEvents("StoryboardInstance");
}

// Done in the body, while the registry, the templates and the set of names in progress are all
// still alive.
UIControlManager::~UIControlManager() { DestroyAllDesktops(); }

UIControl* UIControlManager::CreateFromTemplate(const std::string& typeName) const {
  auto pattern = m_Templates.find(typeName);
  if (pattern == m_Templates.end()) {
    WarnNoClass(typeName);
    return nullptr;
  }
  // A template met again inside its own making would never end.
  if (m_TemplatesInProgress.count(typeName)) return nullptr;
  // The iterator stays usable through the making: UnregisterUserControl and DestroyAllDesktops
  // both leave a template in this set alone, and other insertions or erasures in a std::map do not
  // move it. A template A with an A among its children gets null for the inner one.
  const TemplateInProgress making(m_TemplatesInProgress, pattern->first);
  const TiXmlElement* element = pattern->second.element.get();
  auto* control = static_cast<UserControl*>(CreateControl(UserControl::GetStaticClassType()->GetTypeName()));
  if (!control) return nullptr;
  // The control carries the template's name as its type before any property or child is loaded.
  control->SetType(typeName);
  // The template's handlers may take the control and let it go again: a
  // gone one is not handed out.
  return SurvivorOfMaking<UIControl>(control, [&] {
    // Its mistakes are the template file's, wherever it is made.
    const Corvane::WarningPlace place(pattern->second.file);
    control->LoadPropertiesXML(element);
    control->LoadChildNodesXML(element);
  });
}

void UIControlManager::WarnNoClass(const std::string& typeName) const {
  Corvane::NameWarning warning("control class", typeName);
  // Tested first, so that the walk over all factory and template names is made only for a warning
  // that will be written.
  if (!warning.IsDue()) return;
  m_Registry.ForEachFactoryName([&](const std::string& name) { warning.Offer(name); });
  for (const auto& pattern : m_Templates) warning.Offer(pattern.first);
  warning.Write();
}

bool UIControlManager::ChangeControlUID(const std::string& newUID, UIControl* control, const std::string& oldUID) {
  return m_Registry.ChangeControlUID(newUID, control, oldUID, control ? control->GetName() : std::string());
}

bool UIControlManager::RegisterUserControl(const std::string& typeName, TiXmlElement* element,
                                           const std::string& file) {
  // Tested before the element is wrapped: a unique_ptr made for a taken name would delete an
  // element that still belongs to the caller.
  if (!element || m_Templates.count(typeName)) return false;
  m_Templates.emplace(typeName, UserControlTemplate{std::unique_ptr<TiXmlElement>(element), file});
  return true;
}

TiXmlElement* UIControlManager::UnregisterUserControl(const std::string& typeName) {
  auto found = m_Templates.find(typeName);
  // One being made now stays until its making is over.
  if (found == m_Templates.end() || m_TemplatesInProgress.count(typeName)) return nullptr;
  // Released before the entry is erased, or the erasing would delete the element being handed
  // back. The caller owns it from here.
  TiXmlElement* element = found->second.element.release();
  m_Templates.erase(found);
  return element;
}

const TiXmlElement* UIControlManager::FindUserControl(const std::string& typeName) const {
  // The pointer is only lent: it ends with the template's entry.
  auto found = m_Templates.find(typeName);
  return found == m_Templates.end() ? nullptr : found->second.element.get();
}

std::vector<std::string> UIControlManager::GetUserControlTypes() const {
  std::vector<std::string> names;
  names.reserve(m_Templates.size());
  // The map's order makes the list alphabetical by character code.
  for (const auto& entry : m_Templates) names.push_back(entry.first);
  return names;
}

void UIControlManager::AddDesktop(Desktop* desktop) {
  if (desktop) m_Desktops.emplace_back(desktop);
}

bool UIControlManager::RemoveDesktop(Desktop* desktop) {
  auto found = std::find(m_Desktops.begin(), m_Desktops.end(), desktop);
  if (!desktop || found == m_Desktops.end()) return false;
  // The list may hold the last reference, so this one keeps the desktop alive until its controls
  // are released. Only the first entry of a desktop listed twice is removed.
  const Corvane::RefPointer<Desktop> held = *found;
  m_Desktops.erase(found);
  held->ReleaseControlReferences();
  return true;
}

Desktop* UIControlManager::FindDesktop(const std::string& name) const {
  for (const Corvane::RefPointer<Desktop>& desktop : m_Desktops)
    if (desktop->GetName() == name) return desktop.Get();
  return nullptr;
}

Desktop* UIControlManager::GetDesktop(int index) const {
  return index >= 0 && size_t(index) < m_Desktops.size() ? m_Desktops[size_t(index)].Get() : nullptr;
}

void UIControlManager::DestroyAllDesktops() {
  std::vector<Corvane::RefPointer<Desktop>> desktops;
  // Swapped out first, so that code run by the releases finds an empty list and cannot disturb the
  // loop over the local one.
  desktops.swap(m_Desktops);
  for (const Corvane::RefPointer<Desktop>& desktop : desktops) desktop->ReleaseControlReferences();
  desktops.clear();
  // Templates being made now finish with theirs.
  for (auto it = m_Templates.begin(); it != m_Templates.end();)
    it = m_TemplatesInProgress.count(it->first) ? std::next(it) : m_Templates.erase(it);
  // Comes last, after the desktops have let go of their controls and the list's references are
  // dropped.
  m_Registry.ForgetControls();
}

void UIControlManager::SetDesktopsMute(bool mute) {
  // A copy with its own references: a desktop added or removed while the flags are set neither
  // breaks the loop nor frees the one being worked on.
  const std::vector<Corvane::RefPointer<Desktop>> desktops = m_Desktops;
  for (const Corvane::RefPointer<Desktop>& desktop : desktops) {
    desktop->SetEventMuteFlag(mute);
    // The count is read anew on each turn, so a child list that shrinks meanwhile is not overrun.
    for (int i = 0; i < desktop->GetLogicChildrenCount(); ++i)
      if (UIControl* child = desktop->GetLogicChild(i)) child->RecursiveSetMuteChildren(mute);
  }
}

}  // namespace Glimmet
