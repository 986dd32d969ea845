#pragma once
// The interface in a real window: an SDL2 window of the screen's size (times the scale) with an
// OpenGL ES 1.1 context, the compositor drawing the view tree into it, and the window's input turned
// into touches and typed text. The mouse is one finger (a double click has tap count 2); Ctrl or Shift
// with a drag is two fingers moving apart or together (a pinch), and so is a wheel step. Typed text goes to the first
// responder; Return, Backspace, Escape and Tab arrive as keys. Closing the window asks the
// application to terminate, as SIGTERM does.
//
// A frame is drawn only when something changed what it shows (a view, an alert, an animation in flight,
// a window event), at most about 30 a second: a change after a still moment is drawn at once, and the
// beat of 1/30 s paces the frames that follow it. A window where nothing moves draws nothing. The window's
// back buffer is kept from frame to frame where the display allows it, so a frame where only part of a
// view's picture changed is composed there alone (see Compositor). Events are
// taken as the display's connection brings them, and SDL is asked 20 times a second besides (100
// where the connection cannot be watched).

#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/UIKitTypes.h"
#include "platform/window/Compositor.h"

struct SDL_Window;
union SDL_Event;

namespace platform {

class UIWindow;

class WindowHost {
 public:
  // Where a window of `points` goes on a display whose usable area is `usable` (in pixels): at
  // `scale` when the window fits there and at scale 1 when it does not, centred, and never with its
  // top-left corner (where the bars are) off the display.
  struct Placement {
    float scale = 1;
    int x = 0, y = 0;
  };
  static Placement Place(CGSize points, float scale, CGRect usable);

  // Nothing, with the reason in `why`, when there is no display or no GL ES 1.1 context for a window.
  // The window's scale is `scale` or, on a display too small for it, 1 (see scale()).
  static std::unique_ptr<WindowHost> create(UIWindow& window, float scale, const std::string& title,
                                            std::string* why);
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Takes the window's events and shows frames on the run loop, until stop().
  void start(RunLoop& loop = RunLoop::main());
  void stop();

  // Handles every pending window event.
  void pumpEvents();
  // One SDL event, as if it came from the window (tests).
  void handleEvent(const SDL_Event& event);
  // Composes the view tree, shows it, and returns the frame read back (pixels of scale x points).
  Image frame();
  // Composes and shows without reading back.
  void present();
  // Asks for a frame on the run loop (something changed that no view reports).
  void setNeedsFrame();
  // Frames shown since start() (tests).
  int framesShown() const { return framesShown_; }
  // The back buffer holds the last frame after a swap, so that a frame may draw only what changed.
  bool keepsLastFrame() const { return keepsLastFrame_; }
  float scale() const { return scale_; }
  Compositor& compositor() { return *compositor_; }
  // The SDL window (tests read what the display shows in it).
  SDL_Window* sdlWindow() const { return sdlWindow_; }

 private:
  WindowHost(UIWindow& window, float scale) : window_(window), scale_(scale) {}
  bool makeCurrent();
  // The display connection's descriptor, or -1 when it cannot be watched.
  int displayFd() const;
  void frameBeat();
  // Asks for a frame for what the views report (they tell the compositor what they changed).
  void frameWanted();
  // Hands an event on to the views (touches, text, keys) or the application (window events).
  void handleInput(const SDL_Event& event);
  CGPoint toPoints(int x, int y) const;

  UIWindow& window_;
  float scale_;
  SDL_Window* sdlWindow_ = nullptr;
  void* glContext_ = nullptr;
  std::unique_ptr<Compositor> compositor_;
  TimerRef pump_, frameTimer_;
  RunLoop* loop_ = nullptr;
  int changeListener_ = 0, displayWatch_ = 0;
  bool needsFrame_ = false;
  bool keepsLastFrame_ = false;
  int framesShown_ = 0;
  // The mouse as one finger, or as two in a pinch around an anchor.
  bool down_ = false, pinch_ = false;
  CGPoint anchor_{};
  int pw_ = 0, ph_ = 0;
};

}  // namespace platform
