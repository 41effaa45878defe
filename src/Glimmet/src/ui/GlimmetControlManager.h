// The user interface's control manager: it makes controls by type name (the
// XML element name) through their factories or from registered
// "UserControl" templates, keeps the templates and the desktops, and holds
// the registration list: every class the user interface knows, registered
// with the class registry when the manager is made, after which every
// class's tables are filled. The factories, the UID registry and the class
// tables are the class registry's (GlimmetUIClassRegistry.h), which the
// manager owns; the manager's calls of them stand here for the code above
// the elements. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CorvaneClassType.h"
#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"
#include "GlimmetUIClassRegistry.h"
#include "GlimmetUIEvent.h"
#include "GlimmetUIProperty.h"

class TiXmlElement;

namespace Glimmet {

class Desktop;
class UIControl;

class UIControlManager : public Corvane::Singleton<UIControlManager>, public Corvane::MemoryObject {
 public:
  // The type names of the catalogue's classes whose factories the manager
  // holds, in creation order (a control of a new name gets its tables when
  // it is registered: UIClassRegistry::RegisterClass).
  static constexpr int kControlTypeCount = 51;
  static const char* const kControlTypeNames[kControlTypeCount];

  // Binds the declaration and registers the factory of every class it
  // knows, the user interface's and then the controls'
  // (std::logic_error when a declaration names what the catalogue lacks),
  // then fills the property and event tables of every control type and the
  // events of StoryboardInstance.
  UIControlManager();
  // Forgets every desktop, template and UID; its registry then empties the
  // process-wide tables. Elements that outlive the manager keep their
  // tables, emptied: they find no property or event by name any more.
  ~UIControlManager() override;

  // Makes a new control of the class: the factory's object with its class
  // tables attached, or else a "UserControl" made from the template of that
  // name (attributes, then children), unowned (reference count 0: the
  // caller takes the first reference). Null for a name that is neither
  // (with a warning naming it and the nearest class name; HasFactory and
  // FindUserControl are the quiet probes), and for a template met again
  // while it is being made (one that contains itself).
  UIControl* CreateControl(const std::string& typeName) const { return m_Registry.CreateControl(typeName); }
  // CreateControl of the class's type name, its factory found without a
  // look-up by name after the first time: what the engine's own code makes
  // many of (a rich text's rows and runs) it makes this way.
  UIControl* CreateControl(const Corvane::ClassType* type) const { return m_Registry.CreateControl(type); }
  // A factory allocates and constructs one control of its type name.
  using Factory = UIClassRegistry::Factory;
  template <class T>
  static UIControl* Make() {
    return new T;
  }
  // False, keeping the one there, when the name has a factory already.
  bool RegisterFactory(const std::string& typeName, Factory factory) {
    return m_Registry.RegisterFactory(typeName, factory);
  }

  // A class the manager makes or binds (UIClassRegistry::ClassEntry): the
  // manager's start registers every class of its list so.
  using ClassEntry = UIClassRegistry::ClassEntry;
  void RegisterClass(const ClassEntry& entry) { m_Registry.RegisterClass(entry); }
  bool HasFactory(const std::string& typeName) const { return m_Registry.HasFactory(typeName); }

  // The control registered under the id, or null (UIClassRegistry).
  UIControl* FindControl(const std::string& uid) const { return m_Registry.FindControl(uid); }
  // Moves a control's registry entry from `oldUID` to `newUID` (an old id
  // that is not registered is ignored; an empty new id only unregisters).
  // Throws Exception, changing nothing, when the old id names another
  // control or the new one is taken by another control. True.
  bool ChangeControlUID(const std::string& newUID, UIControl* control, const std::string& oldUID);

  // Templates: "UserControl" elements by type name. Register takes the
  // element (false, leaving it with the caller, when the name is taken),
  // with the file its text came from, which the warnings of its makings
  // name at its rows and columns (CloneWithPlaces keeps them in a copy);
  // Unregister hands it back (null when none); Find keeps it.
  bool RegisterUserControl(const std::string& typeName, TiXmlElement* element, const std::string& file = {});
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

  // The class tables and registration chains (UIClassRegistry).
  static UIPropertyTable* GetPropertyTable(const std::string& typeName) {
    return UIClassRegistry::GetPropertyTable(typeName);
  }
  static UIEventTable* GetEventTable(const std::string& typeName) { return UIClassRegistry::GetEventTable(typeName); }
  static UIPropertyTable* GetPropertyTable(const Corvane::ClassType* type) {
    return UIClassRegistry::GetPropertyTable(type);
  }
  static UIEventTable* GetEventTable(const Corvane::ClassType* type) { return UIClassRegistry::GetEventTable(type); }
  static const UIPropertyTable* FindPropertyTable(const std::string& typeName) {
    return UIClassRegistry::FindPropertyTable(typeName);
  }
  static const UIEventTable* FindEventTable(const std::string& typeName) {
    return UIClassRegistry::FindEventTable(typeName);
  }
  static void RegisterProperties(const std::string& typeName, UIPropertyTable* table = nullptr) {
    UIClassRegistry::RegisterProperties(typeName, table);
  }
  static void RegisterEvents(const std::string& typeName, UIEventTable* table = nullptr) {
    UIClassRegistry::RegisterEvents(typeName, table);
  }

 private:
  // A "UserControl" made from the template of that name, or null: what the
  // registry makes of a type name no factory makes.
  UIControl* CreateFromTemplate(const std::string& typeName) const;
  // The warning of a class name that names no factory and no template.
  void WarnNoClass(const std::string& typeName) const;

  // First member: it outlives what the destructor lets go of.
  UIClassRegistry m_Registry;
  std::vector<Corvane::RefPointer<Desktop>> m_Desktops;
  std::map<std::string, UserControlTemplate> m_Templates;
  // The names of the templates being made now.
  mutable std::set<std::string> m_TemplatesInProgress;
};

// The classes of the controls area, which every control manager registers
// after the user interface's own. A link-time hook: it walks the controls'
// table in the spine (spine/RegisterEngineBindings.cpp), the top floor, so
// the manager declares it here, calls it, and includes nothing above it.
void RegisterControlClasses(UIControlManager& manager);

}  // namespace Glimmet
