// The user interface's class registry: what every element needs to know of
// the classes, and nothing of the elements themselves. It holds the
// process-wide class property and event tables (each class's table filled by
// its registration chain: its own catalogue rows and events, then its
// base's, down to Visual), binds the classes' declarations to the catalogue,
// keeps the factories by type name and the controls by UID. It stands below
// Visual: the elements reach it, it reaches none of them. The control
// manager on top owns it and hands it what only the top knows, through the
// functions its constructor takes: how a made control gets its tables, how
// a type name without a factory is made, and where a template's element is
// (the templates). Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CorvaneClassType.h"
#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"
#include "GlimmetUIEvent.h"
#include "GlimmetUIProperty.h"

class TiXmlElement;

namespace Glimmet {

class UIControl;

// A "UserControl" template: the element its controls are made from, and the
// file its text came from (empty when none), in which the warnings of a
// making name the element's rows and columns.
struct UserControlTemplate {
  std::unique_ptr<TiXmlElement> element;
  std::string file;
};

class UIClassRegistry : public Corvane::Singleton<UIClassRegistry>, public Corvane::MemoryObject {
 public:
  // A factory allocates and constructs one control of its type name.
  using Factory = UIControl* (*)();
  // The tables of what a factory makes, found at its first make and given
  // to every later one.
  struct MadeTables {
    const UIPropertyTable* properties = nullptr;
    const UIEventTable* events = nullptr;
  };
  // Gives a control just made its class tables: those in `tables`, or, the
  // first time, its class's, which it leaves there.
  using AttachTables = void (*)(UIControl* control, MadeTables& tables);
  // Makes a control of a type name no factory makes, or null.
  using Fallback = std::function<UIControl*(const std::string& typeName)>;
  // The template of a type name, or null.
  using TemplateLookup = std::function<const UserControlTemplate*(const std::string& typeName)>;

  UIClassRegistry(AttachTables attach, Fallback fallback, TemplateLookup findTemplate);
  // Empties the process-wide tables. Elements that outlive the registry
  // keep their tables, emptied: they find no property or event by name any
  // more.
  ~UIClassRegistry() override;

  // A new control of the class: the factory's object with its class tables
  // attached, or else the fallback's. Unowned (reference count 0).
  UIControl* CreateControl(const std::string& typeName) const;
  // The same by the class's type, its factory found without a look-up by
  // name after the first time.
  UIControl* CreateControl(const Corvane::ClassType* type) const;
  // False, keeping the one there, when the name has a factory already.
  bool RegisterFactory(const std::string& typeName, Factory factory);
  bool HasFactory(const std::string& typeName) const { return m_Factories.count(typeName) > 0; }
  // The template a type name is made from, or null (quiet: a probe).
  const UserControlTemplate* FindTemplate(const std::string& typeName) const { return m_FindTemplate(typeName); }
  // Calls `visit` with each factory's type name, in no order (for "did you
  // mean" when a name has none).
  template <typename Visit>
  void ForEachFactoryName(Visit&& visit) const {
    for (const auto& factory : m_Factories) visit(factory.first);
  }

  // A class the registry makes or binds: its factory (null for a class that
  // is not made by name) and its declaration (null for a class that keeps
  // no catalogue row and raises no event of its own), and its class type:
  // a class the registration table does not name (a control of a new name)
  // stands on the nearest of its bases that it names.
  struct ClassEntry {
    const char* typeName;
    Factory factory;
    UIDeclaration* declaration;
    const Corvane::ClassType* type = nullptr;
  };
  // Binds the class's declaration, then registers its factory. A handle
  // whose row or event the catalogue lacks throws std::logic_error naming
  // it, before anything is registered. A class new to the registration
  // table joins it with its declaration's rows and events on top of its
  // base's, and a new class that is made by name gets its tables at once;
  // what it brought goes with the registry.
  void RegisterClass(const ClassEntry& entry);

  // The control registered under the id, or null. A control leaves the
  // registry when it is destroyed, so no destroyed control is handed out.
  UIControl* FindControl(const std::string& uid) const;
  // Moves a control's registry entry from `oldUID` to `newUID` (an old id
  // that is not registered is ignored; an empty new id only unregisters).
  // Throws Exception, changing nothing, when the old id names another
  // control (the refusal names `controlName`, the control's) or the new one
  // is taken by another control. True.
  bool ChangeControlUID(const std::string& newUID, UIControl* control, const std::string& oldUID,
                        const std::string& controlName);
  // Every id forgotten; the controls live on, unregistered.
  void ForgetControls() { m_Controls.clear(); }

  // The table of a class type name, made empty on first request; its
  // address never changes while it exists.
  static UIPropertyTable* GetPropertyTable(const std::string& typeName);
  static UIEventTable* GetEventTable(const std::string& typeName);
  // The same tables by the class's type: every control made asks, and the
  // type finds them without comparing names after its first time.
  static UIPropertyTable* GetPropertyTable(const Corvane::ClassType* type);
  static UIEventTable* GetEventTable(const Corvane::ClassType* type);
  // The table when it exists, else null (asks make nothing).
  static const UIPropertyTable* FindPropertyTable(const std::string& typeName);
  static const UIEventTable* FindEventTable(const std::string& typeName);

  // A class's registration chain: its own descriptors in catalogue order,
  // then its base's, into `table` (the class's own table when null). A
  // descriptor whose name the table holds already is skipped, so a class
  // shadows its bases and running a chain twice changes nothing. Nothing
  // for a name that is no class of the user interface.
  static void RegisterProperties(const std::string& typeName, UIPropertyTable* table = nullptr);
  static void RegisterEvents(const std::string& typeName, UIEventTable* table = nullptr);

 private:
  struct FactoryEntry {
    Factory make;
    MadeTables tables;
  };
  UIControl* Make(FactoryEntry& entry) const;

  AttachTables m_AttachTables;
  Fallback m_Fallback;
  TemplateLookup m_FindTemplate;
  // Searched for every control made: by hash, not by comparing names.
  mutable std::unordered_map<std::string, FactoryEntry> m_Factories;
  // The factories of the classes made by type, in m_Factories (never
  // erased from it while the registry lives).
  mutable std::unordered_map<const Corvane::ClassType*, FactoryEntry*> m_FactoriesByType;
  // Not counted: a control unregisters itself when it goes.
  std::map<std::string, UIControl*> m_Controls;
  // The declarations that brought rows or events to the catalogue.
  std::vector<UIDeclaration*> m_Bringing;
};

}  // namespace Glimmet
