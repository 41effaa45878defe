/*
 * Forwards clipboard and cursor calls to SDL, each checking first that its video subsystem is
 * running.
 */
#include "PlatformDesktop.h"

#include <SDL.h>

namespace Platform {
namespace {
bool VideoRunning() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
}  // namespace

bool SetClipboardText(const std::string& utf8) {
  // An embedded zero byte would cut the text short here.
  return VideoRunning() && SDL_SetClipboardText(utf8.c_str()) == 0;
}

std::string GetClipboardText() {
  if (!VideoRunning()) return std::string();
  char* text = SDL_GetClipboardText();
  if (!text) return std::string();
  std::string result(text);
  // SDL allocated this buffer, so SDL_free releases it, once copied.
  SDL_free(text);
  return result;
}

bool HasClipboardText() { return VideoRunning() && SDL_HasClipboardText() == SDL_TRUE; }

void ShowCursor(bool show) {
  if (VideoRunning()) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

// SDL_QUERY reads the state without changing it.
bool IsCursorShown() { return VideoRunning() && SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

}  // namespace Platform
