/*
 * Implements the view tree. Sub-views are kept in a shared-owning vector, in back-to-front order,
 * with a plain back pointer to the superview. Geometry setters tell the registry that something
 * changed. A changed size forces a whole redraw and a layout pass, while setNeedsDisplayInRect
 * records partial changes that a compositor can query by generation number. One process-wide
 * pointer tracks the first responder, and hierarchy changes end editing inside a removed subtree.
 * Begin/commit animation blocks record each view's drawn frame and alpha at its first change, then
 * turn them into timed interpolations when committed.
 */
#include "platform/ui/UIView.h"

#include <algorithm>

#include "platform/base/Strings.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/ViewRegistry.h"

namespace platform {

namespace {

// The single first responder for the process; cleared when that view resigns, is removed, or is
// destroyed.
UIView* gFirstResponder = nullptr;

}  // namespace

// The begin/commit blocks that are open, innermost last.
struct AnimationBlock {
  // A view's drawn frame and alpha at its first change inside the block, held weakly so a block
  // never keeps a view alive.
  struct Change {
    std::weak_ptr<UIView> view;
    CGRect fromFrame;
    double fromAlpha;
  };
  // Duration used when setAnimationDuration is not called inside the block.
  double duration = 0.2;
  std::vector<Change> changes;

  // The blocks nest: changes are recorded in the innermost one, and commit pops that one.
  static std::vector<AnimationBlock>& open() {
    static std::vector<AnimationBlock> blocks;
    return blocks;
  }
  // The views given an animation by a commit, until it has run.
  static std::vector<std::weak_ptr<UIView>>& committed() {
    static std::vector<std::weak_ptr<UIView>> views;
    return views;
  }
  // Drops the views whose animation has run (or that are gone). Done at every commit as well as when
  // asked, so that a run nobody asks (no script) keeps no more than the views animating now.
  static void dropFinished() {
    std::erase_if(committed(), [](const std::weak_ptr<UIView>& w) {
      auto v = w.lock();
      return !v || !v->isAnimating();
    });
  }
};

// Starts with no superview, needing layout, and with generation 1 as both the current and the last
// whole change.
UIView::UIView(CGRect frame) : frame_(frame) {}

UIView::~UIView() {
  // A destroyed responder must not stay in the global pointer.
  if (gFirstResponder == this) gFirstResponder = nullptr;
  ViewRegistry::viewDestroyed(this);
  // Sub-views may outlive this view because others share ownership of them, so their back pointers
  // are cleared.
  for (auto& v : subviews_) v->superview_ = nullptr;
}

void UIView::setFrame(CGRect frame) {
  // Recorded before frame_ changes, so the block keeps the frame as drawn before this change.
  recordAnimation(true, false);
  bool resized = !(frame.size == frame_.size);
  if (!(frame == frame_)) ViewRegistry::viewChanged();
  frame_ = frame;
  // Outside a block, a new frame cancels any running frame animation, so the view is drawn at its
  // new frame at once.
  if (!insideAnimationBlock()) frameAnim_.reset();
  if (resized) {
    displayChangedWhole();
    // A size change needs both a whole redraw and a fresh layout; a pure move needs neither.
    needsLayout_ = true;
    sizeChanged();
  }
}

void UIView::setBounds(CGRect bounds) {
  if (!(bounds.origin == boundsOrigin_)) ViewRegistry::viewChanged();
  boundsOrigin_ = bounds.origin;
  if (!(bounds.size == frame_.size)) {
    // The size grows or shrinks around the centre, as the platform does.
    CGPoint c = center();
    // Example: a frame of (0,0,100,50) has centre (50,25); bounds of size 60x30 give the frame
    // (20,10,60,30).
    setFrame(CGRectMake(c.x - bounds.size.width / 2, c.y - bounds.size.height / 2, bounds.size.width,
                        bounds.size.height));
  }
}

void UIView::setCenter(CGPoint c) {
  setFrame(CGRectMake(c.x - frame_.size.width / 2, c.y - frame_.size.height / 2, frame_.size.width,
                      frame_.size.height));
}

void UIView::setHidden(bool hidden) {
  if (hidden != hidden_) ViewRegistry::viewChanged();
  hidden_ = hidden;
}

void UIView::setAlpha(double alpha) {
  recordAnimation(false, true);
  const double before = alpha_;
  // Alpha is held to 0 to 1; the registry hears only of an actual change.
  alpha_ = std::clamp(alpha, 0.0, 1.0);
  if (alpha_ != before) ViewRegistry::viewChanged();
  if (!insideAnimationBlock()) alphaAnim_.reset();
}

void UIView::setBackgroundColor(UIColor c) {
  background_ = c;
  ViewRegistry::viewChanged();
}

void UIView::setClipsToBounds(bool on) {
  if (on != clips_) ViewRegistry::viewChanged();
  clips_ = on;
}

void UIView::setContentMode(UIViewContentMode mode) {
  if (mode == contentMode_) return;
  contentMode_ = mode;
  setNeedsDisplay();
}

// --- hierarchy ---

void UIView::attach(const UIViewPtr& view, size_t index) {
  // A null view, or the view itself, is ignored.
  if (!view || view.get() == this) return;
  UIViewPtr keep = view;  // removing from the old superview may drop its last owner
  if (view->superview_) view->superview_->detach(view.get());
  // Any index past the end appends, putting the view on top.
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
  view->superview_ = this;
  ViewRegistry::viewChanged();
  didAddSubview(view.get());
}

void UIView::detach(const UIView* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const UIViewPtr& v) { return v.get() == view; });
  if (it == subviews_.end()) return;
  (*it)->superview_ = nullptr;
  subviews_.erase(it);
  ViewRegistry::viewChanged();
}

