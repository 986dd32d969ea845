#pragma once
// The view tree: frames, ordered sub-views, visibility, hit testing, drawing into a cached picture,
// layout, first responder and the old begin/commit animations.
//
// A superview owns its sub-views (shared: screens keep their outlets too); a view knows its superview
// by a plain pointer. Drawing happens only in drawRect:, called by a compositor when the view was
// marked with setNeedsDisplay or changed size; the result is kept until then.
//
// Animations change the model at once (frame() and alpha() read the final values straight after
// commitAnimations); only what is drawn moves, on the run loop's clock (presentationFrame()).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/ui/Touch.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIKitTypes.h"

namespace platform {

class UIView;
class UIViewController;
class UIWindow;
using UIViewPtr = std::shared_ptr<UIView>;

enum UIViewContentMode {
  UIViewContentModeScaleToFill = 0,
  UIViewContentModeScaleAspectFit = 1,
  UIViewContentModeScaleAspectFill = 2,
  UIViewContentModeRedraw = 3,
  UIViewContentModeCenter = 4,
};

// Keys the window hands to the first responder besides typed text.
enum class UIKey { Return, Backspace, Escape, Tab };

class UIView : public UIResponder, public std::enable_shared_from_this<UIView> {
 public:
  explicit UIView(CGRect frame = {});
  ~UIView() override;
  UIView(const UIView&) = delete;
  UIView& operator=(const UIView&) = delete;

  // The class name as the platform reports it; load-time code looks sub-views up by it.
  virtual std::string className() const { return "UIView"; }

  // --- geometry (in the superview's coordinates; bounds origin is the scroll offset) ---
  CGRect frame() const { return frame_; }
  void setFrame(CGRect frame);
  CGRect bounds() const { return {boundsOrigin_, frame_.size}; }
  void setBounds(CGRect bounds);
  CGPoint center() const { return {CGRectGetMidX(frame_), CGRectGetMidY(frame_)}; }
  void setCenter(CGPoint c);

  // --- state ---
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  bool userInteractionEnabled() const { return interaction_; }
  void setUserInteractionEnabled(bool on) { interaction_ = on; }
  bool exclusiveTouch() const { return exclusiveTouch_; }
  void setExclusiveTouch(bool on) { exclusiveTouch_ = on; }
  bool multipleTouchEnabled() const { return multipleTouch_; }
  void setMultipleTouchEnabled(bool on) { multipleTouch_ = on; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  UIColor backgroundColor() const { return background_; }
  void setBackgroundColor(UIColor c);
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool on) { opaque_ = on; }
  bool clipsToBounds() const { return clips_; }
  void setClipsToBounds(bool on);
  UIViewContentMode contentMode() const { return contentMode_; }
  void setContentMode(UIViewContentMode mode);
  double contentScaleFactor() const { return contentScale_; }
  void setContentScaleFactor(double s) { contentScale_ = s; }

  // --- hierarchy ---
  UIView* superview() const { return superview_; }
  const std::vector<UIViewPtr>& subviews() const { return subviews_; }
  void addSubview(const UIViewPtr& view);
  void insertSubviewAtIndex(const UIViewPtr& view, size_t index);
  void insertSubviewBelow(const UIViewPtr& view, const UIView* sibling);
  void insertSubviewAbove(const UIViewPtr& view, const UIView* sibling);
  void removeFromSuperview();
  void bringSubviewToFront(const UIView* view);
  void sendSubviewToBack(const UIView* view);
  // This view or the first descendant (depth first, in order) with the tag.
  UIView* viewWithTag(int tag);
  bool isDescendantOfView(const UIView* view) const;
  // The window at the root of the tree, or null.
  UIWindow* window() const;

  // --- coordinates ---
  CGPoint convertPointToView(CGPoint p, const UIView* to) const;  // null: the root's coordinates
  CGPoint convertPointFromView(CGPoint p, const UIView* from) const;
  CGRect convertRectToView(CGRect r, const UIView* to) const;
  CGRect convertRectFromView(CGRect r, const UIView* from) const;

  // --- hit testing: hidden views, nearly transparent ones (alpha < 0.01) and views that take no
  //     touches are skipped with their sub-views; the point is in this view's bounds coordinates ---
  virtual UIView* hitTest(CGPoint p);
  virtual bool pointInside(CGPoint p) const;

  // --- drawing ---
  void setNeedsDisplay();
  // Only `rect` (bounds coordinates) of the view's picture changed; the rest stays as drawn.
  void setNeedsDisplayInRect(CGRect rect);
  // Counts setNeedsDisplay calls and size changes; a compositor redraws when it differs from its copy.
  uint64_t displayGeneration() const { return displayGeneration_; }
  // True when every change since the picture of generation `since` was told with
  // setNeedsDisplayInRect, with `rect` then the union of what they touched.
  bool displayChangedOnlyIn(uint64_t since, CGRect* rect) const;
  // Draws the view's content (not the background, not sub-views) in its bounds, origin (0, 0).
  virtual void drawRect(Canvas& canvas, CGRect rect);
  // Calls drawRect over the whole bounds; false when the view draws nothing of its own (the plain
  // view's drawRect), so no picture needs keeping.
  bool renderContent(Canvas& canvas);
  // Calls drawRect for `rect` of the bounds only, on a canvas set up to show that rectangle.
  void renderContentIn(Canvas& canvas, CGRect rect);
  // A view that draws with GL straight into its rectangle of the frame (the map) says so here; the
  // compositor then calls drawGL with the viewport and scissor set to that rectangle.
  virtual bool drawsWithGL() const { return false; }
  virtual void drawGL(int framebufferX, int framebufferY, int framebufferWidth, int framebufferHeight) {
    (void)framebufferX, (void)framebufferY, (void)framebufferWidth, (void)framebufferHeight;
  }

