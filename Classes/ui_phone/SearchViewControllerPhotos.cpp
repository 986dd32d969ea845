// The photos page of the directory screen: thumbnails two a row, previews fetched once, the viewer,
// and a picture picked to send, turned upright first.

#include <algorithm>

#include "addition/API/APIGetRequest.h"
#include "addition/API/APITypes.h"
#include "addition/API/Base64.h"
#include "addition/API/ServerController.h"
#include "application/Application.h"
#include "application/Globals.h"
#include "platform/graphics/Image.h"
#include "search/SearchController.h"
#include "ui_phone/ImageViewer.h"
#include "ui_phone/PhotoTableCell.h"
#include "ui_phone/ReviewsAndPhotosCommon.h"
#include "ui_phone/SearchViewController.h"
#include "ui_phone/velkorViewController.h"
#include "platform/ui/UINavigationController.h"

using namespace platform;
using namespace reviewsandphotos;

namespace {

// Where the pixel (x, y) of the stored picture lands in the upright one (w by h stored).
struct Turn {
  bool swapSides;  // the upright picture is h by w
  int (*x)(int x, int y, int w, int h);
  int (*y)(int x, int y, int w, int h);
};

// Indexed by the image's orientation value 0 to 7, in UIImageOrientation order. For example, right
// (3) with a stored picture 4 wide and 3 high: pixel (0, 0) goes to (h-1-0, 0) = (2, 0) in a
// picture 3 wide and 4 high.
const Turn kTurns[8] = {
    // up: as stored
    {false, [](int x, int, int, int) { return x; }, [](int, int y, int, int) { return y; }},
    // down: half a turn
    {false, [](int x, int, int w, int) { return w - 1 - x; }, [](int, int y, int, int h) { return h - 1 - y; }},
    // left: a quarter turn anticlockwise
    {true, [](int, int y, int, int) { return y; }, [](int x, int, int w, int) { return w - 1 - x; }},
    // right: a quarter turn clockwise
    {true, [](int, int y, int, int h) { return h - 1 - y; }, [](int x, int, int, int) { return x; }},
    // up mirrored: left and right swapped
    {false, [](int x, int, int w, int) { return w - 1 - x; }, [](int, int y, int, int) { return y; }},
    // down mirrored: top and bottom swapped
    {false, [](int x, int, int, int) { return x; }, [](int, int y, int, int h) { return h - 1 - y; }},
    // left mirrored: rows become columns, the first row the left column
    {true, [](int, int y, int, int) { return y; }, [](int x, int, int, int) { return x; }},
    // right mirrored: the same about the other diagonal
    {true, [](int, int y, int, int h) { return h - 1 - y; }, [](int x, int, int w, int) { return w - 1 - x; }},
};

}  // namespace

UIImagePtr SearchViewController::RotateImage(const UIImagePtr& image) {
  if (!image) return image;
  const Image& src = image->pixels();
  const int orientation = static_cast<int>(image->imageOrientation());
  // A null image, one with no pixels, or one with an orientation outside the table is returned
  // unchanged.
  if (src.empty() || orientation < 0 || orientation > 7) return image;
  const Turn& t = kTurns[orientation];
  const int w = src.width, h = src.height;
  // Quarter turns swap width and height.
  Image out(t.swapSides ? h : w, t.swapSides ? w : h);
  // The alpha flags are carried over, so the new picture reads its channels the same way.
  out.hasAlpha = src.hasAlpha;
  out.premultiplied = src.premultiplied;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = src.pixel(x, y);
      uint8_t* q = out.pixel(t.x(x, y, w, h), t.y(x, y, w, h));
      // Each pixel is copied as four bytes, in the same channel order.
      for (int c = 0; c < 4; ++c) q[c] = p[c];
    }
  }
  // The result is tagged Up, since its pixels are already upright.
  return UIImage::imageWithImage(std::move(out), UIImageOrientationUp);
}

