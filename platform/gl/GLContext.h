#pragma once
// OpenGL ES 1.1 contexts. A view draws into its own framebuffer object (colour renderbuffer) and
// then "presents" it through the context that owns it: the headless context reads the frame back and
// hands it to a sink (a PNG file, a test); a window context (later) shows it on screen.

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"

namespace platform::gl {

// The framebuffer-object extension's entry points, resolved through EGL the first time a context
// is current. ok() is false when the driver lacks the extension.
struct FramebufferOES {
  PFNGLGENFRAMEBUFFERSOESPROC genFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSOESPROC deleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFEROESPROC bindFramebuffer = nullptr;
  PFNGLGENRENDERBUFFERSOESPROC genRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSOESPROC deleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFEROESPROC bindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEOESPROC renderbufferStorage = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFEROESPROC framebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSOESPROC checkFramebufferStatus = nullptr;
  PFNGLGETRENDERBUFFERPARAMETERIVOESPROC getRenderbufferParameteriv = nullptr;
  // Drawing into a texture; not needed by ok() (the compositor draws without it, less exactly).
  PFNGLFRAMEBUFFERTEXTURE2DOESPROC framebufferTexture2D = nullptr;
  bool ok() const;
};
const FramebufferOES& fbo();

class Context {
 public:
  virtual ~Context() = default;
  virtual bool makeCurrent() = 0;
  virtual bool isCurrent() const = 0;
  // Gives the bound colour renderbuffer its storage for a drawable of w x h pixels.
  virtual bool renderbufferStorage(int w, int h);
  // Shows the frame that is in the bound framebuffer (w x h pixels).
  virtual void present(int w, int h) = 0;
  // Shows a frame of which only the box (x, y from the top left, bw x bh pixels) differs from the
  // last one shown; a context that cannot show a part shows the whole frame.
  virtual void presentPart(int x, int y, int bw, int bh, int w, int h) {
    (void)x, (void)y, (void)bw, (void)bh;
    present(w, h);
  }
};

// A context on EGL's surfaceless platform (Mesa): no window, no pbuffer; everything is drawn into
// framebuffer objects. Software rendering is forced unless the environment says otherwise, so frames
// are the same on every machine.
class HeadlessContext : public Context {
 public:
  using FrameSink = std::function<void(Image&& frame)>;

  // Nothing when EGL or the ES 1 context cannot be had (the reason is logged).
  static std::unique_ptr<HeadlessContext> create();
  ~HeadlessContext() override;

  bool makeCurrent() override;
  bool isCurrent() const override;
  void present(int w, int h) override;
  void presentPart(int x, int y, int bw, int bh, int w, int h) override;

  // Where presented frames go; none: frames are dropped after drawing (benchmarks).
  void setFrameSink(FrameSink sink) { sink_ = std::move(sink); }
  // Where the parts of presented frames go: the box's pixels and its place (from the top left) in the
  // last whole frame given to the frame sink. Without one, a part is presented as a whole frame.
  using PartSink = std::function<void(Image&& part, int x, int y)>;
  void setPartSink(PartSink sink) { partSink_ = std::move(sink); }

 private:
  HeadlessContext(void* display, void* context) : display_(display), context_(context) {}
  void* display_;
  void* context_;
  FrameSink sink_;
  PartSink partSink_;
};

// Puts the thread's current context (and its surfaces) back as it found it, when the scope ends. Code
// that makes a context of its own current wraps that in one: a window library remembers which context
// it made current and skips making it current again, so a context left current behind its back gets
// the window's frames (drawn into a stranger's framebuffer, the window left black).
class CurrentContextScope {
 public:
  CurrentContextScope();
  ~CurrentContextScope();
  CurrentContextScope(const CurrentContextScope&) = delete;
  CurrentContextScope& operator=(const CurrentContextScope&) = delete;

 private:
  void* display_;
  void* draw_;
  void* read_;
  void* context_;
};

// Reads the w x h pixels of the bound framebuffer into a picture, top row first.
Image readFramebuffer(int w, int h);
// Reads the box (x, y from the top left, w x h pixels) of a bound framebuffer `height` pixels high.
Image readFramebufferBox(int x, int y, int w, int h, int height);

// "OpenGL ES-CM 1.1 Mesa ..." of the current context (diagnostics).
std::string versionString();

}  // namespace platform::gl
