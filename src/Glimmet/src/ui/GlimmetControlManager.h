// The user interface's registry: it makes controls by type name (the XML
// element name) through their factories or from registered "UserControl"
// templates, finds controls by UID, keeps the desktops, and holds the
// process-wide class property and event tables, filled when the manager is
// made by running every class's registration chain (its own descriptors,
// then its base's, down to Visual). Main thread only.
#pragma once

#include <map>
#include <memory>
#include <set>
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

class Desktop;
class UIControl;

class UIControlManager : public Corvane::Singleton<UIControlManager>, public Corvane::MemoryObject {
 public:
  // The type names whose factories the manager holds, in creation order.
  static constexpr int kControlTypeCount = 51;
  static const char* const kControlTypeNames[kControlTypeCount];

  // Binds the declaration and registers the factory of every class it
  // knows, the user interface's and then the controls'
  // (std::logic_error when a declaration names what the catalogue lacks),
  // then fills the property and event tables of every control type and the
  // events of StoryboardInstance.
  UIControlManager();
  // Forgets every desktop, template and UID, then empties the process-wide
  // tables. Elements that outlive the manager keep their tables, emptied:
  // they find no property or event by name any more.
  ~UIControlManager() override;

  // Makes a new control of the class: the factory's object with its class
  // tables attached, or else a "UserControl" made from the template of that
  // name (attributes, then children), unowned (reference count 0: the
  // caller takes the first reference). Null for a name that is neither, and
  // for a template met again while it is being made (one that contains
  // itself).
  UIControl* CreateControl(const std::string& typeName) const;
  // CreateControl of the class's type name, its factory found without a
  // look-up by name after the first time: what the engine's own code makes
  // many of (a rich text's rows and runs) it makes this way.
  UIControl* CreateControl(const Corvane::ClassType* type) const;
  // A factory allocates and constructs one control of its type name.
  using Factory = UIControl* (*)();
  template <class T>
  static UIControl* Make() {
    return new T;
  }
  // False, keeping the one there, when the name has a factory already.
  bool RegisterFactory(const std::string& typeName, Factory factory);

  // A class the manager makes or binds: its factory (null for a class that
  // is not made by name) and its declaration (null for a class that keeps
  // no catalogue row and raises no event of its own).
  struct ClassEntry {
    const char* typeName;
    Factory factory;
    UIDeclaration* declaration;
  };
  // Binds the class's declaration, then registers its factory. A handle
  // whose row or event the catalogue lacks throws std::logic_error naming
  // it, before anything is registered. The manager's start runs this for
  // every class it knows.
  void RegisterClass(const ClassEntry& entry);
  bool HasFactory(const std::string& typeName) const { return m_Factories.count(typeName) > 0; }

  // The control registered under the id, or null. A control leaves the
  // registry when it is destroyed, so no destroyed control is handed out.
  UIControl* FindControl(const std::string& uid) const;
  // Moves a control's registry entry from `oldUID` to `newUID` (an old id
  // that is not registered is ignored; an empty new id only unregisters).
  // Throws Exception, changing nothing, when the old id names another
  // control or the new one is taken by another control. True.
  bool ChangeControlUID(const std::string& newUID, UIControl* control, const std::string& oldUID);

  // Templates: "UserControl" elements by type name. Register takes the
  // element (false, leaving it with the caller, when the name is taken);
  // Unregister hands it back (null when none); Find keeps it.
  bool RegisterUserControl(const std::string& typeName, TiXmlElement* element);
  TiXmlElement* UnregisterUserControl(const std::string& typeName);
  const TiXmlElement* FindUserControl(const std::string& typeName) const;
  std::vector<std::string> GetUserControlTypes() const;

  // Desktops in the order added; a desktop may be listed twice, null is
  // not added. Removing lets go of the controls the desktop holds (false
  // for one not listed).
  void AddDesktop(Desktop* desktop);
  bool RemoveDesktop(Desktop* desktop);
  // The first listed desktop of exactly that name, or null.
  Desktop* FindDesktop(const std::string& name) const;
  int GetDesktopCount() const { return int(m_Desktops.size()); }
  // Null for an index out of range.
  Desktop* GetDesktop(int index) const;
  // Every desktop lets go of its controls and leaves the list; the
  // templates and the UID registry are emptied. Controls held elsewhere
  // live on, unlisted and unregistered.
  void DestroyAllDesktops();
  // The event mute flag of every desktop and of its logic descendants.
  void SetDesktopsMute(bool mute);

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
  // A factory and the class tables of what it makes, found at its first
  // make: every later one is given them without a search.
  struct FactoryEntry {
    Factory make;
    const UIPropertyTable* properties = nullptr;
    const UIEventTable* events = nullptr;
  };
  // A factory's make, with the tables found at its first make.
  static UIControl* Make(FactoryEntry& entry);

  // Searched for every control made: by hash, not by comparing names.
  mutable std::unordered_map<std::string, FactoryEntry> m_Factories;
  // The factories of the classes made by type, in m_Factories (never
  // erased from it while the manager lives).
  mutable std::unordered_map<const Corvane::ClassType*, FactoryEntry*> m_FactoriesByType;
  // Not counted: a control unregisters itself when it goes.
  std::map<std::string, UIControl*> m_Controls;
  std::vector<Corvane::RefPointer<Desktop>> m_Desktops;
  std::map<std::string, std::unique_ptr<TiXmlElement>> m_Templates;
  // The names of the templates being made now.
  mutable std::set<std::string> m_TemplatesInProgress;
};

// The classes of the controls area, which every control manager registers
// after the user interface's own. A link-time hook: it is defined in
// controls/GlimmetControlClasses.cpp, an area above this one, so the
// manager declares it here, calls it, and includes nothing of that area.
void RegisterControlClasses(UIControlManager& manager);

}  // namespace Glimmet