void SearchViewController::SearchViewShowPhotosClick(UIControl*) {
  resignSearchKeyboards();
  if (!gSearchController) return;
  SearchController& s = *gSearchController;
  // Requests in flight and the viewer keep their own references to the records dropped here.
  s.PhotosArray.clear();
  // The table is emptied at once; it is reloaded again after LoadPhotos and the page change.
  PhotosTable->reloadData();
  // The album of this firm or another opens at its top.
  PhotosTable->setContentOffset(CGPointMake(0, 0));
  // The loading flag is reset before LoadPhotos is asked for this firm's album.
  s.PhotosLoading = false;
  s.LoadPhotos();
  ShowSubview(PhotosView, true, true);
  PhotosTable->reloadData();
}

void SearchViewController::HidePhotos(UIControl*) {
  if (gSearchController) gSearchController->LeavePhotos();
  ShowSubview(InformationView, true, false);
}

int SearchViewController::photoRows() const {
  const size_t count = gSearchController ? gSearchController->PhotosArray.size() : 0;
  // Two thumbnails share a row, rounded up: 5 photos take 3 rows. No photos take 1 row, for the
  // no-photos cell.
  return count == 0 ? 1 : static_cast<int>((count + 1) / 2);
}

float SearchViewController::photoRowHeight() const {
  const bool none = !gSearchController || gSearchController->PhotosArray.empty();
  // The single no-photos row has the standard height.
  return none ? kRowHeight : kPhotoRowHeight;
}

UITableViewCellPtr SearchViewController::photoCell(UITableView& table, int row) {
  const SearchController* s = gSearchController;
  if (!s || s->PhotosArray.empty()) return reviewsandphotos::noPhotosCell(table, 150);
  auto cell = std::dynamic_pointer_cast<PhotoTableCell>(table.dequeueReusableCellWithIdentifier(PhotoTableCell::kIdentifier));
  if (!cell) {
    cell = std::make_shared<PhotoTableCell>();
    // Targets are added only when a cell is created, so a reused cell is not hooked to selectImage
    // a second time.
    for (const auto& b : cell->Buttons) b->addTarget(this, &SearchViewController::selectImage, UIControlEventTouchUpInside);
  }
  fillPhotoRow(*cell, row, [this](const auto& photo) { requestPreview(photo); });
  return cell;
}

void SearchViewController::requestPreview(const std::shared_ptr<VelkorAPISvc_firmPhoto>& photo) {
  // The reply handlers capture this as a raw pointer and check the weak reference to alive_ first.
  // A reply that arrives after the screen is destroyed finds it expired and does nothing.
  std::weak_ptr<int> alive = alive_;
  auto request = ServerController::SendRequest(
      *photo->preview(),
      [this, alive](const std::shared_ptr<APIGetRequest>& r) {
        if (!alive.expired()) connectionDidFinishLoadingMy(r);
      },
      [this, alive](const std::shared_ptr<APIGetRequest>& r) {
        if (!alive.expired()) connectionDidFailWithErrorMy(r);
      },
      false);
  // If no request is made, the photo is not marked as loading.
  if (!request) return;
  // Args0 carries the photo, so the reply can be matched to its record.
  request->Args0 = photo;
  photo->loading = true;
  request->Start();
}

void SearchViewController::connectionDidFinishLoadingMy(const std::shared_ptr<APIGetRequest>& request) {
  // The table reloads only when takePreview reports true.
  if (takePreview(request)) PhotosTable->reloadData();
}

void SearchViewController::connectionDidFailWithErrorMy(const std::shared_ptr<APIGetRequest>& request) {
  if (losePreview(request)) PhotosTable->reloadData();
}

