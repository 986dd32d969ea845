/*
 * Provides headless OpenGL ES 1 rendering through EGL on Mesa's surfaceless platform, so no window
 * is needed. One display is opened per process; HeadlessContext::create binds the ES API, makes a
 * context current, then resolves the OES framebuffer-object entry points into a process-wide table
 * that fbo() exposes. Frames are read back with glReadPixels, flipped to top-down rows and handed
 * to the sinks when set. CurrentContextScope saves the calling thread's current context and
 * restores it on exit.
 */
#include "platform/gl/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>
#include <cstring>

#include "platform/base/Log.h"

namespace platform::gl {

namespace {

FramebufferOES& fboRef() {
  static FramebufferOES f;
  return f;
}

template <typename T>
void resolve(T& fn, const char* name) {
  // Only null pointers are looked up, so entries found on an earlier call are kept.
  if (!fn) fn = reinterpret_cast<T>(eglGetProcAddress(name));
}

void loadFramebufferOES() {
  FramebufferOES& f = fboRef();
  // framebufferTexture2D is not part of ok(), so it is checked separately before the lookups are
  // skipped.
  if (f.ok() && f.framebufferTexture2D) return;
  resolve(f.genFramebuffers, "glGenFramebuffersOES");
  resolve(f.deleteFramebuffers, "glDeleteFramebuffersOES");
  resolve(f.bindFramebuffer, "glBindFramebufferOES");
  resolve(f.genRenderbuffers, "glGenRenderbuffersOES");
  resolve(f.deleteRenderbuffers, "glDeleteRenderbuffersOES");
  resolve(f.bindRenderbuffer, "glBindRenderbufferOES");
  resolve(f.renderbufferStorage, "glRenderbufferStorageOES");
  resolve(f.framebufferRenderbuffer, "glFramebufferRenderbufferOES");
  resolve(f.checkFramebufferStatus, "glCheckFramebufferStatusOES");
  resolve(f.getRenderbufferParameteriv, "glGetRenderbufferParameterivOES");
  resolve(f.framebufferTexture2D, "glFramebufferTexture2DOES");
}

// One display for the process: initialising EGL is slow and the driver keeps its state anyway.
EGLDisplay sharedDisplay() {
  // The lambda runs once; a failure is kept as EGL_NO_DISPLAY too, so later calls do not retry.
  static EGLDisplay display = [] {
    // Must be set before the driver loads; a developer's own choice is kept.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
      Log("EGL: eglGetPlatformDisplayEXT is missing");
      return EGL_NO_DISPLAY;
    }
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) {
      Log("EGL: no surfaceless display (error 0x%x)", eglGetError());
      return EGL_NO_DISPLAY;
    }
    return d;
  }();
  return display;
}

}  // namespace

bool FramebufferOES::ok() const {
  return genFramebuffers && deleteFramebuffers && bindFramebuffer && genRenderbuffers && deleteRenderbuffers &&
         bindRenderbuffer && renderbufferStorage && framebufferRenderbuffer && checkFramebufferStatus &&
         getRenderbufferParameteriv;
}

const FramebufferOES& fbo() { return fboRef(); }

bool Context::renderbufferStorage(int w, int h) {
  // Storage goes to the renderbuffer currently bound; success is read from glGetError right after,
  // so an error still pending from earlier GL calls also gives false.
  if (!fbo().ok() || w <= 0 || h <= 0) return false;
  fbo().renderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, w, h);
  return glGetError() == GL_NO_ERROR;
}

