// The tablet screen's search, firm card, bookmarks and route planning: the tables of the whole
// screen, its search bars and its popovers.

#include <algorithm>

#include "application/Application.h"
#include "application/Globals.h"
#include "map/EAGLView.h"
#include "map/MapController.h"
#include "platform/base/Log.h"
#include "platform/base/ServiceAddresses.h"
#include "platform/base/Strings.h"
#include "platform/ui/Alert.h"
#include "search/BookmarkController.h"
#include "search/SearchController.h"
#include "transport/TransportController.h"
#include "ui_phone/BookmarkTableCell.h"
#include "ui_phone/DirectoryCells.h"
#include "ui_phone/FontFitting.h"
#include "ui_tablet/velkorViewController_iPad.h"

using namespace platform;

namespace {

constexpr int kMinimumSearchLength = 2;
constexpr int kMinimumAddressLength = 3;
// The width a name of an address or point row is fitted to.
constexpr double kAddressLineWidth = 300;

void place(UIView& v, float x) {
  CGRect f = v.frame();
  v.setFrame(CGRectMake(x, f.origin.y, f.size.width, f.size.height));
}

int currentCityId() { return gApp && gApp->CurrentCity ? gApp->CurrentCity->idnum : 0; }

}  // namespace

// ---- Bringing a panel forward -----------------------------------------------------------------------

void velkorViewController_iPad::showSearchPanel() {
  // HidePanel is called only while ShowOrHide is set; otherwise this does nothing. Every other way
  // into a panel in this file, including the firm card, goes through it.
  if (ShowOrHide) HidePanel(nullptr);
}

void velkorViewController_iPad::showSearchView() {
  // The segment is changed only when CurrentMode is not already 0. The panel is brought forward in
  // either case.
  if (CurrentMode != 0) ChangeSearchControl->setselectedSegmentIndex(0);
  showSearchPanel();
}

void velkorViewController_iPad::showTransportPanel() {
  // The panel comes forward first and the transport segment is chosen after it.
  // selectTransportSegment, like showSearchView, leaves the control alone when CurrentMode already
  // matches.
  showSearchPanel();
  selectTransportSegment();
}

void velkorViewController_iPad::selectTransportSegment() {
  if (CurrentMode != 1) ChangeSearchControl->setselectedSegmentIndex(1);
}

// Only state 2 acts here. Any other state passed in is ignored by this screen.
void velkorViewController_iPad::setWindowState(int state) {
  // Results were put into the panel: it comes back when hidden.
  if (state == 2) showSearchPanel();
}

// ---- Search ---------------------------------------------------------------------------------------

void velkorViewController_iPad::scrollSearchTableToTop() {
  // Scrolling to index path {0, 0} needs that row to exist, so an empty table is left where it is.
  if (SearchTable->numberOfRowsInSection(0) > 0) SearchTable->scrollToRowAtIndexPath({0, 0}, UITableViewScrollPositionTop, true);
}

// Unlike scrollSearchTableToTop, this sets the offset directly, so it also works when the table
// has no rows.
void velkorViewController_iPad::resetSearchTableOffset() { SearchTable->setContentOffset(CGPointMake(0, 0)); }

void velkorViewController_iPad::setNextPageIndicator(bool running) {
  if (running) NextPageIndicator->startAnimating();
  else NextPageIndicator->stopAnimating();
}

void velkorViewController_iPad::setRubricIndicator(bool running) {
  if (running) RubIndicator->startAnimating();
  else RubIndicator->stopAnimating();
}

void velkorViewController_iPad::RubricButtonClick(UIControl*) {
  // withCity runs its block once a city is open, either at once or after a pending city has been
  // opened. The rubrics are asked for before the rubricator is presented.
  withCity([this] {
    if (gSearchController) gSearchController->ShowRubrics();
    presentModalViewController(RubricatorController.get(), true);
  });
}

void velkorViewController_iPad::HideRubrics(UIControl*) {
  // Only one visible scroll view with scrollsToTop on answers a tap on the status bar, so each
  // hidden table gives the flag up. Showing a table takes it back.
  RubricTable->setScrollsToTop(false);
  RubricSearch->textField()->resignFirstResponder();
  // The modal is dismissed only when it is the rubricator. Any other presented controller stays
  // up.
  if (modalViewController() == RubricatorController.get()) dismissModalViewControllerAnimated(true);
}

void velkorViewController_iPad::NextSearchPage(UIControl*) {
  if (gSearchController) gSearchController->GoToNextPage();
}

// All three are needed: both controllers and a current firm. AddFavorite's result picks the alert,
// true meaning a new bookmark and false an existing one that was updated. LastAddress is reset in
// both cases.
void velkorViewController_iPad::AddToFavorties(UIControl*) {
  if (!gSearchController || !gBookmarkController || !gSearchController->CurrentSearchItem) return;
  const bool added = gBookmarkController->AddFavorite(*gSearchController->CurrentSearchItem);
  AlertView::create("VelKor", added ? "Фирма добавлена в закладки." : "Закладка обновлена.", nullptr, {"OK"})->show();
  gSearchController->LastAddress.reset();
}

// ---- The firm card ------------------------------------------------------------------------------------

void velkorViewController_iPad::showFirmCard(const std::string& name, bool) {
  // The second argument is not used. Only the information table keeps scrollsToTop, and the
  // sub-name is emptied before the card is laid out.
  showSearchPanel();
  SearchTable->setScrollsToTop(false);
  RubricTable->setScrollsToTop(false);
  InformationTable->setScrollsToTop(true);
  NameLabel->setText(name);
  SubNameLabel->setText("");
  ShowFirmInfo();
}

