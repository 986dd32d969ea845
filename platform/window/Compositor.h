#pragma once
// Draws a window's view tree with OpenGL ES 1.1 into the bound framebuffer: each view's background as
// a flat quad and its own drawing as a cached texture (drawn through the Canvas only when the view was
// marked for display or changed size), at the presentation frame and alpha of running animations,
// clipped by views that clip. A half-transparent view with sub-views is drawn as one group: the
// subtree at full opacity into an offscreen texture, then that once at the view's alpha, so that
// overlapping children do not show through each other; a lone view takes its alpha directly. GL views draw into their rectangle.
// The same compositor serves the window and headless frames; it needs its GL context current.
//
// Into a framebuffer that still holds its last frame, a frame where nothing changed but parts of views'
// pictures (setNeedsDisplayInRect) is composed only over those parts, with every view over them drawn
// in order, clipped to them; anything else (a view moved, shown, hidden, an animation, an alert) and
// every frame into another framebuffer compose the whole window.

#include <GLES/gl.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/ui/UIKitTypes.h"

namespace platform {

class UIView;
class UIWindow;

class Compositor {
 public:
  Compositor();
  ~Compositor();
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  // Lays the window out and draws it into the bound framebuffer of (window size x scale) pixels.
  // `keepsLastFrame`: the framebuffer holds the last frame this compositor drew, so that only what
  // changed needs drawing again.
  void compose(UIWindow& window, float scale, bool keepsLastFrame = false);
  // The next frame composes the whole window (something changed that no view reports).
  void invalidate() { wholeDamage_ = true; }

  struct Stats {
    int canvasDraws = 0;     // views drawn through the Canvas this frame
    int textureUploads = 0;  // textures (re)filled this frame (wholly or in part)
    int quads = 0;           // quads drawn (backgrounds and textures)
    int glViews = 0;         // views that drew themselves with GL
    CGRect area{};           // what of the window (points) was composed: all of it, or the changed part
    bool part = false;       // only a part was composed
  };
  const Stats& lastFrame() const { return stats_; }
  size_t cachedTextures() const;

  // Draws a texture as a bare quad at (x, y, w, h) points with the frame's projection (benchmarks
  // compare the compositor with this).
  static void drawTexturedQuad(GLuint texture, float x, float y, float w, float h, float u1, float v1, float alpha);
  // Sets the projection for a framebuffer of (width x height) points at `scale`.
  static void beginFrame(float width, float height, float scale);

 private:
  struct Entry {
    GLuint texture = 0;
    int texWidth = 0, texHeight = 0;  // power-of-two storage
    int width = 0, height = 0;        // pixels used
    uint64_t generation = 0;
    bool empty = false;
  };
  // An offscreen target of the frame's size, one per nesting level of groups.
  struct Group {
    GLuint framebuffer = 0, texture = 0;
    int texWidth = 0, texHeight = 0;
  };
  void drawView(UIView& view, float originX, float originY, double alpha, CGRect clip);
  void drawTree(UIView& view, float originX, float originY, double alpha, CGRect clip);
  bool beginGroup(const CGRect& clip);
  void endGroup(float alpha, const CGRect& clip);
  void applyClip(const CGRect& clip);
  bool refresh(UIView& view, Entry& e, int pw, int ph);
  // Draws again only `rect` (the view's bounds) of a picture that is kept otherwise.
  void refreshPart(UIView& view, Entry& e, CGRect rect);
  void forget(const UIView* view);
  // The window's area (points, out to whole pixels) over the parts of pictures that changed.
  CGRect damagedArea(const UIWindow& window) const;

  std::unordered_map<const UIView*, Entry> cache_;
  std::vector<GLuint> dead_;
  std::vector<Group> groups_;
  size_t groupDepth_ = 0;
  GLint outerFramebuffer_ = 0;
  int listener_ = 0, damageListener_ = 0;
  // What changed since the last frame: anything, or only these parts of views' pictures.
  struct Part {
    const UIView* view;
    CGRect rect;
  };
  bool wholeDamage_ = true;
  std::vector<Part> parts_;
  // The last frame was drawn while views moved: the frame after shows where they stopped, whole.
  bool animatedLast_ = false;
  float scale_ = 1, width_ = 0, height_ = 0;
  CGRect currentClip_{};
  Stats stats_;
};

}  // namespace platform
