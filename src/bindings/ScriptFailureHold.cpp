#include "ScriptFailureHold.h"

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

// The holdings set aside for calls made while they held a failure,
// innermost last, each with the open hold of its call.
struct Aside {
  Held held;
  FailureHold* holder;
};
thread_local std::vector<Aside> t_Aside;
// What bounded works set aside, innermost last: the holding around each.
struct BoundedAside {
  Held held;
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
  // without end. Work of a bounded nesting is bounded already.
  if (!t_Aside.empty() && !m_Bounded && !outermost->m_Bounded) {
    if (t_KeptInside >= kMaxHeldFailures) throw;
    ++t_KeptInside;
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
  t_BoundedAside.push_back({Held(), ms_Holder, ms_Open});  // nothing changed if it throws
  t_BoundedAside.back().held = std::exchange(t_Held, Held());
  ms_Holder = nullptr;
}

void FailureHold::PutBackAfterBoundedWork() {
  BoundedAside& aside = t_BoundedAside.back();
  const bool holds = ms_Holder == this;
  ms_Open = aside.open;
  ms_Holder = aside.holder;
  Held own = std::exchange(t_Held, std::move(aside.held));
  t_BoundedAside.pop_back();
  if (holds) HandOn(std::move(own));
}

void FailureHold::Release() {
  ms_Holder = nullptr;
  HandOn(std::exchange(t_Held, Held()));
}

bool FailureHold::SetAsideForCall() noexcept {
  try {
    t_Aside.push_back({Held(), ms_Holder});
  } catch (...) {
    return false;
  }
  t_Aside.back().held = std::exchange(t_Held, Held());
  ms_Holder = nullptr;
  return true;
}

void FailureHold::PutBackAfterCall(bool setAside) noexcept {
  // The call's holds have ended, each handing its failure on; one left
  // held here was skipped by an error that unwound past its hold, and
  // nobody will throw it any more.
  if (!setAside) {
    ms_Holder = nullptr;
    t_Held = Held();
    return;
  }
  Aside& aside = t_Aside.back();
  ms_Holder = aside.holder;
  t_Held = std::move(aside.held);
  t_Aside.pop_back();
  if (t_Aside.empty()) t_KeptInside = 0;
}

}  // namespace Script
}  // namespace Glimmet