// Whether the card comes from bookmarks is read from the bookmarks popover being visible at this
// moment. The choice gives the card's height, shows or hides its top bar and picks its anchor. The
// view, the controller's popover size and the popover itself all get the same width and height, so
// they agree.
void velkorViewController_iPad::ShowFirmInfo() {
  FirmInfoMainView->setHidden(false);
  InformationTable->setContentOffset(CGPointMake(0, 0));
  const bool fromBookmarks = BookmarksPopover->isPopoverVisible();
  const CGRect panel = FirmInfoView->frame();
  const float height = fromBookmarks ? kCardFromBookmarkHeight : kCardHeight;
  FirmInfoTopView->setHidden(!fromBookmarks);
  const CGRect main = FirmInfoMainView->frame();
  // With the top bar shown, the main view moves down 44 points under it. From search or the map it
  // sits at 0.
  FirmInfoMainView->setFrame(CGRectMake(main.origin.x, fromBookmarks ? 44 : 0, main.size.width, main.size.height));
  FirmInfoController->view()->setFrame(CGRectMake(panel.origin.x, panel.origin.y, panel.size.width, height));
  FirmInfoController->setContentSizeForViewInPopover(CGSizeMake(panel.size.width, height));
  FirmInfoPopover->setPopoverContentSize(CGSizeMake(panel.size.width, height));
  if (fromBookmarks) {
    FirmInfoPopover->presentPopoverFromRect(BookmarksPopoverRect, view(), UIPopoverArrowDirectionUp, true);
    return;
  }
  // LastSelectedResultRow may name a row that is scrolled away. UIKit gives no cell for a row off
  // screen, and then the card falls back to the map's info view.
  UITableViewCell* cell = LastSelectedResultRow ? SearchTable->cellForRowAtIndexPath(*LastSelectedResultRow) : nullptr;
  if (cell && !SearchTable->isHidden()) {
    UIView* content = cell->contentView();
    FirmInfoPopover->presentPopoverFromRect(content->bounds(), content, UIPopoverArrowDirectionLeft, true);
  } else {
    // Opened from the map's bubble: the card points at the bubble.
    FirmInfoPopover->presentPopoverFromRect(MapInfoView->frame(), view(), UIPopoverArrowDirectionAny, true);
  }
}

// Pairs with bringCardBack, which does nothing unless this ran first. cardFromBookmarks_ is read
// from the top bar, which ShowFirmInfo shows only for a card opened from bookmarks.
void velkorViewController_iPad::putCardAside() {
  cardUnderSheet_ = FirmInfoPopover->isPopoverVisible();
  cardFromBookmarks_ = cardUnderSheet_ && !FirmInfoTopView->isHidden();
  // By code: the person did not close the card, so its row stays chosen for its return.
  FirmInfoPopover->dismissPopoverAnimated(false);
  // Dismissing in code does not call popoverControllerDidDismissPopover. That handler is the one
  // that deselects the result row and clears the scroll flags, so neither happens here.
  BookmarksPopover->dismissPopoverAnimated(false);
}

void velkorViewController_iPad::bringCardBack() {
  // The flag is cleared first, so a second call does nothing until putCardAside runs again.
  if (!cardUnderSheet_) return;
  cardUnderSheet_ = false;
  // With no firm left to show, only the row the card kept chosen is deselected.
  if (!gSearchController || !gSearchController->CurrentSearchItem) {
    if (auto selected = SearchTable->indexPathForSelectedRow()) SearchTable->deselectRowAtIndexPath(*selected, true);
    return;
  }
  if (!cardFromBookmarks_) {
    ShowFirmInfo();
    return;
  }
  // The card finds the bookmarks up and so points at them with its way back; then they go, as when
  // the card was first opened from them.
  ShowBookmarksPopover(BookmarksPopoverRect);
  // ShowFirmInfo reads the bookmarks popover's visibility to choose the bookmark layout and
  // anchor. So the popover must be up before that call and go only after it.
  ShowFirmInfo();
  BookmarksPopover->dismissPopoverAnimated(true);
}

// The bookmarks reopen at the rectangle stored when they were first shown, then the card closes.
void velkorViewController_iPad::FirmInfoBackClick(UIControl*) {
  ShowBookmarksPopover(BookmarksPopoverRect);
  FirmInfoPopover->dismissPopoverAnimated(true);
}

// ---- Bookmarks -------------------------------------------------------------------------------------

void velkorViewController_iPad::ShowBookmarks(UIView* sender) {
  // A null sender opens nothing.
  if (!sender) return;
  // The sender's frame in the screen's view (the bars sit inside the left panel).
  CGRect f = sender->superview() ? sender->superview()->convertRectToView(sender->frame(), view()) : sender->frame();
  // The anchor starts 25 points left of the sender's middle and 10 above its top. For a bar at x
  // 20, y 100, width 300, it comes to x 145, y 90, with the bar's own size.
  ShowBookmarksPopover(CGRectMake(f.origin.x + f.size.width * 0.5f - 25, f.origin.y - 10, f.size.width, f.size.height));
}

void velkorViewController_iPad::ShowBookmarksPopover(CGRect rect) {
  // The rectangle is stored so that ShowFirmInfo, FirmInfoBackClick and bringCardBack can anchor
  // to the same place later.
  BookmarksPopoverRect = rect;
  // The list is refreshed before the popover is presented.
  if (gBookmarkController) gBookmarkController->UpdatePage();
  BookmarksTable->setScrollsToTop(true);
  BookmarksPopover->presentPopoverFromRect(rect, view(), UIPopoverArrowDirectionAny, true);
}

void velkorViewController_iPad::BookmarksChange(UIControl*) {
  showBookmarksPage(BookmarksPageControl->selectedSegmentIndex());
}

void velkorViewController_iPad::showBookmarksPage(int page) {
  // A page equal to Page, or a missing controller, leaves everything as it is. So BookmarksChange
  // firing for the page already shown does nothing.
  if (!gBookmarkController || page == gBookmarkController->Page) return;
  gBookmarkController->Page = page;
  // Editing is turned off on any page change, so the other page never opens in editing.
  if (BookmarksTable->isEditing()) showBookmarksEditing(false);
  // Page 0 gets the favourites texts and an edit button. Any other page gets the recent-search
  // texts and a clear button, matching what BookmarksEdit does on each.
  if (page == 0) {
    BookmarkTitle->setText("Избранное");
    BookmarkHelp->setText("Выберите закладку для просмотра на карте");
    BookmarkChangeButton->setTitle("Изменить");
  } else {
    BookmarkTitle->setText("Последние");
    BookmarkHelp->setText("Выберите недавний поиск");
    BookmarkChangeButton->setTitle("Очистить");
  }
  // The control is synced only when the call came from code with a different index.
  if (BookmarksPageControl->selectedSegmentIndex() != page) BookmarksPageControl->setSelectedSegmentIndex(page);
  gBookmarkController->UpdatePage();
}

void velkorViewController_iPad::showBookmarksEditing(bool on) {
  // Turning editing off restores page 0's help text and button. BookmarksEdit only toggles editing
  // on page 0, so these texts match that page.
  BookmarkHelp->setText(on ? "Организовать закладки" : "Выберите закладку для просмотра на карте");
  BookmarkChangeButton->setTitle(on ? "Готово" : "Изменить");
  BookmarksTable->setEditing(on, true);
}

