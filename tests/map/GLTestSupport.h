/*
 * Target's constructor builds everything in one go: it creates the context, binds a framebuffer
 * with a single colour renderbuffer, and sets the fixed-function state, so a test can draw at
 * once. read() copies the frame back as an Image, and PixelNear checks one pixel of that Image
 * against an expected colour.
 */
#pragma once
// A headless GL context with a framebuffer of w x h pixels, set up like the map view's frame: one
// unit per pixel, y downwards, premultiplied blending, texturing on unit 0.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/gl/GLContext.h"
#include "platform/graphics/Image.h"

namespace testgl {

class Target {
 public:
  Target(int w, int h) : w_(w), h_(h) {
    ctx_ = platform::gl::HeadlessContext::create();
    // On failure, complete_ stays false and ok() reports it; nothing GL-related is set up.
    if (!ctx_) return;
    const auto& f = platform::gl::fbo();
    f.genFramebuffers(1, &fb_);
    f.genRenderbuffers(1, &rb_);
    f.bindFramebuffer(GL_FRAMEBUFFER_OES, fb_);
    f.bindRenderbuffer(GL_RENDERBUFFER_OES, rb_);
    ctx_->renderbufferStorage(w, h);
    f.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, rb_);
    complete_ = f.checkFramebufferStatus(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Applied to a vertex in reverse order, the two calls give x' = 2x/w − 1 and y' = 1 − 2y/h.
    // With w = h = 64, (0,0) maps to (−1, 1) at the top left and (64,64) maps to (1, −1).
    glTranslatef(-1, 1, 0);
    glScalef(2.0f / w, -2.0f / h, 1);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Source colours must already be multiplied by alpha, or edges blend too bright.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
    // With the colour set to white, MODULATE leaves texels unchanged until a draw sets another
    // colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1, 1, 1, 1);
  }
  ~Target() {
    if (!ctx_) return;
    // The context is made current first so the deletes reach this context's objects, even if
    // another context was made current meanwhile.
    ctx_->makeCurrent();
    platform::gl::fbo().deleteFramebuffers(1, &fb_);
    platform::gl::fbo().deleteRenderbuffers(1, &rb_);
  }
  bool ok() const { return ctx_ && complete_; }
  void clear(float r, float g, float b) {
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  platform::Image read() const { return platform::gl::readFramebuffer(w_, h_); }

 private:
  int w_, h_;
  std::unique_ptr<platform::gl::HeadlessContext> ctx_;
  GLuint fb_ = 0, rb_ = 0;
  bool complete_ = false;
};

// True when the pixel is within `tol` of (r, g, b) on each channel.
inline ::testing::AssertionResult PixelNear(const platform::Image& img, int x, int y, int r, int g, int b,
                                            int tol = 3) {
  // Checked before pixel() so an off-frame coordinate fails with a message instead of reading
  // outside the buffer.
  if (x < 0 || y < 0 || x >= img.width || y >= img.height)
    return ::testing::AssertionFailure() << "(" << x << "," << y << ") is outside the frame";
  const uint8_t* p = img.pixel(x, y);
  // The uint8_t channels promote to int, so the differences are signed. Alpha is not compared.
  if (std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is (" << int(p[0]) << "," << int(p[1])
                                       << "," << int(p[2]) << "), expected (" << r << "," << g << "," << b << ")";
}

}  // namespace testgl
