/*
 * Gives tests scratch folders, whole-file reads, the text of a thrown engine exception, an exit
 * under a running pool task, an X server and the code blocks of a Markdown document. The parts
 * stand mostly alone, though TempDir::Read and ReadDocSnippets both go through ReadFile. The exit
 * helper shares a function pointer and a round counter between the pool worker and the exiting
 * thread, and depends on the order of its steps. The folder and the server belong to objects whose
 * destructors remove or end them.
 */
#include "TestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "CorvaneException.h"
#include "CorvaneThreadPool.h"

namespace fs = std::filesystem;

namespace EngineTest {

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "engine-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable buffer, and the pattern holds the
  // real path afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_Path = pattern;
}

TempDir::~TempDir() {
  // With an error code a failed removal is ignored; a filesystem_error leaving a destructor would
  // end the process.
  std::error_code ec;
  fs::remove_all(m_Path, ec);
}

std::string TempDir::File(const std::string& relative) const { return m_Path + "/" + relative; }

void TempDir::Write(const std::string& relative, const std::string& bytes) const {
  const fs::path path = fs::path(m_Path) / relative;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string TempDir::Read(const std::string& relative) const { return ReadFile(File(relative)); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ThrownDescription(const std::function<void()>& action) {
  try {
    action();
  } catch (const Corvane::Exception& e) {
    // Keeps what follows the first "Description: " up to the end, or the whole text when that
    // field is missing. Exceptions of other types pass through to the caller.
    const std::string text = e.what();
    const std::string field = "Description: ";
    const size_t at = text.find(field);
    return at == std::string::npos ? text : text.substr(at + field.size());
  }
  return "";
}

namespace {

void (*g_ExitTaskUse)() = nullptr;
std::atomic<long> g_ExitTaskRounds{0};

void UseUntilTheProcessEnds() {
  for (;;) {
    g_ExitTaskUse();
    // Counted after the call returns, so a count of n means n finished rounds.
    g_ExitTaskRounds.fetch_add(1);
  }
}

// Whether the task came round `rounds` times in all. The limit only tells a
// task that hangs from one that is slow.
bool WaitForRounds(long rounds) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (g_ExitTaskRounds.load() < rounds) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::yield();
  }
  return true;
}

void LetTheTaskRunPastTheDestructors() {
  // Two rounds, because one may already be under way when the count is read: at 7, round 8 may
  // have begun before the last destructor ended, but round 9 begins after this handler did.
  if (WaitForRounds(g_ExitTaskRounds.load() + 2)) return;
  std::fputs("the pool task stopped coming back during the exit\n", stderr);
  // This runs inside std::exit, which must not be entered again; _Exit ends the process at once
  // with the failure status.
  std::_Exit(3);
}

}  // namespace

void ExitWhileAPoolTaskRuns(void (*prepare)(), void (*use)()) {
  // Handlers run in the reverse order of their registration, the
  // destructors of statics among them: this one runs after theirs.
  std::atexit(&LetTheTaskRunPastTheDestructors);
  prepare();
  Corvane::ThreadPool* pool = Corvane::ThreadPool::Instance();
  if (!pool) pool = new Corvane::ThreadPool();
  // Must be set before the task is queued, since the worker calls through it without a null check.
  g_ExitTaskUse = use;
  pool->AddTask(Corvane::ThreadFunc(&UseUntilTheProcessEnds));
  // One finished round means that the statics `use` makes on its first call exist, so their
  // destructors are registered after the handler and run before it.
  if (!WaitForRounds(1)) {
    std::fputs("the pool task never came back\n", stderr);
    std::_Exit(3);
  }
  std::exit(0);
}

VirtualDisplay::VirtualDisplay() {
  int ready[2];
  if (pipe(ready) != 0) return;
  const pid_t pid = fork();
  if (pid == 0) {
    // The server writes its display number on this descriptor once it
    // takes clients.
    close(ready[0]);
    const std::string fd = std::to_string(ready[1]);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    // Reached only when exec fails. _exit keeps the child from running the exit handlers and
    // flushing the stdio buffers it inherited from the test.
    _exit(127);
  }
  // With the parent's copy of the write end closed, a server that dies early shows up as end of
  // file instead of using up the timeout.
  close(ready[1]);
  if (pid < 0) {
    close(ready[0]);
    return;
  }
  m_Pid = pid;
  std::string number;
  pollfd wait = {ready[0], POLLIN, 0};
  char buffer[16];
  // The number may arrive in pieces, so reading goes on to the line end: "9" and then "9\n" give
  // ":99". The 20 seconds apply to each wait, not to the total.
  while (number.find('\n') == std::string::npos && poll(&wait, 1, 20000) > 0) {
    const ssize_t n = read(ready[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, size_t(n));
  }
  close(ready[0]);
  const size_t end = number.find('\n');
  if (end == std::string::npos || end == 0) {
    Kill();
    return;
  }
  m_Name = ":" + number.substr(0, end);
}

VirtualDisplay::~VirtualDisplay() { Kill(); }

void VirtualDisplay::Kill() {
  // Makes a second call harmless, such as the destructor's after a test's own. It also matters
  // because kill() takes 0 and -1 as groups of processes.
  if (m_Pid <= 0) return;
  kill(m_Pid, SIGTERM);
  waitpid(m_Pid, nullptr, 0);
  m_Pid = -1;
}

std::vector<DocSnippet> ReadDocSnippets(const std::string& markdownPath) {
  std::istringstream lines(ReadFile(markdownPath));
  std::vector<DocSnippet> snippets;
  std::string line;
  bool inside = false;
  for (int number = 1; std::getline(lines, line); ++number) {
    const size_t indent = line.find_first_not_of(' ');
    const bool fence = indent != std::string::npos && line.compare(indent, 3, "```") == 0;
    if (fence && !inside) {
      DocSnippet snippet;
      const std::string info = line.substr(indent + 3);
      const size_t space = info.find(' ');
      snippet.language = info.substr(0, space);
      // "```text tables/items.txt" gives "text" and "tables/items.txt"; with no space after the
      // language, info stays empty.
      const size_t more = space == std::string::npos ? space : info.find_first_not_of(' ', space);
      if (more != std::string::npos) snippet.info = info.substr(more);
      snippet.line = number + 1;
      snippets.push_back(snippet);
      inside = true;
    } else if (fence) {
      // Any line that starts with a fence ends the block, whatever follows it. A block left open
      // keeps its text up to the end of the document.
      inside = false;
    } else if (inside) {
      snippets.back().text += line + "\n";
    }
  }
  return snippets;
}

}  // namespace EngineTest