void velkorViewController_iPad::BookmarksEdit(UIControl*) {
  if (!gBookmarkController) return;
  // On page 0 the button toggles editing. On any other page it clears the recent searches.
  if (gBookmarkController->Page == 0) showBookmarksEditing(!BookmarksTable->isEditing());
  else gBookmarkController->ClearLastSearch();
}

void velkorViewController_iPad::ShowBookmarksNameEditView() {
  // Alpha is set outside the animation block, so the view shows at once and only its slide to x 0
  // animates. The field then takes focus to bring up the keyboard.
  BookmarksNameEditView->setAlpha(1);
  UIView::beginAnimations();
  UIView::setAnimationDuration(0.3);
  place(*BookmarksNameEditView, 0);
  UIView::commitAnimations();
  BookmarksNameField->becomeFirstResponder();
}

void velkorViewController_iPad::HideBookmarksNameEditView() {
  // The slide to kNameEditHiddenX and the fade to 0 run together over 0.3 s. The keyboard goes
  // down after the animation is committed.
  UIView::beginAnimations();
  UIView::setAnimationDuration(0.3);
  place(*BookmarksNameEditView, kNameEditHiddenX);
  BookmarksNameEditView->setAlpha(0);
  UIView::commitAnimations();
  BookmarksNameField->resignFirstResponder();
}

// The bookmark renamed is the row left selected when it was tapped in editing. With no row
// selected the view just closes and nothing is renamed.
void velkorViewController_iPad::BookmarksNameApply(UIControl*) {
  HideBookmarksNameEditView();
  auto selected = BookmarksTable->indexPathForSelectedRow();
  if (!selected) return;
  if (gBookmarkController) gBookmarkController->RenameBookmark(selected->row, BookmarksNameField->text());
  // The table is reloaded so the row shows its new name.
  BookmarksTable->reloadData();
  BookmarksTable->deselectRowAtIndexPath(*selected, true);
}

void velkorViewController_iPad::BookmarksNameCancel(UIControl*) {
  HideBookmarksNameEditView();
  // Cancelling leaves the name unchanged and only drops the selection.
  if (auto selected = BookmarksTable->indexPathForSelectedRow()) BookmarksTable->deselectRowAtIndexPath(*selected, true);
}

// The dequeued table cell is kept in dequeuedBookmark_ for bookmarkCell, which reads it right
// after GetCellFor. The caller gets only the model, and null when no cell was reusable or the cell
// was not a BookmarkTableCell.
BookmarkCellPtr velkorViewController_iPad::dequeueReusableCell(const std::string& identifier) {
  dequeuedBookmark_ = BookmarksTable->dequeueReusableCellWithIdentifier(identifier);
  auto* cell = dynamic_cast<BookmarkTableCell*>(dequeuedBookmark_.get());
  return cell ? cell->model() : nullptr;
}

UITableViewCellPtr velkorViewController_iPad::bookmarkCell(UITableView&, int row) {
  // The member is emptied before GetCellFor, so a cell left from an earlier row is never reused.
  // If nothing calls dequeueReusableCell during GetCellFor, it stays empty and a new cell is made.
  dequeuedBookmark_.reset();
  BookmarkCellPtr model = gBookmarkController ? gBookmarkController->GetCellFor(row) : nullptr;
  // The move leaves dequeuedBookmark_ empty for the next row.
  auto cell = std::dynamic_pointer_cast<BookmarkTableCell>(std::move(dequeuedBookmark_));
  // A missing controller or model yields a blank BookmarkCell, so the table always gets a cell.
  if (!model) model = std::make_shared<BookmarkCell>();
  // The reused cell is refreshed with Apply only when its model is the very one the controller
  // returned. Otherwise a new cell wraps that model.
  if (cell && cell->model() == model) cell->Apply();
  else cell = std::make_shared<BookmarkTableCell>(model);
  return cell;
}

// ---- Route planning ---------------------------------------------------------------------------------

void velkorViewController_iPad::ChangeSPS(UIControl*) {
  // The bar is emptied and resigned before the kind changes, then focused again. Changing the
  // keyboard type of a field already being edited does not show until it becomes first responder
  // again.
  BusWhatSearch->setText("");
  BusWhatSearch->textField()->resignFirstResponder();
  setSearchKind(BusSPSSegmentControl->selectedSegmentIndex());
  BusWhatSearch->becomeSearchField();
  // The previous route or stop search is forgotten, and the result table is reloaded empty of it.
  if (gTransportController) {
    gTransportController->LastSearchByRouteNum = false;
    gTransportController->LastSearchByRouteList = false;
    gTransportController->SearchDoneList.clear();
  }
  BusSearchResultTable->reloadData();
}

void velkorViewController_iPad::setSearchKind(int kind) {
  // The control is updated only when it shows another kind. Kind 1 is the route number, with a
  // numbers keyboard; every other kind searches stop names.
  if (BusSPSSegmentControl->selectedSegmentIndex() != kind) {
    BusSPSSegmentControl->setSelectedSegmentIndex(kind);
    BusSPSSegmentControl->setNeedsDisplay();
  }
  BusWhatSearch->setPlaceholder(kind == 1 ? "Введите номер маршрута" : "Введите название остановки");
  BusWhatSearch->setKeyboardType(kind == 1 ? UIKeyboardTypeNumbersAndPunctuation : UIKeyboardTypeDefault);
}

void velkorViewController_iPad::ChangeTransportType(UIControl*) {
  // The path drawn on the map is unselected before the results are drawn again.
  if (gMapView) gMapView->UnselectPath();
  BusSearchResultTable->reloadData();
}

void velkorViewController_iPad::ChangePoints(UIControl*) {
  if (gTransportController) gTransportController->SwapPoints();
}

void velkorViewController_iPad::FindPath(UIControl*) {
  withCity([this] {
    // true is passed when PathFindingType is on index 1, the same index carResult reads as the car
    // plan.
    if (gTransportController) gTransportController->FindPath(PathFindingType->selectedSegmentIndex() == 1);
  });
}

// Four controls are enabled or disabled: the button, the segment, the change button and the two
// point bars' text fields. The alpha goes on the bars themselves. Callers wrap this in an
// animation block so the alpha change animates.
void velkorViewController_iPad::setPlannerControlsEnabled(bool enabled, double alpha) {
  for (UIControl* c : {static_cast<UIControl*>(FindButton.get()), static_cast<UIControl*>(PathFindingType.get()),
                       static_cast<UIControl*>(FirstPoint->textField()), static_cast<UIControl*>(SecondPoint->textField()),
                       static_cast<UIControl*>(ChangePointsButton.get())})
    c->setEnabled(enabled);
  for (UIView* v : {static_cast<UIView*>(FindButton.get()), static_cast<UIView*>(PathFindingType.get()),
                    static_cast<UIView*>(FirstPoint.get()), static_cast<UIView*>(SecondPoint.get()),
                    static_cast<UIView*>(ChangePointsButton.get())})
    v->setAlpha(alpha);
}

