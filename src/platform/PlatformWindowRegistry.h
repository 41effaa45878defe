// The one SDL window of the process, known to the event queue (sizes for
// WM_SIZE, screen positions for the wheel) and to the synthetic input.
// Internal to src/platform/.
#pragma once

struct SDL_Window;

namespace Platform {

SDL_Window* MainSdlWindow();
void SetMainSdlWindow(SDL_Window* window);

}  // namespace Platform
