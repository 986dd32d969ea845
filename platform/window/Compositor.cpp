/*
 * Composes a window's view tree each frame with fixed-function GL ES. compose() sets the
 * projection and clears, then drawView and drawTree walk the tree depth first: backgrounds become
 * flat quads, GL views draw into their own viewport, and other views draw from a per-view texture
 * cache that refresh or refreshPart fill from a Canvas. Damage reported through the registry's
 * listeners collects in parts_ between frames, and compose turns it into one window rectangle when
 * the last frame is kept. Half-transparent subtrees go through one offscreen framebuffer per
 * nesting level. Textures released mid-frame wait in dead_ until the next compose deletes them.
 */
#include "platform/window/Compositor.h"

#include <algorithm>
#include <cmath>

#include "platform/gl/GLContext.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/ViewRegistry.h"

namespace platform {

namespace {
// Smallest power of two not below v: for 300 the loop runs 1, 2, …, 256, 512 and returns 512; any
// v of 1 or less returns 1.
int nextPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}
// Beyond this many changed parts in one frame the whole window is cheaper to think about.
constexpr size_t kMostParts = 64;
}  // namespace

Compositor::Compositor() {
  // Both listeners capture this, so the destructor removes them before the compositor's members
  // go.
  listener_ = ViewRegistry::addListener([this](const UIView* v) { forget(v); });
  damageListener_ = ViewRegistry::addDamageListener([this](const UIView* v, const CGRect& rect) {
    // A report without a view, or one arriving when 64 parts are already held, turns the frame
    // whole; after that no part is collected until compose clears the flag.
    if (!v || parts_.size() >= kMostParts) wholeDamage_ = true;
    if (!wholeDamage_) parts_.push_back({v, rect});
  });
}

// Every cached texture and every group texture is queued into dead_ and deleted in one call; group
// framebuffers are deleted in the same branch.
Compositor::~Compositor() {
  ViewRegistry::removeListener(listener_);
  ViewRegistry::removeDamageListener(damageListener_);
  // The context may be gone already; textures then go with it.
  for (auto& [v, e] : cache_)
    if (e.texture) dead_.push_back(e.texture);
  for (const Group& g : groups_) dead_.push_back(g.texture);
  // Nothing is deleted when glGetError reports an error.
  if (!dead_.empty() && glGetError() == GL_NO_ERROR) {
    glDeleteTextures(static_cast<GLsizei>(dead_.size()), dead_.data());
    for (const Group& g : groups_) gl::fbo().deleteFramebuffers(1, &g.framebuffer);
  }
}

size_t Compositor::cachedTextures() const {
  // Entries of views that drew nothing keep texture 0 and are not counted.
  return static_cast<size_t>(std::count_if(cache_.begin(), cache_.end(), [](auto& kv) { return kv.second.texture != 0; }));
}

// Pending parts of v are dropped so that damagedArea never walks up from its pointer; its texture
// is only queued and is deleted at the start of the next compose.
void Compositor::forget(const UIView* v) {
  // Another view may be made at the same address.
  std::erase_if(parts_, [v](const Part& p) { return p.view == v; });
  auto it = cache_.find(v);
  if (it == cache_.end()) return;
  if (it->second.texture) dead_.push_back(it->second.texture);
  cache_.erase(it);
}

