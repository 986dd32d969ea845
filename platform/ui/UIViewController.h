#pragma once
// A controller of one view: loads it on first use (loadView builds it in code, the stand-in for an
// interface file, then viewDidLoad), presents other controllers modally (full screen or as a
// 540 x 620 form sheet over a dim) and takes the touches its view does not handle.

#include <memory>
#include <string>

#include "platform/ui/UIView.h"

namespace platform {

class UINavigationController;

enum UIModalPresentationStyle {
  UIModalPresentationFullScreen = 0,
  UIModalPresentationPageSheet = 1,
  UIModalPresentationFormSheet = 2,
};

enum UIModalTransitionStyle {
  UIModalTransitionStyleCoverVertical = 0,
  UIModalTransitionStyleFlipHorizontal = 1,
};

enum UIInterfaceOrientation {
  UIInterfaceOrientationPortrait = 1,
  UIInterfaceOrientationPortraitUpsideDown = 2,
  UIInterfaceOrientationLandscapeLeft = 4,
  UIInterfaceOrientationLandscapeRight = 3,
};

class UIViewController : public UIResponder {
 public:
  UIViewController();
  ~UIViewController() override;
  UIViewController(const UIViewController&) = delete;
  UIViewController& operator=(const UIViewController&) = delete;

  // The view, loaded on first use.
  UIView* view();
  const UIViewPtr& viewPtr();
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(UIViewPtr view);

  // Builds the view; the default is a plain view of the window's content size.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewDidUnload() {}
  // Nothing is unloaded on a memory warning here.
  virtual void didReceiveMemoryWarning() {}
  // Only the device's own orientation is answered yes; nothing rotates.
  virtual bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientationPortrait;
  }

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }

  // --- modal presentation (the controller is not owned: screens keep theirs) ---
  void presentModalViewController(UIViewController* controller, bool animated);
  void dismissModalViewControllerAnimated(bool animated);
  UIViewController* modalViewController() const { return modal_; }
  UIViewController* parentViewController() const { return parent_; }
  UIModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
  void setModalPresentationStyle(UIModalPresentationStyle s) { presentationStyle_ = s; }
  UIModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
  void setModalTransitionStyle(UIModalTransitionStyle s) { transitionStyle_ = s; }

  UINavigationController* navigationController() const { return navigation_; }
  void setNavigationController(UINavigationController* n) { navigation_ = n; }
  CGSize contentSizeForViewInPopover() const { return popoverSize_; }
  void setContentSizeForViewInPopover(CGSize s) { popoverSize_ = s; }

  // Touches the view did not take go on to the view's superview.
  void touchesBegan(const std::vector<UITouch>& touches, const UIEvent& event) override;
  void touchesMoved(const std::vector<UITouch>& touches, const UIEvent& event) override;
  void touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) override;
  void touchesCancelled(const std::vector<UITouch>& touches, const UIEvent& event) override;

  // The form sheet's size.
  static constexpr float kFormSheetWidth = 540, kFormSheetHeight = 620;

 private:
  std::vector<UITouch> forSuperview(const std::vector<UITouch>& touches) const;
  UIViewPtr view_;
  std::string title_;
  UIViewController* modal_ = nullptr;
  UIViewController* parent_ = nullptr;
  UIModalPresentationStyle presentationStyle_ = UIModalPresentationFullScreen;
  UIModalTransitionStyle transitionStyle_ = UIModalTransitionStyleCoverVertical;
  UINavigationController* navigation_ = nullptr;
  CGSize popoverSize_{320, 1100};
};

}  // namespace platform
