/*
 * Walks the window ids in order and copies the screen area of the first viewable one into packed
 * 8-bit RGB. A display that won't open, a list with no viewable window or a failed capture gives
 * back a picture with no pixels.
 */
#include "WindowPicture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sstream>

namespace EngineTest {

namespace {

// A channel of a pixel value, scaled to 8 bits.
uint32_t Channel(unsigned long pixel, unsigned long mask) {
  // Without a set bit the loop below would have nothing to stop at.
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const unsigned long top = mask >> shift;
  // With mask 0xF800, shift is 11 and top is 31, so pixel 0x8000 gives 16 * 255 / 31 = 131.
  return uint32_t(((pixel & mask) >> shift) * 255 / top);
}

}  // namespace

WindowPicture ViewableWindowPicture(const std::string& display, const std::string& windowIds) {
  WindowPicture picture;
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return picture;
  std::istringstream list(windowIds);
  for (unsigned long id; list >> id;) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, Window(id), &attributes) || attributes.map_state != IsViewable) continue;
    // From the screen under it: the root window always has its pixels.
    const Window root = DefaultRootWindow(x);
    int left = 0, top = 0;
    Window child;
    // The attributes' own x and y are relative to the parent window, so the corner is mapped to
    // root coordinates instead.
    XTranslateCoordinates(x, Window(id), root, 0, 0, &left, &top, &child);
    XImage* image = XGetImage(x, root, left, top, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                              ZPixmap);
    if (!image) break;
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.pixels.reserve(size_t(picture.width) * size_t(picture.height));
    for (int row = 0; row < picture.height; ++row)
      for (int column = 0; column < picture.width; ++column) {
        const unsigned long pixel = XGetPixel(image, column, row);
        picture.pixels.push_back(Channel(pixel, image->red_mask) << 16 | Channel(pixel, image->green_mask) << 8 |
                                 Channel(pixel, image->blue_mask));
      }
    XDestroyImage(image);
    break;
  }
  XCloseDisplay(x);
  return picture;
}

}  // namespace EngineTest
