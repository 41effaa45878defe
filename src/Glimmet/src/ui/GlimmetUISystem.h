// The user interface's facade and the owner of the script machine: it makes
// the main Lua state (with every engine binding) and hands it to whoever
// calls a script, keeps the renderer the interface draws with, and takes the
// keyboard input the framework passes on.
#pragma once

#include <lua.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CorvaneDelegate.h"
#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"
#include "GlimmetLuaScriptVM.h"

namespace Glimmet {

class Desktop;
class IRenderer;
class UIControl;
class UIEventArgs;

class UISystem : public Corvane::Singleton<UISystem>, public Corvane::MemoryObject {
 public:
  // A native handler of a routed event raised by any control.
  using GlobalEventHandler = Corvane::SingleDelegate<void(UIEventArgs*)>;

  // Creates the script machine with a new main state. When the state cannot
  // be made the exception leaves the constructor and no script machine is
  // left behind.
  UISystem();
  // Deletes the script machine, which closes the main state.
  ~UISystem() override;

  // Once per frame, before the render steps update.
  void PreUpdate(float dt);
  // Clears the global event handlers and closes the main state; a second
  // call finds nothing to close.
  void Destroy();
  // Clears the same and gives the script machine a new main state with every
  // engine binding (nothing else: the framework adds its own API).
  void Reset();

  // The main state; a new one after Reset, null after Destroy.
  lua_State* GetLuaState() const { return m_ScriptVM ? m_ScriptVM->GetLuaState() : nullptr; }
  // A further state with every engine binding; the caller closes it.
  lua_State* CreateLuaState();

  // A script file (a plain disk path) or a text run in the main or the given
  // state: true, or the script machine's Exception.
  bool DoScriptFile(const std::string& path);
  bool DoScriptFileInState(lua_State* state, const std::string& path);
  bool DoScriptString(const std::string& text);
  bool DoScriptStringInState(lua_State* state, const std::string& text);

  void SetRenderer(IRenderer* renderer) { m_Renderer = renderer; }
  IRenderer* GetRenderer() const { return m_Renderer; }

  // Native handlers of the routed events of all controls, by event name
  // ("GotKeyboardFocusEvent" ...), called in subscription order.
  void SubscribeGlobalEvent(const std::string& eventName, const GlobalEventHandler& handler);
  void RaiseGlobalEvent(const std::string& eventName, UIEventArgs* args);

  // The desktop shown (null when none); the user interface does not own it.
  Desktop* GetActiveDesktop() const { return m_ActiveDesktop; }
  void SetActiveDesktop(Desktop* desktop) { m_ActiveDesktop = desktop; }
  // Whether the top of the control's logic tree is the active desktop; false
  // for null.
  bool IsBelongActiveDesktop(const UIControl* control) const;

  // Keyboard input for the active desktop's focus chain: one UTF-16 unit of
  // typed text, and key presses and releases (scan code, virtual key).
  // Nothing happens while no desktop is active.
  virtual void HandleKeyChar(char16_t unit);
  virtual void HandleKeyDown(uint32_t scanCode, uint32_t virtualKey);
  virtual void HandleKeyUp(uint32_t scanCode, uint32_t virtualKey);

 private:
  void ClearGlobalEvents() { m_GlobalHandlers.clear(); }

  Corvane::AutoPointer<LuaScriptVM> m_ScriptVM;
  IRenderer* m_Renderer = nullptr;
  Desktop* m_ActiveDesktop = nullptr;
  std::map<std::string, std::vector<GlobalEventHandler>> m_GlobalHandlers;
};

}  // namespace Glimmet
