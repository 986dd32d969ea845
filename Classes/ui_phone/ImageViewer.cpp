/*
 * Runs the paging photo viewer's pages. PostInit finds Attach in Fotos and builds the centre page
 * and its two neighbours through BuildImages. Scrolling past half a page calls SetAttach and then
 * BuildImages, so the centre is always made from Attach. UpdateImage picks the picture for a page
 * and, for the centre, starts one fetch of the full picture. The reply comes back to
 * imageBigLoaded or imageBigFailed with the page in its Args0. The three page slots, currentIndex
 * and oldIndex are the state these methods share.
 */
#include "ui_phone/ImageViewer.h"

#include <algorithm>
#include <cmath>

#include "addition/API/APIGetRequest.h"
#include "addition/API/APITypes.h"
#include "addition/API/ServerController.h"
#include "application/Globals.h"
#include "platform/ui/UIImage.h"
#include "ui_phone/ImageView.h"
#include "ui_phone/SearchViewController.h"
#include "ui_phone/layouts/PhoneLayoutKit.h"

using namespace platform;

namespace {
// True only on the tablet device type; it decides the screen and pager sizes and what backToAlbum
// does.
bool tablet() { return gDeviceType == kDeviceTablet; }
}  // namespace

ImageViewer::ImageViewer() = default;

ImageViewer::~ImageViewer() {
  if (PageScroll) PageScroll->setDelegate(nullptr);
}

void ImageViewer::loadView() {
  // The screen is 540 x 620 on the tablet and 320 x 460 on the phone, with the 44-point bar on
  // top.
  auto view = std::make_shared<UIView>(tablet() ? CGRectMake(0, 0, 540, 620) : CGRectMake(0, 0, 320, 460));
  view->setClipsToBounds(true);
  TopBar = phonelayout::NavigationBar("Фотографии");
  TopBar->setFrame(CGRectMake(0, 0, view->frame().size.width, 44));
  phonelayout::SetLeftView(*TopBar, phonelayout::BarButton("  Альбом", true, [this] { backToAlbum(nullptr); }));
  view->addSubview(TopBar);
  setView(view);
}

void ImageViewer::viewDidLoad() {
  UIViewController::viewDidLoad();
  view()->setBackgroundColor(UIColor::blackColor());
  PageScroll = std::make_shared<UIScrollView>(frameForPagingScrollView());
  PageScroll->setPagingEnabled(true);
  PageScroll->setShowsHorizontalScrollIndicator(false);
  PageScroll->setShowsVerticalScrollIndicator(false);
  PageScroll->setAlwaysBounceHorizontal(false);
  // PostInit sets the content size again for the Fotos it opens with.
  PageScroll->setContentSize(contentSizeForPagingScrollView());
  PageScroll->setDelegate(this);
  PageScroll->setScrollsToTop(false);
  PageScroll->setClipsToBounds(true);
  // The pager goes below the bar, so the bar stays drawn over the pages.
  view()->insertSubviewBelow(PageScroll, TopBar.get());
  pageChanged = false;
}

CGRect ImageViewer::frameForPagingScrollView() const {
  // The page area widened by 10 points a side: neighbouring pages are 20 points apart.
  return tablet() ? CGRectMake(-10, 44, 560, 576) : CGRectMake(-10, 44, 340, 416);
}

CGRect ImageViewer::frameForPageAtIndex(int i) const {
  CGRect b = PageScroll ? PageScroll->bounds() : CGRect{};
  // Each page is the pager's width less the 20-point gap, shifted by 10. On the phone the pager is
  // 340 wide, so page 1 spans x 350 to 670.
  return CGRectMake(i * b.size.width + 10, 0, b.size.width - 20, b.size.height);
}

CGSize ImageViewer::contentSizeForPagingScrollView() const {
  CGRect b = PageScroll ? PageScroll->bounds() : CGRect{};
  // One pager width per photo; the size is zero before PageScroll exists.
  return {b.size.width * static_cast<float>(Fotos.size()), b.size.height};
}

void ImageViewer::removePage(std::shared_ptr<ImageView>& page) {
  if (page) page->removeFromSuperview();
  page.reset();
}

bool ImageViewer::isPage(const ImageView* page) const {
  return page && (page == LImage.get() || page == CImage.get() || page == RImage.get());
}

void ImageViewer::PostInit() {
  // Calling view() first loads the view, so PageScroll, made in viewDidLoad, exists for the calls
  // below.
  view();
  currentIndex = 0;
  removePage(LImage);
  removePage(CImage);
  removePage(RImage);
  PageScroll->setContentSize(contentSizeForPagingScrollView());
  auto found = std::find(Fotos.begin(), Fotos.end(), Attach);
  // A photo not in Fotos opens at index 0. Passing currentIndex itself makes BuildImages take its
  // rebuild branch.
  currentIndex = oldIndex = found == Fotos.end() ? 0 : static_cast<int>(found - Fotos.begin());
  BuildImages(currentIndex);
  // Jumps to the centre page without animation: on the phone, index 2 is at offset 680.
  PageScroll->setContentOffset(CGPointMake(PageScroll->bounds().size.width * currentIndex, 0), false);
}

std::shared_ptr<ImageView> ImageViewer::makePage(int index, const PhotoPtr& photo) {
  auto page = std::make_shared<ImageView>(frameForPageAtIndex(index));
  page->Attach = photo;
  page->page = index;
  PageScroll->addSubview(page);
  return page;
}

