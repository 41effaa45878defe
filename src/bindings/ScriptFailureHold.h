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
// outermost. A call into a script starts afresh (CallingStateScope): a
// failure of the engine's work there is that script's, and reaches it at the
// end of that work. Two bounds keep handlers that fail without end (each
// failing handler starting the same work again, up to a nesting bound) from
// making the completion grow without end: work that runs while another
// work's failure is held does not complete, its failure running out as it
// did before; and past kMaxHeldFailures failures the holding work stops
// with its first.
//
// Work whose nesting has a bound of its own (a desktop's moves of the focus
// and the keys end in an error once 16 nest), so that completing it cannot
// grow without end, completes inside another work's completion too: its
// hold, FailureHold(kBounded), opened while another work holds a failure,
// sets the thread's held state aside and holds the work's own failures as
// an outermost hold does (a call into a script inside it starts afresh as
// anywhere). At its end the outer state is put back and the work's first
// failure goes on, to the work around it (which keeps it as a later
// failure, reported then, or lets it run out). Opened anywhere else it is
// a plain hold: inside the work that holds the failure, or with none held,
// it nests as any does.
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

  FailureHold() : m_Outer(ms_Open) {
    if (!m_Outer) ms_Open = this;
  }
  explicit FailureHold(Bounded) : m_Outer(ms_Holder && ms_Holder != ms_Open ? nullptr : ms_Open) {
    if (m_Outer) return;
    if (ms_Holder) SetAside();
    ms_Open = this;
  }
  ~FailureHold() noexcept(false) {
    if (m_Outer) return;
    if (m_SetAside) {
      PutBack();
      return;
    }
    ms_Open = nullptr;
    if (ms_Holder == this) Release();
  }
  FailureHold(const FailureHold&) = delete;
  FailureHold& operator=(const FailureHold&) = delete;

  // In a catch block only: keeps the failure being handled for the
  // outermost hold, and the work goes on. Throws it on instead while
  // another work's failure is held, and throws the first one held past
  // kMaxHeldFailures.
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
  // A bounded hold's start inside another work's completion: keeps the
  // thread's held state and open hold aside, and holds nothing yet.
  void SetAside();
  // Its end: puts them back, then hands its own first failure on as
  // Release does.
  void PutBack();

  // The outermost hold of the call the thread runs (null for none).
  static inline thread_local FailureHold* ms_Open = nullptr;
  // The outermost hold that holds a failure (null for none).
  static inline thread_local FailureHold* ms_Holder = nullptr;

  FailureHold* const m_Outer;  // the outermost hold, or null for this one
  bool m_SetAside = false;     // a bounded hold that set another's state aside
};

}  // namespace Script
}  // namespace Glimmet
