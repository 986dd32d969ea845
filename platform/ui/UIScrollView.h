#pragma once
// A view that shows a part of a larger content: the content offset is the bounds origin. Dragging
// moves it within the content (paging snaps to whole pages), two fingers zoom the view the delegate
// names, and a status-bar tap scrolls the one scroll view with scrollsToTop to its top. A drag this
// view cannot follow (sideways with nothing to scroll that way) goes to the scroll view around it,
// so that a page of a paging scroll view does not keep the swipe to the next page.

#include <optional>

#include "platform/ui/UIView.h"

namespace platform {

class UIScrollView;

class UIScrollViewDelegate {
 public:
  virtual ~UIScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(UIScrollView& scrollView) { (void)scrollView; }
  virtual void scrollViewWillBeginDragging(UIScrollView& scrollView) { (void)scrollView; }
  virtual void scrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate) {
    (void)scrollView, (void)willDecelerate;
  }
  virtual void scrollViewDidEndDecelerating(UIScrollView& scrollView) { (void)scrollView; }
  virtual void scrollViewDidEndScrollingAnimation(UIScrollView& scrollView) { (void)scrollView; }
  virtual UIView* viewForZoomingInScrollView(UIScrollView& scrollView) {
    (void)scrollView;
    return nullptr;
  }
  virtual void scrollViewDidZoom(UIScrollView& scrollView) { (void)scrollView; }
};

class UIScrollView : public UIView {
 public:
  explicit UIScrollView(CGRect frame = {});
  std::string className() const override { return "UIScrollView"; }

  UIScrollViewDelegate* delegate() const { return delegate_; }
  void setDelegate(UIScrollViewDelegate* d) { delegate_ = d; }
  CGSize contentSize() const { return contentSize_; }
  void setContentSize(CGSize s) { contentSize_ = s; }
  CGPoint contentOffset() const { return bounds().origin; }
  // Moves the content (no clamping, as the platform); the delegate hears didScroll. Animated moves
  // end with didEndScrollingAnimation, after the animation's time.
  void setContentOffset(CGPoint offset, bool animated = false);
  // The least move that shows the rectangle (content coordinates).
  void scrollRectToVisible(CGRect rect, bool animated);
  // The largest offset the content allows.
  CGPoint maxContentOffset() const;

  bool isPagingEnabled() const { return paging_; }
  void setPagingEnabled(bool on) { paging_ = on; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool on) { scrollEnabled_ = on; }
  bool bounces() const { return bounces_; }
  void setBounces(bool on) { bounces_ = on; }
  bool alwaysBounceHorizontal() const { return bounceH_; }
  void setAlwaysBounceHorizontal(bool on) { bounceH_ = on; }
  bool alwaysBounceVertical() const { return bounceV_; }
  void setAlwaysBounceVertical(bool on) { bounceV_ = on; }
  bool bouncesZoom() const { return bouncesZoom_; }
  void setBouncesZoom(bool on) { bouncesZoom_ = on; }
  bool showsHorizontalScrollIndicator() const { return showsH_; }
  void setShowsHorizontalScrollIndicator(bool on) { showsH_ = on; }
  bool showsVerticalScrollIndicator() const { return showsV_; }
  void setShowsVerticalScrollIndicator(bool on) { showsV_ = on; }
  double decelerationRate() const { return deceleration_; }
  void setDecelerationRate(double r) { deceleration_ = r; }
  static constexpr double UIScrollViewDecelerationRateNormal = 0.998, UIScrollViewDecelerationRateFast = 0.99;
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool on) { scrollsToTop_ = on; }
  bool isDragging() const { return dragging_; }

  double minimumZoomScale() const { return minZoom_; }
  void setMinimumZoomScale(double s) { minZoom_ = s; }
  double maximumZoomScale() const { return maxZoom_; }
  void setMaximumZoomScale(double s) { maxZoom_ = s; }
  double zoomScale() const { return zoom_; }
  // Scales the delegate's zooming view (its size, from the size it has at scale 1: its frame over the
  // scale in force) and the content, the view at the content's origin.
  void setZoomScale(double scale, bool animated = false);

  void touchesBegan(const std::vector<UITouch>& touches, const UIEvent& event) override;
  void touchesMoved(const std::vector<UITouch>& touches, const UIEvent& event) override;
  void touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) override;
  void touchesCancelled(const std::vector<UITouch>& touches, const UIEvent& event) override;

  // A touch that lifts without having moved more than this is a tap.
  static constexpr float kTapSlop = 6;

 protected:
  // A tap (no drag) at a point of the content; tables select rows here.
  virtual void didTap(CGPoint contentPoint, const UITouch& touch) { (void)contentPoint, (void)touch; }
  // The touch began / moved / ended as a drag of the content.
  bool wasDragged() const { return moved_; }

 private:
  CGPoint clamp(CGPoint p) const;
  void snapToPage();
  // The scroll view around this one that takes a drag of (dx, dy) this one cannot follow, or null.
  UIScrollView* outerFor(float dx, float dy) const;
  // The touches and event as `to` would receive them.
  UIEvent forView(const UIView& to, const std::vector<UITouch>& touches, const UIEvent& event,
                  std::vector<UITouch>& moved) const;

  UIScrollViewDelegate* delegate_ = nullptr;
  CGSize contentSize_{};
  bool paging_ = false, scrollEnabled_ = true, bounces_ = true, bounceH_ = false, bounceV_ = false;
  bool bouncesZoom_ = true, showsH_ = true, showsV_ = true, scrollsToTop_ = true;
  double deceleration_ = UIScrollViewDecelerationRateNormal;
  double minZoom_ = 1, maxZoom_ = 1, zoom_ = 1;
  bool tracking_ = false, moved_ = false, dragging_ = false;
  CGPoint start_{}, startOffset_{}, startInWindow_{};
  // The scroll view the current drag went to.
  std::weak_ptr<UIView> handedTo_;
  float pinchStart_ = 0;
  double pinchZoom_ = 1;
};

}  // namespace platform
