// The controls of a table test's case, made anew for each case and given
// to its scripts: desktops added to the interface, the other controls
// placed in their parents (left and top aligned) and held by the test, so
// that a script that takes one off finds it alive; one the script destroys
// the test lets go of first (Forget), so that nothing but the engine holds
// it. The scripts find them by name in the global table W.
#pragma once

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "GlimmetDesktop.h"
#include "GlimmetUISystem.h"

namespace DesktopTest {

class ScriptScene {
 public:
  // A control: its name, its type, the index of its parent in the list
  // (-1 for a desktop), its margin and size.
  struct Part {
    const char* name;
    const char* type;
    int parent;
    float x, y, width, height;
  };

  // Makes the parts, puts each in its parent, lays the desktops out, makes
  // the first desktop the active one and sets W.
  ScriptScene(Glimmet::UISystem& ui, lua_State* L, const std::vector<Part>& parts);
  // Clears W and destroys the desktops that are left.
  ~ScriptScene();
  ScriptScene(const ScriptScene&) = delete;
  ScriptScene& operator=(const ScriptScene&) = delete;

  // Null once it was deleted.
  Glimmet::UIControl* Get(size_t i) const { return m_Controls[i]->Get(); }
  Glimmet::Desktop* Desk(size_t i) const { return static_cast<Glimmet::Desktop*>(Get(i)); }
  // The index of the part named, which the test lets go of; -1 for none.
  int Forget(const std::string& name);
  bool Destroyed(size_t i) const { return m_Destroyed[i]; }

 private:
  Glimmet::UISystem& m_UI;
  lua_State* L;
  std::vector<std::string> m_Names;
  std::vector<std::unique_ptr<Glimmet::WatchedPointer<Glimmet::UIControl>>> m_Controls;
  std::vector<Corvane::RefPointer<Glimmet::UIControl>> m_Held;
  std::vector<bool> m_Destroyed;
};

// Whether a control can hear keys: enabled, and shown up to its desktop
// (the desktop's own visibility aside).
bool CanHearKeys(const Glimmet::UIControl& control);

}  // namespace DesktopTest
