/*
 * Builds a small control tree for a test, publishes it to Lua, and takes it down again. The member
 * vectors run parallel to the parts list, so one index finds a part's name, control, held
 * reference and destroyed flag. Desktops are destroyed through the interface, while other controls
 * stay referenced here until Forget or the destructor lets go.
 */
#include "ScriptScene.h"

#include "LuaTestSupport.h"
#include "ScriptCall.h"

namespace DesktopTest {

using Glimmet::UIControl;

ScriptScene::ScriptScene(Glimmet::UISystem& ui, lua_State* L, const std::vector<Part>& parts) : m_UI(ui), L(L) {
  Glimmet::Desktop* first = nullptr;
  for (const Part& part : parts) {
    UIControl* control = ui.CreateControl(part.type);
    control->SetName(part.name);
    m_Names.push_back(part.name);
    m_Controls.push_back(std::make_unique<Glimmet::WatchedPointer<UIControl>>(control));
    m_Destroyed.push_back(false);
    if (std::string(part.type) == "Desktop") {
      ui.AddDesktop(static_cast<Glimmet::Desktop*>(control));
      if (!first) first = static_cast<Glimmet::Desktop*>(control);
      // An empty slot keeps m_Held's indices in step with the parts list.
      m_Held.emplace_back();
      continue;
    }
    m_Held.emplace_back(control);
    control->SetHorizontal(Glimmet::ControlLayout::H_LEFT);
    control->SetVertical(Glimmet::ControlLayout::V_TOP);
    control->SetMargin(Corvane::Rect(part.x, part.y, 0, 0));
    control->SetSize(part.width, part.height);
  }
  // A second pass, so that a part may name a parent that comes later in the list.
  for (size_t i = 0; i < parts.size(); ++i)
    if (parts[i].parent >= 0) Get(size_t(parts[i].parent))->AddChild(Get(i), true);
  ui.SetActiveDesktop(first);
  for (size_t i = 0; i < parts.size(); ++i)
    if (std::string(parts[i].type) == "Desktop") Desk(i)->Update(0.0f);
  lua_newtable(L);
  for (size_t i = 0; i < parts.size(); ++i) {
    Glimmet::Script::Push(L, Get(i));
    lua_setfield(L, -2, parts[i].name);
  }
  lua_setglobal(L, "W");
}

ScriptScene::~ScriptScene() {
  RunChunk(L, "W = {}");
  // A deleted control reads as null and fails the cast, so only desktops still alive are
  // destroyed.
  for (size_t i = 0; i < m_Controls.size(); ++i)
    if (Glimmet::Desktop* desktop = dynamic_cast<Glimmet::Desktop*>(Get(i))) m_UI.DestroyControl(desktop);
  for (Corvane::RefPointer<UIControl>& held : m_Held) held.Reset();
}

int ScriptScene::Forget(const std::string& name) {
  for (size_t i = 0; i < m_Names.size(); ++i) {
    if (m_Names[i] != name) continue;
    m_Destroyed[i] = true;
    m_Held[i].Reset();
    return int(i);
  }
  return -1;
}

bool CanHearKeys(const UIControl& control) {
  if (!control.GetEnable()) return false;
  for (const Glimmet::Visual* v = &control; v; v = v->GetVisualParent()) {
    // Tested before IsVisible, so a hidden desktop does not count against the control.
    if (dynamic_cast<const Glimmet::Desktop*>(v)) return true;
    if (!v->IsVisible()) return false;
  }
  return true;
}

}  // namespace DesktopTest