void UIView::addSubview(const UIViewPtr& view) {
  // Re-adding a sub-view moves it to the front.
  if (view && view->superview_ == this) detach(view.get());
  // Appended last, which is the frontmost position in drawing and hit testing.
  attach(view, subviews_.size());
}

void UIView::insertSubviewAtIndex(const UIViewPtr& view, size_t index) { attach(view, index); }

void UIView::insertSubviewBelow(const UIViewPtr& view, const UIView* sibling) {
  UIViewPtr keep = view;
  // The view leaves its old place before the sibling is looked up, so the index reflects the list
  // without it. For example, moving V below S in [V, S] gives [S], then index 0, then [V, S].
  if (view && view->superview_) view->superview_->detach(view.get());
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const UIViewPtr& v) { return v.get() == sibling; });
  // When the sibling is not a sub-view, the iterator is at the end and the view goes on top.
  attach(view, static_cast<size_t>(it - subviews_.begin()));
}

void UIView::insertSubviewAbove(const UIViewPtr& view, const UIView* sibling) {
  UIViewPtr keep = view;
  if (view && view->superview_) view->superview_->detach(view.get());
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const UIViewPtr& v) { return v.get() == sibling; });
  // A missing sibling also puts the view on top.
  attach(view, it == subviews_.end() ? subviews_.size() : static_cast<size_t>(it - subviews_.begin()) + 1);
}

void UIView::removeFromSuperview() {
  if (!superview_) return;
  // Leaving the window ends editing, as the keyboard goes with the view.
  if (gFirstResponder && (gFirstResponder == this || gFirstResponder->isDescendantOfView(this))) {
    UIView* fr = gFirstResponder;
    gFirstResponder = nullptr;
    // Editing ends without asking responderShouldEnd, and the pointer is cleared before the
    // callback runs.
    fr->responderDidEnd();
  }
  // A view with a superview is owned through that superview's list, so shared_from_this has an
  // owner. Holding it keeps this view alive while detach erases that entry.
  UIViewPtr keep = shared_from_this();
  superview_->detach(this);
}

void UIView::bringSubviewToFront(const UIView* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const UIViewPtr& v) { return v.get() == view; });
  if (it == subviews_.end()) return;
  UIViewPtr v = *it;
  subviews_.erase(it);
  subviews_.push_back(v);
  ViewRegistry::viewChanged();
  // Moving a view to the front runs the same hook as adding one, so overrides can restore their
  // own ordering.
  didAddSubview(v.get());
}

void UIView::sendSubviewToBack(const UIView* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const UIViewPtr& v) { return v.get() == view; });
  if (it == subviews_.end()) return;
  UIViewPtr v = *it;
  subviews_.erase(it);
  subviews_.insert(subviews_.begin(), v);
  ViewRegistry::viewChanged();
}

UIView* UIView::viewWithTag(int tag) {
  // The search is depth first with this view first. A view with the default tag 0 answers a search
  // for tag 0 itself.
  if (tag_ == tag) return this;
  for (auto& v : subviews_)
    if (UIView* found = v->viewWithTag(tag)) return found;
  return nullptr;
}

bool UIView::isDescendantOfView(const UIView* view) const {
  // A view counts as its own descendant.
  for (const UIView* v = this; v; v = v->superview_)
    if (v == view) return true;
  return false;
}

