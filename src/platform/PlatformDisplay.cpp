// What the platform asks of Xlib itself. The end of the display connection:
// Xlib calls its I/O error handler when the X server goes away under the
// client (a virtual display killed, a session ended) and ends the process
// when the handler returns; every later call into the window system would
// fail the same way. A request the display refuses ends it too, at once.
// And, for tests, the real pointer put out of the way.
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

// A request the display refused outright (a window larger than it can hold
// its pictures for), which no caller set its own handler for: Xlib's own
// handler would end the process with exit(), whose static destructors then
// close the window and wait on the display for good.
int OnRequestRefused(Display* display, XErrorEvent* error) {
  char reason[256] = "";
  XGetErrorText(display, error->error_code, reason, sizeof(reason));
  const char* name = display ? DisplayString(display) : nullptr;
  std::fprintf(stderr, "The display %s refused a request of the client (%s, request %d.%d): the client ends.\n",
               name ? name : "", reason, int(error->request_code), int(error->minor_code));
  std::fflush(nullptr);
  std::_Exit(1);
}

}  // namespace

void WatchDisplayConnection() {
  XSetIOErrorHandler(&OnDisplayLost);
  XSetErrorHandler(&OnRequestRefused);
}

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