void velkorViewController_iPad::setPlannerControlsWaiting(bool waiting, const std::string& message) {
  UIView::beginAnimations();
  UIView::setAnimationDuration(0.3);
  // While waiting, the controls are disabled and dimmed to 0.2. The label shows the message with
  // the spinner running; when done, all goes back to 1.0 with the label hidden.
  setPlannerControlsEnabled(!waiting, waiting ? 0.2 : 1.0);
  UIView::commitAnimations();
  PleaseWaitLabel->setText(message);
  PleaseWaitLabel->setHidden(!waiting);
  if (waiting) PathfindingIndicator->startAnimating();
  else PathfindingIndicator->stopAnimating();
}

// Same end state as setPlannerControlsWaiting(false, ...), except that the fade takes 0.5 s and
// the label's text is left as it was.
void velkorViewController_iPad::LoadPathfinding() {
  PathfindingIndicator->stopAnimating();
  UIView::beginAnimations();
  UIView::setAnimationDuration(0.5);
  setPlannerControlsEnabled(true, 1.0);
  UIView::commitAnimations();
  PleaseWaitLabel->setHidden(true);
}

// Field 0 is the first point and 1 the second. Any other value is ignored.
void velkorViewController_iPad::setPointText(int field, const std::string& text) {
  if (field == 0) FirstPoint->setText(text);
  else if (field == 1) SecondPoint->setText(text);
}

void velkorViewController_iPad::showPointCandidates(bool shown) {
  // The candidates are reloaded and scrolled to the top when there are rows, and they take
  // scrollsToTop from the results. The popover is shown only while ChosenPointField is set, below
  // the bar being chosen.
  if (shown) {
    CheckPointTable->reloadData();
    if (CheckPointTable->numberOfRowsInSection(0) > 0)
      CheckPointTable->scrollToRowAtIndexPath({0, 0}, UITableViewScrollPositionTop, true);
    CheckPointTable->setScrollsToTop(true);
    BusSearchResultTable->setScrollsToTop(false);
    if (gTransportController && gTransportController->ChosenPointField)
      ShowCheckPoints(*gTransportController->ChosenPointField == 0 ? *FirstPoint : *SecondPoint);
  } else {
    // Dismissing here is in code, so popoverControllerDidDismissPopover and thus CheckPointCancel
    // do not run. Only the scroll flags are handed back.
    if (CheckPointsPopover->isPopoverVisible()) CheckPointsPopover->dismissPopoverAnimated(true);
    CheckPointTable->setScrollsToTop(false);
    BusSearchResultTable->setScrollsToTop(true);
  }
}

void velkorViewController_iPad::ShowCheckPoints(UISearchBar& bar) {
  // The bars sit inside the left panel, so the frame is converted into the screen's view. The
  // upward arrow hangs the popover below the bar.
  CGRect f = bar.superview() ? bar.superview()->convertRectToView(bar.frame(), view()) : bar.frame();
  CheckPointsPopover->presentPopoverFromRect(f, view(), UIPopoverArrowDirectionUp, true);
}

// Also reached when the person closes the candidates popover, through
// popoverControllerDidDismissPopover. The choice is cancelled only while a point field is set.
void velkorViewController_iPad::CheckPointCancel(UIControl*) {
  if (gTransportController && gTransportController->ChosenPointField) gTransportController->CancelPointChoice();
  CheckPointTable->setScrollsToTop(false);
  BusSearchResultTable->setScrollsToTop(true);
}

// Gives 0 or 1 like ChosenPointField, and -1 for any other field.
int velkorViewController_iPad::pointBarOf(const UITextField* field) const {
  if (field == FirstPoint->textField()) return 0;
  if (field == SecondPoint->textField()) return 1;
  return -1;
}

// Index 1 of PathFindingType is the car plan. The table counts and the route display below read
// this.
bool velkorViewController_iPad::carResult() const { return PathFindingType->selectedSegmentIndex() == 1; }

// ---- Popovers -------------------------------------------------------------------------------------

void velkorViewController_iPad::popoverControllerDidDismissPopover(UIPopoverController& popover) {
  // UIKit calls this only when the person closes a popover. So the deselecting and cancelling here
  // never follow the dismissals made in code elsewhere in this file.
  if (&popover == FirmInfoPopover.get()) {
    InformationTable->setScrollsToTop(false);
    if (auto selected = SearchTable->indexPathForSelectedRow()) SearchTable->deselectRowAtIndexPath(*selected, true);
  } else if (&popover == BookmarksPopover.get()) {
    BookmarksTable->setScrollsToTop(false);
  } else if (&popover == CheckPointsPopover.get()) {
    CheckPointCancel(nullptr);
  }
}

// ---- Search bars ----------------------------------------------------------------------------------

bool velkorViewController_iPad::searchBarShouldBeginEditing(UISearchBar& bar) {
  // Every field here asks something of the city: a pending city is opened before anything is typed
  // (opening it empties the fields), and the field begins once it is open, at once or after the wait.
  if (gApp && gApp->PendingCity && !gApp->CurrentCity) {
    // The flag is shared so it outlives this call. If withCity runs the block at once, the flag is
    // still false and the bar just begins through the return value. If it runs after the wait, the
    // flag is true and the bar is focused then.
    auto waited = std::make_shared<bool>(false);
    withCity([&bar, waited] {
      if (*waited) bar.textField()->becomeFirstResponder();
    });
    *waited = true;
    return gApp->CurrentCity != nullptr;
  }
  // One point at a time.
  if (&bar == FirstPoint.get() || &bar == SecondPoint.get()) return !FirstPoint->isEditing() && !SecondPoint->isEditing();
  return true;
}