std::unique_ptr<HeadlessContext> HeadlessContext::create() {
  EGLDisplay d = sharedDisplay();
  if (d == EGL_NO_DISPLAY) return nullptr;
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    Log("EGL: OpenGL ES is not available");
    return nullptr;
  }
  const EGLint configAttrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(d, configAttrs, &config, 1, &count) || count < 1) config = nullptr;  // EGL_NO_CONFIG_KHR
  const EGLint contextAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
  EGLContext ctx = eglCreateContext(d, config, EGL_NO_CONTEXT, contextAttrs);
  if (ctx == EGL_NO_CONTEXT) {
    Log("EGL: cannot create an ES 1 context (error 0x%x)", eglGetError());
    return nullptr;
  }
  // From here the unique_ptr owns the context, so each failure return below destroys it.
  std::unique_ptr<HeadlessContext> c(new HeadlessContext(d, ctx));
  if (!c->makeCurrent()) return nullptr;
  loadFramebufferOES();
  if (!fbo().ok()) {
    Log("EGL: the context has no framebuffer objects");
    return nullptr;
  }
  return c;
}

HeadlessContext::~HeadlessContext() {
  // Releasing the context first lets eglDestroyContext free it at once; EGL defers destroying a
  // context that is still current.
  if (isCurrent()) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display_, context_);
}

bool HeadlessContext::makeCurrent() {
  if (isCurrent()) return true;
  if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
    Log("EGL: cannot make the context current (error 0x%x)", eglGetError());
    return false;
  }
  return true;
}

bool HeadlessContext::isCurrent() const { return eglGetCurrentContext() == context_; }

void HeadlessContext::present(int w, int h) {
  // Without a sink, glFinish still waits until all queued drawing is done.
  if (!sink_) {
    glFinish();
    return;
  }
  sink_(readFramebuffer(w, h));
}

void HeadlessContext::presentPart(int x, int y, int bw, int bh, int w, int h) {
  // A part needs both sinks; otherwise the whole w by h frame is presented.
  if (!partSink_ || !sink_) {
    present(w, h);
    return;
  }
  // h is passed as the frame height so the box, given from the top, can be located among GL's
  // bottom-up rows.
  partSink_(readFramebufferBox(x, y, bw, bh, h), x, y);
}

CurrentContextScope::CurrentContextScope()
    : display_(eglGetCurrentDisplay()),
      draw_(eglGetCurrentSurface(EGL_DRAW)),
      read_(eglGetCurrentSurface(EGL_READ)),
      context_(eglGetCurrentContext()) {}

CurrentContextScope::~CurrentContextScope() {
  // Nothing is done when the same context and surfaces are still current.
  if (eglGetCurrentContext() == context_ && eglGetCurrentSurface(EGL_DRAW) == draw_ &&
      eglGetCurrentSurface(EGL_READ) == read_)
    return;
  if (context_ == EGL_NO_CONTEXT) {
    // Nothing was current: the context made current since is let go.
    EGLDisplay now = eglGetCurrentDisplay();
    if (now != EGL_NO_DISPLAY) eglMakeCurrent(now, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    return;
  }
  if (!eglMakeCurrent(display_, draw_, read_, context_))
    Log("EGL: cannot make the previous context current again (error 0x%x)", eglGetError());
}

Image readFramebuffer(int w, int h) { return readFramebufferBox(0, 0, w, h, h); }

Image readFramebufferBox(int x, int y, int w, int h, int height) {
  if (w <= 0 || h <= 0) return {};
  Image out(w, h);
  Image raw(w, h);
  // Alignment 1 packs rows at exactly w * 4 bytes, matching the row copy below.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL counts rows from the bottom.
  glReadPixels(x, height - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.pixels.data());
  const size_t row = static_cast<size_t>(w) * 4;
  // With height 100, y 10 and h 20, GL rows 70 to 89 were read; raw row h-1-y then becomes output
  // row y.
  for (int y = 0; y < h; ++y) std::memcpy(out.pixel(0, y), raw.pixel(0, h - 1 - y), row);
  out.hasAlpha = true;
  out.premultiplied = true;
  return out;
}

std::string versionString() {
  const GLubyte* v = glGetString(GL_VERSION);
  // A null answer, as when no context is current, becomes an empty string.
  return v ? reinterpret_cast<const char*>(v) : std::string();
}

}  // namespace platform::gl
