#pragma once
// One page of the photo viewer: the photo, zoomable from "whole picture in the page" up to its own
// size, with a large spinner while its full picture is on the way.

#include <memory>

#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScrollView.h"

class VelkorAPISvc_firmPhoto;

class ImageView : public platform::UIScrollView, private platform::UIScrollViewDelegate {
 public:
  explicit ImageView(platform::CGRect frame = {});
  ~ImageView() override;
  std::string className() const override { return "ImageView"; }

  std::shared_ptr<platform::UIImageView> Image;
  std::shared_ptr<platform::UIActivityIndicatorView> Loading;
  // The photo of this page; kept alive while the page shows it.
  std::shared_ptr<VelkorAPISvc_firmPhoto> Attach;
  // The full picture has been asked for.
  bool ImageLoading = false;
  int page = 0;

  // Shows a picture (none empties the page).
  void setPicture(const platform::UIImagePtr& picture);
  // Zoom limits for the picture in this page: at least the scale that shows it whole (never above
  // 1), at most 1; the page starts at the least.
  void setMaxMinZoomScalesForCurrentBounds();

 private:
  platform::UIView* viewForZoomingInScrollView(platform::UIScrollView& scrollView) override;
  void scrollViewDidZoom(platform::UIScrollView& scrollView) override;
};
