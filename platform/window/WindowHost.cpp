#include "platform/window/WindowHost.h"

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gl/GLContext.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/ViewRegistry.h"

namespace platform {

namespace {
constexpr float kPinchHalfSpan = 30;
constexpr float kWheelStep = 12.5f;
// About 30 frames a second while something changes or moves.
constexpr double kFrameInterval = 1.0 / 30;
// Events are taken when the display's connection has some; SDL may also hold events it read while
// doing something else (a swap, an input method's answer), so it is asked now and then as well.
constexpr double kWatchedPumpInterval = 0.05;
// Without a connection to watch, SDL is asked as often as the map's tick runs.
constexpr double kPolledPumpInterval = 0.01;
}

WindowHost::Placement WindowHost::Place(CGSize points, float scale, CGRect usable) {
  auto pixels = [&](float s) {
    return CGSizeMake(std::round(points.width * s), std::round(points.height * s));
  };
  Placement p;
  p.scale = scale;
  CGSize size = pixels(scale);
  if (scale != 1 && (size.width > usable.size.width || size.height > usable.size.height)) {
    p.scale = 1;
    size = pixels(1);
  }
  // A window larger than the display keeps its top-left corner on it; the rest is what is cut.
  p.x = static_cast<int>(usable.origin.x + std::max(0.0f, std::floor((usable.size.width - size.width) / 2)));
  p.y = static_cast<int>(usable.origin.y + std::max(0.0f, std::floor((usable.size.height - size.height) / 2)));
  return p;
}

std::unique_ptr<WindowHost> WindowHost::create(UIWindow& window, float scale, const std::string& title,
                                               std::string* why) {
  auto fail = [&](std::string reason) -> std::unique_ptr<WindowHost> {
    if (why) *why = std::move(reason);
    return nullptr;
  };
  // The same software rasteriser as headless frames, so both look the same.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
  // Only a real display counts: SDL would otherwise fall back to drivers that show nothing.
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!(chosen && *chosen) && !(x11 && *x11) && !(wayland && *wayland))
    return fail("no display (DISPLAY is not set)");
  // SDL loads the X, D-Bus and input-method libraries itself and unloads them when video stops; what
  // they keep for the life of the process is then reported as leaked with no library to name (or the
  // name of whatever is mapped there later). Held here, they stay loaded and their caches are theirs.
  for (const char* lib : {"libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXi.so.6", "libXrandr.so.2",
                          "libXss.so.1", "libXfixes.so.3", "libXinerama.so.1", "libxkbcommon.so.0", "libdbus-1.so.3",
                          "libglib-2.0.so.0", "libgobject-2.0.so.0", "libgio-2.0.so.0", "libibus-1.0.so.5"})
    dlopen(lib, RTLD_LAZY | RTLD_GLOBAL | RTLD_NODELETE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("no display: ") + SDL_GetError());
  const CGSize size = window.bounds().size;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    const Placement p = Place(size, scale, CGRectMake(usable.x, usable.y, usable.w, usable.h));
    scale = p.scale;
    x = p.x;
    y = p.y;
  }
  std::unique_ptr<WindowHost> h(new WindowHost(window, scale));
  h->pw_ = static_cast<int>(std::lround(size.width * scale));
  h->ph_ = static_cast<int>(std::lround(size.height * scale));
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  h->sdlWindow_ = SDL_CreateWindow(title.c_str(), x, y, h->pw_, h->ph_,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (!h->sdlWindow_) {
    std::string reason = std::string("no window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(reason);
  }
  h->glContext_ = SDL_GL_CreateContext(h->sdlWindow_);
  if (!h->glContext_) {
    std::string reason = std::string("no GL ES 1.1 context for the window: ") + SDL_GetError();
    SDL_DestroyWindow(h->sdlWindow_);
    h->sdlWindow_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(reason);
  }
  SDL_GL_SetSwapInterval(0);
  h->makeCurrent();
  // A back buffer that keeps its pixels after the swap lets a frame draw only what changed. SDL made
  // the context through EGL (the hint above); a display that offers no such buffer redraws all.
  EGLDisplay display = eglGetCurrentDisplay();
  EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
  if (display != EGL_NO_DISPLAY && surface != EGL_NO_SURFACE &&
      eglSurfaceAttrib(display, surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED)) {
    EGLint behaviour = 0;
    h->keepsLastFrame_ = eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) &&
                         behaviour == EGL_BUFFER_PRESERVED;
  }
  eglGetError();  // a refusal is no fault of the next call
  h->compositor_ = std::make_unique<Compositor>();
  SDL_StartTextInput();
  return h;
}

