#pragma once
// The phone's bookmarks screen: favourites (page 0) and recent searches (page 1) in one table, with
// reordering, renaming and deleting of favourites, clearing of recent searches and the reopening of
// any entry. The list, its cells and the reopening are the bookmark store's; this screen switches
// pages, drives the table's editing and holds the rename panel.

#include <memory>

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITextField.h"
#include "search/BookmarksScreen.h"
#include "ui_phone/BaseViewController.h"

class BookmarkTableCell;

class Bookmarks : public BaseViewController,
                  public BookmarksScreen,
                  public platform::UITableViewDataSource,
                  public platform::UITableViewDelegate {
 public:
  Bookmarks();
  ~Bookmarks() override;
  void loadView() override;
  void viewDidLoad() override;

  std::shared_ptr<platform::UITableView> mView;
  // Its top item's title names the page; its left item is the way back.
  std::shared_ptr<platform::UINavigationBar> mNavigation;
  std::shared_ptr<platform::UILabel> mHelpLabel;
  // The rename panel and its field.
  std::shared_ptr<platform::UIView> mNameView;
  std::shared_ptr<platform::UITextField> mNameField;
  std::shared_ptr<platform::UIButton> ChangeButton;
  std::shared_ptr<platform::UIButton> BackButton;
  // The page switch.
  std::shared_ptr<platform::UISegmentedControl> PageSwitch;

  static const char* const kFavoritesTitle;
  static const char* const kRecentTitle;
  static const char* const kFavoritesHelp;
  static const char* const kRecentHelp;
  static const char* const kEditingHelp;
  // Where the rename panel waits, off the screen's right edge.
  static constexpr float kNameViewHiddenX = 360;

  void Show() override;
  void Hide() override;

  // ---- actions ----
  void change(platform::UIControl* sender = nullptr);
  void edit(platform::UIControl* sender = nullptr);
  void close(platform::UIControl* sender = nullptr);
  void nameapply(platform::UIControl* sender = nullptr);
  void namecancel(platform::UIControl* sender = nullptr);

  void showPage(int page);
  void showEditing(bool on);
  void ShowNameEditView();
  void HideNameEditView();

  // ---- BookmarksScreen ----
  void reloadBookmarksTable() override;
  BookmarkCellPtr dequeueReusableCell(const std::string& identifier) override;

  // ---- the table ----
  int numberOfRowsInSection(platform::UITableView& table, int section) override;
  platform::UITableViewCellPtr cellForRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath path) override;
  bool canMoveRowAtIndexPath(platform::UITableView&, platform::NSIndexPath) override { return true; }
  void moveRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath from, platform::NSIndexPath to) override;
  void commitEditingStyle(platform::UITableView& table, platform::UITableViewCellEditingStyle style,
                          platform::NSIndexPath path) override;
  void didSelectRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath path) override;
  void accessoryButtonTappedForRowWithIndexPath(platform::UITableView& table, platform::NSIndexPath path) override;
  platform::UITableViewCellEditingStyle editingStyleForRowAtIndexPath(platform::UITableView& table,
                                                                     platform::NSIndexPath path) override;
  std::string titleForDeleteConfirmationButtonForRowAtIndexPath(platform::UITableView&, platform::NSIndexPath) override {
    return "Удалить";
  }

 private:
  // The cell the store took from the reuse queue while making the current row.
  std::shared_ptr<BookmarkTableCell> dequeued_;
  // The back item while editing hides it.
  platform::UIBarButtonItemPtr parkedBack_;
};