UIWindow* UIView::window() const {
  const UIView* v = this;
  while (v->superview_) v = v->superview_;
  // Null when the root of the tree is not a window.
  return dynamic_cast<UIWindow*>(const_cast<UIView*>(v));
}

// --- coordinates ---

namespace {
// The origin of the view's bounds in root coordinates.
CGPoint originInRoot(const UIView* v) {
  CGPoint p{0, 0};
  for (; v; v = v->superview()) {
    // Each level adds its frame origin and takes off its scroll offset, since a scrolled view
    // shows its content shifted back.
    p.x += v->frame().origin.x - v->bounds().origin.x;
    p.y += v->frame().origin.y - v->bounds().origin.y;
    if (!v->superview()) {
      // The root's own frame origin does not move its contents.
      p.x -= v->frame().origin.x;
      p.y -= v->frame().origin.y;
    }
  }
  return p;
}
}  // namespace

CGPoint UIView::convertPointToView(CGPoint p, const UIView* to) const {
  CGPoint a = originInRoot(this);
  CGPoint b = to ? originInRoot(to) : CGPoint{0, 0};
  // Points are converted through the root: this view's origin is added and the other view's origin
  // subtracted. Only translation applies, which is why the rect conversions keep the size.
  return {p.x + a.x - b.x, p.y + a.y - b.y};
}

CGPoint UIView::convertPointFromView(CGPoint p, const UIView* from) const {
  CGPoint a = from ? originInRoot(from) : CGPoint{0, 0};
  CGPoint b = originInRoot(this);
  return {p.x + a.x - b.x, p.y + a.y - b.y};
}

CGRect UIView::convertRectToView(CGRect r, const UIView* to) const {
  return {convertPointToView(r.origin, to), r.size};
}

CGRect UIView::convertRectFromView(CGRect r, const UIView* from) const {
  return {convertPointFromView(r.origin, from), r.size};
}

// --- hit testing ---

bool UIView::pointInside(CGPoint p) const { return CGRectContainsPoint(bounds(), p); }

UIView* UIView::hitTest(CGPoint p) {
  // Views that are skipped here take their whole subtree with them.
  if (hidden_ || alpha_ < 0.01 || !interaction_) return nullptr;
  // Because the bounds are tested first, a sub-view lying outside its superview's bounds cannot be
  // hit.
  if (!pointInside(p)) return nullptr;
  // Sub-views are walked from the last one, the frontmost, so the top view wins.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    UIView* v = it->get();
    // The point is moved into the sub-view's bounds coordinates: its frame origin is taken off and
    // its scroll offset added back.
    CGPoint q{p.x - v->frame_.origin.x + v->boundsOrigin_.x, p.y - v->frame_.origin.y + v->boundsOrigin_.y};
    if (UIView* hit = v->hitTest(q)) return hit;
  }
  return this;
}

// --- drawing and layout ---

void UIView::displayChangedWhole() {
  // A whole change starts a new baseline, so the partial rectangles recorded before it no longer
  // matter.
  wholeGeneration_ = ++displayGeneration_;
  displayParts_.clear();
}

void UIView::setNeedsDisplay() {
  displayChangedWhole();
  ViewRegistry::viewChanged();
}

void UIView::setNeedsDisplayInRect(CGRect rect) {
  // The rectangle is clipped to the view's size; one lying wholly outside changes nothing and
  // raises no generation.
  rect = CGRectIntersection(rect, CGRectMake(0, 0, frame_.size.width, frame_.size.height));
  if (CGRectIsEmpty(rect)) return;
  ++displayGeneration_;
  displayParts_.push_back({displayGeneration_, rect});
  if (displayParts_.size() > kKeptParts) {
    // When the 33rd part arrives, the oldest is dropped and its generation becomes the whole one.
    // A compositor whose copy predates that generation then redraws everything.
    wholeGeneration_ = displayParts_.front().generation;
    displayParts_.erase(displayParts_.begin());
  }
  ViewRegistry::viewChangedIn(this, rect);
}

bool UIView::displayChangedOnlyIn(uint64_t since, CGRect* rect) const {
  // The answer is false when nothing changed since that copy, or when a whole change came after
  // it. Example: whole generation 5 with parts 6 and 7 gives, for since 6, the rect of part 7; for
  // since 4, the answer is false.
  if (since >= displayGeneration_ || since < wholeGeneration_) return false;
  CGRect all{};
  for (const DisplayPart& p : displayParts_)
    if (p.generation > since) all = CGRectUnion(all, p.rect);
  if (rect) *rect = all;
  return true;
}

