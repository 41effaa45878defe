#include "GlimmetDelegateList.h"

#include <utility>

namespace Glimmet {

namespace {

std::vector<Corvane::MemoryObject*>& Pending() {
  static std::vector<Corvane::MemoryObject*> pending;
  return pending;
}

}  // namespace

void DelegateWalk::DeleteAfterWalk(Corvane::MemoryObject* object) {
  if (!object) return;
  if (ms_Depth == 0) {
    delete object;
    return;
  }
  Pending().push_back(object);
  ms_PendingCount = Pending().size();
}

void DelegateWalk::DeletePending() {
  // Taken first: the list must not change while it is gone through.
  std::vector<Corvane::MemoryObject*> doomed;
  doomed.swap(Pending());
  ms_PendingCount = 0;
  for (Corvane::MemoryObject* object : doomed) delete object;
}

}  // namespace Glimmet
