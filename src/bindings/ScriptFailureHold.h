// Failures held while the engine's own work goes on.
//
// Work of the engine that runs handlers as it goes and goes on after them (a
// setter that tells its observers, then marks itself dirty or tells its
// children; a walk of handlers, of the animations that ended, of a style
// trigger's setters) completes when a handler fails, as when it does not:
// the work opens a FailureHold, and where one handler's failure would cut
// the rest short it is caught and handed to the hold (Keep), and the work
// goes on. When the outermost hold ends, the work done, the first failure is
// thrown on as it was thrown, and reaches whoever it reached before (the
// script whose call led there, the frame's end). A failure after the first
// is reported then and there (LogFailure's report), as nothing else would.
//
//   void UIControl::SetEnable(bool enable, bool recursive) {
//     ...
//     const Script::FailureHold hold;  // after the KeepAlive: ends first
//     SetFlag(FLAG_ENABLE, enable);
//     NotifyPropertyObservers(UIControlProperty::Enable);  // walks keep failures
//     SetShaderType(...);
//     for (...) child->SetEnable(enable, true);
//   }  // the first failure goes on here
//
// Holds within one call nest: an inner hold hands what it is given to the
// outermost. Every call into a script, and every call a script makes into
// the engine, starts a holding of its own (CallingStateScope): a failure of
// the engine's work there is that call's, and reaches its caller at the end
// of that work, whatever the work around the call holds. The holding around
// it is set aside meanwhile and put back when the call ends.
//
// Two bounds keep handlers that fail without end (each failing handler
// starting the same work again, up to a nesting bound) from making the
// completion grow without end. Past kMaxHeldFailures failures a holding
// stops its work with its first. And while a holding set aside for a call
// holds a failure, the work inside it keeps at most kMaxHeldFailures
// failures in all; past that a failure runs out as it would without
// holding, anywhere inside, until that outer failure goes on. A script's
// own call made there (a handler's pcall) is not counted: it completes
// past its failing handlers whatever failed outside it. What is counted is
// work restarted inside a held failure of its own: a handler that such a
// call runs after one of its handlers failed sets that call's holding
// aside in turn, and it is this nesting that handlers failing without end
// make grow. Work whose nesting has a bound of its own (a desktop's moves
// of the focus and the keys end in an error once 16 nest) holds with
// FailureHold(kBounded) and is not counted either, so that it completes
// inside another work's completion too.
//
// Such a work is also a holding of its own wherever it runs: its hold sets
// the holds around it aside, and at its end its first failure goes on, to
// the work or the call around it, which keeps it as any other (the desktop
// hands a failing focus handler's own text to the script that moved).
//
// Main thread or not, each thread holds its own. A hold's destructor may
// throw (only when no other exception runs out): never keep a hold where a
// destructor must not throw (in a container, as a member).
#pragma once

#include <exception>

namespace Glimmet {
namespace Script {

class CallingStateScope;

class FailureHold {
 public:
  // Failures a work completes past (the first included); the next one stops
  // it, as without holding.
  static constexpr int kMaxHeldFailures = 16;
  // The tag of work whose nesting has a bound of its own (see above).
  struct Bounded {};
  static constexpr Bounded kBounded{};
  // The tag of the hold a script's call into the engine opens around its
  // work (the binding layer's).
  struct ScriptCall {};
  static constexpr ScriptCall kScriptCall{};

  FailureHold() : m_Outer(ms_Open) {
    if (!m_Outer) ms_Open = this;
  }
  explicit FailureHold(ScriptCall) : m_Outer(ms_Open), m_ScriptCall(true) {
    if (!m_Outer) ms_Open = this;
  }
  explicit FailureHold(Bounded) : m_Outer(nullptr), m_Bounded(true) {
    SetAsideForBoundedWork();
    ms_Open = this;
  }
  ~FailureHold() noexcept(false) {
    if (m_Outer) return;
    if (m_Bounded) {
      PutBackAfterBoundedWork();
      return;
    }
    ms_Open = nullptr;
    if (ms_Holder == this) Release();
  }
  FailureHold(const FailureHold&) = delete;
  FailureHold& operator=(const FailureHold&) = delete;

  // In a catch block only: keeps the failure being handled for the
  // outermost hold, and the work goes on. Throws it on instead past the
  // bounds above.
  void Keep();
  // Runs `work`, keeping a failure of it.
  template <typename F>
  void Run(F&& work) {
    try {
      work();
    } catch (...) {
      Keep();
    }
  }

 private:
  friend class CallingStateScope;

  // The outermost hold's end with a failure held: throws the first on, or
  // reports it when another exception runs out through the hold.
  void Release();
  // A call's start while a holding holds a failure: sets that holding
  // aside (false when it cannot, for want of memory: the call then runs
  // inside it as a work that stops at its first failure).
  static bool SetAsideForCall() noexcept;
  // The call's end: puts back what its start set aside (when `setAside`),
  // dropping what the call's own holding was left with by an error that
  // skipped its holds' ends.
  static void PutBackAfterCall(bool setAside) noexcept;

  // A bounded work's start: sets the holds around it aside. Its end puts
  // them back, then hands its own first failure on as Release does.
  void SetAsideForBoundedWork();
  void PutBackAfterBoundedWork();

  // The outermost hold of the call the thread runs (null for none).
  static inline thread_local FailureHold* ms_Open = nullptr;
  // The outermost hold that holds a failure (null for none).
  static inline thread_local FailureHold* ms_Holder = nullptr;

  FailureHold* const m_Outer;  // the outermost hold, or null for this one
  const bool m_Bounded = false;     // work of a bounded nesting (kBounded)
  const bool m_ScriptCall = false;  // a script's call (kScriptCall)
};

}  // namespace Script
}  // namespace Glimmet
