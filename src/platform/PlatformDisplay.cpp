// What the platform asks of Xlib itself. The end of the display connection:
// Xlib calls its I/O error handler when the X server goes away under the
// client (a virtual display killed, a session ended) and ends the process
// when the handler returns; every later call into the window system would
// fail the same way. And, for tests, the real pointer put out of the way.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

#include "PlatformWindowRegistry.h"

namespace Platform {

namespace {

int OnDisplayLost(Display* display) {
  const char* name = display ? DisplayString(display) : nullptr;
  std::fprintf(stderr, "The connection to the display %s was lost: the client ends.\n", name ? name : "");
  std::fflush(nullptr);
  // No shut-down: it would draw, free textures and close the window through
  // the connection that is gone, and come back here.
  std::_Exit(1);
}

}  // namespace

void WatchDisplayConnection() { XSetIOErrorHandler(&OnDisplayLost); }

namespace Synthetic {

bool ParkRealPointer() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const int screen = DefaultScreen(display);
  XWarpPointer(display, None, RootWindow(display, screen), 0, 0, 0, 0, DisplayWidth(display, screen) - 1,
               DisplayHeight(display, screen) - 1);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

}  // namespace Synthetic

}  // namespace Platform
