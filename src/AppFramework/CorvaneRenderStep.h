// Render steps: named, prioritised bundles of six callbacks (update, render
// and four touch handlers) through which all per-frame game work runs. The
// framework updates and draws them in ascending priority and offers touches
// from the highest priority down. A ScriptRenderStep calls script functions
// named by text; a script failure becomes an Exception that ends the
// program.
#pragma once

#include <lua.hpp>

#include <cstdint>
#include <string>

#include "CorvaneDelegate.h"
#include "CorvaneMemoryObject.h"
#include "ScriptObject.h"

namespace Glimmet {
class Touch;
class TouchEvent;
}  // namespace Glimmet

namespace Corvane {

class RenderStep : public RefObject {
 public:
  using UpdateDelegate = SingleDelegate<void(float)>;
  using RenderDelegate = SingleDelegate<void()>;
  using TouchDelegate = SingleDelegate<bool(Glimmet::Touch*, Glimmet::TouchEvent*)>;

  // Made, walked, held and called on the main thread only: a script step's
  // call holds its step, and a locked count would cost more than the rest
  // of the call's own work.
  static constexpr bool kCountedOnOneThread = true;

  static constexpr int kDefaultPriority = 10;

  explicit RenderStep(const std::string& name) : m_Name(name) {}
  ~RenderStep() override = default;

  // The update delegate with dt, unless dt is negative.
  void Update(float dt) {
    if (dt >= 0.0f) m_Update(dt);
  }
  void Render() { m_Render(); }
  // The delegate's answer (the touch is consumed), false without one.
  bool TouchBegan(Glimmet::Touch* touch, Glimmet::TouchEvent* event) { return m_TouchBegan(touch, event); }
  bool TouchMoved(Glimmet::Touch* touch, Glimmet::TouchEvent* event) { return m_TouchMoved(touch, event); }
  bool TouchEnded(Glimmet::Touch* touch, Glimmet::TouchEvent* event) { return m_TouchEnded(touch, event); }
  bool TouchCancelled(Glimmet::Touch* touch, Glimmet::TouchEvent* event) { return m_TouchCancelled(touch, event); }

  void ClearAllHandler();

  void SetUpdateDelegate(const UpdateDelegate& d) { m_Update = d; }
  void SetRenderDelegate(const RenderDelegate& d) { m_Render = d; }
  void SetTouchBeganDelegate(const TouchDelegate& d) { m_TouchBegan = d; }
  void SetTouchMovedDelegate(const TouchDelegate& d) { m_TouchMoved = d; }
  void SetTouchEndedDelegate(const TouchDelegate& d) { m_TouchEnded = d; }
  void SetTouchCancelledDelegate(const TouchDelegate& d) { m_TouchCancelled = d; }

  // A changed priority orders the framework's steps from its next frame
  // (touches too, from then on).
  int GetPriority() const { return m_Priority; }
  void SetPriority(int priority) { m_Priority = priority; }
  // Counts the steps made: of equal priorities the one made first runs
  // first, however the priorities were changed before, so that a priority
  // set back puts a step back where it was.
  uint64_t GetCreationIndex() const { return m_CreationIndex; }
  const std::string& GetName() const { return m_Name; }
  void SetName(const std::string& name) { m_Name = name; }

 private:
  static uint64_t NextCreationIndex();

  int m_Priority = kDefaultPriority;
  uint64_t m_CreationIndex = NextCreationIndex();
  std::string m_Name;
  UpdateDelegate m_Update;
  RenderDelegate m_Render;
  TouchDelegate m_TouchBegan;
  TouchDelegate m_TouchMoved;
  TouchDelegate m_TouchEnded;
  TouchDelegate m_TouchCancelled;
};

class ScriptRenderStep : public RenderStep {
 public:
  // Points all six delegates at the script handlers.
  explicit ScriptRenderStep(const std::string& name);
  ~ScriptRenderStep() override = default;

  // Each stores a script value and a handler name in its slot. A name
  // "Module:Function" calls Module.Function(Module, ...); any other name
  // calls the global function of that name with the value first; an empty
  // name calls nothing.
  void SetUpdateFunc(const Glimmet::Script::ScriptObject& value, const std::string& name);
  void SetRenderFunc(const Glimmet::Script::ScriptObject& value, const std::string& name);
  void SetTouchBeganFunc(const Glimmet::Script::ScriptObject& value, const std::string& name);
  void SetTouchMovedFunc(const Glimmet::Script::ScriptObject& value, const std::string& name);
  void SetTouchEndedFunc(const Glimmet::Script::ScriptObject& value, const std::string& name);
  void SetTouchCancelledFunc(const Glimmet::Script::ScriptObject& value, const std::string& name);

  // Empties every slot; the delegates stay, doing nothing.
  void Clear();

 private:
  enum Slot { kUpdate, kRender, kTouchBegan, kTouchMoved, kTouchEnded, kTouchCancelled, kSlotCount };
  struct Handler {
    Glimmet::Script::ScriptObject value;
    std::string name;
    bool isMethod = false;  // "Module:Function"
    // The name as a string of the state that last called it, made once:
    // making it at every frame's call cost more than the call.
    Glimmet::Script::ScriptObject nameText;

    void Set(const Glimmet::Script::ScriptObject& v, const std::string& n) {
      value = v;
      name = n;
      isMethod = n.find(':') != std::string::npos;
      nameText.Reset();
    }
  };

  void OnUpdate(float dt);
  void OnRender();
  bool OnTouchBegan(Glimmet::Touch* touch, Glimmet::TouchEvent* event);
  bool OnTouchMoved(Glimmet::Touch* touch, Glimmet::TouchEvent* event);
  bool OnTouchEnded(Glimmet::Touch* touch, Glimmet::TouchEvent* event);
  bool OnTouchCancelled(Glimmet::Touch* touch, Glimmet::TouchEvent* event);
  // Update (with dt) and render; failures raise Exception at `line`. These
  // and CallTouch hold the step until they return, whoever calls them.
  void CallFrameHandler(Slot slot, int line, const float* dt);
  void CallFrameHandlerByName(lua_State* L, Slot slot, int line, const float* dt);
  // Pushes the handler's name as a new string of L, kept in nameText for
  // the next calls. A finalizer that fails meanwhile throws LuaError, with
  // the message handler (pushed when `withHandler`) taken off again.
  static void PushNewNameText(lua_State* L, Handler& handler, bool withHandler);
  bool CallTouch(Slot slot, int line, Glimmet::Touch* touch, Glimmet::TouchEvent* event);

  Handler m_Handlers[kSlotCount];
};

// The located script-error formatter that render steps install (from the
// first touch-ended handler named "Module:Function" on): the same message as
// LuaErrorHandler's without line breaks, "<source>:line <n>(<kind> <name>)
// [<error>]".
int RenderStepErrorHandler(lua_State* L);

}  // namespace Corvane
