// The user interface's registry of control classes. For now it holds what
// the property and event system needs: the process-wide class property and
// event tables, filled when the manager is made by running every class's
// registration chain (its own descriptors, then its base's, down to Visual).
#pragma once

#include <string>

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"
#include "GlimmetUIEvent.h"
#include "GlimmetUIProperty.h"

namespace Glimmet {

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
};

}  // namespace Glimmet
