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

// What bounded holds set aside, innermost last: the held state, the holder
// and the open hold of the work around each.
struct Aside {
  Held held;
  FailureHold* holder;
  FailureHold* open;
};
thread_local std::vector<Aside> t_Aside;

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
  // Inside the completion of another work (or past the bound): as before.
  if (ms_Holder && (ms_Holder != outermost || t_Held.stopped)) throw;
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

void FailureHold::Release() {
  ms_Holder = nullptr;
  HandOn(std::exchange(t_Held, Held()));
}

void FailureHold::SetAside() {
  t_Aside.push_back({Held(), ms_Holder, ms_Open});  // nothing changed if it throws
  t_Aside.back().held = std::exchange(t_Held, Held());
  ms_Holder = nullptr;
  m_SetAside = true;
}

void FailureHold::PutBack() {
  Aside& aside = t_Aside.back();
  const bool holds = ms_Holder == this;
  ms_Open = aside.open;
  ms_Holder = aside.holder;
  Held own = std::exchange(t_Held, std::move(aside.held));
  t_Aside.pop_back();
  if (holds) HandOn(std::move(own));
}

}  // namespace Script
}  // namespace Glimmet
