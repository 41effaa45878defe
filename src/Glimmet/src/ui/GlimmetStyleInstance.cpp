#include "GlimmetStyleInstance.h"

#include <iostream>

#include "CorvaneException.h"
#include "CorvaneWarning.h"
#include "GlimmetStyle.h"
#include "GlimmetStyleManager.h"
#include "GlimmetUIClassRegistry.h"
#include "GlimmetUIControl.h"
#include "ScriptFailureHold.h"

namespace Glimmet {

namespace {

const char kTypeMismatch[] = "the style is for another class of control";
const char kNoInstance[] = "no such style instance to cancel";
const char kMissingChild[] = "the style's child control ";
const char kMissingChildEnd[] = " is gone";
const char kTooDeep[] = "styles applied within styles too deeply: stopped at ";

}  // namespace

class StyleInstance::Running {
 public:
  explicit Running(StyleInstance* instance) : m_Instance(instance) {
    if (ms_Nesting >= kMaxNesting) CORVANE_THROW(kTooDeep + instance->m_StyleName);
    ++ms_Nesting;
    ++instance->m_Running;
  }
  // The last call running on an instance the manager let go deletes it.
  ~Running() {
    --ms_Nesting;
    if (--m_Instance->m_Running == 0 && m_Instance->m_DeletePending) delete m_Instance;
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  StyleInstance* m_Instance;
};

StyleInstance::StyleInstance(UIControl* control, Style* style)
    : m_Control(control),
      m_ControlWatch(control ? control->WatchLifetime() : nullptr),
      m_Style(style),
      m_StyleName(style ? style->GetName() : std::string()),
      m_Observer{UIPropertySet::Observer(this, &StyleInstance::OnTrigger)} {}

StyleInstance::StyleInstance(UIControl* control, const std::string& styleName)
    : m_Control(control),
      m_ControlWatch(control ? control->WatchLifetime() : nullptr),
      m_StyleName(styleName),
      m_Observer{UIPropertySet::Observer(this, &StyleInstance::OnTrigger)} {}

StyleInstance::~StyleInstance() {
  if (m_ControlWatch) m_ControlWatch->ReleaseHolder();
}

UIControl* StyleInstance::GetTarget() const {
  return m_Control && m_ControlWatch->IsAlive() ? m_Control : nullptr;
}

UIControl* StyleInstance::Resolve(const std::string& name) const {
  UIControl* control = GetTarget();
  if (!control) return nullptr;
  if (name == kStyleThis) return control;
  return control->GetLogicChildByName(name);
}

void StyleInstance::MakeSlots() {
  m_Slots.clear();
  m_SlotTable = m_Control->GetPropertyTable();
  if (!m_SlotTable) return;
  auto slot = [&](const std::string& name, const std::string& property) {
    const bool onThis = name == kStyleThis;
    return Slot{onThis, onThis ? m_Control->FindProperty(property) : nullptr};
  };
  for (const StyleTrigger& trigger : m_Style->GetTriggers()) {
    for (const StyleCondition& condition : trigger.conditions)
      m_Slots.push_back(slot(condition.sourceName, condition.property));
    for (const StyleSetter& setter : trigger.setters) m_Slots.push_back(slot(setter.targetName, setter.property));
  }
}

void StyleInstance::SetValue(UIPropertySet* object, const std::string& property, const std::string& value) {
  const UIProperty* descriptor = object->FindProperty(property);
  if (!descriptor) {
    object->WarnNoProperty(property);
    return;
  }
  // A number that is none is not set (the value stays); a text that does
  // not read whole is set as it reads. Both are named.
  std::string form;
  if (!descriptor->Refuses(value, &form)) {
    descriptor->Set(object, value);
    if (descriptor->Reads(value, &form)) return;
  }
  const char* owner = object->GetTypeNameForMessages();
  Corvane::Warnings::WriteOnce(property + "=\"" + value + "\" in " + (owner ? owner : "the control") + " is not " + form);
}

bool StyleInstance::Apply() {
  if (!GetTarget() || !m_Style) return false;
  Running running(this);
  const Style& style = *m_Style;
  for (const StyleTarget& target : style.GetTargets()) {
    // A class or a property that is not there is named where the style
    // file has it.
    const Corvane::WarningPlace place(target.place);
    if (target.name == kStyleThis) {
      for (const auto& value : target.properties) {
        SetValue(m_Control, value.first, value.second);
        // A value that cancelled this instance or freed the control ends
        // the apply.
        if (!GetTarget()) return false;
      }
      continue;
    }
    const UIClassRegistry* registry = UIClassRegistry::Instance();
    Corvane::RefPointer<UIControl> created(registry ? registry->CreateControl(target.name) : nullptr);
    if (!created) return false;
    for (const auto& value : target.properties) SetValue(created.Get(), value.first, value.second);
    if (!GetTarget()) return false;
    m_CreatedControls.emplace_back(created.Get());
    m_Control->AddChild(created.Get(), true);
  }
  MakeSlots();
  for (const StyleTrigger& trigger : style.GetTriggers()) {
    for (const StyleCondition& condition : trigger.conditions) {
      UIControl* source = Resolve(condition.sourceName);
      if (!source) CORVANE_THROW(kMissingChild + condition.sourceName + kMissingChildEnd);
      const UIProperty* property = source->FindProperty(condition.property);
      if (!property) continue;
      Watch watch{source, nullptr, property};
      // A child may be renamed or dropped while watched: it is held so that
      // its observer can always be taken back.
      if (source != m_Control) watch.hold = source;
      m_Watches.push_back(std::move(watch));
      source->AddPropertyObserver(*property, m_Observer);
    }
  }
  return true;
}

void StyleInstance::OnTrigger(UIPropertySet* sender, UIProperty* property) {
  (void)sender;
  (void)property;
  if (!GetTarget() || !m_Style) return;
  Running running(this);
  // A setter whose handlers fail leaves the later ones applied; its failure
  // goes on once the trigger is done.
  Script::FailureHold failures;
  // Held: a setter may take the style out of the group.
  Corvane::RefPointer<Style> style(m_Style);
  // The slots stand for the descriptors the names would find: while the
  // control keeps the class table they came from.
  const bool slotted = m_SlotTable && m_Control->GetPropertyTable() == m_SlotTable;
  size_t next = 0;
  for (const StyleTrigger& trigger : style->GetTriggers()) {
    const size_t count = trigger.conditions.size() + trigger.setters.size();
    const Slot* slots = slotted && next + count <= m_Slots.size() ? m_Slots.data() + next : nullptr;
    next += count;
    bool holds = true;
    for (size_t i = 0; i < trigger.conditions.size() && holds; ++i) {
      const StyleCondition& condition = trigger.conditions[i];
      if (slots && slots[i].onThis) {
        const UIProperty* property = slots[i].property;
        holds = (property ? property->Get(m_Control) : std::string()) == condition.value;
        continue;
      }
      UIControl* source = Resolve(condition.sourceName);
      if (!source) CORVANE_THROW(kMissingChild + condition.sourceName + kMissingChildEnd);
      // A property the source lacks reads as empty text and never holds:
      // triggers run at every change of their sources, so it goes unsaid.
      const UIProperty* read = source->FindProperty(condition.property);
      holds = (read ? read->Get(source) : std::string()) == condition.value;
    }
    if (!holds) continue;
    for (size_t i = 0; i < trigger.setters.size(); ++i) {
      const StyleSetter& setter = trigger.setters[i];
      const Slot* slot = slots ? &slots[trigger.conditions.size() + i] : nullptr;
      failures.Run([&] {
        if (slot && slot->onThis) {
          if (slot->property) slot->property->Set(m_Control, setter.value);
        } else {
          UIControl* target = Resolve(setter.targetName);
          if (!target) CORVANE_THROW(kMissingChild + setter.targetName + kMissingChildEnd);
          SetValue(target, setter.property, setter.value);
        }
      });
      // A setter that cancelled this instance or freed the control ends the
      // evaluation.
      if (!GetTarget()) return;
    }
  }
}

void StyleInstance::Cancel() {
  RemoveObservers();
  RemoveCreatedControls();
  // Clearing the manager must not leave the control with a deleted instance.
  if (UIControl* control = GetTarget()) control->ForgetStyleInstance(this);
  m_Control = nullptr;
}

void StyleInstance::RemoveObservers() {
  std::vector<Watch> watches;
  watches.swap(m_Watches);
  // The control's own observers went with it.
  const bool controlAlive = GetTarget() != nullptr;
  for (const Watch& watch : watches)
    if (watch.hold || controlAlive) watch.source->RemovePropertyObserver(*watch.property, m_Observer);
}

void StyleInstance::RemoveCreatedControls() {
  std::vector<Corvane::RefPointer<Visual>> created;
  created.swap(m_CreatedControls);
  UIControl* control = GetTarget();
  if (!control) return;
  for (const auto& child : created)
    if (control->IsVisualChild(child.Get())) control->RemoveChild(child.Get());
}

StyleInstanceManager::~StyleInstanceManager() { Clear(); }

StyleInstance* StyleInstanceManager::ApplyStyle(UIControl* control, const std::string& name) {
  if (name.empty() || !control) return nullptr;
  StyleManager* styles = StyleManager::Instance();
  Style* style = styles ? styles->FindStyle(name) : nullptr;
  if (!style) return nullptr;
  if (!control->IsKindOf(style->GetTargetType())) CORVANE_THROW(kTypeMismatch);
  StyleInstance* instance = new StyleInstance(control, style);
  try {
    instance->Apply();
  } catch (...) {
    instance->Cancel();
    Dispose(instance);
    throw;
  }
  // A value of "Style" on the control applied another style to it while
  // this one applied: the control keeps this one, so the other goes.
  std::vector<StyleInstance*> displaced;
  for (StyleInstance* other : m_Instances)
    if (other->GetTarget() == control) displaced.push_back(other);
  for (StyleInstance* other : displaced) CancelStyle(other);
  AddInstance(instance);
  return instance;
}

void StyleInstanceManager::CancelStyle(StyleInstance* instance) {
  if (!instance) return;
  if (m_Instances.erase(instance) == 0) CORVANE_THROW(kNoInstance);
  instance->Cancel();
  Dispose(instance);
}

void StyleInstanceManager::Clear() {
  std::set<StyleInstance*> instances;
  instances.swap(m_Instances);
  for (StyleInstance* instance : instances) {
    instance->Cancel();
    Dispose(instance);
  }
}

void StyleInstanceManager::Dispose(StyleInstance* instance) {
  if (instance->m_Running > 0) instance->m_DeletePending = true;
  else delete instance;
}

}  // namespace Glimmet