void SearchViewController::selectImage(UIControl* sender) {
  if (!sender || !gSearchController) return;
  const auto& photos = gSearchController->PhotosArray;
  // The button's tag is the photo's index in PhotosArray.
  const int index = sender->tag();
  // The list may have been emptied since the row was drawn.
  if (index < 0 || static_cast<size_t>(index) >= photos.size()) return;
  // The viewer gets the whole list and starts at the tapped photo.
  PhotoViewer->Fotos = photos;
  PhotoViewer->SetAttach(photos[static_cast<size_t>(index)]);
  PhotoViewer->PostInit();
  ShowSubview(PhotoViewer->viewPtr(), true, true);
}

void SearchViewController::WritePhoto(UIControl*) {
  // A user who is not logged in gets a message, and the source panel stays hidden.
  if (!(gApp && gApp->ValidateAuthentification())) {
    message(kPhotoNotLoggedIn);
    return;
  }
  UIView::beginAnimations();
  UIView::setAnimationDuration(0.3);
  // The panel slides over the 320 by 460 screen. SelectButtonClick moves it back down to y 460.
  SelectionView->setFrame(CGRectMake(0, 0, 320, 460));
  UIView::commitAnimations();
}

void SearchViewController::SelectButtonClick(UIControl* sender) {
  UIView::beginAnimations();
  UIView::setAnimationDuration(0.3);
  SelectionView->setFrame(CGRectMake(0, 460, 320, 460));
  UIView::commitAnimations();
  // The panel hides on every button, Cancel included. The camera is offered only where one is
  // available.
  if (sender == PhotoCreateSnapshotButton.get()) {
    if (UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera))
      presentPicker(UIImagePickerControllerSourceTypeCamera);
    else
      message("Камера не найдена");
  } else if (sender == PhotoAddFromAlbumButton.get()) {
    presentPicker(UIImagePickerControllerSourceTypePhotoLibrary);
  }
}

void SearchViewController::imagePickerDidFinishPickingImage(const UIImagePtr& image) {
  UIImagePtr upright = RotateImage(image);
  const std::string png = UIImagePNGRepresentation(upright);
  // Nothing is sent when the PNG is empty or no firm is on the card. The photo goes to the server
  // base64-coded with the card's firm id.
  if (!png.empty() && gServerController && gSearchController && gSearchController->CurrentSearchItem) {
    const std::string text = base64EncodedString(Bytes(png.begin(), png.end()));
    gServerController->SendPhoto(text, static_cast<int>(gSearchController->CurrentSearchItem->idnum.asInt()));
  }
}

void SearchViewController::presentPicker(UIImagePickerControllerSourceType source) {
  // An earlier picker is dismissed and replaced. The unique_ptr keeps each picker alive until the
  // next one is made.
  if (ImagePicker) ImagePicker->dismissModalViewControllerAnimated(false);
  ImagePicker = std::make_unique<UIImagePickerController>();
  ImagePicker->setSourceType(source);
  ImagePicker->setDelegate(this);
  // The host is the navigation controller of the main screen when there is one, then the main
  // screen, then this screen.
  UIViewController* host = gMainVC;
  if (gMainVC && gMainVC->navigationController()) host = gMainVC->navigationController();
  if (!host) host = this;
  host->presentModalViewController(ImagePicker.get(), true);
}

void SearchViewController::imagePickerControllerDidFinishPickingImage(UIImagePickerController& picker,
                                                                      const UIImagePtr& image) {
  // The picture is sent before the picker is dismissed.
  imagePickerDidFinishPickingImage(image);
  picker.dismissModalViewControllerAnimated(true);
}

void SearchViewController::imagePickerControllerDidFailToReadFile(UIImagePickerController&, const std::string&) {
  // Only a message is shown; the picker stays up.
  message(kPhotoUnreadable);
}

void SearchViewController::imagePickerControllerDidCancel(UIImagePickerController& picker) {
  picker.dismissModalViewControllerAnimated(true);
}

void SearchViewController::reloadPhotosTable() {
  PhotosTable->reloadData();
  // The rows are made now, not at the next drawing, so that their previews are asked for at once.
  PhotosTable->layoutIfNeeded();
}
