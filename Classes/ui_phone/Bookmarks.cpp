/*
 * Runs the phone's bookmarks screen on top of the global bookmark controller. The screen sets
 * itself as the controller's Screen on load and clears that on destruction. The table callbacks
 * read the controller's mList and cells, and the actions switch the page, toggle editing or slide
 * the rename panel. Page changes go through showPage, which sets the title, help text and button
 * title, then has the controller refresh. A cell is made in two steps: the controller's GetCellFor
 * calls back dequeueReusableCell, which leaves the reused cell in dequeued_, and
 * cellForRowAtIndexPath picks it up afterwards.
 */
#include "ui_phone/Bookmarks.h"

#include "application/Globals.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "search/BookmarkController.h"
#include "search/SearchController.h"
#include "ui_phone/BookmarkTableCell.h"
#include "ui_phone/Menu.h"
#include "ui_phone/layouts/BookmarksLayout.h"
#include "ui_phone/velkorViewController.h"

using namespace platform;

const char* const Bookmarks::kFavoritesTitle = "Избранное";
const char* const Bookmarks::kRecentTitle = "Последние";
const char* const Bookmarks::kFavoritesHelp = "Выберите закладку для просмотра на карте";
const char* const Bookmarks::kRecentHelp = "Выберите недавний поиск";
const char* const Bookmarks::kEditingHelp = "Организовать закладки";

Bookmarks::Bookmarks() = default;

Bookmarks::~Bookmarks() {
  // The controller's pointer is cleared only while it still names this screen. The table loses its
  // data source and delegate so it holds no pointer here after destruction.
  if (gBookmarkController && gBookmarkController->Screen == this) gBookmarkController->Screen = nullptr;
  if (mView) {
    mView->setDataSource(nullptr);
    mView->setDelegate(nullptr);
  }
}

void Bookmarks::loadView() { setView(BookmarksLayout::Build(*this)); }

void Bookmarks::viewDidLoad() {
  if (gBookmarkController) gBookmarkController->Screen = this;
  // showPage returns at once when the controller's Page is already 0. The favourites help and the
  // "Изменить" title then come from showEditing(false) alone.
  showEditing(false);
  showPage(0);
  mView->setAllowsSelectionDuringEditing(true);
  auto f = mNameView->frame();
  // The rename panel waits at x 360 and fully transparent until ShowNameEditView.
  mNameView->setFrame(CGRectMake(kNameViewHiddenX, f.origin.y, f.size.width, f.size.height));
  view()->addSubview(mNameView);
  mNameView->setAlpha(0);
  // Scrolls-to-top is turned on in Show and off in Hide.
  mView->setScrollsToTop(false);
}

void Bookmarks::Show() {
  BaseViewController::Show();
  if (gBookmarkController) gBookmarkController->UpdatePage();
  mView->setScrollsToTop(true);
  // The back button reads "Меню" when the previous screen is the menu, and "Назад" otherwise.
  BackButton->setTitle(gMainVC && gMainVC->IsPrevView(gMenu) ? "  Меню" : "  Назад");
}

void Bookmarks::Hide() {
  BaseViewController::Hide();
  mView->setScrollsToTop(false);
}

void Bookmarks::change(UIControl*) { showPage(PageSwitch->selectedSegmentIndex()); }

void Bookmarks::edit(UIControl*) {
  if (!gBookmarkController) return;
  // On page 0 the button toggles editing; on page 1 it clears the recent searches, as its title
  // from showPage says.
  if (gBookmarkController->Page == 0) showEditing(!mView->isEditing());
  else gBookmarkController->ClearLastSearch();
}

void Bookmarks::close(UIControl*) {
  if (gMainVC) gMainVC->ShowPrevView(false);
}

void Bookmarks::showPage(int page) {
  // Asking for the page already set, or having no controller, changes nothing.
  if (!gBookmarkController || gBookmarkController->Page == page) return;
  gBookmarkController->Page = page;
  // Editing is left before the switch, so the recent page never opens in edit mode.
  if (mView->isEditing()) showEditing(false);
  PageSwitch->setSelectedSegmentIndex(page);
  if (auto* top = mNavigation->topItem()) top->setTitle(page == 0 ? kFavoritesTitle : kRecentTitle);
  mNavigation->itemsChanged();
  mHelpLabel->setText(page == 0 ? kFavoritesHelp : kRecentHelp);
  ChangeButton->setTitle(page == 0 ? "Изменить" : "Очистить");
  gBookmarkController->UpdatePage();
}

void Bookmarks::showEditing(bool on) {
  UINavigationItem* top = mNavigation->topItem();
  mHelpLabel->setText(on ? kEditingHelp : kFavoritesHelp);
  ChangeButton->setTitle(on ? "Готово" : "Изменить");
  if (top) {
    if (on) {
      // The back item waits in the back-item slot, where a single-level bar shows nothing.
      if (top->leftBarButtonItem()) parkedBack_ = top->leftBarButtonItem();
      top->setBackBarButtonItem(parkedBack_);
      top->setLeftBarButtonItem(nullptr);
    } else {
      // On a first call with nothing parked and an empty back slot, the left item is left
      // untouched.
      if (top->backBarButtonItem()) parkedBack_ = top->backBarButtonItem();
      if (parkedBack_) top->setLeftBarButtonItem(parkedBack_);
      top->setBackBarButtonItem(nullptr);
    }
    mNavigation->itemsChanged();
  }
  mView->setEditing(on, true);
}

