// The reviews and photos of the firm on the card, asked of the API client page by page.

#include "addition/API/APITypes.h"
#include "addition/API/ServerController.h"
#include "application/Globals.h"
#include "search/SearchController.h"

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
  if (!CurrentSearchItem || !gServerController) return;
  ResponcesLoading = true;
  gServerController->GetResponces(static_cast<int>(CurrentSearchItem->idnum.asInt()), CurrentResponcesPage);
}

void SearchController::LoadPhotos() {
  if (!CurrentSearchItem || !gServerController) return;
  PhotosLoading = true;
  gServerController->GetPhotos(static_cast<int>(CurrentSearchItem->idnum.asInt()));
}

void SearchController::ResponcesLoaded(const std::vector<std::shared_ptr<VelkorAPISvc_response>>* list) {
  if (!ResponcesLoading) return;  // for a card that was left or reset
  ResponcesLoading = false;
  if (list) {
    CurrentResponcesPage += 1;
    if (list->size() < kReviewsPerPage) IsThereMoreResponces = true;
    ResponcesArray.insert(ResponcesArray.end(), list->begin(), list->end());
  }
  if (Screen) Screen->reloadResponsesTable();
}

void SearchController::PhotosLoaded(const std::vector<std::shared_ptr<VelkorAPISvc_firmPhoto>>* list) {
  if (!PhotosLoading) return;
  PhotosLoading = false;
  if (list) PhotosArray.insert(PhotosArray.end(), list->begin(), list->end());
  if (Screen) Screen->reloadPhotosTable();
}
