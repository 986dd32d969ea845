#pragma once
// Frames of a window without a display: a GL ES 1.1 context on EGL's surfaceless platform, a
// framebuffer object the size of the screen (times the scale), and the compositor that draws into it.
// Making, composing and reading frames leave the thread's current context as they found it (a window
// may be drawing with its own); bind() alone leaves this screen's current.

#include <memory>

#include "platform/gl/GLContext.h"
#include "platform/graphics/Image.h"
#include "platform/window/Compositor.h"

namespace platform {

class UIWindow;

class HeadlessScreen {
 public:
  // Nothing when no GL context can be had. Width and height are in points.
  static std::unique_ptr<HeadlessScreen> create(int width, int height, float scale = 1);
  ~HeadlessScreen();
  HeadlessScreen(const HeadlessScreen&) = delete;
  HeadlessScreen& operator=(const HeadlessScreen&) = delete;

  // Composes the window and reads the frame back (pixels: width x scale by height x scale).
  Image frame(UIWindow& window);
  // Composes without reading back (benchmarks).
  void compose(UIWindow& window);
  Compositor& compositor() { return *compositor_; }
  gl::Context& context() { return *context_; }
  float scale() const { return scale_; }
  int pixelWidth() const { return pw_; }
  int pixelHeight() const { return ph_; }
  // Binds this screen's framebuffer (after another view drew with GL into its own).
  bool bind();

 private:
  HeadlessScreen() = default;
  std::unique_ptr<gl::HeadlessContext> context_;
  std::unique_ptr<Compositor> compositor_;
  GLuint framebuffer_ = 0, renderbuffer_ = 0;
  int pw_ = 0, ph_ = 0;
  float scale_ = 1;
};

}  // namespace platform
