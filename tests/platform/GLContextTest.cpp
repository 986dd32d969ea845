/*
 * Checks the headless GL context. It is current on creation and reports OpenGL ES-CM 1.1. A 40 x
 * 30 renderbuffer stored through it completes an OES framebuffer. present() hands one read-back
 * Image to the frame sink with the top GL row first. A second context then takes over until the
 * first is made current again.
 */
#include <gtest/gtest.h>

#include "map/GLTestSupport.h"

TEST(HeadlessContext, IsAnEs1ContextThatPresentsReadBackFrames) {
  auto ctx = platform::gl::HeadlessContext::create();
  ASSERT_NE(ctx, nullptr);
  EXPECT_TRUE(ctx->isCurrent());
  EXPECT_NE(platform::gl::versionString().find("OpenGL ES-CM 1.1"), std::string::npos)
      << platform::gl::versionString();
  const auto& f = platform::gl::fbo();
  GLuint fb = 0, rb = 0;
  f.genFramebuffers(1, &fb);
  f.genRenderbuffers(1, &rb);
  f.bindFramebuffer(GL_FRAMEBUFFER_OES, fb);
  f.bindRenderbuffer(GL_RENDERBUFFER_OES, rb);
  // The storage comes from the context rather than from glRenderbufferStorage, and its width reads
  // back as 40.
  ASSERT_TRUE(ctx->renderbufferStorage(40, 30));
  f.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, rb);
  ASSERT_EQ(f.checkFramebufferStatus(GL_FRAMEBUFFER_OES), GLenum(GL_FRAMEBUFFER_COMPLETE_OES));
  GLint w = 0;
  f.getRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &w);
  EXPECT_EQ(w, 40);

  // The top ten rows red, the rest grey: the presented picture must have red on top.
  glViewport(0, 0, 40, 30);
  glClearColor(0.5f, 0.5f, 0.5f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 20, 40, 10);  // GL counts rows from the bottom
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  platform::Image got;
  int frames = 0;
  ctx->setFrameSink([&](platform::Image&& img) {
    got = std::move(img);
    ++frames;
  });
  // One call delivers one frame, sized to the arguments.
  ctx->present(40, 30);
  EXPECT_EQ(frames, 1);
  ASSERT_EQ(got.width, 40);
  ASSERT_EQ(got.height, 30);
  // Row 2 of the image is red because GL rows 20..29 are the top of the picture, so rows are
  // flipped on the way out.
  EXPECT_TRUE(testgl::PixelNear(got, 5, 2, 255, 0, 0));
  // Grey of 0.5 reads back as 127 or 128, hence the tolerance of 2.
  EXPECT_TRUE(testgl::PixelNear(got, 5, 12, 128, 128, 128, 2));

  // A second context: each can be made current in turn.
  auto other = platform::gl::HeadlessContext::create();
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(other->isCurrent());
  EXPECT_FALSE(ctx->isCurrent());
  // The buffers were made in ctx, so it is made current again before they are deleted.
  EXPECT_TRUE(ctx->makeCurrent());
  f.deleteFramebuffers(1, &fb);
  f.deleteRenderbuffers(1, &rb);
}