void Bookmarks::ShowNameEditView() {
  // Alpha goes to 1 before the slide, so the panel can be seen as it moves in; hiding fades it
  // inside the animation.
  mNameView->setAlpha(1);
  auto f = mNameView->frame();
  UIView::beginAnimations();
  UIView::setAnimationDuration(0.3);
  mNameView->setFrame(CGRectMake(0, f.origin.y, f.size.width, f.size.height));
  UIView::commitAnimations();
  mNameField->becomeFirstResponder();
}

void Bookmarks::HideNameEditView() {
  auto f = mNameView->frame();
  UIView::beginAnimations();
  UIView::setAnimationDuration(0.3);
  mNameView->setFrame(CGRectMake(kNameViewHiddenX, f.origin.y, f.size.width, f.size.height));
  mNameView->setAlpha(0);
  UIView::commitAnimations();
  mNameField->resignFirstResponder();
}

void Bookmarks::nameapply(UIControl*) {
  HideNameEditView();
  auto selected = mView->indexPathForSelectedRow();
  // The row selected while editing is the one being renamed. With no selection the panel just
  // closes.
  if (!selected) return;
  // A blank name would leave an empty row: the bookmark keeps the name it had.
  if (gBookmarkController && !trim(mNameField->text()).empty())
    gBookmarkController->RenameBookmark(selected->row, mNameField->text());
  mView->deselectRowAtIndexPath(*selected, true);
}

void Bookmarks::namecancel(UIControl*) {
  HideNameEditView();
  if (auto selected = mView->indexPathForSelectedRow()) mView->deselectRowAtIndexPath(*selected, true);
}

void Bookmarks::reloadBookmarksTable() { mView->reloadData(); }

BookmarkCellPtr Bookmarks::dequeueReusableCell(const std::string& identifier) {
  // A reused cell of another type casts to null, so the controller gets no description to reuse.
  dequeued_ = std::dynamic_pointer_cast<BookmarkTableCell>(mView->dequeueReusableCellWithIdentifier(identifier));
  return dequeued_ ? dequeued_->model() : nullptr;
}

int Bookmarks::numberOfRowsInSection(UITableView&, int) {
  return gBookmarkController ? static_cast<int>(gBookmarkController->mList.size()) : 0;
}

UITableViewCellPtr Bookmarks::cellForRowAtIndexPath(UITableView&, NSIndexPath path) {
  // This is cleared first so that a cell left over from an earlier row is never taken for this
  // one.
  dequeued_.reset();
  BookmarkCellPtr model = gBookmarkController ? gBookmarkController->GetCellFor(path.row) : nullptr;
  std::shared_ptr<BookmarkTableCell> cell = std::move(dequeued_);
  if (!model) model = std::make_shared<BookmarkCell>();
  // The reused cell is kept only when the controller returned that cell's own description.
  // Otherwise a new cell is built around the description given, or around an empty one when there
  // is none.
  if (cell && cell->model() == model) cell->Apply();
  else cell = std::make_shared<BookmarkTableCell>(model);
  return cell;
}

void Bookmarks::moveRowAtIndexPath(UITableView&, NSIndexPath from, NSIndexPath to) {
  if (gBookmarkController) gBookmarkController->MoveBookmark(from.row, to.row);
}

void Bookmarks::commitEditingStyle(UITableView& table, UITableViewCellEditingStyle style, NSIndexPath path) {
  if (style != UITableViewCellEditingStyleDelete || !gBookmarkController) return;
  // The row leaves the table only when the controller reports the delete, so the row count keeps
  // matching mList.
  if (gBookmarkController->DeleteBookmark(path.row)) table.deleteRowsAtIndexPaths({path}, UITableViewRowAnimationFade);
}

void Bookmarks::didSelectRowAtIndexPath(UITableView& table, NSIndexPath path) {
  // Rows outside mList are ignored.
  if (!gBookmarkController || path.row < 0 || static_cast<size_t>(path.row) >= gBookmarkController->mList.size())
    return;
  BookmarkPtr r = gBookmarkController->mList[static_cast<size_t>(path.row)];
  if (table.isEditing()) {
    // While editing, a tap fills the rename field and leaves the row selected for nameapply or
    // namecancel.
    mNameField->setText(r->Name);
    ShowNameEditView();
    return;
  }
  table.deselectRowAtIndexPath(path, true);
  // Entries that are not favourites are opened by the controller; favourites open their stored
  // search item here.
  if (r->Type != Bookmark::kFavorite) {
    gBookmarkController->TryOpenBookmark(r);
    return;
  }
  auto item = r->GetSearchItem();
  if (!item) {
    Log("a favourite holds no item to open; it is not opened");
    return;
  }
  // The bookmark is recorded as the last one opened before its item is shown.
  gBookmarkController->mLastBookmark = r;
  // A copy of the bookmark's item is shown, so the bookmark's own item is not shared with the
  // information view.
  if (gSearchController) gSearchController->ShowInformation(std::make_shared<SearchItem>(*item), false, r->CityId, false);
}

void Bookmarks::accessoryButtonTappedForRowWithIndexPath(UITableView&, NSIndexPath path) {
  if (!gBookmarkController || path.row < 0 || static_cast<size_t>(path.row) >= gBookmarkController->mList.size())
    return;
  gBookmarkController->TryOpenBookmark(gBookmarkController->mList[static_cast<size_t>(path.row)]);
}

UITableViewCellEditingStyle Bookmarks::editingStyleForRowAtIndexPath(UITableView& table, NSIndexPath) {
  // Rows offer delete only while the table is editing.
  return table.isEditing() ? UITableViewCellEditingStyleDelete : UITableViewCellEditingStyleNone;
}