void velkorViewController_iPad::searchBarTextDidBeginEditing(UISearchBar& bar) {
  // Editing what or where switches the table to the near-search list and turns off the next-page
  // row. The where bar also hides the map's info view.
  if (&bar == WhereSearch.get()) HideMapInfo();
  if ((&bar == WhatSearch.get() || &bar == WhereSearch.get()) && gSearchController) {
    gSearchController->ShowSearchResult = false;
    gSearchController->RefreshNearSearch();
    gSearchController->NextPageAvalible = false;
  } else if (&bar == BusWhatSearch.get()) {
    BusWhatSearch->setKeyboardType(BusSPSSegmentControl->selectedSegmentIndex() == 1 ? UIKeyboardTypeNumbersAndPunctuation
                                                                                     : UIKeyboardTypeDefault);
    HideMapInfo();
  } else if ((&bar == FirstPoint.get() || &bar == SecondPoint.get()) && gTransportController) {
    // clearedOnBegin_ marks a bar whose text was wiped by clearsOnBeginEditing. The change event
    // that wipe sends then keeps the chosen point instead of resetting it.
    gTransportController->ChosenPointField = &bar == FirstPoint.get() ? 0 : 1;
    clearedOnBegin_ = bar.textField()->clearsOnBeginEditing() && bar.text().empty() ? &bar : nullptr;
  }
}

void velkorViewController_iPad::searchBarTextDidEndEditing(UISearchBar& bar) {
  // Only the point bars act here. A bar whose point is still chosen shows that point's text again,
  // which brings back text cleared on begin. A bar whose point was reset keeps what was typed.
  if ((&bar != FirstPoint.get() && &bar != SecondPoint.get()) || !gTransportController) return;
  const CheckPointItemPtr& item = &bar == FirstPoint.get() ? gTransportController->FirstPointItem
                                                           : gTransportController->SecondPointItem;
  if (item) bar.setText(TransportController::PointText(item));
}

void velkorViewController_iPad::searchBarTextDidChange(UISearchBar& bar, const std::string& text) {
  // Nothing runs while neither controller exists.
  if (!gSearchController && !gTransportController) return;
  if (&bar == WhatSearch.get() || &bar == WhereSearch.get()) {
    if (gSearchController) gSearchController->RefreshNearSearch();
  } else if (&bar == RubricSearch.get()) {
    // The rubric list is searched again on each change, over RubricArray.
    if (gSearchController) gSearchController->RubricBeginSearch(gSearchController->RubricArray, false);
  } else if ((&bar == FirstPoint.get() || &bar == SecondPoint.get()) && gTransportController) {
    // The mark is used once: it is cleared on the first change after editing begins. For example,
    // when a chosen first point is tapped, the wipe sends an empty text and keeps FirstPointItem.
    // Later deleting the typed letters down to empty resets it.
    const bool fromBegin = clearedOnBegin_ == &bar;
    clearedOnBegin_ = nullptr;
    if (text.empty() && !fromBegin)
      (&bar == FirstPoint.get() ? gTransportController->FirstPointItem : gTransportController->SecondPointItem).reset();
  }
}

void velkorViewController_iPad::searchBarSearchButtonClicked(UISearchBar& bar) {
  // Letters, not bytes: one Cyrillic letter is two bytes.
  const std::string what = WhatSearch->text(), where = WhereSearch->text();
  if (&bar == WhatSearch.get() || &bar == WhereSearch.get()) {
    if (!gSearchController) return;
    // Counted in letters: a four-letter Cyrillic word is 8 bytes but gives 4.
    const size_t w = charLength(what), h = charLength(where);
    // The table shows the firms or the addresses by this flag; a search that read nothing (the city
    // file held by another program) leaves it showing what it showed.
    const bool byAddress = LastSearchByAdress;
    // The what bar needs at least 2 letters of what. The where bar needs at least 2 in both;
    // failing that, at least 3 letters of where alone run an address search. For example, what "a"
    // with where "Ле" runs neither search.
    if (&bar == WhatSearch.get() ? w >= kMinimumSearchLength : (w >= kMinimumSearchLength && h >= kMinimumSearchLength)) {
      // The flag is set to firms before the search fills the table, and restored if
      // ShowSearchWhatWhere reports failure.
      LastSearchByAdress = false;
      if (!gSearchController->ShowSearchWhatWhere(what, where)) LastSearchByAdress = byAddress;
    } else if (&bar == WhereSearch.get() && h >= kMinimumAddressLength && gMapController) {
      // The where bar doubles as the map's address search.
      LastSearchByAdress = true;
      // The table is reloaded only on success. On failure the old flag comes back with the old
      // rows.
      if (gMapController->ShowAdressSearch(where)) SearchTable->reloadData();
      else LastSearchByAdress = byAddress;
    }
  } else if (&bar == RubricSearch.get()) {
    // The keyboard goes down and the rubric search runs again over RubricArray.
    RubricSearch->textField()->resignFirstResponder();
    if (gSearchController) gSearchController->RubricBeginSearch(gSearchController->RubricArray, false);
  } else if (&bar == BusWhatSearch.get()) {
    // An empty bar searches nothing. The old transport item is dropped before the new search,
    // which gets the kind from the segment.
    if (!BusWhatSearch->text().empty() && gTransportController) {
      gTransportController->CurrentSearchItem.reset();
      gTransportController->ShowSearchBusStop(BusWhatSearch->text(), BusSPSSegmentControl->selectedSegmentIndex());
    }
  } else if (&bar == FirstPoint.get() || &bar == SecondPoint.get()) {
    // A point is entered only with a controller, some text and a point field being chosen. Its
    // index, 0 or 1, follows the bar, and the keyboard goes down after.
    if (!gTransportController || bar.text().empty() || !gTransportController->ChosenPointField) return;
    gTransportController->EnterPoint(&bar == FirstPoint.get() ? 0 : 1, bar.text());
    bar.textField()->resignFirstResponder();
  }
}

void velkorViewController_iPad::searchBarBookmarkButtonClicked(UISearchBar& bar) {
  // The bookmarks open over the bar only once a city is open.
  withCity([this, &bar] { ShowBookmarks(&bar); });
}

// ---- Tables ---------------------------------------------------------------------------------------

int velkorViewController_iPad::numberOfSectionsInTableView(UITableView& table) {
  // Tables not named here have a single section.
  if (&table == InformationTable.get()) return gSearchController ? gSearchController->NumberSections() : 0;
  if (&table == BusSearchResultTable.get()) {
    if (!gTransportController) return 0;
    const int n = static_cast<int>(gTransportController->ResultSections().size());
    // With path finding on and a car plan, at most one section is shown. For example, 3 sections
    // become 1, and 0 stay 0.
    return gTransportController->IsPathFindingEnabled() && carResult() ? std::min(n, 1) : n;
  }
  return 1;
}

