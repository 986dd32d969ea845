/*
 * Draws a window into an offscreen framebuffer. create() makes a headless GL context, an RGBA8
 * renderbuffer of the scaled size attached to a framebuffer object, and a compositor. compose()
 * and frame() bind that framebuffer and compose with keepsLastFrame set, because only this
 * compositor draws into it; frame() also reads the pixels back. Each of these saves and restores
 * the thread's current context.
 */
#include "platform/window/HeadlessScreen.h"

#include <cmath>

#include "platform/base/Log.h"
#include "platform/ui/UIWindow.h"

namespace platform {

std::unique_ptr<HeadlessScreen> HeadlessScreen::create(int width, int height, float scale) {
  if (width <= 0 || height <= 0 || scale <= 0) return nullptr;
  gl::CurrentContextScope keep;
  std::unique_ptr<HeadlessScreen> s(new HeadlessScreen());
  s->context_ = gl::HeadlessContext::create();
  if (!s->context_) return nullptr;
  s->scale_ = scale;
  // 320 x 480 points at scale 1.5 give a 480 x 720 pixel target.
  s->pw_ = static_cast<int>(std::lround(width * scale));
  s->ph_ = static_cast<int>(std::lround(height * scale));
  const gl::FramebufferOES& f = gl::fbo();
  f.genFramebuffers(1, &s->framebuffer_);
  f.bindFramebuffer(GL_FRAMEBUFFER_OES, s->framebuffer_);
  f.genRenderbuffers(1, &s->renderbuffer_);
  f.bindRenderbuffer(GL_RENDERBUFFER_OES, s->renderbuffer_);
  f.renderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, s->pw_, s->ph_);
  f.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, s->renderbuffer_);
  // On failure s is dropped, and its destructor deletes whatever was made.
  if (f.checkFramebufferStatus(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) {
    Log("headless screen: the framebuffer of %dx%d is not complete", s->pw_, s->ph_);
    return nullptr;
  }
  s->compositor_ = std::make_unique<Compositor>();
  return s;
}

// GL objects are deleted only if the context can be made current; the compositor goes first so its
// textures are deleted while it is.
HeadlessScreen::~HeadlessScreen() {
  gl::CurrentContextScope keep;
  if (context_ && context_->makeCurrent()) {
    compositor_.reset();
    if (renderbuffer_) gl::fbo().deleteRenderbuffers(1, &renderbuffer_);
    if (framebuffer_) gl::fbo().deleteFramebuffers(1, &framebuffer_);
  }
}

bool HeadlessScreen::bind() {
  if (!context_->makeCurrent()) return false;
  gl::fbo().bindFramebuffer(GL_FRAMEBUFFER_OES, framebuffer_);
  return true;
}

void HeadlessScreen::compose(UIWindow& window) {
  gl::CurrentContextScope keep;
  if (!bind()) return;
  compositor_->compose(window, scale_, true);
}

Image HeadlessScreen::frame(UIWindow& window) {
  gl::CurrentContextScope keep;
  if (!bind()) return {};
  compositor_->compose(window, scale_, true);
  return gl::readFramebuffer(pw_, ph_);
}

}  // namespace platform
