#include "PlatformMessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "CorvaneMutex.h"
#include "PlatformWindow.h"

namespace Platform {
namespace {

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

}  // namespace

void ShowMessageBox(const std::string& caption, const std::string& text, MessageBoxIcon icon) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
  MessageBoxHook hook;
  {
    Corvane::ScopedLock lock(HookMutex());
    hook = Hook();
  }
  if (hook) {
    hook(caption, text);
    return;
  }
  if (BoxesSuppressed() || !Window::HasDisplay()) return;
  const Uint32 flags = icon == MessageBoxIcon::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr);
}

void SetMessageBoxHook(MessageBoxHook hook) {
  Corvane::ScopedLock lock(HookMutex());
  Hook() = std::move(hook);
}

}  // namespace Platform