// The projection maps points with y down, (0,0) top-left to (width,height) bottom-right, while the
// viewport is in pixels: 320x480 at scale 2 gives 640x960. Blending is ONE, ONE_MINUS_SRC_ALPHA
// because every colour drawn here is premultiplied, and MODULATE multiplies the texture by
// glColor.
void Compositor::beginFrame(float width, float height, float scale) {
  glViewport(0, 0, static_cast<GLsizei>(std::lround(width * scale)), static_cast<GLsizei>(std::lround(height * scale)));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrthof(0, width, height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnableClientState(GL_VERTEX_ARRAY);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// u1 and v1 are the share of the power-of-two storage the picture uses, e.g. 300 pixels in 512
// gives 0.586, so the unused storage is never sampled. Texture row 0 lands at y, the top of the
// quad.
void Compositor::drawTexturedQuad(GLuint texture, float x, float y, float w, float h, float u1, float v1,
                                  float alpha) {
  const GLfloat verts[] = {x, y, x + w, y, x, y + h, x + w, y + h};
  const GLfloat uv[] = {0, 0, u1, 0, 0, v1, u1, v1};
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glColor4f(alpha, alpha, alpha, alpha);  // premultiplied: the alpha scales every channel
  glVertexPointer(2, GL_FLOAT, 0, verts);
  glTexCoordPointer(2, GL_FLOAT, 0, uv);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisable(GL_TEXTURE_2D);
}

void Compositor::compose(UIWindow& window, float scale, bool keepsLastFrame) {
  stats_ = {};
  // Textures queued by forget, refresh or the last frame are deleted here, where the context is
  // current.
  if (!dead_.empty()) {
    glDeleteTextures(static_cast<GLsizei>(dead_.size()), dead_.data());
    dead_.clear();
  }
  // Layout runs first, so every frame and bounds read below is final for this frame.
  window.layoutAll();
  const CGSize size = window.bounds().size;
  // A part can be drawn alone only if the framebuffer holds this compositor's last frame at the
  // same size and scale; a change in either draws the whole window.
  const bool sameTarget = keepsLastFrame && scale == scale_ && size.width == width_ && size.height == height_;
  scale_ = scale;
  width_ = size.width;
  height_ = size.height;
  const CGRect all = CGRectMake(0, 0, size.width, size.height);
  const bool animating = UIView::animationsRunning();
  CGRect area = all;
  // Running animations, or animations last frame, also force the whole window, as do whole damage
  // and an empty parts list.
  if (sameTarget && !wholeDamage_ && !animating && !animatedLast_ && !parts_.empty()) area = damagedArea(window);
  // What changes from here on (even while drawing) is the next frame's.
  wholeDamage_ = false;
  parts_.clear();
  animatedLast_ = animating;
  stats_.area = area;
  stats_.part = !(area == all);

  beginFrame(size.width, size.height, scale);
  // Scissor state and currentClip_ are set to agree, so applyClip's comparison starts from what GL
  // really has.
  glDisable(GL_SCISSOR_TEST);
  currentClip_ = all;
  // A part is cleared and drawn like the whole, everything in it in order, clipped to it.
  applyClip(area);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // The window's own frame does not move what it holds.
  CGRect f = window.presentationFrame();
  // drawTree adds the window's presentation origin back, so the window's contents start at (0,0)
  // in the framebuffer; the root alpha is 1.
  drawView(window, -f.origin.x, -f.origin.y, 1.0, area);
  glDisable(GL_SCISSOR_TEST);
}

// Each part is moved up the chain by adding each view's presentation origin minus its superview's
// bounds origin, the same offset drawTree uses: a part at (10,5) in a view at (100,40) whose
// window bounds start at (0,0) lands at (110,45).
CGRect Compositor::damagedArea(const UIWindow& window) const {
  CGRect area{};
  for (const Part& p : parts_) {
    // From the view's picture up to the window, as drawTree places them; a view elsewhere shows
    // nothing here.
    float x = p.rect.origin.x, y = p.rect.origin.y;
    const UIView* v = p.view;
    for (; v->superview(); v = v->superview()) {
      x += v->presentationFrame().origin.x - v->superview()->bounds().origin.x;
      y += v->presentationFrame().origin.y - v->superview()->bounds().origin.y;
    }
    // A chain that does not end at this window contributes nothing.
    if (v != &window) continue;
    area = CGRectUnion(area, CGRectMake(x, y, p.rect.size.width, p.rect.size.height));
  }
  // Out to whole pixels, so that no pixel is drawn half.
  const float x0 = std::floor(area.origin.x * scale_) / scale_, y0 = std::floor(area.origin.y * scale_) / scale_;
  const float x1 = std::ceil(CGRectGetMaxX(area) * scale_) / scale_, y1 = std::ceil(CGRectGetMaxY(area) * scale_) / scale_;
  return CGRectIntersection(CGRectMake(x0, y0, x1 - x0, y1 - y0), CGRectMake(0, 0, width_, height_));
}

void Compositor::applyClip(const CGRect& clip) {
  // Callers that change the scissor themselves set currentClip_ to the impossible (-1,-1,0,0) so
  // that this check cannot skip the next call.
  if (clip == currentClip_) return;
  currentClip_ = clip;
  // Clipping to the whole frame is no clipping: the rasteriser's fast path stays on.
  if (clip.origin.x <= 0 && clip.origin.y <= 0 && CGRectGetMaxX(clip) >= width_ && CGRectGetMaxY(clip) >= height_) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  glEnable(GL_SCISSOR_TEST);
  // Scissor boxes are in framebuffer pixels, counted from the bottom.
  int x0 = static_cast<int>(std::floor(clip.origin.x * scale_));
  int x1 = static_cast<int>(std::ceil(CGRectGetMaxX(clip) * scale_));
  int yTop = static_cast<int>(std::floor(clip.origin.y * scale_));
  int yBottom = static_cast<int>(std::ceil(CGRectGetMaxY(clip) * scale_));
  int fbHeight = static_cast<int>(std::lround(height_ * scale_));
  glScissor(x0, fbHeight - yBottom, std::max(0, x1 - x0), std::max(0, yBottom - yTop));
}

bool Compositor::refresh(UIView& view, Entry& e, int pw, int ph) {
  // The whole picture is drawn at pw x ph pixels, scaled from the model frame size; a zero width
  // is taken as 1 to avoid dividing by zero.
  ++stats_.canvasDraws;
  Canvas canvas(pw, ph);
  canvas.scale(static_cast<double>(pw) / std::max(1.0f, view.frame().size.width),
               static_cast<double>(ph) / std::max(1.0f, view.frame().size.height));
  bool drew = view.renderContent(canvas);
  // Generation and size are recorded even when nothing was drawn, so an empty view is not drawn
  // again each frame until its generation or size changes.
  e.generation = view.displayGeneration();
  e.width = pw;
  e.height = ph;
  e.empty = !drew;
  if (!drew) {
    if (e.texture) dead_.push_back(e.texture), e.texture = 0;
    return false;
  }
  Image pixels = canvas.toImage();
  // Storage is reallocated only when its power-of-two size changes; otherwise the upload
  // overwrites the top-left pw x ph pixels of the existing texture.
  int tw = nextPow2(pw), th = nextPow2(ph);
  if (!e.texture) glGenTextures(1, &e.texture);
  glBindTexture(GL_TEXTURE_2D, e.texture);
  if (tw != e.texWidth || th != e.texHeight) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    e.texWidth = tw;
    e.texHeight = th;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, pixels.pixels.data());
  ++stats_.textureUploads;
  return true;
}

// Only valid on an entry that already holds a non-empty texture of the current size, which
// drawTree checks before calling.
void Compositor::refreshPart(UIView& view, Entry& e, CGRect rect) {
  ++stats_.canvasDraws;
  e.generation = view.displayGeneration();
  // kx converts the view's points to the picture's pixels: 200 pixels for a frame 100 wide gives
  // 2.
  const float kx = static_cast<float>(e.width) / std::max(1.0f, view.frame().size.width);
  const float ky = static_cast<float>(e.height) / std::max(1.0f, view.frame().size.height);
  // Rounded outwards and clamped to the picture: with kx 2, x from 10.25 to 20 becomes pixels 20
  // to 40.
  const int x0 = std::max(0, static_cast<int>(std::floor(rect.origin.x * kx)));
  const int y0 = std::max(0, static_cast<int>(std::floor(rect.origin.y * ky)));
  const int x1 = std::min(e.width, static_cast<int>(std::ceil(CGRectGetMaxX(rect) * kx)));
  const int y1 = std::min(e.height, static_cast<int>(std::ceil(CGRectGetMaxY(rect) * ky)));
  // An area outside the picture updates only the generation.
  if (x1 <= x0 || y1 <= y0) return;
  // The same drawing as the whole picture's, moved so that the part lands on this small canvas.
  Canvas canvas(x1 - x0, y1 - y0);
  // Translating before scaling puts pixel x0,y0 of the picture at the canvas's corner.
  canvas.translate(-x0, -y0);
  canvas.scale(kx, ky);
  // The area handed to the view is the pixel-aligned rectangle converted back to points.
  view.renderContentIn(canvas, CGRectMake(x0 / kx, y0 / ky, (x1 - x0) / kx, (y1 - y0) / ky));
  Image pixels = canvas.toImage();
  glBindTexture(GL_TEXTURE_2D, e.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Uploaded at (x0, y0) into the kept texture; the rest of the picture stays as it was.
  glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.pixels.data());
  ++stats_.textureUploads;
}

// Returns false when framebuffer objects or texture attachment are unavailable or the target is
// incomplete; drawView then draws the subtree directly at the combined alpha.
bool Compositor::beginGroup(const CGRect& clip) {
  const gl::FramebufferOES& f = gl::fbo();
  if (!f.ok() || !f.framebufferTexture2D) return false;
  const int fbW = static_cast<int>(std::lround(width_ * scale_)), fbH = static_cast<int>(std::lround(height_ * scale_));
  // The outermost level records the framebuffer that was bound, so endGroup and the failure path
  // can return to it.
  if (groupDepth_ == 0) glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &outerFramebuffer_);
  if (groups_.size() <= groupDepth_) groups_.resize(groupDepth_ + 1);
  // Groups are indexed by nesting depth and reused across frames.
  Group& g = groups_[groupDepth_];
  const int tw = nextPow2(fbW), th = nextPow2(fbH);
  if (!g.texture || g.texWidth != tw || g.texHeight != th) {
    if (!g.texture) glGenTextures(1, &g.texture);
    if (!g.framebuffer) f.genFramebuffers(1, &g.framebuffer);
    glBindTexture(GL_TEXTURE_2D, g.texture);
    // NEAREST filtering: group texels map one to one onto framebuffer pixels when drawn back.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    f.bindFramebuffer(GL_FRAMEBUFFER_OES, g.framebuffer);
    f.framebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, g.texture, 0);
    g.texWidth = tw;
    g.texHeight = th;
    if (f.checkFramebufferStatus(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) {
      // A zero size makes the next attempt allocate again.
      g.texWidth = g.texHeight = 0;  // tried again next frame
      f.bindFramebuffer(GL_FRAMEBUFFER_OES, groupDepth_ == 0 ? outerFramebuffer_ : groups_[groupDepth_ - 1].framebuffer);
      return false;
    }
  } else {
    f.bindFramebuffer(GL_FRAMEBUFFER_OES, g.framebuffer);
  }
  ++groupDepth_;
  // Only what the group may cover is cleared (and later drawn back): everything in it is clipped there.
  currentClip_ = CGRectMake(-1, -1, 0, 0);
  applyClip(clip);
  // Transparent clear, so areas the subtree does not cover blend to nothing when the group is
  // drawn back.
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  return true;
}

