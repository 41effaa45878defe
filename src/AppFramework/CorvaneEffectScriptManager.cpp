#include "CorvaneEffectScriptManager.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "CorvaneException.h"
#include "CorvaneScriptCalls.h"
#include "CorvaneVector.h"
#include "ScriptCall.h"

namespace Corvane {

namespace {

// (name) -> _G[name], run protected: the globals may sit behind a strict
// metatable.
int GlobalHelper(lua_State* L) {
  lua_gettable(L, LUA_GLOBALSINDEX);
  return 1;
}

// (table, id, key, second key or nil, value): table.info_pool[id][key] =
// value, or table.info_pool[id][key][second key] = value. Runs protected.
int WriteThroughInfoPool(lua_State* L) {
  if (!lua_istable(L, 1)) return luaL_error(L, "the effect's table is a %s value", luaL_typename(L, 1));
  lua_getfield(L, 1, "info_pool");
  if (!lua_istable(L, -1)) return luaL_error(L, "info_pool is a %s value", luaL_typename(L, -1));
  lua_pushvalue(L, 2);
  lua_gettable(L, -2);
  if (!lua_istable(L, -1))
    return luaL_error(L, "info_pool[%d] is a %s value", static_cast<int>(lua_tointeger(L, 2)), luaL_typename(L, -1));
  if (!lua_isnil(L, 4)) {
    lua_pushvalue(L, 3);
    lua_gettable(L, -2);
    if (!lua_istable(L, -1))
      return luaL_error(L, "info_pool[%d].%s is a %s value", static_cast<int>(lua_tointeger(L, 2)),
                        lua_tostring(L, 3), luaL_typename(L, -1));
    lua_pushvalue(L, 4);
  } else {
    lua_pushvalue(L, 3);
  }
  lua_pushvalue(L, 5);
  lua_settable(L, -3);
  return 0;
}

void PushArgValue(lua_State* L, void* value) {
  if (value) lua_pushlightuserdata(L, value);
  else lua_pushnil(L);
}
void PushArgValue(lua_State* L, const Glimmet::Script::ScriptObject& value) { value.Push(L); }
template <typename T>
void PushArgValue(lua_State* L, const T& value) {
  Glimmet::Script::Push(L, value);
}

int32_t ClampTicks(int64_t ticks) {
  return static_cast<int32_t>(std::clamp<int64_t>(ticks, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

// --- one effect ------------------------------------------------------------

EffectScript::EffectScript(const std::string& name, uint32_t id) : m_Id(id), m_Name(name) {
  lua_State* L = MainLuaState();
  if (!L) return;
  const int top = lua_gettop(L);
  // Making the closure and the name may run a failing finalizer: protected,
  // it throws, and the effect under construction is freed on the way.
  Glimmet::Script::RunProtected(L, [&name](lua_State* S) {
    lua_pushcfunction(S, &GlobalHelper);
    lua_pushlstring(S, name.data(), name.size());
  });
  if (Glimmet::Script::ProtectedCall(L, 1, 1) == 0) {
    m_Table = Glimmet::Script::ScriptObject(L, -1);
  } else {
    LogScriptError(Glimmet::Script::ValueText(L, -1), "while looking up the effect table '" + name + "'");
    lua_pushnil(L);
    m_Table = Glimmet::Script::ScriptObject(L, -1);
  }
  lua_settop(L, top);
}

void EffectScript::DeleteSelf() {
  // A script that kept the effect past a reset: the state that knew its
  // table is gone, and so is the "clean" to call.
  if (!m_Cleaned && m_Table.IsValid()) {
    m_Cleaned = true;
    // "clean" runs on a count of its own: a count the script takes of the
    // effect there and gives back must not delete it under the call. A
    // count it keeps keeps the effect, which goes when that count does.
    IncRefCount();
    CallTable("clean");
    if (DropRefCount() > 0) return;
  }
  delete this;
}

void EffectScript::Init() { CallTable("init"); }

void EffectScript::TakeOff() { CallTable("run"); }

void EffectScript::CallTable(const char* field) {
  lua_State* L = MainLuaState();
  if (!L) return;
  // The script may release every effect (DestroyAllEffectScript, Reset)
  // under the call, and the call's report still names the effect.
  const RefPointer<EffectScript> hold(this);
  try {
    Glimmet::Script::HandlerCall call(L, m_Table, field, m_Name);
    call.Arg(this);
    if (!call.Invoke()) LogScriptError(call.Error(), "in the function '" + std::string(field) + "' of the effect '" + m_Name + "'");
  } catch (const std::exception& e) {
    // A state without the effect class: nothing of the script can run.
    LogScriptError(e.what(), "in the function '" + std::string(field) + "' of the effect '" + m_Name + "'");
  }
}

void EffectScript::RegisterEvent(int32_t time, const std::string& function) {
  // Only the events still to come are searched: placing an event among the
  // fired ones would shift a fired event back under the index and fire it
  // again. While the due events run, they are passed over too: an event
  // that registers itself again at a tick already reached would otherwise
  // fire again in the same step, for ever.
  const size_t from = m_Walking ? m_DueEnd : m_NextEvent;
  auto at = std::lower_bound(m_Events.begin() + from, m_Events.end(), time,
                             [](const Event& e, int32_t t) { return e.time < t; });
  m_Events.insert(at, Event{time, function});
}

void EffectScript::Resume() {
  if (m_NextEvent < m_Events.size()) {
    m_Running = true;
  } else {
    QueueDestruction();
  }
}

void EffectScript::QueueDestruction() {
  if (EffectScriptManager* manager = EffectScriptManager::Instance()) manager->QueueDestruction(this);
}

void EffectScript::Update(int32_t ticks) {
  if (m_Detached) return;
  if (m_Interrupted) {
    QueueDestruction();
    return;
  }
  if (!m_Running || m_Waiting) return;
  m_Elapsed = ClampTicks(static_cast<int64_t>(m_Elapsed) + ticks);
  // The events due are those listed now; what they register lands behind
  // them (see RegisterEvent), so m_DueEnd stays put while they run.
  m_DueEnd = m_NextEvent;
  while (m_DueEnd < m_Events.size() && m_Events[m_DueEnd].time <= m_Elapsed) ++m_DueEnd;
  m_Walking = true;
  while (m_NextEvent < m_DueEnd && !m_Detached) {
    // The index moves before the call: the function may register events,
    // and they are placed relative to what is still to come.
    const std::string function = m_Events[m_NextEvent++].function;
    CallTable(function.c_str());
  }
  m_Walking = false;
  // Fired events are never read again: an effect that re-arms an event at
  // every step would otherwise keep one entry per firing for as long as it
  // runs. They go once they are as many as those to come, so that a long
  // time line does not move its rest at every step.
  if (m_NextEvent > 0 && m_NextEvent >= m_Events.size() - m_NextEvent) {
    m_Events.erase(m_Events.begin(), m_Events.begin() + std::ptrdiff_t(m_NextEvent));
    m_NextEvent = 0;
  }
  if (!m_Detached && m_NextEvent >= m_Events.size()) QueueDestruction();
}

template <typename T>
void EffectScript::WriteArg(const std::string& key, const std::string* secondKey, const T& value) {
  lua_State* L = MainLuaState();
  if (!L) return;
  const int top = lua_gettop(L);
  std::string error;
  // info_pool's metamethods are scripts: see CallTable.
  const RefPointer<EffectScript> hold(this);
  try {
    // The pushes allocate, and a finalizer they run may fail: protected, it
    // throws through the hold instead of jumping over it.
    Glimmet::Script::RunProtected(L, [&](lua_State* S) {
      lua_pushcfunction(S, &WriteThroughInfoPool);
      m_Table.Push(S);
      lua_pushnumber(S, m_Id);
      lua_pushlstring(S, key.data(), key.size());
      if (secondKey) lua_pushlstring(S, secondKey->data(), secondKey->size());
      else lua_pushnil(S);
      PushArgValue(S, value);
    });
    if (Glimmet::Script::ProtectedCall(L, 5, 0) != 0) error = Glimmet::Script::ValueText(L, -1);
  } catch (...) {
    lua_settop(L, top);
    throw;
  }
  lua_settop(L, top);
  if (!error.empty()) CORVANE_THROW("EffectScript::SetArgs: " + error + " (effect '" + m_Name + "')");
}

void EffectScript::SetArgs(const std::string& key, double value) { WriteArg(key, nullptr, value); }
void EffectScript::SetArgs(const std::string& key, bool value) { WriteArg(key, nullptr, value); }
void EffectScript::SetArgs(const std::string& key, void* value) { WriteArg(key, nullptr, value); }
void EffectScript::SetArgs(const std::string& key, const Vector3& value) { WriteArg(key, nullptr, value); }
void EffectScript::SetArgs(const std::string& key, const std::string& secondKey, double value) {
  WriteArg(key, &secondKey, value);
}
void EffectScript::SetArgs(const std::string& key, const Glimmet::Script::ScriptObject& value) {
  WriteArg(key, nullptr, value);
}
void EffectScript::SetCountArgs(const std::string& key, int32_t n) { WriteArg(key, nullptr, static_cast<double>(n)); }

// --- the manager -------------------------------------------------------------

EffectScriptManager::~EffectScriptManager() { DestroyAllEffectScript(); }

Glimmet::Script::HeldResult<EffectScript> EffectScriptManager::CreateEffectScript(const std::string& name) {
  const uint32_t id = static_cast<uint32_t>(++m_IdCounter);
  // Held here while "init" runs, so that nothing the script does to the
  // effect's count can delete it under the call.
  RefPointer<EffectScript> effect(new EffectScript(name, id));
  Glimmet::Script::HeldResult<EffectScript> result(effect.Get());
  effect->Init();
  RefPointer<EffectScript> previous;
  auto it = m_Effects.find(id);
  if (it != m_Effects.end()) {
    previous = std::move(it->second);
    previous->Detach();
  }
  m_Effects[id] = effect;
  // The replaced effect's "clean" runs once the map is whole again; it may
  // release every effect, this one too, which then goes with this hold.
  previous.Reset();
  return result;
}

EffectScript* EffectScriptManager::GetEffectScript(uint32_t id) const {
  auto it = m_Effects.find(id);
  return it == m_Effects.end() ? nullptr : it->second.Get();
}

void EffectScriptManager::DestroyEffectScript(EffectScript* effect) {
  if (effect) QueueDestruction(effect);
}

void EffectScriptManager::DestroyEffectScript(uint32_t id) {
  // Only an effect that exists is queued: an id handed out later must not
  // find a destruction waiting for it.
  if (EffectScript* effect = GetEffectScript(id)) QueueDestruction(effect);
}

void EffectScriptManager::QueueDestruction(const EffectScript* effect) {
  // A removed effect kept alive by a script must not take a newer effect
  // that reuses its id with it.
  auto it = m_Effects.find(effect->GetID());
  if (it == m_Effects.end() || it->second.Get() != effect) return;
  it->second->MarkQueued();
  m_PendingDestructions.push_back(effect->GetID());
}

void EffectScriptManager::DestroyAllEffectScript() {
  ++m_Generation;
  // "clean" functions may create or destroy effects: they see an empty map.
  EffectMap released;
  released.swap(m_Effects);
  for (auto& entry : released) entry.second->Detach();
  released.clear();
}

void EffectScriptManager::PauseAllEffectScript() {
  for (auto& entry : m_Effects) entry.second->Pause();
}

void EffectScriptManager::ResumeAllEffectScript() {
  for (auto& entry : m_Effects) entry.second->Resume();
}

void EffectScriptManager::Reset() {
  DestroyAllEffectScript();
  m_TickRemainder = 0.0f;
  m_IdCounter = 0;
  m_PendingDestructions.clear();
}

void EffectScriptManager::Update(float dt) {
  // A frame time that is no number would leave the remainder NaN for good.
  if (!std::isfinite(dt)) return;
  m_TickRemainder += dt;
  const float whole = std::trunc(m_TickRemainder * kTicksPerSecond);
  if (whole == 0.0f) return;
  const int32_t ticks = ClampTicks(static_cast<int64_t>(std::clamp(whole, -2.0e9f, 2.0e9f)));
  m_TickRemainder -= static_cast<float>(ticks) / kTicksPerSecond;

  // "clean" may queue more: those wait for the next update.
  std::vector<uint32_t> pending;
  pending.swap(m_PendingDestructions);
  for (uint32_t id : pending) {
    auto it = m_Effects.find(id);
    if (it == m_Effects.end()) continue;
    RefPointer<EffectScript> released = std::move(it->second);
    m_Effects.erase(it);
    released->Detach();
  }

  // By id rather than by iterator: event functions may create effects (a
  // higher id is walked in this same update) and queue destructions, and
  // one an earlier event destroyed is passed over. The walked effect is
  // held, so a DestroyAll from its own event cannot delete it under the
  // call; such a DestroyAll ends the walk.
  const uint32_t generation = m_Generation;
  auto it = m_Effects.begin();
  while (it != m_Effects.end()) {
    const uint32_t id = it->first;
    RefPointer<EffectScript> effect = it->second;
    if (!effect->IsQueued()) effect->Update(ticks);
    if (m_Generation != generation) break;
    it = m_Effects.upper_bound(id);
  }
}

}  // namespace Corvane