void UIView::setNeedsLayout() {
  needsLayout_ = true;
  // Layout runs as a frame is drawn: asking for it asks for a frame.
  ViewRegistry::viewChanged();
}

// Only the base drawRect sets this flag, which is how renderContent tells that an override drew
// something.
void UIView::drawRect(Canvas&, CGRect) { drewNothing_ = true; }

bool UIView::renderContent(Canvas& canvas) {
  drewNothing_ = false;
  drawRect(canvas, CGRectMake(0, 0, frame_.size.width, frame_.size.height));
  return !drewNothing_;
}

void UIView::renderContentIn(Canvas& canvas, CGRect rect) {
  drewNothing_ = false;
  drawRect(canvas, rect);
}

void UIView::layoutIfNeeded() {
  if (needsLayout_) {
    // The flag is cleared before layoutSubviews runs, so a setNeedsLayout made during layout
    // remains pending for the next pass.
    needsLayout_ = false;
    layoutSubviews();
  }
  // Layout may add or remove sub-views: walk a copy.
  std::vector<UIViewPtr> subs = subviews_;
  for (auto& v : subs) v->layoutIfNeeded();
}

// --- responder chain ---

UIResponder* UIView::nextResponder() const {
  // A controller's view passes to its controller first, and only otherwise to the superview.
  if (controller_) return controller_;
  return superview_;
}

std::vector<UITouch> UIView::forUpChain(const std::vector<UITouch>& touches) const {
  // Touches going to a controller, or with no superview to go to, are passed on unshifted.
  if (controller_ || !superview_) return touches;
  std::vector<UITouch> out = touches;
  for (auto& t : out) {
    t.location.x += frame_.origin.x - superview_->boundsOrigin_.x;
    t.location.y += frame_.origin.y - superview_->boundsOrigin_.y;
    t.previousLocation.x += frame_.origin.x - superview_->boundsOrigin_.x;
    t.previousLocation.y += frame_.origin.y - superview_->boundsOrigin_.y;
  }
  return out;
}

void UIView::touchesBegan(const std::vector<UITouch>& touches, const UIEvent& event) {
  if (UIResponder* n = nextResponder()) n->touchesBegan(forUpChain(touches), event);
}
void UIView::touchesMoved(const std::vector<UITouch>& touches, const UIEvent& event) {
  if (UIResponder* n = nextResponder()) n->touchesMoved(forUpChain(touches), event);
}
void UIView::touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) {
  if (UIResponder* n = nextResponder()) n->touchesEnded(forUpChain(touches), event);
}
void UIView::touchesCancelled(const std::vector<UITouch>& touches, const UIEvent& event) {
  if (UIResponder* n = nextResponder()) n->touchesCancelled(forUpChain(touches), event);
}

// --- first responder ---

UIView* UIView::firstResponder() { return gFirstResponder; }

bool UIView::isFirstResponder() const { return gFirstResponder == this; }

bool UIView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  if (!responderShouldBegin()) return false;
  // The new view's should-begin has already been asked. If the current responder refuses to
  // resign, it stays first responder and this call fails.
  if (gFirstResponder && !gFirstResponder->resignFirstResponder()) return false;
  gFirstResponder = this;
  responderDidBegin();
  return true;
}

bool UIView::resignFirstResponder() {
  // Resigning when not first responder succeeds without asking anything.
  if (!isFirstResponder()) return true;
  if (!responderShouldEnd()) return false;
  gFirstResponder = nullptr;
  responderDidEnd();
  return true;
}

// --- animations ---

bool UIView::insideAnimationBlock() { return !AnimationBlock::open().empty(); }

// Each call opens a block with the default duration; the animation ID is ignored.
void UIView::beginAnimations(const std::string&) { AnimationBlock::open().push_back({}); }

void UIView::setAnimationDuration(double seconds) {
  // Applies to the innermost open block only; a negative value becomes 0.
  if (!AnimationBlock::open().empty()) AnimationBlock::open().back().duration = std::max(0.0, seconds);
}

void UIView::recordAnimation(bool, bool) {
  if (AnimationBlock::open().empty()) return;
  auto self = weak_from_this();
  // A view not yet owned by a shared_ptr, as inside a constructor that calls setFrame, is not
  // recorded.
  if (self.expired()) return;
  auto& changes = AnimationBlock::open().back().changes;
  for (auto& c : changes)
    if (c.view.lock().get() == this) return;  // the first change of a block keeps its starting point
  // Start values come from what is drawn now, so a view caught mid-animation continues from where
  // it appears.
  changes.push_back({self, presentationFrame(), presentationAlpha()});
}

