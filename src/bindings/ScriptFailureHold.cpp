#include "ScriptFailureHold.h"

#include <string>
#include <utility>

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
  Held held = std::exchange(t_Held, Held());
  if (!held.first) return;  // it went on past the bound
  RestoreFailureRecord(std::move(held.report));
  // Another failure runs out through the work: this one is reported here.
  if (std::uncaught_exceptions() > held.unwinding) {
    ReportDropped(held.first);
    return;
  }
  std::rethrow_exception(held.first);
}

}  // namespace Script
}  // namespace Glimmet
