#include "ScriptFailureHold.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CorvaneException.h"
#include "CorvaneLog.h"
#include "ScriptErrorReport.h"

namespace Glimmet {
namespace Script {

namespace {

// What the holding work holds: one work at a time holds failures on a
// thread (work inside another's completion throws its own on).
struct Held {
  std::exception_ptr first;
  FailureRecord report;  // the first one's, put back before it goes on
  int count = 0;         // failures kept, the first included
  int unwinding = 0;     // exceptions running out where the first was kept
  bool stopped = false;  // the first went on past the bound
};

thread_local Held t_Held;

// Nothing held: the common case, which a set-aside need not move.
bool HoldsNothing(const Held& held) { return !held.first && held.count == 0 && !held.stopped; }

// The holdings set aside for calls made while they held a failure,
// innermost last, each with the open hold of its call.
struct Aside {
  std::unique_ptr<Held> held;  // null when it held nothing
  FailureHold* holder;
};
thread_local std::vector<Aside> t_Aside;
// What bounded works set aside, innermost last: the holding around each
// (null when it held nothing, as it mostly does: a press or a focus move
// sets aside at every turn).
struct BoundedAside {
  std::unique_ptr<Held> held;
  FailureHold* holder;
  FailureHold* open;
};
thread_local std::vector<BoundedAside> t_BoundedAside;
// Failures kept by calls made inside another holding's failure, since the
// outermost such holding set aside began (see the bound in the header).
thread_local int t_KeptInside = 0;

// The text of an exception (empty for one that is no std::exception), and
// whether the engine wrote it when it was thrown (CORVANE_THROW writes its
// description; a script failure's is left to its report).
std::string TextOf(const std::exception_ptr& failure, bool& engineException) {
  engineException = false;
  try {
    std::rethrow_exception(failure);
  } catch (const Corvane::Exception& e) {
    engineException = true;
    return e.what();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return std::string();
  }
}

// Writes what nobody else will: a script failure's report, or the text of
// an exception the engine did not write when it threw it.
void ReportDropped(const std::exception_ptr& failure) {
  bool engineException = false;
  const std::string text = TextOf(failure, engineException);
  if (text.empty() || WriteErrorReport(text) || engineException) return;
  Corvane::LogFront::Write(text);
}

// The end of the outermost hold of a work that held `held`: its first
// failure goes on, with its report.
void HandOn(Held held) {
  if (!held.first) return;  // it went on past the bound
  RestoreFailureRecord(std::move(held.report));
  // Another failure runs out through the work: this one is reported here.
  if (std::uncaught_exceptions() > held.unwinding) {
    ReportDropped(held.first);
    return;
  }
  std::rethrow_exception(held.first);
}

}  // namespace

void FailureHold::Keep() {
  FailureHold* outermost = m_Outer ? m_Outer : this;
  // Past the bound (or a hold that is not this call's): as before.
  if (ms_Holder && (ms_Holder != outermost || t_Held.stopped)) throw;
  // Inside another holding's failure: few in all, so that handlers that
  // fail and start the same work again cannot make the completion grow
  // without end. Work of a bounded nesting is bounded already. A script's
  // own call made there keeps its failures uncounted, and is stopped only
  // once the work restarted inside held failures has used the bound up.
  if (!t_Aside.empty() && !m_Bounded && !outermost->m_Bounded) {
    if (t_KeptInside >= kMaxHeldFailures) throw;
    if (t_Aside.size() > 1 || !outermost->m_ScriptCall) ++t_KeptInside;
  }
  Held& held = t_Held;
  if (!ms_Holder) {
    ms_Holder = outermost;
    held.first = std::current_exception();
    held.report = LastFailureRecord();
    held.count = 1;
    held.unwinding = std::uncaught_exceptions();
    return;
  }
  ReportDropped(std::current_exception());
  RestoreFailureRecord(held.report);
  if (++held.count <= kMaxHeldFailures) return;
  // Handlers that keep failing as the work goes on: it stops with the
  // first failure, as it would have at that one without holding.
  held.stopped = true;
  std::rethrow_exception(std::exchange(held.first, nullptr));
}

void FailureHold::SetAsideForBoundedWork() {
  // Nothing changed if it throws.
  std::unique_ptr<Held> box = HoldsNothing(t_Held) ? nullptr : std::make_unique<Held>();
  t_BoundedAside.push_back({std::move(box), ms_Holder, ms_Open});
  if (const std::unique_ptr<Held>& held = t_BoundedAside.back().held) *held = std::exchange(t_Held, Held());
  ms_Holder = nullptr;
}

void FailureHold::PutBackAfterBoundedWork() {
  BoundedAside& aside = t_BoundedAside.back();
  const bool holds = ms_Holder == this;
  ms_Open = aside.open;
  ms_Holder = aside.holder;
  if (!aside.held && HoldsNothing(t_Held)) {
    t_BoundedAside.pop_back();
    return;
  }
  Held own = std::exchange(t_Held, aside.held ? std::move(*aside.held) : Held());
  t_BoundedAside.pop_back();
  if (holds) HandOn(std::move(own));
}

void FailureHold::Release() {
  ms_Holder = nullptr;
  HandOn(std::exchange(t_Held, Held()));
}

bool FailureHold::SetAsideForCall() noexcept {
  try {
    std::unique_ptr<Held> box = HoldsNothing(t_Held) ? nullptr : std::make_unique<Held>();
    t_Aside.push_back({std::move(box), ms_Holder});
  } catch (...) {
    return false;
  }
  if (const std::unique_ptr<Held>& held = t_Aside.back().held) *held = std::exchange(t_Held, Held());
  ms_Holder = nullptr;
  return true;
}

void FailureHold::PutBackAfterCall(bool setAside) noexcept {
  // The call's holds have ended, each handing its failure on; one left
  // held here was skipped by an error that unwound past its hold, and
  // nobody will throw it any more.
  if (!setAside) {
    ms_Holder = nullptr;
    if (!HoldsNothing(t_Held)) t_Held = Held();
    return;
  }
  Aside& aside = t_Aside.back();
  ms_Holder = aside.holder;
  if (aside.held) t_Held = std::move(*aside.held);
  else if (!HoldsNothing(t_Held)) t_Held = Held();
  t_Aside.pop_back();
  if (t_Aside.empty()) t_KeptInside = 0;
}

}  // namespace Script
}  // namespace Glimmet
