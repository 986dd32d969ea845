// The reviews page of the directory screen: the list paged from the server with its load row, and the
// entry panel where a logged-in person writes a review and rates the firm.

#include <algorithm>

#include "addition/API/APITypes.h"
#include "addition/API/ServerController.h"
#include "application/Application.h"
#include "application/Globals.h"
#include "platform/base/Strings.h"
#include "search/SearchController.h"
#include "ui_phone/LoadingTableCell.h"
#include "ui_phone/ReviewsAndPhotosCommon.h"
#include "ui_phone/SearchViewController.h"

using namespace platform;
using namespace reviewsandphotos;


void SearchViewController::SearchViewShowResponcesClick(UIControl*) {
  resignSearchKeyboards();
  if (!gSearchController) return;
  // A review kept for another firm is not carried over to this one.
  if (firmId() != ResponceFirm) ResponceTextView->setText("");
  ResponceFirm = firmId();
  gSearchController->ReloadResponces();
  ResponsesTable->reloadData();
  // The list starts over from its first page, for this firm or another: it opens at its top. A page
  // appended later keeps the place the person reads at.
  ResponsesTable->setContentOffset(CGPointMake(0, 0));
  ShowSubview(ResponsesView, true, true);
  ResponsesTable->reloadData();
}

void SearchViewController::HideResponses(UIControl*) {
  if (entryPanelShown()) {
    WriteResponse(nullptr);
    return;
  }
  if (gSearchController) gSearchController->LeaveResponces();
  ShowSubview(InformationView, true, false);
}

bool SearchViewController::entryPanelShown() const { return ResponsesEnterView->alpha() == 1; }

void SearchViewController::WriteResponse(UIControl* sender) {
  const bool shown = entryPanelShown();
  if (!shown && !(gApp && gApp->ValidateAuthentification())) {
    message(kReviewNotLoggedIn);
    return;
  }
  // While the review sent is on its way there is none in the field to send, and no other is begun:
  // one that is not taken comes back here.
  if ((!shown || sender) && gSearchController && gSearchController->ResponceSending) {
    message(kReviewOnItsWay);
    return;
  }
  // Letters, not bytes: 70 Cyrillic letters are 140 bytes.
  if (shown && sender && charLength(ResponceTextView->text()) < kMinimumReviewLength) {
    message(kReviewTooShort);
    return;
  }
  UIView::beginAnimations();
  UIView::setAnimationDuration(0.3);
  if (shown) {
    ResponceBackButton->setTitle("  Инфо");
    ResponceAddButton->setTitle("Добавить");
    bool taken = false;
    if (sender && gSearchController && gSearchController->CurrentSearchItem) {
      // A pasted text may be longer than typing allows; what is sent stops at the same place.
      const std::string& text = ResponceTextView->text();
      taken = gSearchController->SendResponce({text, StarRating, gSearchController->CurrentSearchItem->idnum.asInt()},
                                              cutAtUnits(text, kMaximumReviewLength));
    }
    // Sent, the review leaves the field until its answer (it comes back, with its rating, when the
    // service does not take it); closed without sending, it is dropped. One the controller did not
    // take went nowhere, and stays.
    if (taken || !sender) ResponceTextView->setText("");
    ResponceTextView->resignFirstResponder();
  } else {
    ResponceBackButton->setTitle(" Отмена");
    ResponceAddButton->setTitle("Отправить");
    ResponceTextView->becomeFirstResponder();
    // A new review starts at five stars; one kept has its own.
    const int rating = ResponceTextView->text().empty() ? 5 : std::clamp(StarRating, 1, 5);
    StarPressed(StarButtons[static_cast<size_t>(rating - 1)].get());
  }
  UIView::commitAnimations();
  showEntryPanel(!shown);
}

void SearchViewController::reviewReturned(const std::string& text, int rating, int64_t firm) {
  // Another firm's reviews were opened since: a review is not carried over to them.
  if (firm != ResponceFirm) return;
  ResponceTextView->setText(text);
  StarRating = std::clamp(rating, 1, 5);
}

void SearchViewController::showEntryPanel(bool shown) {
  UIView::beginAnimations();
  UIView::setAnimationDuration(0.3);
  ResponsesEnterView->setAlpha(shown ? 1 : 0);
  UIView::commitAnimations();
}

void SearchViewController::StarPressed(UIControl* sender) {
  int k = 0;
  for (size_t i = 0; i < StarButtons.size(); ++i)
    if (StarButtons[i].get() == sender) k = static_cast<int>(i) + 1;
  if (k == 0) return;
  StarRating = k;
  for (int i = 1; i <= 5; ++i)
    StarButtons[static_cast<size_t>(i - 1)]->setBackgroundImage(
        UIImage::imageNamed(i <= k ? kStarImages[k - 1] : "grey_star.png"));
}

bool SearchViewController::textViewShouldChangeTextInRange(UITextView& view, NSRange range, const std::string&) {
  return reviewsandphotos::reviewTakesEdit(view.text(), range.length, kMaximumReviewLength);
}

// ---- The list ------------------------------------------------------------------------------------------

int SearchViewController::responseRows() const { return reviewsandphotos::reviewRowCount(); }

UITableViewCellPtr SearchViewController::responseCell(UITableView& table, int row) {
  return reviewsandphotos::reviewCell(table, row, 150);
}

float SearchViewController::responseRowHeight(UITableView& table, int row) const {
  return reviewsandphotos::reviewRowHeight(table, row, kRowHeight);
}

void SearchViewController::selectResponseRow(UITableView& table, int row) {
  if (!gSearchController || row != static_cast<int>(gSearchController->ResponcesArray.size())) return;
  if (auto* cell = dynamic_cast<LoadingTableCell*>(table.cellForRowAtIndexPath({0, row}))) cell->ShowLoading();
  gSearchController->LoadResponces();
}

void SearchViewController::reloadResponsesTable() { ResponsesTable->reloadData(); }
