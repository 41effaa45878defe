#include "CorvaneRenderStep.h"

#include "CorvaneException.h"
#include "GlimmetLuaScriptVM.h"
#include "GlimmetTouch.h"
#include "GlimmetUISystem.h"
#include "ScriptCall.h"
#include "ScriptErrorReport.h"

namespace Corvane {

namespace {

// The report lines of a failing handler, one per slot; error reports and the
// scripts' own error handling know them.
constexpr int kUpdateLine = 293;
constexpr int kRenderLine = 324;
constexpr int kTouchBeganLine = 356;
constexpr int kTouchMovedLine = 390;
constexpr int kTouchEndedLine = 426;
constexpr int kTouchCancelledLine = 460;

// The main state at the time of the call: a reset replaces it.
lua_State* MainState() {
  Glimmet::UISystem* ui = Glimmet::UISystem::Instance();
  return ui ? ui->GetLuaState() : nullptr;
}

// What each slot is called in a failure's report.
const char* const kSlotNames[] = {"update", "render", "touch-began", "touch-moved", "touch-ended", "touch-cancelled"};

// A failed call of a slot's function, raised at `line`. Its report (written
// where the exception ends) says which step and function the engine called.
[[noreturn]] __attribute__((noinline, cold)) void ThrowSlotError(const std::string& error, int line, const char* slot,
                                                                 const std::string& function, const std::string& step) {
  Glimmet::Script::NoteErrorWhere(
      error, std::string("in the ") + slot + " function '" + function + "' of the render step '" + step + "'");
  CORVANE_THROW_SCRIPT_FAILURE_AT(line, error);
}

}  // namespace

uint64_t RenderStep::NextCreationIndex() {
  static uint64_t made = 0;  // steps are made on the main thread only
  return ++made;
}

void RenderStep::ClearAllHandler() {
  m_Update.Clear();
  m_Render.Clear();
  m_TouchBegan.Clear();
  m_TouchMoved.Clear();
  m_TouchEnded.Clear();
  m_TouchCancelled.Clear();
}

ScriptRenderStep::ScriptRenderStep(const std::string& name) : RenderStep(name) {
  SetUpdateDelegate(UpdateDelegate(this, &ScriptRenderStep::OnUpdate));
  SetRenderDelegate(RenderDelegate(this, &ScriptRenderStep::OnRender));
  SetTouchBeganDelegate(TouchDelegate(this, &ScriptRenderStep::OnTouchBegan));
  SetTouchMovedDelegate(TouchDelegate(this, &ScriptRenderStep::OnTouchMoved));
  SetTouchEndedDelegate(TouchDelegate(this, &ScriptRenderStep::OnTouchEnded));
  SetTouchCancelledDelegate(TouchDelegate(this, &ScriptRenderStep::OnTouchCancelled));
}

void ScriptRenderStep::SetUpdateFunc(const Glimmet::Script::ScriptObject& value, const std::string& name) {
  m_Handlers[kUpdate].Set(value, name);
}
void ScriptRenderStep::SetRenderFunc(const Glimmet::Script::ScriptObject& value, const std::string& name) {
  m_Handlers[kRender].Set(value, name);
}
void ScriptRenderStep::SetTouchBeganFunc(const Glimmet::Script::ScriptObject& value, const std::string& name) {
  m_Handlers[kTouchBegan].Set(value, name);
}
void ScriptRenderStep::SetTouchMovedFunc(const Glimmet::Script::ScriptObject& value, const std::string& name) {
  m_Handlers[kTouchMoved].Set(value, name);
}
void ScriptRenderStep::SetTouchEndedFunc(const Glimmet::Script::ScriptObject& value, const std::string& name) {
  m_Handlers[kTouchEnded].Set(value, name);
}
void ScriptRenderStep::SetTouchCancelledFunc(const Glimmet::Script::ScriptObject& value, const std::string& name) {
  m_Handlers[kTouchCancelled].Set(value, name);
}

void ScriptRenderStep::Clear() {
  for (Handler& handler : m_Handlers) handler = Handler();
}

void ScriptRenderStep::OnUpdate(float dt) { CallFrameHandler(kUpdate, kUpdateLine, &dt); }

void ScriptRenderStep::OnRender() { CallFrameHandler(kRender, kRenderLine, nullptr); }

void ScriptRenderStep::CallFrameHandler(Slot slot, int line, const float* dt) {
  Handler& handler = m_Handlers[slot];
  if (handler.name.empty()) return;
  lua_State* L = MainState();
  if (!L) return;
  // A game may drive the step itself, outside the frame's pass, and its
  // function may destroy the step: the step lasts until its report is made.
  const RefPointer<RenderStep> hold(this);
  if (handler.isMethod) return CallFrameHandlerByName(L, slot, line, dt);
  // Every frame, laid out by hand: the message handler, the global read
  // raw, the slot value and dt. A global the raw read misses may come from
  // the globals' metatable, whose lookup must run protected: the general
  // road does that. Nothing is made here but at a state's first call (the
  // message handler, the name): a finalizer that fails then comes back as
  // an exception (through the hold) with nothing of ours pushed.
  const bool withHandler = Glimmet::Script::PushErrorFunction(L);
  if (!handler.nameText.PushOnMainState(L)) PushNewNameText(L, handler, withHandler);
  lua_rawget(L, LUA_GLOBALSINDEX);
  if (!lua_isfunction(L, -1)) {
    // Nil, or a value called through its metatable (or not at all): the
    // general road tells them apart.
    lua_pop(L, withHandler ? 2 : 1);
    return CallFrameHandlerByName(L, slot, line, dt);
  }
  if (!handler.value.PushOnMainState(L)) lua_pushnil(L);
  int args = 1;
  if (dt) {
    lua_pushnumber(L, *dt);
    ++args;
  }
  int status;
  {
    const Glimmet::Script::CallingStateScope calling(L);
    status = lua_pcall(L, args, 0, withHandler ? -(args + 2) : 0);
  }
  if (status != 0) {
    const std::string error = Glimmet::Script::ValueText(L, -1);
    lua_pop(L, withHandler ? 2 : 1);
    ThrowSlotError(error, line, kSlotNames[slot], handler.name, GetName());
  }
  if (withHandler) lua_pop(L, 1);
}

void ScriptRenderStep::PushNewNameText(lua_State* L, Handler& handler, bool withHandler) {
  // Taken before the text is made: a finalizer its allocation runs may give
  // the slot another function. The text is kept only while it is the name
  // of the slot's function.
  const std::string name = handler.name;
  try {
    Glimmet::Script::RunProtected(L, [&handler, &name](lua_State* S) {
      lua_pushlstring(S, name.data(), name.size());
      handler.nameText = Glimmet::Script::ScriptObject(S, -1);
      if (handler.name != name) handler.nameText.Reset();
    });
  } catch (...) {
    if (withHandler) lua_pop(L, 1);
    throw;
  }
}

void ScriptRenderStep::CallFrameHandlerByName(lua_State* L, Slot slot, int line, const float* dt) {
  const Handler& handler = m_Handlers[slot];
  Glimmet::Script::HandlerCall call(L, handler.name);
  if (!handler.isMethod) call.Arg(handler.value);
  if (dt) call.Arg(*dt);
  if (call.Invoke()) return;
  call.ThrowOwnWorkError();
  ThrowSlotError(call.Error(), line, kSlotNames[slot], handler.name, GetName());
}

bool ScriptRenderStep::CallTouch(Slot slot, int line, Glimmet::Touch* touch, Glimmet::TouchEvent* event) {
  const Handler& handler = m_Handlers[slot];
  if (handler.name.empty()) return false;
  lua_State* L = MainState();
  if (!L) return false;
  const RefPointer<RenderStep> hold(this);  // as in CallFrameHandler
  // From the first touch-ended method on, every protected call of the
  // program formats its errors on one line.
  if (slot == kTouchEnded && handler.isMethod) Glimmet::Script::SetErrorFunction(RenderStepErrorHandler);
  Glimmet::Script::HandlerCall call(L, handler.name);
  if (!handler.isMethod) call.Arg(handler.value);
  // The script gets its own copy of the touch: a script that keeps it past
  // the call must not keep a pointer to the framework's short-lived one.
  if (touch) {
    call.Arg(*touch);
  } else {
    call.Arg(touch);
  }
  call.Arg(event);
  if (!call.Invoke(1)) {
    call.ThrowOwnWorkError();
    ThrowSlotError(call.Error(), line, kSlotNames[slot], handler.name, GetName());
  }
  // Only true consumes the touch: nil (a handler that returns nothing) and
  // any other value read as false.
  const int result = call.ResultIndex(1);
  return lua_type(L, result) == LUA_TBOOLEAN && lua_toboolean(L, result) != 0;
}

bool ScriptRenderStep::OnTouchBegan(Glimmet::Touch* touch, Glimmet::TouchEvent* event) {
  return CallTouch(kTouchBegan, kTouchBeganLine, touch, event);
}
bool ScriptRenderStep::OnTouchMoved(Glimmet::Touch* touch, Glimmet::TouchEvent* event) {
  return CallTouch(kTouchMoved, kTouchMovedLine, touch, event);
}
bool ScriptRenderStep::OnTouchEnded(Glimmet::Touch* touch, Glimmet::TouchEvent* event) {
  return CallTouch(kTouchEnded, kTouchEndedLine, touch, event);
}
bool ScriptRenderStep::OnTouchCancelled(Glimmet::Touch* touch, Glimmet::TouchEvent* event) {
  return CallTouch(kTouchCancelled, kTouchCancelledLine, touch, event);
}

int RenderStepErrorHandler(lua_State* L) { return Glimmet::FormatLocatedError(L, false); }

}  // namespace Corvane