void UIView::commitAnimations() {
  auto& blocks = AnimationBlock::open();
  if (blocks.empty()) return;
  AnimationBlock block = std::move(blocks.back());
  blocks.pop_back();
  const double now = RunLoop::main().now();
  // Finished entries are dropped before new ones are added, so the list never grows past the views
  // still animating.
  AnimationBlock::dropFinished();
  for (auto& c : block.changes) {
    auto v = c.view.lock();
    if (!v) continue;
    // A zero duration cancels the view's animations, so it is drawn at once at its new values.
    if (block.duration <= 0) {
      v->frameAnim_.reset();
      v->alphaAnim_.reset();
      continue;
    }
    // Only a property whose value actually differs gets an animation; the view's model values are
    // already final.
    if (!(c.fromFrame == v->frame_)) v->frameAnim_ = Anim{now, block.duration, c.fromFrame, v->frame_, 1, 1};
    if (c.fromAlpha != v->alpha_) v->alphaAnim_ = Anim{now, block.duration, {}, {}, c.fromAlpha, v->alpha_};
    if (v->isAnimating()) AnimationBlock::committed().push_back(c.view);
  }
  ViewRegistry::viewChanged();
}

bool UIView::animationsRunning() {
  AnimationBlock::dropFinished();
  return !AnimationBlock::committed().empty();
}

namespace {
// Ease in and out, the platform's default curve.
double eased(double t) { return t * t * (3 - 2 * t); }
double progress(double start, double duration) {
  double t = (RunLoop::main().now() - start) / duration;
  // Elapsed time is clamped to the range 0 to 1 before easing, so early or late reads stay at the
  // ends.
  return eased(std::clamp(t, 0.0, 1.0));
}
float mix(float a, float b, double t) { return static_cast<float>(a + (b - a) * t); }
}  // namespace

CGRect UIView::presentationFrame() const {
  // Once the animation has run, or when none is set, the model frame is what is drawn.
  if (!frameAnim_ || RunLoop::main().now() >= frameAnim_->start + frameAnim_->duration) return frame_;
  double t = progress(frameAnim_->start, frameAnim_->duration);
  const CGRect& a = frameAnim_->fromFrame;
  const CGRect& b = frameAnim_->toFrame;
  // Example: x animating from 0 to 100 over 0.2 s reads, 0.05 s in, t = eased(0.25) = 0.156, so x
  // is about 15.6.
  return CGRectMake(mix(a.origin.x, b.origin.x, t), mix(a.origin.y, b.origin.y, t),
                    mix(a.size.width, b.size.width, t), mix(a.size.height, b.size.height, t));
}

double UIView::presentationAlpha() const {
  if (!alphaAnim_ || RunLoop::main().now() >= alphaAnim_->start + alphaAnim_->duration) return alpha_;
  double t = progress(alphaAnim_->start, alphaAnim_->duration);
  return alphaAnim_->fromAlpha + (alphaAnim_->toAlpha - alphaAnim_->fromAlpha) * t;
}

bool UIView::isAnimating() const {
  double now = RunLoop::main().now();
  // A view counts as animating while either its frame or its alpha animation still has time left.
  return (frameAnim_ && now < frameAnim_->start + frameAnim_->duration) ||
         (alphaAnim_ && now < alphaAnim_->start + alphaAnim_->duration);
}

// --- description ---

std::string UIView::describe() const {
  // Example: "UIView (0,0,320,44) tag=3 hidden". Tag, hidden, alpha and no-touch are shown only
  // when they differ from the defaults.
  std::string s = format("%s (%g,%g,%g,%g)", className().c_str(), frame_.origin.x, frame_.origin.y,
                         frame_.size.width, frame_.size.height);
  if (tag_) s += format(" tag=%d", tag_);
  if (hidden_) s += " hidden";
  if (alpha_ < 1) s += format(" alpha=%.2f", alpha_);
  if (!interaction_) s += " no-touch";
  std::string text = visibleText();
  // Newlines are escaped so that each view stays on one line.
  if (!text.empty()) s += " \"" + replaceAll(text, "\n", "\\n") + "\"";
  return s;
}

std::string UIView::dumpTree(const std::function<std::string(const UIView&)>& note, int depth) const {
  // Two spaces of indent per depth, with the note placed after the indent and before the
  // description.
  std::string s(static_cast<size_t>(depth) * 2, ' ');
  if (note) s += note(*this);
  s += describe() + "\n";
  for (auto& v : subviews_) s += v->dumpTree(note, depth + 1);
  return s;
}

}  // namespace platform
