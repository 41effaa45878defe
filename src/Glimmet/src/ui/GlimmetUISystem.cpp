#include "GlimmetUISystem.h"

#include "CorvaneException.h"
#include "GlimmetDDSCodec.h"
#include "GlimmetDesktop.h"
#include "GlimmetFreeImageCodec.h"
#include "GlimmetLuaScriptVM.h"
#include "GlimmetPVRTCCodec.h"

namespace Glimmet {

UISystem::UISystem() {
  // The state first: when it cannot be made there is no half-built script
  // machine to withdraw.
  lua_State* state = Glimmet::CreateLuaState();
  m_ScriptVM.Reset(new LuaScriptVM(state));
  // Every image is decoded through these from here on. The last three live
  // until the process ends; a second user interface adds nothing.
  FreeImageCodec::Startup();
  DDSCodec::Startup();
  PVRTCCodec::Startup();
  PVRTCCCZCodec::Startup();
}

UISystem::~UISystem() {
  FreeImageCodec::Shutdown();
  m_ScriptVM.Reset();
}

void UISystem::PreUpdate(float dt) { (void)dt; }

void UISystem::Destroy() {
  ClearGlobalEvents();
  if (m_ScriptVM) m_ScriptVM->SetLuaState(nullptr);
}

void UISystem::Reset() {
  ClearGlobalEvents();
  if (!m_ScriptVM) {
    m_ScriptVM.Reset(new LuaScriptVM(Glimmet::CreateLuaState()));
    return;
  }
  // Close the old state before the new one exists: values of the old state
  // must never reach the new one.
  m_ScriptVM->SetLuaState(nullptr);
  m_ScriptVM->SetLuaState(Glimmet::CreateLuaState());
}

lua_State* UISystem::CreateLuaState() { return Glimmet::CreateLuaState(); }

namespace {

lua_State* Checked(lua_State* state) {
  if (!state) CORVANE_THROW("UISystem: the Lua state is closed");
  return state;
}

}  // namespace

bool UISystem::DoScriptFile(const std::string& path) { return DoScriptFileInState(GetLuaState(), path); }

bool UISystem::DoScriptFileInState(lua_State* state, const std::string& path) {
  return LuaScriptVM::DoFile(Checked(state), path.c_str());
}

bool UISystem::DoScriptString(const std::string& text) { return DoScriptStringInState(GetLuaState(), text); }

bool UISystem::DoScriptStringInState(lua_State* state, const std::string& text) {
  return LuaScriptVM::DoString(Checked(state), text.c_str());
}

void UISystem::SubscribeGlobalEvent(const std::string& eventName, const GlobalEventHandler& handler) {
  if (!handler.IsEmpty()) m_GlobalHandlers[eventName].push_back(handler);
}

void UISystem::RaiseGlobalEvent(const std::string& eventName, UIEventArgs* args) {
  auto found = m_GlobalHandlers.find(eventName);
  if (found == m_GlobalHandlers.end()) return;
  // A handler may subscribe more: walk a copy.
  const std::vector<GlobalEventHandler> handlers = found->second;
  for (const GlobalEventHandler& handler : handlers) handler(args);
}

bool UISystem::IsBelongActiveDesktop(const UIControl* control) const {
  if (!control || !m_ActiveDesktop) return false;
  while (control->GetLogicParent()) control = control->GetLogicParent();
  return control == m_ActiveDesktop;
}

void UISystem::HandleKeyChar(char16_t unit) { (void)unit; }

void UISystem::HandleKeyDown(uint32_t scanCode, uint32_t virtualKey) {
  (void)scanCode;
  (void)virtualKey;
}

void UISystem::HandleKeyUp(uint32_t scanCode, uint32_t virtualKey) {
  (void)scanCode;
  (void)virtualKey;
}

}  // namespace Glimmet
