// Background jobs whose result is finished on the main thread (texture
// decoding, armature folders). A loader's Load runs on a pool worker; then the
// loader hands itself to the one process-wide finished-job hook, which the
// framework points at its finished-job list, and from then on the framework
// owns it: it calls Finish on the main thread when IsSucceeded, else logs
// GetErrorMessage, and deletes it.
#pragma once

#include <string>

#include "CorvaneDelegate.h"
#include "CorvaneMemoryObject.h"

namespace Corvane {

class AsyncLoader : public MemoryObject {
 public:
  using FinishedHook = SingleDelegate<void(AsyncLoader*)>;

  ~AsyncLoader() override = default;

  // The background part, on a pool thread.
  virtual void Load() = 0;
  // The main-thread part, called only when IsSucceeded.
  virtual void Finish() = 0;
  virtual bool IsSucceeded() const = 0;
  virtual std::string GetErrorMessage() const = 0;

  // The pool task: Load, then the hand-over, exactly once, as the last
  // thing that touches the loader on this thread. A Load that throws is
  // still handed over, with the exception's text kept for the framework.
  void Run();
  // Adds the task (loader, Run) to the thread pool; without a pool the
  // loader runs on the calling thread.
  static void Submit(AsyncLoader* loader);

  // Set by the framework before any loader exists. A loader that finishes
  // while no hook is set has no owner left and is deleted.
  static void SetFinishedHook(const FinishedHook& hook);
  static FinishedHook GetFinishedHook();

  // The text of an exception that escaped Load, empty when Load returned.
  const std::string& GetLoadException() const { return m_LoadException; }

 private:
  std::string m_LoadException;
};

}  // namespace Corvane