int velkorViewController_iPad::numberOfRowsInSection(UITableView& table, int section) {
  // The options and login tables always have two rows.
  if (&table == OptionsTable.get() || &table == LoginTable.get()) return 2;
  if (&table == CityTable.get()) return gApp ? static_cast<int>(gApp->CityArray.size()) : 0;
  if (&table == SearchTable.get()) {
    // The address list is counted while LastSearchByAdress is set. Otherwise results count with
    // one more row when NextPageAvalible, so 20 results give 21 rows with the next-page row last.
    // The near-search list is counted when no results are shown.
    if (LastSearchByAdress) return gMapController ? static_cast<int>(gMapController->AdressArray.size()) : 0;
    if (!gSearchController) return 0;
    const SearchController& s = *gSearchController;
    if (s.ShowSearchResult) return static_cast<int>(s.SearchDoneList.size()) + (s.NextPageAvalible ? 1 : 0);
    return static_cast<int>(s.SearchList.size());
  }
  if (&table == InformationTable.get())
    return gSearchController ? DirectoryCells::InformationRowCount(*gSearchController, section) : 0;
  if (&table == RubricTable.get()) {
    // An empty rubric array gives no rows without asking GetRubricCount.
    if (!gSearchController || gSearchController->RubricArray.empty()) return 0;
    return gSearchController->GetRubricCount(gSearchController->RubricArray);
  }
  if (&table == BookmarksTable.get()) return gBookmarkController ? static_cast<int>(gBookmarkController->mList.size()) : 0;
  if (&table == BusSearchResultTable.get()) {
    if (!gTransportController) return 0;
    const auto sections = gTransportController->ResultSections();
    // A section outside the list has no rows.
    if (section < 0 || section >= static_cast<int>(sections.size())) return 0;
    const int rows = static_cast<int>(sections[static_cast<size_t>(section)].rows.size());
    // The car's plan is its length alone.
    return gTransportController->IsPathFindingEnabled() && carResult() ? std::min(rows, 1) : rows;
  }
  if (&table == CheckPointTable.get())
    return gTransportController ? static_cast<int>(gTransportController->CheckPointArray.size()) : 0;
  if (&table == ResponsesTable.get()) return responseRows();
  if (&table == PhotosTable.get()) return photoRows();
  return 0;
}

UITableViewCellPtr velkorViewController_iPad::cellForRowAtIndexPath(UITableView& table, NSIndexPath path) {
  // Each table is matched by identity. A table with no branch, or one whose controller is missing,
  // gets a plain "Empty" cell.
  if (&table == OptionsTable.get()) return optionsCell(table, path.row);
  if (&table == CityTable.get()) return cityCell(table, path.row);
  if (&table == LoginTable.get()) return loginCell(table, path.row);
  if (&table == SearchTable.get()) return searchCell(table, path.row);
  if (&table == InformationTable.get() && gSearchController) return DirectoryCells::InfoCell(table, *gSearchController, path);
  if (&table == RubricTable.get() && gSearchController) {
    RubricItemPtr rubric;
    // FindRubric fills rubric for the row starting from index 0, and RubricCell gets whatever it
    // holds. The same call in didSelectRowAtIndexPath finds the rubric tapped.
    gSearchController->FindRubric(gSearchController->RubricArray, 0, path.row, rubric);
    return DirectoryCells::RubricCell(table, rubric);
  }
  if (&table == BookmarksTable.get()) return bookmarkCell(table, path.row);
  if (&table == BusSearchResultTable.get()) return busCell(table, path);
  if (&table == CheckPointTable.get()) return checkPointCell(table, path.row);
  if (&table == ResponsesTable.get()) return responseCell(table, path.row);
  if (&table == PhotosTable.get()) return photoCell(table, path.row);
  return std::make_shared<UITableViewCell>(CGRectZero(), "Empty");
}

UITableViewCellPtr velkorViewController_iPad::searchCell(UITableView& table, int row) {
  // A negative row is clamped to 0.
  const size_t r = static_cast<size_t>(std::max(0, row));
  if (LastSearchByAdress) {
    auto cell = table.dequeueReusableCellWithIdentifier("SearchAdress");
    // A new cell takes the same identifier, so later rows can reuse it.
    if (!cell) cell = std::make_shared<UITableViewCell>(CGRectZero(), "SearchAdress");
    cell->setAccessoryType(UITableViewCellAccessoryNone);
    UILabel* label = cell->textLabel();
    label->setNumberOfLines(3);
    label->setLineBreakMode(UILineBreakModeMiddleTruncation);
    // A missing controller binds the reference to an empty vector, which lives as long as the
    // reference. An out-of-range row or a null item then gives an empty name.
    const auto& list = gMapController ? gMapController->AdressArray : std::vector<SearchItemPtr>{};
    const std::string name = r < list.size() && list[r] ? list[r]->Name : std::string();
    cell->setText(name);
    // The font is fitted to the name over kAddressLineWidth, 44 and 3, the same three lines set on
    // the label.
    label->setFont(FontFitting::Fit(name, true, kAddressLineWidth, 44, 3));
    return cell;
  }
  if (!gSearchController) return std::make_shared<UITableViewCell>(CGRectZero(), "Empty");
  const SearchController& s = *gSearchController;
  UITableViewCellPtr cell;
  if (s.ShowSearchResult) {
    // A row past the results is the next-page row that numberOfRowsInSection added.
    if (r >= s.SearchDoneList.size()) return DirectoryCells::NextPageCell(table, NextPageView);
    cell = DirectoryCells::SearchCell(table, s.SearchDoneList[r]->Name);
  } else {
    // A missing near-search entry is drawn from a default SearchCacheItem.
    cell = DirectoryCells::SearchNearCell(table, r < s.SearchList.size() && s.SearchList[r] ? *s.SearchList[r] : SearchCacheItem{});
  }
  // Firm and near-search rows get a disclosure arrow; address rows have none.
  cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
  return cell;
}

void velkorViewController_iPad::reloadResultTable() {
  // The selection is dropped without animation before the rows are replaced.
  if (auto selected = BusSearchResultTable->indexPathForSelectedRow())
    BusSearchResultTable->deselectRowAtIndexPath(*selected, false);
  BusSearchResultTable->reloadData();
}

