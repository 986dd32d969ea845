#include "ui_phone/ImageView.h"

#include <algorithm>

#include "addition/API/APITypes.h"
#include "application/Globals.h"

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
  setContentSize(size);
  setZoomScale(minScale);
  // The picture then sits centred in a view the size of the page.
  Image->setFrame(gDeviceType == kDeviceTablet ? CGRectMake(0, 0, 540, 576) : CGRectMake(0, 0, 320, 416));
}
