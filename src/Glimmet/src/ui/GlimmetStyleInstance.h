// One style applied to one control, and the manager that applies and
// cancels them. A control's Style property is the only caller: setting it
// cancels the control's instance and asks the manager for a new one.
//
// Until styles exist there is nothing to apply: the manager makes no
// instance, and the user interface runs without one (Instance() is null).
#pragma once

#include <set>
#include <string>

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"

namespace Glimmet {

class UIControl;

class StyleInstance : public Corvane::MemoryObject {
 public:
  StyleInstance(UIControl* target, const std::string& styleName) : m_pTarget(target), m_StyleName(styleName) {}
  StyleInstance(const StyleInstance&) = delete;
  StyleInstance& operator=(const StyleInstance&) = delete;
  ~StyleInstance() override = default;

  // The control the style was applied to; not held.
  UIControl* GetTarget() const { return m_pTarget; }
  const std::string& GetStyleName() const { return m_StyleName; }

 private:
  UIControl* m_pTarget;
  std::string m_StyleName;
};

class StyleInstanceManager : public Corvane::Singleton<StyleInstanceManager>, public Corvane::MemoryObject {
 public:
  StyleInstanceManager() = default;
  // Deletes the instances still registered.
  ~StyleInstanceManager() override;

  // Applies the named style to the control and registers the instance that
  // does it; null when no style has that name. May throw Exception (a
  // style that does not fit the control).
  virtual StyleInstance* ApplyStyle(UIControl* control, const std::string& name);
  // Cancels, unregisters and deletes the instance; nothing for null or one
  // the manager does not hold.
  virtual void CancelStyle(StyleInstance* instance);

  size_t GetInstanceCount() const { return m_Instances.size(); }

 protected:
  // Registers an instance the manager now owns.
  void AddInstance(StyleInstance* instance) { m_Instances.insert(instance); }

 private:
  std::set<StyleInstance*> m_Instances;
};

}  // namespace Glimmet
