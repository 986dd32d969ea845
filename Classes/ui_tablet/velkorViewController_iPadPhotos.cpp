// The tablet's photos sheet: thumbnails two a row with their previews fetched once, the viewer inside
// the sheet, and a picture picked in a popover and sent as it was picked.

#include <algorithm>

#include "addition/API/APIGetRequest.h"
#include "addition/API/APITypes.h"
#include "addition/API/Base64.h"
#include "addition/API/ServerController.h"
#include "application/Application.h"
#include "application/Globals.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/UIImage.h"
#include "search/SearchController.h"
#include "ui_phone/PhotoTableCell.h"
#include "ui_phone/ReviewsAndPhotosCommon.h"
#include "ui_tablet/velkorViewController_iPad.h"

using namespace platform;
using namespace reviewsandphotos;

namespace {

// The selection panel slides between these two frames of the 540×620 sheet: shown it covers the
// sheet from its top, hidden it sits exactly one height (620) lower, so only the origin's y
// changes in the 0.3 s animations.
constexpr CGRect kSelectionShown = {{0, 0}, {540, 620}};
constexpr CGRect kSelectionHidden = {{0, 620}, {540, 620}};

}  // namespace

// Both search keyboards are dismissed, the album is emptied and a fresh load is asked for, the
// viewer is hidden, and only then is the sheet presented; the table is reloaded before the
// presentation so the emptied list shows at once, and again after it.
void velkorViewController_iPad::SearchViewShowPhotosClick(UIControl*) {
  WhatSearch->textField()->resignFirstResponder();
  WhereSearch->textField()->resignFirstResponder();
  if (!gSearchController) return;
  SearchController& s = *gSearchController;
  // Requests in flight and the viewer keep their own references to the records dropped here.
  s.PhotosArray.clear();
  PhotosTable->reloadData();
  // The album of this firm or another opens at its top.
  PhotosTable->setContentOffset(CGPointMake(0, 0));
  // The loading flag is cleared before LoadPhotos, so this call starts from a not-loading state
  // whatever a former visit to the album left.
  s.PhotosLoading = false;
  s.LoadPhotos();
  PhotoViewer->view()->setHidden(true);
  putCardAside();
  presentModalViewController(PhotosController.get(), true);
  PhotosTable->reloadData();
}

// Nothing happens unless the photos sheet is the presented modal, so a repeated call, or one while
// another sheet is up, leaves the card alone; otherwise the album is left, any picker popover
// closes without animation, and the sheet is dismissed before the card comes back.
void velkorViewController_iPad::HidePhotos(UIControl*) {
  if (modalViewController() != PhotosController.get()) return;
  if (gSearchController) gSearchController->LeavePhotos();
  if (popoverPhotoAdd) popoverPhotoAdd->dismissPopoverAnimated(false);
  dismissModalViewControllerAnimated(true);
  bringCardBack();
}

void velkorViewController_iPad::reloadPhotosTable() {
  PhotosTable->reloadData();
  // The rows are made now, so that their previews are asked for at once.
  PhotosTable->layoutIfNeeded();
}

// Two photos per row, rounded up, with one row kept for an empty or absent list, where the
// no-photos cell is drawn: 5 photos give (5+1)/2 = 3 rows, 4 give 2, 0 gives 1.
int velkorViewController_iPad::photoRows() const {
  const size_t count = gSearchController ? gSearchController->PhotosArray.size() : 0;
  return count == 0 ? 1 : static_cast<int>((count + 1) / 2);
}

// With nothing to show, the no-photos cell of height 260 is returned; otherwise a PhotoTableCell
// is reused or built with two 262×211 slots side by side. Each button is wired to selectImage only
// when the cell is built, so reuse adds no second target.
UITableViewCellPtr velkorViewController_iPad::photoCell(UITableView& table, int row) {
  const SearchController* s = gSearchController;
  if (!s || s->PhotosArray.empty()) return reviewsandphotos::noPhotosCell(table, 260);
  auto cell = std::dynamic_pointer_cast<PhotoTableCell>(table.dequeueReusableCellWithIdentifier(PhotoTableCell::kIdentifier));
  if (!cell) {
    cell = std::make_shared<PhotoTableCell>(CGRectMake(5, 5, 262, 211), CGRectMake(272, 5, 262, 211));
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    for (const auto& b : cell->Buttons) b->addTarget(this, &velkorViewController_iPad::selectImage, UIControlEventTouchUpInside);
  }
  // fillPhotoRow fills the row and calls back to requestPreview for the photos it picks.
  fillPhotoRow(*cell, row, [this](const auto& photo) { requestPreview(photo); });
  return cell;
}

