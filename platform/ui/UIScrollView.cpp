/*
 * Turns touches into scrolling, paging and pinch zooming by moving the bounds origin, which is the
 * content offset. touchesBegan records the start of a one-finger drag or the finger distance of a
 * pinch. touchesMoved either zooms, forwards to an outer scroll view that took the drag, or moves
 * the offset once the finger passes the tap slop. touchesEnded reports a tap, or ends a drag and
 * snaps to a page. The tracking, moved, dragging and pinch fields carry state between these calls,
 * and handedTo_ routes the rest of a handed-off gesture.
 */
#include "platform/ui/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/runloop/RunLoop.h"

namespace platform {

UIScrollView::UIScrollView(CGRect frame) : UIView(frame) {
  setClipsToBounds(true);
  setMultipleTouchEnabled(true);
}

CGPoint UIScrollView::maxContentOffset() const {
  CGSize b = bounds().size;
  // Each axis is at least 0, so content smaller than the view cannot scroll. Content 320 x 1000 in
  // a 320 x 460 view gives (0, 540).
  return {std::max(0.0f, contentSize_.width - b.width), std::max(0.0f, contentSize_.height - b.height)};
}

CGPoint UIScrollView::clamp(CGPoint p) const {
  CGPoint m = maxContentOffset();
  return {std::clamp(p.x, 0.0f, m.x), std::clamp(p.y, 0.0f, m.y)};
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated) {
  CGRect b = bounds();
  // Setting the current offset neither moves nor sends didScroll, but an animated call still
  // reports the animation's end at once.
  if (offset == b.origin) {
    if (animated && delegate_) delegate_->scrollViewDidEndScrollingAnimation(*this);
    return;
  }
  setBounds(CGRectMake(offset.x, offset.y, b.size.width, b.size.height));
  setNeedsLayout();
  if (delegate_) delegate_->scrollViewDidScroll(*this);
  if (animated) {
    // The timer holds only a weak reference, so a view released within the 0.3 seconds gets no
    // callback.
    std::weak_ptr<UIView> self = weak_from_this();
    RunLoop::main().scheduleTimer(0.3, false, [self] {
      if (auto v = self.lock()) {
        auto* s = static_cast<UIScrollView*>(v.get());
        if (s->delegate_) s->delegate_->scrollViewDidEndScrollingAnimation(*s);
      }
    });
  }
}

void UIScrollView::scrollRectToVisible(CGRect r, bool animated) {
  CGRect b = bounds();
  CGPoint o = b.origin;
  // Each axis moves only when the rectangle is outside the view, and only to its nearer edge: with
  // bounds y 0 to 460 and a rectangle from y 500 to 540, the offset y becomes 80.
  if (r.origin.y < o.y) o.y = r.origin.y;
  else if (CGRectGetMaxY(r) > o.y + b.size.height) o.y = CGRectGetMaxY(r) - b.size.height;
  if (r.origin.x < o.x) o.x = r.origin.x;
  else if (CGRectGetMaxX(r) > o.x + b.size.width) o.x = CGRectGetMaxX(r) - b.size.width;
  setContentOffset(clamp(o), animated);
}

void UIScrollView::setZoomScale(double scale, bool) {
  // The upper bound is raised to the minimum when the maximum is below it, since std::clamp needs
  // lo ≤ hi.
  scale = std::clamp(scale, minZoom_, std::max(minZoom_, maxZoom_));
  UIView* v = delegate_ ? delegate_->viewForZoomingInScrollView(*this) : nullptr;
  // With no zooming view, only the scale is stored; the content size stays as it is.
  if (!v) {
    zoom_ = scale;
    return;
  }
  // The view's size at scale 1 is read from its frame now, not kept from an earlier zoom: its owner
  // may have given it another size since (another picture), at the scale in force.
  const CGSize base = CGSizeMake(v->frame().size.width / static_cast<float>(zoom_),
                                 v->frame().size.height / static_cast<float>(zoom_));
  zoom_ = scale;
  CGSize s = CGSizeMake(base.width * static_cast<float>(scale), base.height * static_cast<float>(scale));
  v->setFrame(CGRectMake(0, 0, s.width, s.height));
  contentSize_ = s;
  // Zooming out must not leave the page beyond the smaller content.
  if (CGPoint o = contentOffset(), c = clamp(o); c != o) setContentOffset(c);
  if (delegate_) delegate_->scrollViewDidZoom(*this);
}

void UIScrollView::touchesBegan(const std::vector<UITouch>& touches, const UIEvent& event) {
  if (touches.empty()) return;
  // Fingers are counted over all touches still down, not only the new ones.
  int fingers = 0;
  for (auto& t : event.allTouches)
    if (t.phase != UITouchPhase::Ended && t.phase != UITouchPhase::Cancelled) ++fingers;
  // A second finger starts a pinch, with the current distance and scale as its reference. moved_
  // is set so that lifting is never taken as a tap.
  if (fingers >= 2 && event.allTouches.size() >= 2) {
    CGPoint a = event.allTouches[0].location, b = event.allTouches[1].location;
    pinchStart_ = std::hypot(a.x - b.x, a.y - b.y);
    pinchZoom_ = zoom_;
    moved_ = true;
    return;
  }
  tracking_ = true;
  moved_ = false;
  handedTo_.reset();
  CGPoint p = touches.front().location;
  startInWindow_ = convertPointToView(p, nullptr);
  // In window terms: the bounds move under the finger as the content scrolls.
  start_ = {p.x - bounds().origin.x, p.y - bounds().origin.y};
  startOffset_ = bounds().origin;
}

void UIScrollView::touchesMoved(const std::vector<UITouch>& touches, const UIEvent& event) {
  // The scale follows the ratio of the finger distance to the starting distance: 100 points apart
  // at scale 1 and now 150 apart calls setZoomScale(1.5), which is then clamped to the limits.
  if (event.allTouches.size() >= 2 && pinchStart_ > 0) {
    CGPoint a = event.allTouches[0].location, b = event.allTouches[1].location;
    float d = std::hypot(a.x - b.x, a.y - b.y);
    const double before = zoom_;
    setZoomScale(pinchZoom_ * d / pinchStart_);
    if (zoom_ != before) {
      // The content under the fingers stays under them.
      const CGPoint mid{(a.x + b.x) / 2, (a.y + b.y) / 2}, o = contentOffset();
      const float k = static_cast<float>(zoom_ / before);
      // The new offset is mid·k − (mid − old offset); with k 2, mid x 100 and old offset 0, the
      // offset x becomes 100.
      setContentOffset(clamp(CGPointMake(mid.x * k - (mid.x - o.x), mid.y * k - (mid.y - o.y))));
    }
    return;
  }
  // Once a drag has been handed to an outer scroll view, each move is converted into that view's
  // coordinates and passed on for the rest of the gesture.
  if (auto outer = handedTo_.lock()) {
    std::vector<UITouch> moved;
    UIEvent e = forView(*outer, touches, event, moved);
    outer->touchesMoved(moved, e);
    return;
  }
  if (!tracking_ || touches.empty() || !scrollEnabled_) return;
  CGPoint p = touches.front().location;
  CGPoint now{p.x - bounds().origin.x, p.y - bounds().origin.y};
  float dx = now.x - start_.x, dy = now.y - start_.y;
  // Moves within kTapSlop keep the touch a possible tap; a move of (4, 4) is about 5.7 points and
  // stays a tap.
  if (!moved_ && std::hypot(dx, dy) <= kTapSlop) return;
  if (!moved_) {
    // The hand-off is decided once, on the first move past the slop.
    if (UIScrollView* outer = outerFor(dx, dy)) {
      // The outer view takes the drag from where the finger came down.
      tracking_ = false;
      moved_ = true;
      handedTo_ = outer->weak_from_this();
      std::vector<UITouch> began;
      UIEvent e = forView(*outer, touches, event, began);
      for (UITouch& t : began) {
        // The outer view first gets a Began at the original touch-down point in its own
        // coordinates, then the current move, so its drag covers the whole distance.
        t.location = t.previousLocation = outer->convertPointFromView(startInWindow_, nullptr);
        t.phase = UITouchPhase::Began;
      }
      outer->touchesBegan(began, e);
      std::vector<UITouch> moved;
      e = forView(*outer, touches, event, moved);
      outer->touchesMoved(moved, e);
      return;
    }
    moved_ = dragging_ = true;
    if (delegate_) delegate_->scrollViewWillBeginDragging(*this);
  }
  // The offset is the start offset minus the finger's movement, so a drag to the left moves the
  // offset right.
  CGPoint o{startOffset_.x - dx, startOffset_.y - dy};
  // Content no wider than the view does not move sideways unless it is meant to bounce.
  if (contentSize_.width <= bounds().size.width && !bounceH_) o.x = startOffset_.x;
  setContentOffset(clamp(o));
}

void UIScrollView::touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) {
  if (auto outer = handedTo_.lock()) {
    handedTo_.reset();
    std::vector<UITouch> ended;
    UIEvent e = forView(*outer, touches, event, ended);
    outer->touchesEnded(ended, e);
    return;
  }
  if (pinchStart_ > 0) {
    // The pinch ends only when every remaining touch lifts in this call; while a finger stays
    // down, the gesture never turns into a drag.
    if (event.allTouches.size() <= touches.size()) pinchStart_ = 0;
    return;
  }
  if (!tracking_ || touches.empty()) return;
  tracking_ = false;
  // A touch that never passed the slop is a tap, passed to didTap at its location in this view.
  if (!moved_) {
    CGPoint p = touches.front().location;
    didTap(p, touches.front());
    return;
  }
  dragging_ = false;
  if (delegate_) delegate_->scrollViewDidEndDragging(*this, paging_);
  // didEndDragging is given paging_ as willDecelerate, and paging snaps after it.
  if (paging_) snapToPage();
}