void ImageViewer::BuildImages(int i) {
  // oldIndex becomes the previous centre for the step test. Going from 3 to i = 2 drops the right
  // page and shifts the centre and left pages one place right, so only a new left page for 1 is
  // made below.
  oldIndex = currentIndex;
  currentIndex = i;
  if (i == oldIndex - 1) {
    removePage(RImage);
    RImage = std::move(CImage);
    CImage = std::move(LImage);
  } else if (i == oldIndex + 1) {
    removePage(LImage);
    LImage = std::move(CImage);
    CImage = std::move(RImage);
  } else {
    removePage(LImage);
    removePage(CImage);
    removePage(RImage);
  }
  // With no photos there is no page to show.
  const int count = static_cast<int>(Fotos.size());
  if (count == 0 || i < 0 || i >= count) return;
  if (!LImage && i > 0) {
    LImage = makePage(i - 1, Fotos[static_cast<size_t>(i - 1)]);
    UpdateImage(LImage.get());
  }
  if (!CImage) {
    // The centre is built from Attach, not Fotos[i], so callers must set Attach to the new
    // centre's photo first.
    CImage = makePage(i, Attach);
    UpdateImage(CImage.get());
  }
  if (!RImage && i + 1 < count) {
    RImage = makePage(i + 1, Fotos[static_cast<size_t>(i + 1)]);
    UpdateImage(RImage.get());
  }
}

void ImageViewer::UpdateImage(ImageView* page) {
  // A page no longer among the three is left as it is.
  if (!isPage(page)) return;
  const CGSize size = page->bounds().size;
  page->Loading->setCenter(CGPointMake(size.width / 2, size.height / 2));
  // Every page's spinner stops here; only the fetch below starts it again.
  page->Loading->stopAnimating();
  const auto& photo = page->Attach;
  if (photo && photo->fullImage) {
    page->setPicture(UIImage::imageWithImage(*photo->fullImage));
  } else {
    // A fetch starts only for the centre page, only when the photo has a full-picture link, and
    // only once per page object. Nothing here clears ImageLoading, but a page built afresh starts
    // with it false.
    if (photo && !page->ImageLoading && photo->full() && page == CImage.get()) {
      page->ImageLoading = true;
      page->Loading->startAnimating();
      // The callbacks test this weak copy of alive_, which goes away with the viewer, before they
      // touch it.
      std::weak_ptr<int> alive = alive_;
      auto request = ServerController::SendRequest(
          *photo->full(),
          [this, alive](const std::shared_ptr<APIGetRequest>& r) {
            if (!alive.expired()) imageBigLoaded(r);
          },
          [this, alive](const std::shared_ptr<APIGetRequest>& r) {
            if (!alive.expired()) imageBigFailed(r);
          },
          false);
      if (request) {
        // The request carries the page, so the reply knows which page it belongs to.
        request->Args0 = std::static_pointer_cast<void>(CImage);
        request->Start();
      }
    }
    page->setPicture(photo && photo->previewImage ? UIImage::imageWithImage(*photo->previewImage) : nullptr);
  }
  // The zoom limits follow whichever picture was just set.
  page->setMaxMinZoomScalesForCurrentBounds();
}

void ImageViewer::imageBigLoaded(const std::shared_ptr<APIGetRequest>& request) {
  if (!request || !request->Args0) return;
  auto page = std::static_pointer_cast<ImageView>(request->Args0);
  // Released at once, so the finished request no longer holds the page.
  request->Args0.reset();
  // A page no longer among the three changes nothing.
  if (!isPage(page.get()) || !page->Attach) return;
  // The decoded picture is stored on the shared photo, so a later page for that photo shows it
  // without a fetch. A reply that does not decode leaves the preview, and UpdateImage still stops
  // the spinner.
  if (auto picture = Image::decode(request->Data)) page->Attach->fullImage = std::make_shared<Image>(std::move(*picture));
  UpdateImage(page.get());
}

void ImageViewer::imageBigFailed(const std::shared_ptr<APIGetRequest>& request) {
  if (!request || !request->Args0) return;
  auto page = std::static_pointer_cast<ImageView>(request->Args0);
  request->Args0.reset();
  // The full picture is not coming: the page keeps the preview it draws, with no spinner over it.
  if (isPage(page.get())) page->Loading->stopAnimating();
}

void ImageViewer::scrollViewDidScroll(UIScrollView& scrollView) {
  if (&scrollView != PageScroll.get() || !CImage || Fotos.empty()) return;
  const float w = PageScroll->bounds().size.width;
  if (w <= 0) return;
  // The page flips at the half-page mark: with w = 340, offset 170 gives page 1 and offset 169
  // gives page 0.
  const int page = static_cast<int>(std::floor((PageScroll->contentOffset().x - w / 2) / w)) + 1;
  if (page < 0 || page >= static_cast<int>(Fotos.size()) || page == currentIndex) return;
  // Attach is set first, because BuildImages makes the centre from it.
  SetAttach(Fotos[static_cast<size_t>(page)]);
  BuildImages(page);
  pageChanged = true;
}

void ImageViewer::scrollViewDidEndDecelerating(UIScrollView& scrollView) {
  if (&scrollView != PageScroll.get() || !pageChanged) return;
  // When scrolling stops, each side page gets its zoom reset to the least and its spinner stopped.
  // Neither starts a fetch, since neither is the centre.
  UpdateImage(LImage.get());
  UpdateImage(RImage.get());
  pageChanged = false;
}

void ImageViewer::backToAlbum(UIControl*) {
  if (tablet()) {
    // The tablet only hides the viewer; the phone asks the search screen to show its photos view.
    view()->setHidden(true);
  } else if (gSearchViewController) {
    gSearchViewController->ShowSubview(gSearchViewController->PhotosView, true, false);
  }
}