void Compositor::endGroup(float alpha, const CGRect& clip) {
  // Depth is decremented first, so the parent target is the outer framebuffer at depth 0 or the
  // enclosing group's framebuffer.
  const Group& g = groups_[--groupDepth_];
  gl::fbo().bindFramebuffer(GL_FRAMEBUFFER_OES, groupDepth_ == 0 ? outerFramebuffer_ : groups_[groupDepth_ - 1].framebuffer);
  const CGRect r = CGRectIntersection(clip, CGRectMake(0, 0, width_, height_));
  if (CGRectIsEmpty(r)) return;
  currentClip_ = CGRectMake(-1, -1, 0, 0);
  applyClip(clip);
  // The texture holds the frame bottom row first; points count from the top.
  const float fbH = height_ * scale_;
  const float u0 = CGRectGetMinX(r) * scale_ / g.texWidth, u1 = CGRectGetMaxX(r) * scale_ / g.texWidth;
  // Example: height 480 at scale 2 with 1024-texel storage, r from y 0 to 100: vTop is 960/1024 =
  // 0.9375 and vBottom 760/1024 ≈ 0.742.
  const float vTop = (fbH - CGRectGetMinY(r) * scale_) / g.texHeight, vBottom = (fbH - CGRectGetMaxY(r) * scale_) / g.texHeight;
  const float x0 = CGRectGetMinX(r), x1 = CGRectGetMaxX(r), y0 = CGRectGetMinY(r), y1 = CGRectGetMaxY(r);
  const GLfloat verts[] = {x0, y0, x1, y0, x0, y1, x1, y1};
  const GLfloat uv[] = {u0, vTop, u1, vTop, u0, vBottom, u1, vBottom};
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, g.texture);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  // The group holds premultiplied pixels, so the group alpha scales all four channels.
  glColor4f(alpha, alpha, alpha, alpha);
  glVertexPointer(2, GL_FLOAT, 0, verts);
  glTexCoordPointer(2, GL_FLOAT, 0, uv);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisable(GL_TEXTURE_2D);
  ++stats_.quads;
}