void UIScrollView::touchesCancelled(const std::vector<UITouch>& touches, const UIEvent& event) {
  if (auto outer = handedTo_.lock()) {
    std::vector<UITouch> cancelled;
    UIEvent e = forView(*outer, touches, event, cancelled);
    outer->touchesCancelled(cancelled, e);
  }
  // These are cleared whether or not the outer view still exists.
  handedTo_.reset();
  tracking_ = false;
  dragging_ = false;
  pinchStart_ = 0;
}

UIScrollView* UIScrollView::outerFor(float dx, float dy) const {
  // Only a sideways drag is handed on, and only when this view's content cannot go that way.
  if (std::fabs(dx) <= std::fabs(dy)) return nullptr;
  const CGPoint o = bounds().origin;
  const bool canGo = scrollEnabled_ && (contentSize_.width > bounds().size.width || bounceH_) &&
                     (dx < 0 ? o.x < maxContentOffset().x : o.x > 0);
  if (canGo) return nullptr;
  // The nearest enabled scroll view among the ancestors takes the drag; disabled ones are skipped.
  for (UIView* v = superview(); v; v = v->superview())
    if (auto* s = dynamic_cast<UIScrollView*>(v); s && s->isScrollEnabled()) return s;
  return nullptr;
}

UIEvent UIScrollView::forView(const UIView& to, const std::vector<UITouch>& touches, const UIEvent& event,
                              std::vector<UITouch>& moved) const {
  auto convert = [&](UITouch t) {
    // Each point passes through window coordinates into the target's coordinates.
    t.location = to.convertPointFromView(convertPointToView(t.location, nullptr), nullptr);
    t.previousLocation = to.convertPointFromView(convertPointToView(t.previousLocation, nullptr), nullptr);
    return t;
  };
  moved.clear();
  for (const UITouch& t : touches) moved.push_back(convert(t));
  UIEvent e = event;
  for (UITouch& t : e.allTouches) t = convert(t);
  return e;
}

void UIScrollView::snapToPage() {
  CGSize b = bounds().size;
  CGPoint o = bounds().origin;
  // The offset rounds to the nearest page: at width 320, an offset of 500 is 1.5625 pages, which
  // rounds to 2, giving 640 before clamping. Vertical snapping applies only when the content is
  // taller than the view.
  if (b.width > 0) o.x = std::round(o.x / b.width) * b.width;
  if (b.height > 0 && contentSize_.height > b.height) o.y = std::round(o.y / b.height) * b.height;
  setContentOffset(clamp(o));
  // didEndDecelerating is sent even when the snap did not move the offset.
  if (delegate_) delegate_->scrollViewDidEndDecelerating(*this);
}

}  // namespace platform
