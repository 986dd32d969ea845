#include "ui_phone/ImageView.h"

#include <algorithm>

#include "addition/API/APITypes.h"

using namespace platform;

ImageView::ImageView(CGRect frame) : UIScrollView(frame) {
  setBackgroundColor(UIColor::clearColor());
  Image = std::make_shared<UIImageView>(CGRectMake(0, 0, frame.size.width, frame.size.height));
  Image->setContentMode(UIViewContentModeCenter);
  addSubview(Image);
  Loading = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleWhiteLarge);
  Loading->setCenter(CGPointMake(frame.size.width / 2, frame.size.height / 2));
  addSubview(Loading);
  Loading->startAnimating();
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
  setBouncesZoom(true);
  setDecelerationRate(UIScrollViewDecelerationRateFast);
  setDelegate(this);
  setExclusiveTouch(true);
  setContentMode(UIViewContentModeCenter);
}

ImageView::~ImageView() { setDelegate(nullptr); }

void ImageView::setPicture(const UIImagePtr& picture) { Image->setImage(picture); }

UIView* ImageView::viewForZoomingInScrollView(UIScrollView&) { return Image.get(); }

void ImageView::setMaxMinZoomScalesForCurrentBounds() {
  const UIImagePtr& picture = Image->image();
  if (!picture) return;
  const CGSize size = picture->size();
  if (size.width <= 0 || size.height <= 0) return;
  const CGSize page = bounds().size;
  double minScale = std::min(page.width / size.width, page.height / size.height);
  minScale = std::min(minScale, 1.0);
  setMinimumZoomScale(minScale);
  setMaximumZoomScale(1);
  // This toolkit zooms by resizing the view rather than by a transform: the picture's view is the
  // picture's own size at scale 1, so that every zoom, the pinch's too, keeps the picture's shape.
  Image->setContentMode(UIViewContentModeScaleToFill);
  const float z = static_cast<float>(zoomScale());
  Image->setFrame(CGRectMake(0, 0, size.width * z, size.height * z));
  setContentSize(size);
  setZoomScale(minScale);
}

void ImageView::scrollViewDidZoom(UIScrollView&) {
  // A picture smaller than the page stands in its middle, whatever the zoom.
  const CGSize page = bounds().size;
  CGRect f = Image->frame();
  f.origin = CGPointMake(std::max(0.0f, (page.width - f.size.width) / 2), std::max(0.0f, (page.height - f.size.height) / 2));
  Image->setFrame(f);
}
