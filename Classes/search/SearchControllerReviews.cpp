// The reviews and photos of the firm on the card, asked of the API client page by page.

#include "addition/API/APITypes.h"
#include "addition/API/ServerController.h"
#include "application/Globals.h"
#include "search/SearchController.h"

// ResponcesLoading is left alone here. LeaveResponces and ReloadResponces clear it, so that a late
// answer is dropped.
void SearchController::ResetResponces() {
  ResponcesArray.clear();
  CurrentResponcesPage = 1;
  IsThereMoreResponces = false;
}

void SearchController::ReloadResponces() {
  ResetResponces();
  ResponcesLoading = false;
  LoadResponces();
}

void SearchController::LoadResponces() {
  // With no card or no server, nothing is asked and ResponcesLoading keeps its value.
  if (!CurrentSearchItem || !gServerController) return;
  ResponcesLoading = true;
  // The firm asked for is recorded so that an answer arriving after the card changed fails
  // isCardFirm.
  responcesFirm_ = CurrentSearchItem->idnum.asInt();
  // The page only advances when an answer is applied. A second call before the first answer
  // arrives asks for the same page again.
  gServerController->GetResponces(static_cast<int>(responcesFirm_), CurrentResponcesPage);
}

void SearchController::LoadPhotos() {
  if (!CurrentSearchItem || !gServerController) return;
  PhotosLoading = true;
  photosFirm_ = CurrentSearchItem->idnum.asInt();
  gServerController->GetPhotos(static_cast<int>(photosFirm_));
}

void SearchController::LeaveResponces() {
  // Clearing the flag makes ResponcesLoaded drop an answer even if the cancel does not stop it.
  ResponcesLoading = false;
  if (gServerController) gServerController->CancelResponces();
}

void SearchController::LeavePhotos() {
  PhotosLoading = false;
  if (gServerController) gServerController->CancelPhotos();
}

bool SearchController::isCardFirm(int64_t firm) const { return CurrentSearchItem && CurrentSearchItem->idnum.asInt() == firm; }

void SearchController::ResponcesLoaded(const std::vector<std::shared_ptr<VelkorAPISvc_response>>* list) {
  if (!ResponcesLoading) return;  // for a card that was left or reset
  ResponcesLoading = false;
  // Another firm's card is up: its reviews are not these.
  if (!isCardFirm(responcesFirm_)) return;
  if (list) {
    // A failed request (null) leaves the page as it was, so the next load asks for it again, but
    // the table still reloads.
    CurrentResponcesPage += 1;
    // With 5 per page, an answer of 3 marks the list complete. A full answer of 5 leaves room for
    // another page, which may come back empty and then mark it complete.
    if (list->size() < kReviewsPerPage) IsThereMoreResponces = true;
    ResponcesArray.insert(ResponcesArray.end(), list->begin(), list->end());
  }
  if (Screen) Screen->reloadResponsesTable();
}

void SearchController::PhotosLoaded(const std::vector<std::shared_ptr<VelkorAPISvc_firmPhoto>>* list) {
  if (!PhotosLoading) return;
  PhotosLoading = false;
  if (!isCardFirm(photosFirm_)) return;
  // Photos are appended to any already held, not replaced.
  if (list) PhotosArray.insert(PhotosArray.end(), list->begin(), list->end());
  if (Screen) Screen->reloadPhotosTable();
}

bool SearchController::SendResponce(ResponceDraft draft, const std::string& sent) {
  // Only one draft may be out at a time. The request uses the draft's own firm, not the card's.
  if (ResponceSending || !gServerController) return false;
  ResponceSending = std::move(draft);
  gServerController->SendResponce(sent, ResponceSending->rating, static_cast<int>(ResponceSending->firm));
  return true;
}

void SearchController::ResponceAnswered(bool taken) {
  if (!ResponceSending) return;
  ResponceDraft draft = std::move(*ResponceSending);
  // The draft is released before reviewReturned is called, so the screen may send it again from
  // inside that call.
  ResponceSending.reset();
  if (!taken && Screen) Screen->reviewReturned(draft.text, draft.rating, draft.firm);
}
