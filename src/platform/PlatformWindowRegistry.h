// The one SDL window of the process, known to the event queue (sizes for
// WM_SIZE, screen positions for the wheel) and to the synthetic input, and
// the watch on its display. Internal to src/platform/.
#pragma once

struct SDL_Window;

namespace Platform {

SDL_Window* MainSdlWindow();
void SetMainSdlWindow(SDL_Window* window);

// Before the video starts: a display connection that goes away, or a request
// the display refuses that no caller handles itself, ends the process with
// a message and exit code 1 (SDL's own handler hands such errors on).
void WatchDisplayConnection();

}  // namespace Platform
