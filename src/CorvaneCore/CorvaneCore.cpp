#include "CorvaneCore.h"

#include <clocale>
#include <locale>
#include <stdexcept>

#include "CorvaneFileSystem.h"
#include "CorvaneMemoryManager.h"
#include "CorvaneThreadPool.h"
#include "CorvaneTimeSystem.h"

namespace Corvane {

namespace {

// Character classification follows the user's settings; numbers never do.
// Only LC_CTYPE is taken from the environment: Lua's number parsing and
// printing use the C library's numeric locale, and a comma as decimal point
// would change what scripts compute. An environment naming a locale that is
// not installed leaves the "C" locale instead of ending the program.
void SetUserLocale() {
  if (!std::setlocale(LC_CTYPE, "")) std::setlocale(LC_CTYPE, "C");
  try {
    std::locale::global(std::locale(std::locale::classic(), std::locale(""), std::locale::ctype));
  } catch (const std::runtime_error&) {
    std::locale::global(std::locale::classic());
  }
  // std::locale::global resets the C locale to the combined one; keep the
  // numeric category in "C" whatever happened above.
  std::setlocale(LC_NUMERIC, "C");
}

}  // namespace

void CoreStartup() {
  // The first allocation creates the memory manager; make it explicit so the
  // allocator exists before any other service.
  MemoryManager::Instance();

  // 1. File system.
  if (!FileSystem::Instance()) new FileSystem();
  // 2. Thread pool: no workers yet, between 4 and 8 on demand.
  if (!ThreadPool::Instance()) new ThreadPool();
  // 3. Clock base of TimeSystem.
  TimeSystem::Reset();
  // 4. Locale.
  SetUserLocale();
}

void CoreShutdown() {
  // Background jobs read through the file system: let the ones still queued
  // finish before it goes.
  if (ThreadPool* pool = ThreadPool::Instance()) pool->WaitAllFinished();
  // 1. File system: unloads its packages without saving.
  delete FileSystem::Instance();
  // 2. Thread pool (joins its workers before anything else goes).
  delete ThreadPool::Instance();
  // 3. The allocator: it stays alive until the process ends so that static
  //    destructors running after this point still free into it.
  MemoryManager::Instance()->Shrink();
}

}  // namespace Corvane
