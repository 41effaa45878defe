// The catalogues of the user interface: every property descriptor (214) and
// every event descriptor (57), in the order they are created. Their names
// are the vocabulary of layout, style and storyboard files and of scripts;
// their ids key the per-element handler maps. The descriptors live for the
// whole run. Which class registers which of them is the class registry's
// table (GlimmetUIClassRegistry.cpp); the classes reach theirs through the
// handles of their declarations (UIDeclaration), which also give each
// property row its value operations.
#pragma once

#include <cstddef>
#include <string_view>

#include "GlimmetUIEvent.h"
#include "GlimmetUIProperty.h"

namespace Glimmet {

class UIPropertyCatalogue {
 public:
  static size_t Count();
  // In creation order.
  static BoundUIProperty& At(size_t index);
  // The descriptor of that owner text ("Combobox", "Menu" and "MouseCursor"
  // as the rows write them) and name, or null.
  static BoundUIProperty* Find(std::string_view owner, std::string_view name);
  // A row a new class brought (UIRowText), after the others; the strings are
  // static. Whether a row is one of the catalogue's own, and every brought
  // row dropped (a handle bound to one must be unbound first).
  static BoundUIProperty& Add(const char* owner, const char* name, const char* type, const char* defaultValue,
                              const char* helpInfo, const char* category);
  static bool IsOwn(const BoundUIProperty& row);
  static void DropBrought();
};

class UIEventCatalogue {
 public:
  static size_t Count();
  // In creation order.
  static const UIEvent& At(size_t index);
  // By qualified name ("Button::ClickEvent"), or null.
  static const UIEvent* Find(std::string_view qualifiedName);
  // The same for an event a new class brought (kNewEvent), by qualified name.
  static const UIEvent& Add(std::string_view qualifiedName);
  static bool IsOwn(const UIEvent& event);
  // The script class of the arguments the event's handlers get
  // ("UIKeyEventArgs"); null for an event a new class brought.
  static const char* ArgumentsOf(const UIEvent& event);
  static void DropBrought();
};

}  // namespace Glimmet
