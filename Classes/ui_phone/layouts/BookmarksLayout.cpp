/*
 * Builds the bookmarks screen and fills the Bookmarks object's fields as it goes: a bar with back
 * and change buttons, a two-segment page switch, a hint label, the table and a rename panel. The
 * Bookmarks object is the table's data source and delegate, and the switch reports value changes
 * to Bookmarks::change. The rename panel is created and stored but not added to the returned view.
 * Each stored view is then registered under "Bookmarks" by its field name. Closures and the table
 * keep raw pointers, so the Bookmarks must outlive the view.
 */
#include "ui_phone/layouts/BookmarksLayout.h"

#include "platform/ui/OutletRegistry.h"
#include "ui_phone/Bookmarks.h"
#include "ui_phone/layouts/PhoneLayoutKit.h"

using namespace platform;
using namespace phonelayout;

std::shared_ptr<UIView> BookmarksLayout::Build(Bookmarks& bookmarks) {
  auto view = ScreenView();
  Bookmarks* b = &bookmarks;

  // The bar starts with the favourites title, which matches segment 0 being selected below.
  bookmarks.mNavigation = NavigationBar(Bookmarks::kFavoritesTitle);
  bookmarks.BackButton = BarButton("  Меню", true, [b] { b->close(nullptr); });
  SetLeftView(*bookmarks.mNavigation, bookmarks.BackButton);
  bookmarks.ChangeButton = BarButton("Изменить", false, [b] { b->edit(nullptr); });
  // Wide enough for "Изменить", "Готово" and "Очистить".
  bookmarks.ChangeButton->setFrame(CGRectMake(0, 0, 84, 30));
  SetRightView(*bookmarks.mNavigation, bookmarks.ChangeButton);
  view->addSubview(bookmarks.mNavigation);

  bookmarks.PageSwitch = std::make_shared<UISegmentedControl>(
      std::vector<std::string>{Bookmarks::kFavoritesTitle, Bookmarks::kRecentTitle}, CGRectMake(10, 52, 300, 30));
  // Segments follow the title vector's order, so index 0 is favourites and 1 is recent.
  bookmarks.PageSwitch->setSelectedSegmentIndex(0);
  bookmarks.PageSwitch->addTarget(b, &Bookmarks::change, UIControlEventValueChanged);
  view->addSubview(bookmarks.PageSwitch);

  bookmarks.mHelpLabel = Label(CGRectMake(10, 86, 300, 20), Bookmarks::kFavoritesHelp, 13, false,
                               UIColor(0.35, 0.38, 0.43), UITextAlignmentCenter);
  // A hint wider than 300 points has its font shrunk down to 10 points instead of being cut off.
  bookmarks.mHelpLabel->setAdjustsFontSizeToFitWidth(true);
  bookmarks.mHelpLabel->setMinimumFontSize(10);
  view->addSubview(bookmarks.mHelpLabel);

  // The table starts at y 110, below the bar (0 to 44), the switch (52 to 82) and the hint (86 to
  // 106). It fills the rest of the screen: 460 - 110 = 350 high.
  bookmarks.mView = std::make_shared<UITableView>(CGRectMake(0, 110, kScreenWidth, kScreenHeight - 110));
  bookmarks.mView->setBackgroundColor(UIColor::whiteColor());
  bookmarks.mView->setRowHeight(44);
  bookmarks.mView->setDataSource(&bookmarks);
  bookmarks.mView->setDelegate(&bookmarks);
  view->addSubview(bookmarks.mView);

  // The rename panel covers the bar, the page switch and the hint, down to the table; the screen
  // places it when it loads.
  bookmarks.mNameView = std::make_shared<UIView>(CGRectMake(0, 0, kScreenWidth, 110));
  bookmarks.mNameView->setBackgroundColor(UIColor(0.93, 0.94, 0.96));
  bookmarks.mNameView->addSubview(Label(CGRectMake(10, 8, 300, 20), "Название закладки", 14, true,
                                        UIColor(0.3, 0.33, 0.38)));
  bookmarks.mNameField = std::make_shared<UITextField>(CGRectMake(10, 30, 300, 31));
  bookmarks.mNameField->setBorderStyle(UITextBorderStyleRoundedRect);
  bookmarks.mNameField->setBackgroundColor(UIColor::whiteColor());
  bookmarks.mNameField->setFont(UIFont::systemFontOfSize(15));
  bookmarks.mNameField->setClearButtonMode(UITextFieldViewModeWhileEditing);
  bookmarks.mNameView->addSubview(bookmarks.mNameField);
  // Cancel and save split the 300-wide row with a 10-point gap between them: 10 + 145 = 155 and
  // 165 + 145 = 310.
  auto cancel = ChoiceButton(CGRectMake(10, 68, 145, 36), "Отмена", [b] { b->namecancel(nullptr); });
  auto apply = ChoiceButton(CGRectMake(165, 68, 145, 36), "Сохранить", [b] { b->nameapply(nullptr); });
  bookmarks.mNameView->addSubview(cancel);
  bookmarks.mNameView->addSubview(apply);
  // Registration runs after every field is assigned, so each name refers to the view actually in
  // use.
  OutletRegistry::registerOutlet("Bookmarks", "mView", bookmarks.mView);
  OutletRegistry::registerOutlet("Bookmarks", "mNavigation", bookmarks.mNavigation);
  OutletRegistry::registerOutlet("Bookmarks", "mHelpLabel", bookmarks.mHelpLabel);
  OutletRegistry::registerOutlet("Bookmarks", "mNameView", bookmarks.mNameView);
  OutletRegistry::registerOutlet("Bookmarks", "mNameField", bookmarks.mNameField);
  OutletRegistry::registerOutlet("Bookmarks", "ChangeButton", bookmarks.ChangeButton);
  OutletRegistry::registerOutlet("Bookmarks", "BackButton", bookmarks.BackButton);
  OutletRegistry::registerOutlet("Bookmarks", "PageSwitch", bookmarks.PageSwitch);
  return view;
}