  // --- layout: runs before drawing and before touches when the size changed or it was asked ---
  virtual void layoutSubviews() {}
  void setNeedsLayout();
  void layoutIfNeeded();

  // --- responder chain ---
  // The view controller whose view this is, else the superview.
  virtual UIResponder* nextResponder() const;
  UIViewController* viewController() const { return controller_; }
  void setViewController(UIViewController* c) { controller_ = c; }
  // Unhandled touches go up the chain, in the receiver's coordinates.
  void touchesBegan(const std::vector<UITouch>& touches, const UIEvent& event) override;
  void touchesMoved(const std::vector<UITouch>& touches, const UIEvent& event) override;
  void touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) override;
  void touchesCancelled(const std::vector<UITouch>& touches, const UIEvent& event) override;

  // --- first responder (one for the process: there is one window) ---
  virtual bool canBecomeFirstResponder() const { return false; }
  // Asks the new responder (its delegate's should-begin), then ends the old one, then begins this one.
  bool becomeFirstResponder();
  bool resignFirstResponder();
  bool isFirstResponder() const;
  static UIView* firstResponder();
  // Typed text and keys reach the first responder through these.
  virtual void insertText(const std::string& text) { (void)text; }
  virtual void deleteBackward() {}
  virtual void handleKey(UIKey key) { (void)key; }

  // --- animations ---
  static void beginAnimations(const std::string& animationID = {});
  static void setAnimationDuration(double seconds);
  static void commitAnimations();
  static bool insideAnimationBlock();
  // Whether some view's animation is still running (a driver waits for them before a picture).
  static bool animationsRunning();
  // What is drawn now, on the run loop's clock.
  CGRect presentationFrame() const;
  double presentationAlpha() const;
  bool isAnimating() const;

  // --- description (drivers and failure messages) ---
  // The text a person reads on the view itself: a label's text, a button's title, a cell's text.
  virtual std::string visibleText() const { return {}; }
  // Text views whose own text is shown by a sub-view (a button's title label) mark that sub-view.
  bool isInternal() const { return internal_; }
  void setInternal(bool on) { internal_ = on; }
  // One line: class, frame, tag, text, flags.
  std::string describe() const;
  // The tree as indented lines; `note`, when given, puts its words before a view's line.
  std::string dumpTree(const std::function<std::string(const UIView&)>& note = {}, int depth = 0) const;

 protected:
  // To be answered by responders that edit text: their delegate's should-begin / did-begin / ...
  virtual bool responderShouldBegin() { return true; }
  virtual void responderDidBegin() {}
  virtual bool responderShouldEnd() { return true; }
  virtual void responderDidEnd() {}
  // After a sub-view came in (the window keeps its overlays on top).
  virtual void didAddSubview(UIView* view) { (void)view; }
  virtual void sizeChanged() {}

 private:
  struct Anim {
    double start = 0, duration = 0;
    CGRect fromFrame{}, toFrame{};
    double fromAlpha = 1, toAlpha = 1;
  };
  void detach(const UIView* view);
  void attach(const UIViewPtr& view, size_t index);
  void recordAnimation(bool frame, bool alpha);
  std::vector<UITouch> forUpChain(const std::vector<UITouch>& touches) const;

  CGRect frame_{};
  CGPoint boundsOrigin_{};
  bool hidden_ = false;
  double alpha_ = 1;
  bool interaction_ = true;
  bool exclusiveTouch_ = false;
  bool multipleTouch_ = false;
  int tag_ = 0;
  UIColor background_ = UIColor::clearColor();
  bool opaque_ = false;
  bool clips_ = false;
  UIViewContentMode contentMode_ = UIViewContentModeScaleToFill;
  double contentScale_ = 1;
  UIView* superview_ = nullptr;
  std::vector<UIViewPtr> subviews_;
  UIViewController* controller_ = nullptr;
  uint64_t displayGeneration_ = 1;
  // The rectangles of the changes since the last whole one (of generation wholeGeneration_), oldest
  // first; the oldest are let go beyond kKeptParts, as if that change had been a whole one.
  struct DisplayPart {
    uint64_t generation;
    CGRect rect;
  };
  static constexpr size_t kKeptParts = 32;
  std::vector<DisplayPart> displayParts_;
  uint64_t wholeGeneration_ = 1;
  void displayChangedWhole();
  bool needsLayout_ = true;
  bool drewNothing_ = false;
  bool internal_ = false;
  std::optional<Anim> frameAnim_, alphaAnim_;
  friend struct AnimationBlock;
};

}  // namespace platform
