#include "PlatformMessageBox.h"

#include <SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "CorvaneConverter.h"
#include "CorvaneMutex.h"
#include "CorvaneStringUtil.h"
#include "PlatformEvents.h"
#include "PlatformWindow.h"

extern char** environ;

namespace Platform {

const char* const kMessageBoxProgram = "messagebox";

namespace {

// How often the client looks at the box's process and at a stop request
// while a box shows: soon enough to close it at once, rarely enough to cost
// nothing.
constexpr auto kBoxPoll = std::chrono::milliseconds(20);

Corvane::Mutex& HookMutex() {
  static Corvane::Mutex mutex;
  return mutex;
}

MessageBoxHook& Hook() {
  static MessageBoxHook hook;
  return hook;
}

bool BoxesSuppressed() {
  const char* value = std::getenv("ENGINE_NO_MESSAGE_BOX");
  return value && *value && std::string(value) != "0";
}

// The box's program beside the running one; empty when it is not there.
std::string BoxProgramPath() {
  std::vector<char> self(4096);
  const ssize_t size = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (size <= 0) return std::string();
  std::string path(self.data(), size_t(size));
  path = path.substr(0, path.rfind('/') + 1) + kMessageBoxProgram;
  return access(path.c_str(), X_OK) == 0 ? path : std::string();
}

// Runs the box's program and waits for it, closing it when the client is
// asked to stop.
void ShowInOwnProcess(const std::string& program, const std::string& caption, const std::string& text,
                      MessageBoxIcon icon) {
  std::vector<std::string> arguments = {program, caption, text, icon == MessageBoxIcon::Error ? "error" : "none"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // A process group of its own: the window system's box may run in a child
  // of the program, and closing the box means ending both.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) return;
    if (StopRequested()) {
      kill(-pid, SIGTERM);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return;
    }
    std::this_thread::sleep_for(kBoxPoll);
  }
}

}  // namespace

std::string DisplayableText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    const uint32_t character = Corvane::StringUtil::DecodeUtf8(text, i);
    if (character != 0xFFFD || i - start > 1) {
      out.append(text, start, i - start);
      continue;
    }
    char16_t unit[2] = {0, 0};
    if (start + 1 < text.size() &&
        Corvane::Converter::MultiByteToUcs2(Corvane::Converter::CP_GBK, text.data() + start, 2, unit, 2) == 1) {
      out += Corvane::Converter::WString2String(Corvane::WString(1, unit[0]), Corvane::Converter::CP_UTF8);
      i = start + 2;
    } else {
      out += "\xEF\xBF\xBD";
    }
  }
  return out;
}

void ShowMessageBox(const std::string& rawCaption, const std::string& rawText, MessageBoxIcon icon, bool echo) {
  const std::string caption = DisplayableText(rawCaption);
  const std::string text = DisplayableText(rawText);
  if (echo) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
  }
  MessageBoxHook hook;
  {
    Corvane::ScopedLock lock(HookMutex());
    hook = Hook();
  }
  if (hook) {
    hook(caption, text);
    return;
  }
  if (BoxesSuppressed() || !Window::HasDisplay() || StopRequested()) return;
  const std::string program = BoxProgramPath();
  if (program.empty()) {
    std::fprintf(stderr, "(no box: %s is not beside the client)\n", kMessageBoxProgram);
    return;
  }
  ShowInOwnProcess(program, caption, text, icon);
}

void SetMessageBoxHook(MessageBoxHook hook) {
  Corvane::ScopedLock lock(HookMutex());
  Hook() = std::move(hook);
}

int RunMessageBoxProgram(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s CAPTION TEXT [error]\n", kMessageBoxProgram);
    return 2;
  }
  const Uint32 flags = argc > 3 && std::strcmp(argv[3], "error") == 0 ? SDL_MESSAGEBOX_ERROR
                                                                       : SDL_MESSAGEBOX_INFORMATION;
  // The client's window talks X11; its box does too.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  return SDL_ShowSimpleMessageBox(flags, argv[1], argv[2], nullptr) == 0 ? 0 : 1;
}

}  // namespace Platform