// The photo rides in Args0 so the callbacks can find it. The weak pointer to alive_ lets a late
// answer see that this controller is gone and then leave the table alone. The table reloads only
// when takePreview or losePreview report true.
void velkorViewController_iPad::requestPreview(const std::shared_ptr<VelkorAPISvc_firmPhoto>& photo) {
  std::weak_ptr<int> alive = alive_;
  auto request = ServerController::SendRequest(
      *photo->preview(),
      [this, alive](const std::shared_ptr<APIGetRequest>& r) {
        if (!alive.expired() && takePreview(r)) PhotosTable->reloadData();
      },
      [this, alive](const std::shared_ptr<APIGetRequest>& r) {
        if (!alive.expired() && losePreview(r)) PhotosTable->reloadData();
      },
      false);
  // With no request made, the photo is not marked as loading.
  if (!request) return;
  request->Args0 = photo;
  photo->loading = true;
  request->Start();
}

void velkorViewController_iPad::selectImage(UIControl* sender) {
  if (!sender || !gSearchController) return;
  const auto& photos = gSearchController->PhotosArray;
  // The button's tag is the photo's index in PhotosArray.
  const int index = sender->tag();
  // The list may have been emptied since the row was drawn.
  if (index < 0 || static_cast<size_t>(index) >= photos.size()) return;
  // The viewer gets the whole list and the chosen photo, is set up by PostInit after SetAttach,
  // and is then shown above the table inside the sheet.
  PhotoViewer->Fotos = photos;
  PhotoViewer->SetAttach(photos[static_cast<size_t>(index)]);
  PhotoViewer->PostInit();
  PhotoViewer->view()->setHidden(false);
  PhotosView->bringSubviewToFront(PhotoViewer->view());
}

void velkorViewController_iPad::WritePhoto(UIControl*) {
  // Without a logged-in user a message is shown and the selection panel stays hidden.
  if (!(gApp && gApp->ValidateAuthentification())) {
    message(kPhotoNotLoggedIn);
    return;
  }
  UIView::beginAnimations();
  UIView::setAnimationDuration(0.3);
  SelectionView->setFrame(kSelectionShown);
  UIView::commitAnimations();
}

// Any tap hides the panel first. The camera button opens the camera with editing allowed, or
// reports that no camera was found; the album button opens the library without editing; any other
// sender only hides the panel.
void velkorViewController_iPad::SelectButtonClick(UIControl* sender) {
  UIView::beginAnimations();
  UIView::setAnimationDuration(0.3);
  SelectionView->setFrame(kSelectionHidden);
  UIView::commitAnimations();
  if (sender == PhotoCreateSnapshotButton.get()) {
    if (UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera))
      presentPicker(UIImagePickerControllerSourceTypeCamera, true);
    else
      message("Камера не найдена");
  } else if (sender == PhotoAddFromAlbumButton.get()) {
    presentPicker(UIImagePickerControllerSourceTypePhotoLibrary, false);
  }
}

// A visible popover is dismissed before its picker and popover are replaced. The new popover
// points at the add-photo button, whose bounds are converted into PhotosView's coordinates.
void velkorViewController_iPad::presentPicker(UIImagePickerControllerSourceType source, bool editing) {
  if (popoverPhotoAdd && popoverPhotoAdd->isPopoverVisible()) popoverPhotoAdd->dismissPopoverAnimated(false);
  ImagePicker = std::make_unique<UIImagePickerController>();
  ImagePicker->setSourceType(source);
  ImagePicker->setAllowsEditing(editing);
  ImagePicker->setDelegate(this);
  popoverPhotoAdd = std::make_unique<UIPopoverController>(ImagePicker.get());
  popoverPhotoAdd->presentPopoverFromRect(AddPhotoButton->convertRectToView(AddPhotoButton->bounds(), PhotosView.get()),
                                          PhotosView.get(), UIPopoverArrowDirectionAny, true);
}

void velkorViewController_iPad::imagePickerControllerDidFinishPickingImage(UIImagePickerController&, const UIImagePtr& image) {
  // Sent as picked: the tablet's pictures are not turned upright first.
  const std::string png = UIImagePNGRepresentation(image);
  // The PNG bytes go to the server as base64 with the current firm's id; an empty PNG, or no
  // current firm, skips the sending, but the popover is still dismissed.
  if (!png.empty() && gServerController && gSearchController && gSearchController->CurrentSearchItem) {
    const std::string text = base64EncodedString(Bytes(png.begin(), png.end()));
    gServerController->SendPhoto(text, static_cast<int>(gSearchController->CurrentSearchItem->idnum.asInt()));
  }
  if (popoverPhotoAdd) popoverPhotoAdd->dismissPopoverAnimated(true);
}

void velkorViewController_iPad::imagePickerControllerDidFailToReadFile(UIImagePickerController&, const std::string&) {
  message(kPhotoUnreadable);
}
