// The user interface's registry of control classes: it makes controls by
// type name (the XML element name) through their factories, and holds the
// process-wide class property and event tables, filled when the manager is
// made by running every class's registration chain (its own descriptors,
// then its base's, down to Visual).
#pragma once

#include <map>
#include <string>

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"
#include "GlimmetUIEvent.h"
#include "GlimmetUIProperty.h"

namespace Glimmet {

class UIControl;

class UIControlManager : public Corvane::Singleton<UIControlManager>, public Corvane::MemoryObject {
 public:
  // The type names whose factories the manager holds, in creation order.
  static constexpr int kControlTypeCount = 51;
  static const char* const kControlTypeNames[kControlTypeCount];

  // Registers the properties and the events of every control type, then
  // the events of StoryboardInstance.
  UIControlManager();
  // Empties the process-wide tables: no element may use them afterwards.
  ~UIControlManager() override;

  // Makes a new control of the class: the factory's object with its class
  // tables attached, unowned (reference count 0: the caller takes the first
  // reference). Null for a name without a factory.
  UIControl* CreateControl(const std::string& typeName) const;
  // A factory allocates and constructs one control of its type name.
  using Factory = UIControl* (*)();
  // False, keeping the one there, when the name has a factory already.
  bool RegisterFactory(const std::string& typeName, Factory factory);
  bool HasFactory(const std::string& typeName) const { return m_Factories.count(typeName) > 0; }

  // The control registered under the id, or null. A control leaves the
  // registry when it is destroyed, so no destroyed control is handed out.
  UIControl* FindControl(const std::string& uid) const;
  // Moves a control's registry entry from `oldUID` to `newUID`: the old
  // entry goes (an old id that is not registered is ignored), then the new
  // one is made (an empty new id only unregisters). Throws Exception when
  // the old id names another control, and when the new id is taken (the old
  // entry is gone by then). True.
  bool ChangeControlUID(const std::string& newUID, UIControl* control, const std::string& oldUID);

  // The table of a class type name, made empty on first request; its
  // address never changes while it exists.
  static UIPropertyTable* GetPropertyTable(const std::string& typeName);
  static UIEventTable* GetEventTable(const std::string& typeName);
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
  std::map<std::string, Factory, std::less<>> m_Factories;
  // Not counted: a control unregisters itself when it goes.
  std::map<std::string, UIControl*> m_Controls;
};

}  // namespace Glimmet
