#pragma once
// The photo viewer, on the phone and the tablet: the photos side by side in a paging scroll view,
// of which only three pages exist at a time (the one shown and its neighbours); the full picture is
// fetched for the page shown, the neighbours show their previews.

#include <memory>
#include <vector>

#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIViewController.h"

class APIGetRequest;
class ImageView;
class VelkorAPISvc_firmPhoto;

class ImageViewer : public platform::UIViewController, public platform::UIScrollViewDelegate {
 public:
  using PhotoPtr = std::shared_ptr<VelkorAPISvc_firmPhoto>;

  ImageViewer();
  ~ImageViewer() override;
  void loadView() override;
  void viewDidLoad() override;

  std::shared_ptr<platform::UIScrollView> PageScroll;
  std::shared_ptr<ImageView> LImage, CImage, RImage;
  std::shared_ptr<platform::UINavigationBar> TopBar;
  // The photo to open and the photos to page through. Held here, so that emptying the screen's list
  // while the viewer is up leaves these alive.
  PhotoPtr Attach;
  std::vector<PhotoPtr> Fotos;
  int currentIndex = 0;
  int oldIndex = 0;
  bool pageChanged = false;

  void SetAttach(const PhotoPtr& photo) { Attach = photo; }
  // Opens the viewer on Attach: the pages around it built afresh.
  void PostInit();
  // Makes page i the centre: a step to a neighbour reuses two pages, any other jump builds all anew.
  void BuildImages(int i);
  // Shows a page's picture: the full one when it is there, else the preview while the full one is
  // fetched (for the centre page only, once).
  void UpdateImage(ImageView* page);
  void imageBigLoaded(const std::shared_ptr<APIGetRequest>& request);
  // The full picture could not be fetched: the page stops its spinner over the preview.
  void imageBigFailed(const std::shared_ptr<APIGetRequest>& request);
  void backToAlbum(platform::UIControl* sender = nullptr);
  bool shouldAutorotateToInterfaceOrientation(platform::UIInterfaceOrientation) override { return true; }

  platform::CGRect frameForPagingScrollView() const;
  platform::CGRect frameForPageAtIndex(int i) const;
  platform::CGSize contentSizeForPagingScrollView() const;

  void scrollViewDidScroll(platform::UIScrollView& scrollView) override;
  void scrollViewDidEndDecelerating(platform::UIScrollView& scrollView) override;

 private:
  void removePage(std::shared_ptr<ImageView>& page);
  std::shared_ptr<ImageView> makePage(int index, const PhotoPtr& photo);
  bool isPage(const ImageView* page) const;
  // Replies for a viewer that is gone find this expired.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