void Compositor::drawView(UIView& view, float originX, float originY, double parentAlpha, CGRect clip) {
  if (view.isHidden()) return;
  const double own = view.presentationAlpha();
  const double alpha = parentAlpha * own;
  // Below 0.004, roughly one step in 255, the view and its subtree are skipped.
  if (alpha < 0.004) return;
  // Only a partly transparent view with children is grouped; its subtree is drawn at full opacity
  // and faded once, at the combined alpha, in endGroup.
  if (own >= 0.01 && own < 1 && !view.subviews().empty() && beginGroup(clip)) {
    drawTree(view, originX, originY, 1.0, clip);
    endGroup(static_cast<float>(alpha), clip);
    return;
  }
  drawTree(view, originX, originY, alpha, clip);
}

void Compositor::drawTree(UIView& view, float originX, float originY, double alpha, CGRect clip) {
  const CGRect f = view.presentationFrame();
  // x and y are the view's top-left in window points.
  const float x = originX + f.origin.x, y = originY + f.origin.y;
  const CGRect rect = CGRectMake(x, y, f.size.width, f.size.height);
  CGRect visible = CGRectIntersection(rect, clip);
  // Applied on every call because a sibling's subtree may have left another clip.
  applyClip(clip);

  if (!CGRectIsEmpty(visible)) {
    UIColor bg = view.backgroundColor();
    if (!bg.isClear()) {
      const GLfloat verts[] = {x, y, x + f.size.width, y, x, y + f.size.height, x + f.size.width, y + f.size.height};
      // The background colour is premultiplied by its own alpha times the inherited alpha.
      float a = static_cast<float>(bg.alpha() * alpha);
      glColor4f(static_cast<float>(bg.red()) * a, static_cast<float>(bg.green()) * a,
                static_cast<float>(bg.blue()) * a, a);
      glVertexPointer(2, GL_FLOAT, 0, verts);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
      ++stats_.quads;
    }
    if (view.drawsWithGL()) {
      int fbH = static_cast<int>(std::lround(height_ * scale_));
      int px = static_cast<int>(std::lround(x * scale_)), pw = static_cast<int>(std::lround(f.size.width * scale_));
      int ph = static_cast<int>(std::lround(f.size.height * scale_));
      // GL's y counts from the bottom: fbH 960, y 100 at scale 2 (200 pixels) and ph 100 give py
      // 660.
      int py = fbH - static_cast<int>(std::lround(y * scale_)) - ph;
      // The view's rectangle is its viewport; what of it is visible is its scissor box.
      glViewport(px, py, pw, ph);
      currentClip_ = visible;
      glEnable(GL_SCISSOR_TEST);
      glScissor(static_cast<int>(std::floor(visible.origin.x * scale_)),
                fbH - static_cast<int>(std::ceil(CGRectGetMaxY(visible) * scale_)),
                static_cast<int>(std::lround(visible.size.width * scale_)),
                static_cast<int>(std::lround(visible.size.height * scale_)));
      GLint target = 0;
      // The bound framebuffer may be a group's, so it is saved and bound again after the view
      // draws.
      if (gl::fbo().ok()) glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &target);
      glPushMatrix();
      view.drawGL(px, py, pw, ph);
      glPopMatrix();
      ++stats_.glViews;
      // The view may have changed any state (even the framebuffer drawn into): set the frame's again.
      if (gl::fbo().ok()) gl::fbo().bindFramebuffer(GL_FRAMEBUFFER_OES, static_cast<GLuint>(target));
      beginFrame(width_, height_, scale_);
      // beginFrame reset the viewport and projection; forcing the clip restores the scissor the
      // view may have changed.
      currentClip_ = CGRectMake(-1, -1, 0, 0);
      applyClip(clip);
    } else {
      // Sized from the model frame, not the presentation frame: while a size animates, the cached
      // picture is stretched rather than drawn again.
      const CGSize model = view.frame().size;
      int pw = static_cast<int>(std::ceil(model.width * scale_)), ph = static_cast<int>(std::ceil(model.height * scale_));
      if (pw > 0 && ph > 0) {
        // An entry is created on first sight with generation 0.
        Entry& e = cache_[&view];
        if (e.generation != view.displayGeneration() || e.width != pw || e.height != ph) {
          CGRect changed{};
          // A part is drawn again only over a kept, non-empty picture of the same size whose view
          // reports one changed rectangle since that generation; anything else draws the whole
          // picture.
          if (e.texture && !e.empty && e.width == pw && e.height == ph && view.displayChangedOnlyIn(e.generation, &changed))
            refreshPart(view, e, changed);
          else
            refresh(view, e, pw, ph);
        }
        if (!e.empty && e.texture) {
          drawTexturedQuad(e.texture, x, y, f.size.width, f.size.height, static_cast<float>(pw) / e.texWidth,
                           static_cast<float>(ph) / e.texHeight, static_cast<float>(alpha));
          ++stats_.quads;
        }
      }
    }
  }

  // A clipping view narrows its children's clip to its visible rectangle and skips them all when
  // that is empty; other views pass their own clip on, so children may draw outside them.
  CGRect childClip = view.clipsToBounds() ? visible : clip;
  if (view.clipsToBounds() && CGRectIsEmpty(childClip)) return;
  const CGPoint bo = view.bounds().origin;
  // Drawing never changes the tree (layout ran before), so the list is walked in place.
  for (const UIViewPtr& s : view.subviews()) drawView(*s, x - bo.x, y - bo.y, alpha, childClip);
}

}  // namespace platform