UITableViewCellPtr velkorViewController_iPad::busCell(UITableView& table, NSIndexPath path) {
  auto cell = table.dequeueReusableCellWithIdentifier("BusCell");
  if (!cell) cell = std::make_shared<UITableViewCell>(CGRectZero(), "BusCell");
  // Every property is set on each call, because a reused cell keeps what its last row gave it.
  cell->setFont(UIFont::boldSystemFontOfSize(14));
  cell->textLabel()->setAdjustsFontSizeToFitWidth(true);
  // The narrowest the bold 14 of these rows goes.
  cell->textLabel()->setMinimumFontSize(14);
  cell->setSelectionStyle(UITableViewCellSelectionStyleBlue);
  // A section or row out of range leaves a default Row, drawn as empty black text on white with no
  // accessory.
  TransportController::Row row;
  if (gTransportController) {
    const auto sections = gTransportController->ResultSections();
    if (path.section >= 0 && path.section < static_cast<int>(sections.size())) {
      const auto& rows = sections[static_cast<size_t>(path.section)].rows;
      if (path.row >= 0 && path.row < static_cast<int>(rows.size())) row = rows[static_cast<size_t>(path.row)];
    }
  }
  cell->setText(row.text);
  cell->setTextColor(row.link ? UIColor(0.1, 0.3, 0.8) : UIColor::blackColor());
  // The row's colour is the cell's own: a painted content view would hide the blue of a chosen row
  // and leave its text (white when chosen) on white.
  cell->setBackgroundColor(row.grey ? UIColor(0.88, 0.88, 0.88) : UIColor::whiteColor());
  cell->contentView()->setBackgroundColor(UIColor::clearColor());
  cell->textLabel()->setBackgroundColor(UIColor::clearColor());
  // Rows with detail get a button. Tapping it goes to accessoryButtonTappedForRowWithIndexPath and
  // then ResultRowDetail.
  cell->setAccessoryType(row.detail ? UITableViewCellAccessoryDetailDisclosureButton : UITableViewCellAccessoryNone);
  return cell;
}

UITableViewCellPtr velkorViewController_iPad::checkPointCell(UITableView& table, int row) {
  auto cell = table.dequeueReusableCellWithIdentifier("CheckPointCell");
  if (!cell) cell = std::make_shared<UITableViewCell>(CGRectZero(), "CheckPointCell");
  // Colours, accessory and label settings are set again each time, because reused cells keep their
  // previous row's values.
  cell->setBackgroundColor(UIColor::whiteColor());
  cell->setTextColor(UIColor::blackColor());
  cell->setAccessoryType(UITableViewCellAccessoryNone);
  UILabel* label = cell->textLabel();
  label->setNumberOfLines(3);
  label->setLineBreakMode(UILineBreakModeMiddleTruncation);
  const auto& list = gTransportController ? gTransportController->CheckPointArray : std::vector<CheckPointItemPtr>{};
  // A row out of range shows empty text.
  const std::string text = row >= 0 && static_cast<size_t>(row) < list.size()
                               ? TransportController::PointText(list[static_cast<size_t>(row)])
                               : std::string();
  cell->setText(text);
  label->setFont(FontFitting::Fit(text, true, kAddressLineWidth, 44, 3));
  return cell;
}

std::string velkorViewController_iPad::titleForHeaderInSection(UITableView& table, int section) {
  // Headers exist only for the information table and the transport results. A section out of range
  // gets none.
  if (&table == InformationTable.get() && gSearchController) return DirectoryCells::InformationTitle(*gSearchController, section);
  if (&table == BusSearchResultTable.get() && gTransportController) {
    const auto sections = gTransportController->ResultSections();
    if (section >= 0 && section < static_cast<int>(sections.size())) return sections[static_cast<size_t>(section)].title;
  }
  return {};
}

void velkorViewController_iPad::didTapOutsideRows(UITableView& table) {
  // Tapping the city table outside its rows asks the city controller to retry an empty list.
  if (&table == CityTable.get() && gCityController) gCityController->RetryEmptyList();
}

std::string velkorViewController_iPad::titleForFooterInSection(UITableView& table, int) {
  // The city table's footer is the controller's hint. The login table's footer is the registration
  // hint followed by the API server address, and other tables have no footer.
  if (&table == CityTable.get()) return gCityController ? gCityController->EmptyListHint() : std::string();
  if (&table != LoginTable.get()) return {};
  return std::string(kRegistrationHint) + platform::serviceAddresses().apiServer;
}

// Only bookmarks can be edited or moved.
bool velkorViewController_iPad::canEditRowAtIndexPath(UITableView& table, NSIndexPath) { return &table == BookmarksTable.get(); }
bool velkorViewController_iPad::canMoveRowAtIndexPath(UITableView& table, NSIndexPath) { return &table == BookmarksTable.get(); }

void velkorViewController_iPad::moveRowAtIndexPath(UITableView& table, NSIndexPath from, NSIndexPath to) {
  // Dropping a row back in its place changes nothing.
  if (&table == BookmarksTable.get() && gBookmarkController && from.row != to.row)
    gBookmarkController->MoveBookmark(from.row, to.row);
}

void velkorViewController_iPad::commitEditingStyle(UITableView& table, UITableViewCellEditingStyle style, NSIndexPath path) {
  if (&table != BookmarksTable.get() || style != UITableViewCellEditingStyleDelete || !gBookmarkController) return;
  // The row leaves the table only when the controller really deleted the bookmark. Its row count
  // comes from mList, so the two stay equal.
  if (gBookmarkController->DeleteBookmark(path.row)) table.deleteRowsAtIndexPaths({path}, UITableViewRowAnimationFade);
}

UITableViewCellEditingStyle velkorViewController_iPad::editingStyleForRowAtIndexPath(UITableView& table, NSIndexPath) {
  // A style of none outside editing means no row can be deleted by swiping.
  return &table == BookmarksTable.get() && table.isEditing() ? UITableViewCellEditingStyleDelete : UITableViewCellEditingStyleNone;
}

float velkorViewController_iPad::heightForRowAtIndexPath(UITableView& table, NSIndexPath path) {
  // Response rows size themselves. Photo rows are kPhotoRowHeight only when there are photos,
  // transport rows are 30, and all others are 44.
  if (&table == ResponsesTable.get()) return responseRowHeight(table, path.row);
  if (&table == PhotosTable.get())
    return gSearchController && !gSearchController->PhotosArray.empty() ? kPhotoRowHeight : 44;
  return &table == BusSearchResultTable.get() ? 30 : 44;
}