WindowHost::~WindowHost() {
  stop();
  if (glContext_) {
    makeCurrent();
    compositor_.reset();
    SDL_GL_DeleteContext(glContext_);
  }
  if (sdlWindow_) SDL_DestroyWindow(sdlWindow_);
  SDL_StopTextInput();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowHost::makeCurrent() { return SDL_GL_MakeCurrent(sdlWindow_, glContext_) == 0; }

int WindowHost::displayFd() const {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(sdlWindow_, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return -1;
  // libX11 is loaded (create() holds it), but the program does not link it.
  using ConnectionNumber = int (*)(Display*);
  auto number = reinterpret_cast<ConnectionNumber>(dlsym(RTLD_DEFAULT, "XConnectionNumber"));
  return number ? number(info.info.x11.display) : -1;
}

void WindowHost::start(RunLoop& loop) {
  stop();
  loop_ = &loop;
  changeListener_ = ViewRegistry::addChangeListener([this] { frameWanted(); });
  const int fd = displayFd();
  if (fd >= 0) displayWatch_ = loop.watchFd(fd, POLLIN, [this](short) { pumpEvents(); });
  pump_ = loop.scheduleTimer(fd >= 0 ? kWatchedPumpInterval : kPolledPumpInterval, true, [this] { pumpEvents(); });
  framesShown_ = 0;
  setNeedsFrame();
}

void WindowHost::stop() {
  if (pump_) pump_->invalidate();
  pump_.reset();
  if (frameTimer_) frameTimer_->invalidate();
  frameTimer_.reset();
  if (changeListener_) ViewRegistry::removeChangeListener(changeListener_);
  changeListener_ = 0;
  if (displayWatch_ && loop_) loop_->unwatchFd(displayWatch_);
  displayWatch_ = 0;
  loop_ = nullptr;
}

void WindowHost::setNeedsFrame() {
  if (compositor_) compositor_->invalidate();
  frameWanted();
}

void WindowHost::frameWanted() {
  needsFrame_ = true;
  // A repeating beat, not a one-shot timer: a driver waiting for "no timer due" is not held by frames.
  // Without beats (the window stood still for one at least) the change is shown on the loop's next
  // pass, once the code making it has returned; the beat paces only the frames after it.
  if (loop_ && !(frameTimer_ && frameTimer_->isValid()))
    frameTimer_ = loop_->scheduleRepeatingTimer(kFrameInterval, 0, [this] { frameBeat(); });
}

void WindowHost::frameBeat() {
  if (!needsFrame_) {
    // A beat with nothing to show ends the beats until the next change.
    if (frameTimer_) frameTimer_->invalidate();
    frameTimer_.reset();
    return;
  }
  // A frame drawn while views move is not their last one: the next beat draws again.
  const bool moving = UIView::animationsRunning();
  present();
  ++framesShown_;
  // What laying out for this frame changed, it has drawn.
  needsFrame_ = moving;
  pumpEvents();
}

CGPoint WindowHost::toPoints(int x, int y) const {
  return CGPointMake(static_cast<float>(x) / scale_, static_cast<float>(y) / scale_);
}

void WindowHost::pumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handleEvent(e);
}

void WindowHost::handleEvent(const SDL_Event& e) {
  // Input and window events may change what is shown in ways no view reports (the window uncovered,
  // resized, shown again); the mouse moving with no button down changes nothing. Asked for once the
  // event has been handed on, so that what the views (the map's tick) start for it comes first.
  const bool shows = !(e.type == SDL_MOUSEMOTION && !down_);
  handleInput(e);
  if (shows) setNeedsFrame();
}

void WindowHost::handleInput(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      requestTerminate();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) requestTerminate();
      else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) enterBackground();
      else if (e.window.event == SDL_WINDOWEVENT_RESTORED) enterForeground();
      break;
    case SDL_MOUSEBUTTONDOWN: {
      if (e.button.button != SDL_BUTTON_LEFT || down_) break;
      down_ = true;
      CGPoint p = toPoints(e.button.x, e.button.y);
      pinch_ = (SDL_GetModState() & (KMOD_CTRL | KMOD_SHIFT)) != 0;
      if (pinch_) {
        anchor_ = p;
        window_.dispatchTouches(UITouchPhase::Began, {{0, {p.x + kPinchHalfSpan, p.y}}, {1, {p.x - kPinchHalfSpan, p.y}}});
      } else {
        window_.dispatchTouches(UITouchPhase::Began, {{0, p}}, e.button.clicks >= 2 ? 2 : 1);
      }
      break;
    }
    case SDL_MOUSEMOTION: {
      if (!down_) break;
      CGPoint p = toPoints(e.motion.x, e.motion.y);
      if (pinch_) {
        float dx = p.x - anchor_.x, dy = p.y - anchor_.y;
        window_.dispatchTouches(UITouchPhase::Moved,
                                {{0, {anchor_.x + kPinchHalfSpan + dx, anchor_.y + dy}},
                                 {1, {anchor_.x - kPinchHalfSpan - dx, anchor_.y - dy}}});
      } else {
        window_.dispatchTouches(UITouchPhase::Moved, {{0, p}});
      }
      break;
    }
    case SDL_MOUSEBUTTONUP: {
      if (e.button.button != SDL_BUTTON_LEFT || !down_) break;
      down_ = false;
      CGPoint p = toPoints(e.button.x, e.button.y);
      if (pinch_) {
        float dx = p.x - anchor_.x, dy = p.y - anchor_.y;
        window_.dispatchTouches(UITouchPhase::Ended,
                                {{0, {anchor_.x + kPinchHalfSpan + dx, anchor_.y + dy}},
                                 {1, {anchor_.x - kPinchHalfSpan - dx, anchor_.y - dy}}});
      } else {
        window_.dispatchTouches(UITouchPhase::Ended, {{0, p}});
      }
      pinch_ = false;
      break;
    }
    case SDL_MOUSEWHEEL: {
      // A wheel step is a short two-finger pinch about the pointer: away from the user spreads them.
      if (down_ || e.wheel.y == 0) break;
      int mx = 0, my = 0;
      SDL_GetMouseState(&mx, &my);
      CGPoint p = toPoints(mx, my);
      float to = kPinchHalfSpan + kWheelStep * static_cast<float>(e.wheel.y);
      to = std::max(to, 4.0f);
      window_.dispatchTouches(UITouchPhase::Began, {{0, {p.x + kPinchHalfSpan, p.y}}, {1, {p.x - kPinchHalfSpan, p.y}}});
      window_.dispatchTouches(UITouchPhase::Moved, {{0, {p.x + to, p.y}}, {1, {p.x - to, p.y}}});
      window_.dispatchTouches(UITouchPhase::Ended, {{0, {p.x + to, p.y}}, {1, {p.x - to, p.y}}});
      break;
    }
    case SDL_TEXTINPUT:
      window_.sendText(e.text.text);
      break;
    case SDL_KEYDOWN:
      switch (e.key.keysym.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: window_.sendKey(UIKey::Return); break;
        case SDLK_BACKSPACE: window_.sendKey(UIKey::Backspace); break;
        case SDLK_ESCAPE: window_.sendKey(UIKey::Escape); break;
        case SDLK_TAB: window_.sendKey(UIKey::Tab); break;
        default: break;
      }
      break;
    default:
      break;
  }
}

void WindowHost::present() {
  if (!makeCurrent()) return;
  compositor_->compose(window_, scale_, keepsLastFrame_);
  SDL_GL_SwapWindow(sdlWindow_);
}

Image WindowHost::frame() {
  if (!makeCurrent()) return {};
  compositor_->compose(window_, scale_, keepsLastFrame_);
  Image img = gl::readFramebuffer(pw_, ph_);
  SDL_GL_SwapWindow(sdlWindow_);
  return img;
}

}  // namespace platform
