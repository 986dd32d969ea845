#include "support/Xvfb.h"

// Xlib's macros (None, Status, Bool...) stay in this file.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testsupport {

namespace {
int xErrors = 0;
int countError(Display*, XErrorEvent*) {
  ++xErrors;
  return 0;
}
}  // namespace

// Asked on SDL's own connection, after everything sent on it
// (the GL library's picture of the frame included) has been handled.
platform::Image shownOnScreen(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  Display* dpy = info.info.x11.display;
  XSync(dpy, False);
  // A window not (yet) on the screen is an error to read, which Xlib's own handler would end the
  // process for.
  xErrors = 0;
  auto* previous = XSetErrorHandler(countError);
  XWindowAttributes attrs{};
  XImage* x = nullptr;
  if (XGetWindowAttributes(dpy, info.info.x11.window, &attrs))
    x = XGetImage(dpy, info.info.x11.window, 0, 0, static_cast<unsigned>(attrs.width),
                  static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap);
  XSync(dpy, False);
  XSetErrorHandler(previous);
  if (!x || xErrors) {
    if (x) XDestroyImage(x);
    return {};
  }
  auto shift = [](unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++s;
    return s;
  };
  const int rs = shift(x->red_mask), gs = shift(x->green_mask), bs = shift(x->blue_mask);
  platform::Image out(attrs.width, attrs.height);
  for (int y = 0; y < attrs.height; ++y)
    for (int i = 0; i < attrs.width; ++i) {
      unsigned long p = XGetPixel(x, i, y);
      uint8_t* o = out.pixel(i, y);
      o[0] = static_cast<uint8_t>((p & x->red_mask) >> rs);
      o[1] = static_cast<uint8_t>((p & x->green_mask) >> gs);
      o[2] = static_cast<uint8_t>((p & x->blue_mask) >> bs);
      o[3] = 255;
    }
  XDestroyImage(x);
  return out;
}

}  // namespace testsupport
