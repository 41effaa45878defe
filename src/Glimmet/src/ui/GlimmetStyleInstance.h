// One style applied to one control, and the manager that applies and
// cancels them. A control's Style property is the caller: setting it
// cancels the control's instance and asks the manager for a new one.
//
// Applying sets the style's values on the control, creates the extra
// controls it names (in front of the control's other children) and watches
// the properties its trigger conditions read; a change of one of those
// evaluates every trigger and runs the setters of those whose conditions
// hold. Nothing is evaluated at apply time, and each condition is its own
// observer entry: k conditions on one property evaluate k times per change.
//
// Lifetimes: an instance holds its style (a style taken out of the group
// while in use goes with its last instance) and each child it watches. It
// does not hold the styled control, whose destruction should cancel it
// first; should the control go without that, the instance watches its life
// and from then on touches neither the control nor the observers that went
// with it. Instances are owned by the manager. Main thread only.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"
#include "GlimmetUIProperty.h"
#include "GlimmetUIServices.h"

namespace Glimmet {

class Style;
class UIControl;
class Visual;

class StyleInstance : public Corvane::MemoryObject {
 public:
  // Styles applying styles (a setter of "Style", values that restyle a
  // child) nest; deeper than this is refused with Exception instead of
  // exhausting the stack.
  static constexpr int kMaxNesting = 32;

  StyleInstance(UIControl* control, Style* style);
  // An instance of a style it does not hold: it applies nothing.
  StyleInstance(UIControl* control, const std::string& styleName);
  ~StyleInstance() override;
  StyleInstance(const StyleInstance&) = delete;
  StyleInstance& operator=(const StyleInstance&) = delete;

  // Sets the values, creates the children, registers the observers. False
  // when a target names no control type (the later targets and the
  // watching are skipped). A condition whose source is no child of the
  // control throws Exception; so does nesting deeper than kMaxNesting.
  bool Apply();
  // Removes exactly the observers Apply registered and the controls it
  // created. Values set stay. Never throws.
  void Cancel();
  // The observer: evaluates every trigger (the arguments are not read).
  void OnTrigger(UIPropertySet* sender, UIProperty* property);

  // The styled control; null once cancelled or destroyed. Not held.
  UIControl* GetTarget() const;
  Style* GetStyle() const { return m_Style.Get(); }
  const std::string& GetStyleName() const { return m_StyleName; }
  const std::vector<Corvane::RefPointer<Visual>>& GetCreatedControls() const { return m_CreatedControls; }

 private:
  friend class StyleInstanceManager;

  // One observer entry: the source (held unless it is the styled control)
  // and the descriptor it was registered under.
  struct Watch {
    UIPropertySet* source;
    Corvane::RefPointer<Corvane::RefObject> hold;
    const UIProperty* property;
  };

  // Counts the calls of Apply and OnTrigger running on this instance and
  // the nesting of all instances together.
  class Running;

  // A condition's source or a setter's target as Apply found it: the styled
  // control itself, with the property's descriptor in the control's class
  // table (null when the class has no such property), or a child resolved
  // by name at each evaluation.
  struct Slot {
    bool onThis;
    const UIProperty* property;
  };

  // "This" is the control; any other name its direct child control of that
  // name, or null.
  UIControl* Resolve(const std::string& name) const;
  // The slots of the style's triggers: per trigger its conditions' then its
  // setters' in order. Made by Apply; empty (every name looked up at each
  // evaluation) while the control has no class table yet.
  void MakeSlots();
  // Sets a value through the object's class table; an unknown name is
  // skipped, and it or a value that does not read is warned of.
  static void SetValue(UIPropertySet* object, const std::string& property, const std::string& value);
  void RemoveObservers();
  void RemoveCreatedControls();

  UIControl* m_Control;
  // Dead once the control is destroyed; null without a control.
  Corvane::LifetimeWatch* m_ControlWatch;
  Corvane::RefPointer<Style> m_Style;
  std::string m_StyleName;
  std::vector<Corvane::RefPointer<Visual>> m_CreatedControls;
  UIPropertySet::ObserverList m_Observer;
  std::vector<Watch> m_Watches;
  std::vector<Slot> m_Slots;
  // The class table the slots' descriptors come from.
  const UIPropertyTable* m_SlotTable = nullptr;
  // Calls of Apply and OnTrigger on the stack: the manager then defers the
  // delete to the outermost one.
  int m_Running = 0;
  bool m_DeletePending = false;

  static inline int ms_Nesting = 0;
};

class StyleInstanceManager : public Corvane::Singleton<StyleInstanceManager>,
                             public Corvane::MemoryObject,
                             public UIStyleApplier {
 public:
  // Its own, not the UIStyleApplier it answers as.
  using Corvane::Singleton<StyleInstanceManager>::Instance;

  StyleInstanceManager() = default;
  // Clears.
  ~StyleInstanceManager() override;

  // Applies the named style to the control and registers the instance;
  // null for an empty name, a name no style has or no control. A control of
  // a class the style does not fit throws "the style is for another class of control"; an Apply
  // that throws takes its observers and children back, deletes the instance
  // and rethrows.
  StyleInstance* ApplyStyle(UIControl* control, const std::string& name) override;
  // Cancels, unregisters and deletes the instance (after the trigger
  // evaluation that cancels it, when one does); nothing for null. An
  // instance the manager does not hold throws "no such style instance to cancel".
  void CancelStyle(StyleInstance* instance) override;
  // Cancels and deletes every instance.
  void Clear();

  bool HasInstance(const StyleInstance* instance) const {
    return m_Instances.count(const_cast<StyleInstance*>(instance)) > 0;
  }
  size_t GetInstanceCount() const { return m_Instances.size(); }

 protected:
  // Registers an instance the manager now owns.
  void AddInstance(StyleInstance* instance) { m_Instances.insert(instance); }

 private:
  // Deletes now, or when the instance's running calls end.
  static void Dispose(StyleInstance* instance);

  std::set<StyleInstance*> m_Instances;
};

}  // namespace Glimmet