void velkorViewController_iPad::didSelectRowAtIndexPath(UITableView& table, NSIndexPath path) {
  // A negative row is clamped to 0 for list lookups. path.row itself is still passed to the
  // controllers.
  const size_t row = static_cast<size_t>(std::max(0, path.row));
  if (&table == OptionsTable.get()) {
    OptionsRowTapped(path.row);
  } else if (&table == CityTable.get()) {
    auto* cell = dynamic_cast<CityCell*>(table.cellForRowAtIndexPath(path));
    if (cell && gCityController)
      gCityController->didSelectCityCell(std::dynamic_pointer_cast<CityCell>(table.cellForRowAtIndexPath(path)->shared_from_this()),
                                         path.row);
  } else if (&table == SearchTable.get()) {
    // An address row is deselected at once. A row past the list does nothing; otherwise the
    // address is selected on the map with AddressFromInfo off.
    if (LastSearchByAdress) {
      table.deselectRowAtIndexPath(path, true);
      if (!gMapController || row >= gMapController->AdressArray.size()) return;
      gMapController->AddressFromInfo = false;
      gMapController->SelectAddressItem(gMapController->AdressArray[row]);
      return;
    }
    if (!gSearchController) return;
    SearchController& s = *gSearchController;
    if (s.ShowSearchResult) {
      // The list may have changed since the row was drawn; the next-page row has no item. Neither
      // keeps the selection: the next page puts its first result at that place.
      if (row >= s.SearchDoneList.size()) {
        table.deselectRowAtIndexPath(path, false);
        return;
      }
      // The result row stays selected while its card is up. LastSelectedResultRow lets
      // ShowFirmInfo anchor the card to that row.
      SearchItemPtr item = s.SearchDoneList[row];
      s.CurrentSearchItem = item;
      LastSelectedResultRow = path;
      s.ShowInformation(item, true, currentCityId(), true);
    } else {
      // A near-search entry fills both bars and searches as if the what bar's button were pressed.
      // So its what text needs at least 2 letters.
      table.deselectRowAtIndexPath(path, true);
      if (row >= s.SearchList.size() || !s.SearchList[row]) return;
      SearchCacheItemPtr entry = s.SearchList[row];
      WhatSearch->setText(entry->what.value_or(""));
      WhereSearch->setText(entry->where.value_or(""));
      searchBarSearchButtonClicked(*WhatSearch);
    }
  } else if (&table == InformationTable.get()) {
    // A row is chosen only while it acts: the card that comes back, or stays under the phone alert,
    // shows none chosen.
    table.deselectRowAtIndexPath(path, true);
    // The section and row go to SelectInformationCell as they are.
    if (gSearchController) gSearchController->SelectInformationCell(path.section, path.row);
  } else if (&table == RubricTable.get()) {
    table.deselectRowAtIndexPath(path, true);
    RubricSearch->textField()->resignFirstResponder();
    if (!gSearchController) return;
    RubricItemPtr rubric;
    gSearchController->FindRubric(gSearchController->RubricArray, 0, path.row, rubric);
    if (!rubric) return;
    // A rubric with sub-rubrics opens or closes and the table redraws with its children shown or
    // gone. A leaf closes the rubricator and searches by its id.
    if (rubric->HasSubRubric) {
      rubric->Open = !rubric->Open;
      table.reloadData();
    } else {
      HideRubrics(nullptr);
      gSearchController->ShowSearchRub(rubric->idnum);
    }
  } else if (&table == BookmarksTable.get()) {
    if (!gBookmarkController || row >= gBookmarkController->mList.size()) return;
    BookmarkPtr b = gBookmarkController->mList[row];
    // In editing, the tapped row stays selected for BookmarksNameApply. The rename view opens
    // holding the current name.
    if (table.isEditing()) {
      BookmarksNameField->setText(b->Name);
      ShowBookmarksNameEditView();
      return;
    }
    table.deselectRowAtIndexPath(path, true);
    // A favourite opens a copy of its item under the bookmark's own city, with mLastBookmark
    // remembered. Any other kind goes to TryOpenBookmark. Both end by closing the popover in code.
    if (b->Type == Bookmark::kFavorite) {
      auto item = b->GetSearchItem();
      if (item && gSearchController) {
        gBookmarkController->mLastBookmark = b;
        // The bookmarks popover is still up: the card points at its rectangle, with the way back.
        gSearchController->ShowInformation(std::make_shared<SearchItem>(*item), false, b->CityId, false);
      } else {
        Log("a favourite holds no item to open; it is not opened");
      }
    } else {
      gBookmarkController->TryOpenBookmark(b);
    }
    BookmarksPopover->dismissPopoverAnimated(true);
  } else if (&table == BusSearchResultTable.get()) {
    BusWhatSearch->textField()->resignFirstResponder();
    if (!gTransportController) return;
    // While path finding is on, a tap shows the public route of that section on the map unless the
    // plan is by car, and the row is deselected. Otherwise the controller handles the row.
    if (gTransportController->IsPathFindingEnabled()) {
      if (!carResult() && gMapView) gMapView->ShowPublicRoute(gTransportController->TransitLegs(), path.section);
      table.deselectRowAtIndexPath(path, true);
      return;
    }
    gTransportController->SelectResultRow(path.section, path.row);
  } else if (&table == ResponsesTable.get()) {
    selectResponseRow(table, path.row);
  } else if (&table == CheckPointTable.get()) {
    table.deselectRowAtIndexPath(path, true);
    // The candidate's row picks the point, and the results take the status-bar tap back.
    if (gTransportController) gTransportController->ChoosePoint(path.row);
    BusSearchResultTable->setScrollsToTop(true);
  }
}

void velkorViewController_iPad::accessoryButtonTappedForRowWithIndexPath(UITableView& table, NSIndexPath path) {
  // The accessory opens any bookmark kind through TryOpenBookmark, including a favourite, and
  // closes the popover. A transport row's button asks for its detail with the keyboard put away.
  if (&table == BookmarksTable.get()) {
    if (!gBookmarkController || path.row < 0 || static_cast<size_t>(path.row) >= gBookmarkController->mList.size()) return;
    gBookmarkController->TryOpenBookmark(gBookmarkController->mList[static_cast<size_t>(path.row)]);
    BookmarksPopover->dismissPopoverAnimated(true);
  } else if (&table == BusSearchResultTable.get() && gTransportController) {
    BusWhatSearch->textField()->resignFirstResponder();
    gTransportController->ResultRowDetail(path.section, path.row);
  }
}

void velkorViewController_iPad::scrollViewWillBeginDragging(UIScrollView& scrollView) {
  // Dragging the rubric list puts away the rubric search keyboard.
  if (&scrollView == RubricTable.get()) RubricSearch->textField()->resignFirstResponder();
}
