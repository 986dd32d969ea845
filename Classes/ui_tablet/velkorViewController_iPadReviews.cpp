// The tablet's reviews sheet: the firm's reviews paged from the server with their load row, and the
// writing of a review over the faded list.

#include <algorithm>

#include "addition/API/ServerController.h"
#include "application/Application.h"
#include "application/Globals.h"
#include "platform/base/Strings.h"
#include "platform/ui/Alert.h"
#include "platform/ui/UIImage.h"
#include "search/SearchController.h"
#include "ui_phone/LoadingTableCell.h"
#include "ui_phone/ReviewsAndPhotosCommon.h"
#include "ui_tablet/velkorViewController_iPad.h"

using namespace platform;
using namespace reviewsandphotos;

void velkorViewController_iPad::SearchViewShowResponcesClick(UIControl*) {
  WhatSearch->textField()->resignFirstResponder();
  WhereSearch->textField()->resignFirstResponder();
  if (!gSearchController) return;
  // A review kept for another firm is not carried over to this one.
  if (firmId() != ResponceFirm) ResponceTextView->setText("");
  ResponceFirm = firmId();
  gSearchController->ReloadResponces();
  ResponsesTable->reloadData();
  // The list starts over from its first page, for this firm or another: it opens at its top. A page
  // appended later keeps the place the person reads at.
  ResponsesTable->setContentOffset(CGPointMake(0, 0));
  putCardAside();
  presentModalViewController(ResponsesAddController.get(), true);
  ResponsesTable->reloadData();
}

void velkorViewController_iPad::HideResponcesAdd(UIControl*) {
  if (!inReviewEntry()) {
    if (modalViewController() == ResponsesAddController.get()) {
      if (gSearchController) gSearchController->LeaveResponces();
      dismissModalViewControllerAnimated(true);
      bringCardBack();
    }
    return;
  }
  UIView::beginAnimations();
  UIView::setAnimationDuration(0.3);
  ResponsesTable->setAlpha(1);
  UIView::commitAnimations();
  showStars(0);
  ResponceCancelButton->setTitle("Закрыть");
  ResponceAddButton->setTitle("Добавить");
  ResponceTextView->resignFirstResponder();
}

void velkorViewController_iPad::WriteResponse(UIControl*) {
  // While the review sent is on its way there is none in the field to send, and no other is begun:
  // one that is not taken comes back here.
  const bool reviewOnItsWay = gSearchController && gSearchController->ResponceSending;
  if (inReviewEntry()) {
    if (reviewOnItsWay) {
      message(kReviewOnItsWay);
      return;
    }
    // Letters, not bytes: 70 Cyrillic letters are 140 bytes.
    if (charLength(ResponceTextView->text()) < kMinimumReviewLength) {
      message(kReviewTooShort);
      return;
    }
    bool taken = false;
    if (gSearchController && gSearchController->CurrentSearchItem) {
      // A pasted text may be longer than typing allows; what is sent stops at the same place.
      const std::string& text = ResponceTextView->text();
      taken = gSearchController->SendResponce({text, StarRating, gSearchController->CurrentSearchItem->idnum.asInt()},
                                              cutAtUnits(text, kMaximumReviewLength));
    }
    // Sent, the review leaves the field until its answer (it comes back, with its rating, when the
    // service does not take it); one the controller did not take went nowhere, and stays.
    if (taken) ResponceTextView->setText("");
    HideResponcesAdd(nullptr);
    return;
  }
  if (!(gApp && gApp->ValidateAuthentification())) {
    message(kReviewNotLoggedIn);
    return;
  }
  if (reviewOnItsWay) {
    message(kReviewOnItsWay);
    return;
  }
  ResponceTextView->becomeFirstResponder();
  // A new review starts at five stars; one kept has its own.
  StarRating = ResponceTextView->text().empty() ? 5 : std::clamp(StarRating, 1, 5);
  showStars(StarRating);
  UIView::beginAnimations();
  UIView::setAnimationDuration(0.3);
  ResponsesTable->setAlpha(0);
  UIView::commitAnimations();
  ResponceCancelButton->setTitle("Отмена");
  ResponceAddButton->setTitle("Отправить");
}

void velkorViewController_iPad::StarPressed(UIControl* sender) {
  UIButton* stars[5] = {StarButton1.get(), StarButton2.get(), StarButton3.get(), StarButton4.get(), StarButton5.get()};
  int k = 0;
  for (int i = 0; i < 5; ++i)
    if (stars[i] == sender) k = i + 1;
  if (k == 0) return;
  StarRating = k;
  showStars(k);
}

void velkorViewController_iPad::showStars(int lit) {
  UIButton* stars[5] = {StarButton1.get(), StarButton2.get(), StarButton3.get(), StarButton4.get(), StarButton5.get()};
  for (int i = 1; i <= 5; ++i) {
    stars[i - 1]->setBackgroundImage(UIImage::imageNamed(i <= lit ? kStarImages[lit - 1] : "grey_star.png"));
    stars[i - 1]->setEnabled(lit > 0);
  }
}

void velkorViewController_iPad::reviewReturned(const std::string& text, int rating, int64_t firm) {
  // Another firm's reviews were opened since: a review is not carried over to them.
  if (firm != ResponceFirm) return;
  ResponceTextView->setText(text);
  StarRating = std::clamp(rating, 1, 5);
}

void velkorViewController_iPad::textViewDidBeginEditing(UITextView& view) {
  if (&view == ResponceTextView.get()) view.setFrame(CGRectMake(0, 74, 540, 350));
}

void velkorViewController_iPad::textViewDidEndEditing(UITextView& view) {
  if (&view == ResponceTextView.get()) view.setFrame(CGRectMake(0, 74, 540, 546));
}

bool velkorViewController_iPad::textViewShouldChangeTextInRange(UITextView& view, NSRange range, const std::string&) {
  return reviewsandphotos::reviewTakesEdit(view.text(), range.length, kMaximumReviewLength);
}

int velkorViewController_iPad::responseRows() const { return reviewsandphotos::reviewRowCount(); }

UITableViewCellPtr velkorViewController_iPad::responseCell(UITableView& table, int row) {
  // The spinner centred on the sheet's table.
  return reviewsandphotos::reviewCell(table, row, table.bounds().size.width * 0.5f - 10);
}

float velkorViewController_iPad::responseRowHeight(UITableView& table, int row) const {
  return reviewsandphotos::reviewRowHeight(table, row, 44);
}

void velkorViewController_iPad::selectResponseRow(UITableView& table, int row) {
  table.deselectRowAtIndexPath({0, row}, true);
  if (!gSearchController || row != static_cast<int>(gSearchController->ResponcesArray.size())) return;
  if (auto* cell = dynamic_cast<LoadingTableCell*>(table.cellForRowAtIndexPath({0, row}))) cell->ShowLoading();
  gSearchController->LoadResponces();
}
