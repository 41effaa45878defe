// The counts scripts take of engine objects: a state gives back through
// DecRefCount only what it took through IncRefCount, so no script can
// release a count that the engine holds (a control's parent, a cache).
#include <stdexcept>
#include <string>

#include "ScriptClass.h"
#include "ScriptInternal.h"

namespace Glimmet {
namespace Script {

namespace {

// Forgets the entries of destroyed objects once the ledger has doubled since
// the last sweep: a script that takes counts of many short-lived objects does
// not grow it without bound.
void SweepDeadEntries(StateData* state) {
  auto& ledger = state->takenCounts;
  if (ledger.size() < 64 || ledger.size() < 2 * state->takenCountsSwept) return;
  for (auto it = ledger.begin(); it != ledger.end();) {
    if (it->second.watch->IsAlive()) {
      ++it;
      continue;
    }
    it->second.watch->ReleaseHolder();
    it = ledger.erase(it);
  }
  state->takenCountsSwept = ledger.size();
}

}  // namespace

void NoteCountTaken(lua_State* L, const Corvane::MemoryObject* object, GiveBackCount giveBack) {
  StateData* state = RequireStateData(L);
  auto found = state->takenCounts.find(object);
  if (found != state->takenCounts.end() && !found->second.watch->IsAlive()) {
    // A new object where a destroyed one was: nothing of the old one is owed.
    found->second.watch->ReleaseHolder();
    state->takenCounts.erase(found);
    found = state->takenCounts.end();
  }
  if (found == state->takenCounts.end()) {
    // Every entry holds a watch: it is made before the entry.
    Corvane::LifetimeWatch* watch = object->WatchLifetime();
    try {
      found = state->takenCounts.emplace(object, TakenCounts{watch, 0, giveBack}).first;
    } catch (...) {
      watch->ReleaseHolder();
      throw;
    }
  }
  ++found->second.count;
  SweepDeadEntries(state);
}

bool TakeBackCount(lua_State* L, const Corvane::MemoryObject* object) {
  StateData* state = RequireStateData(L);
  auto found = state->takenCounts.find(object);
  if (found == state->takenCounts.end()) return false;
  TakenCounts& entry = found->second;
  const bool owed = entry.watch->IsAlive() && entry.count > 0;
  if (owed) --entry.count;
  if (entry.count == 0 || !entry.watch->IsAlive()) {
    entry.watch->ReleaseHolder();
    state->takenCounts.erase(found);
  }
  return owed;
}

void ThrowNoCountTaken(lua_State* L, int index, const char* method) {
  const ObjectHeader* header = ToObject(L, index);
  const std::string name = header && header->cls ? header->cls->name : std::string("object");
  throw std::runtime_error(name + ":" + method + ": this script holds no count of the " + name +
                           " to give back (only counts it took with IncRefCount)");
}

void ReleaseTakenCounts(StateData* state) {
  // Taken out first: a give-back may end objects whose ends reach the
  // ledger no more, but nothing may change it under the walk.
  std::unordered_map<const Corvane::MemoryObject*, TakenCounts> ledger;
  ledger.swap(state->takenCounts);
  for (auto& [object, entry] : ledger)
    for (int i = 0; i < entry.count && entry.watch->IsAlive() && entry.giveBack; ++i) entry.giveBack(object);
  for (auto& entry : ledger) entry.second.watch->ReleaseHolder();
}

}  // namespace Script
}  // namespace Glimmet
