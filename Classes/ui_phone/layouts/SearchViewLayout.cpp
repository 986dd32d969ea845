/*
 * Builds the search controller's pages and stores them on the controller: the search page, the
 * firm card, the rubric tree, the reviews with a hidden entry panel, the photos with an off-screen
 * choice panel, and the content of the next-page row. Each page is a clipped full-screen view, and
 * none is added to the returned view, which is left empty. Through the SearchBar and Table
 * helpers, the controller is the delegate of every search bar and the data source and delegate of
 * every table. Buttons call controller methods through closures or through addTarget with a member
 * pointer. Fifteen views are registered under "SearchViewController".
 */
#include "ui_phone/layouts/SearchViewLayout.h"

#include "platform/ui/OutletRegistry.h"

#include "platform/ui/UIToolbar.h"
#include "ui_phone/SearchViewController.h"
#include "ui_phone/layouts/PhoneLayoutKit.h"

using namespace platform;
using namespace phonelayout;

namespace {

// Clipping keeps panels placed outside the page, such as the choice panel that starts at y 460,
// from drawing outside it.
std::shared_ptr<UIView> Page() {
  auto v = ScreenView();
  v->setClipsToBounds(true);
  return v;
}

std::shared_ptr<UISearchBar> SearchBar(CGRect frame, const std::string& placeholder, SearchViewController& delegate) {
  auto bar = std::make_shared<UISearchBar>(frame);
  bar->setPlaceholder(placeholder);
  bar->setDelegate(&delegate);
  return bar;
}

// Rows use kRowHeight, the same height as NextPageView, so that view fits a row.
std::shared_ptr<UITableView> Table(CGRect frame, SearchViewController& owner, UITableViewStyle style = UITableViewStylePlain) {
  auto t = std::make_shared<UITableView>(frame, style);
  t->setBackgroundColor(UIColor::whiteColor());
  t->setRowHeight(SearchViewController::kRowHeight);
  t->setDataSource(&owner);
  t->setDelegate(&owner);
  return t;
}

// A toolbar across the bottom holding the buttons spread evenly.
std::shared_ptr<UIToolbar> BottomBar(const std::vector<UIViewPtr>& buttons) {
  // Flexible spaces go before, between and after the buttons. With two buttons the items are
  // space, b1, space, b2, space: five items, with the equal spaces spreading the buttons evenly.
  auto bar = std::make_shared<UIToolbar>(CGRectMake(0, kScreenHeight - kBarHeight, kScreenWidth, kBarHeight));
  std::vector<UIBarButtonItemPtr> items{std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemFlexibleSpace)};
  for (const auto& b : buttons) {
    items.push_back(std::make_shared<UIBarButtonItem>(b));
    items.push_back(std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemFlexibleSpace));
  }
  bar->setItems(items);
  return bar;
}

// Replaces BarButton's measured width with a fixed one, keeping height 30, and returns the button
// as a UIButton for the fields that hold one.
std::shared_ptr<UIButton> Fixed(std::shared_ptr<BarItemButton> b, float width) {
  b->setFrame(CGRectMake(0, 0, width, 30));
  return b;
}

}  // namespace

std::shared_ptr<UIView> SearchViewLayout::Build(SearchViewController& s) {
  auto view = ScreenView();
  SearchViewController* self = &s;

  // ---- the search page ----
  s.SearchView = Page();
  {
    auto bar = NavigationBar("Поиск");
    // The back button is fixed at 76 points wide. It and the right button are kept on the
    // controller.
    s.BackButton = Fixed(BarButton("  Меню", true, [self] { self->SearchViewDoneClick(nullptr); }), 76);
    SetLeftView(*bar, s.BackButton);
    s.ClearButton = Fixed(BarButton("Рубрики", false, [self] { self->SearchViewClearClick(nullptr); }), 80);
    SetRightView(*bar, s.ClearButton);
    s.SearchView->addSubview(bar);
    // The two search bars stack at y 44 to 88 and 88 to 132. The table then runs from 132 to the
    // bottom, 328 high.
    s.WhatSearch = SearchBar(CGRectMake(0, 44, kScreenWidth, 44), "Что: фирма, рубрика, товар", s);
    s.WhatSearch->setShowsBookmarkButton(true);
    s.WhereSearch = SearchBar(CGRectMake(0, 88, kScreenWidth, 44), "Где: улица, дом", s);
    s.SearchView->addSubview(s.WhatSearch);
    s.SearchView->addSubview(s.WhereSearch);
    s.SearchTable = Table(CGRectMake(0, 132, kScreenWidth, kScreenHeight - 132), s);
    s.SearchView->addSubview(s.SearchTable);
  }
  // The next-page row's content: a button over the whole row and the spinner in its middle.
  s.NextPageView = std::make_shared<UIView>(CGRectMake(0, 0, kScreenWidth, SearchViewController::kRowHeight));
  {
    // The button covers the whole row and calls NextSearchPage through addTarget when tapped.
    auto more = std::make_shared<UIButton>(CGRectMake(0, 0, kScreenWidth, SearchViewController::kRowHeight));
    more->setTitle("Следующие 20 результатов");
    more->setTitleColor(UIColor(0.2, 0.3, 0.5));
    more->titleLabel()->setFont(UIFont::boldSystemFontOfSize(14));
    more->addTarget(self, &SearchViewController::NextSearchPage, UIControlEventTouchUpInside);
    s.NextPageView->addSubview(more);
    // The 20-point spinner sits at the row's right end, x 290 to 310.
    s.NextPageIndicator = std::make_shared<UIActivityIndicatorView>(CGRectMake(290, 12, 20, 20),
                                                                    UIActivityIndicatorViewStyleGray);
    s.NextPageView->addSubview(s.NextPageIndicator);
  }

  // ---- the firm card ----
  s.InformationView = Page();
  {
    auto bar = NavigationBar("Фирма");
    SetLeftView(*bar, Fixed(BarButton("  Назад", true, [self] { self->HideInformation(nullptr); }), 76));
    SetRightView(*bar, Fixed(BarButton("В закладки", false, [self] { self->AddToFavorties(nullptr); }), 96));
    s.InformationView->addSubview(bar);
    // The firm name is a 24-high line that shrinks to as small as 12 points to fit 300 wide.
    s.NameLabel = Label(CGRectMake(10, 48, 300, 24), "", 17, true);
    s.NameLabel->setAdjustsFontSizeToFitWidth(true);
    s.NameLabel->setMinimumFontSize(12);
    s.SubNameLabel = Label(CGRectMake(10, 72, 300, 30), "", 12, false, UIColor(0.35, 0.38, 0.43));
    s.SubNameLabel->setNumberOfLines(2);
    s.InformationView->addSubview(s.NameLabel);
    s.InformationView->addSubview(s.SubNameLabel);
    // The grouped table runs from y 104, under the two-line subtitle that ends at 102, to the
    // bottom toolbar: 460 - 104 - 44 = 312 high.
    s.InformationTable = Table(CGRectMake(0, 104, kScreenWidth, kScreenHeight - 104 - kBarHeight), s,
                               UITableViewStyleGrouped);
    s.InformationView->addSubview(s.InformationTable);
    auto reviews = Fixed(BarButton("Отзывы", false, [self] { self->SearchViewShowResponcesClick(nullptr); }), 110);
    auto photos = Fixed(BarButton("Фотографии", false, [self] { self->SearchViewShowPhotosClick(nullptr); }), 110);
    // BottomBar spreads the two 110-wide buttons with three flexible spaces.
    s.InformationView->addSubview(BottomBar({reviews, photos}));
  }

  // ---- the rubric tree ----
  s.RubricView = Page();
  {
    auto bar = NavigationBar("Рубрики");
    SetLeftView(*bar, Fixed(BarButton("  Поиск", true, [self] { self->HideRubrics(nullptr); }), 76));
    s.RubricView->addSubview(bar);
    // The rubric search bar spans y 44 to 88. The table then fills the remaining 372 points, and
    // the 37-point spinner at x 141 is about centred across the width.
    s.RubricSearch = SearchBar(CGRectMake(0, 44, kScreenWidth, 44), "Название рубрики", s);
    s.RubricView->addSubview(s.RubricSearch);
    s.RubricTable = Table(CGRectMake(0, 88, kScreenWidth, kScreenHeight - 88), s);
    s.RubricView->addSubview(s.RubricTable);
    s.RubIndicator = std::make_shared<UIActivityIndicatorView>(CGRectMake(141, 200, 37, 37),
                                                               UIActivityIndicatorViewStyleGray);
    s.RubricView->addSubview(s.RubIndicator);
  }

  // ---- the reviews ----
  s.ResponsesView = Page();
  {
    auto bar = NavigationBar("Отзывы");
    s.ResponceBackButton = Fixed(BarButton("  Инфо", true, [self] { self->HideResponses(nullptr); }), 84);
    SetLeftView(*bar, s.ResponceBackButton);
    // The closure is empty on purpose: the tap reaches WriteResponse through the target added on
    // the next line.
    s.ResponceAddButton = Fixed(BarButton("Добавить", false, [](){}), 96);
    s.ResponceAddButton->addTarget(self, &SearchViewController::WriteResponse, UIControlEventTouchUpInside);
    SetRightView(*bar, s.ResponceAddButton);
    s.ResponsesView->addSubview(bar);
    s.ResponsesTable = Table(CGRectMake(0, kBarHeight, kScreenWidth, kScreenHeight - kBarHeight), s);
    s.ResponsesView->addSubview(s.ResponsesTable);

    // The entry panel covers the reviews table under the bar, in the screen colour.
    s.ResponsesEnterView = std::make_shared<UIView>(CGRectMake(0, kBarHeight, kScreenWidth, kScreenHeight - kBarHeight));
    s.ResponsesEnterView->setBackgroundColor(ScreenColor());
    s.ResponsesEnterView->addSubview(Label(CGRectMake(10, 8, 120, 30), "Ваша оценка:", 14, true));
    // Five stars, 34 points apart, start at x 140, 174, 208, 242 and 276, so the last ends at 308.
    // Tags 1 to 5 let a handler tell from the sender which star was pressed.
    for (int k = 0; k < 5; ++k) {
      auto star = std::make_shared<UIButton>(CGRectMake(140 + 34 * k, 6, 32, 32));
      star->setTag(k + 1);
      star->setBackgroundImage(UIImage::imageNamed("grey_star.png"));
      star->addTarget(self, &SearchViewController::StarPressed, UIControlEventTouchUpInside);
      // Index k runs from 0 to 4, so StarButtons must hold at least five entries.
      s.StarButtons[static_cast<size_t>(k)] = star;
      s.ResponsesEnterView->addSubview(star);
    }
    s.ResponceTextView = std::make_shared<UITextView>(CGRectMake(10, 46, 300, 150));
    s.ResponceTextView->setBackgroundColor(UIColor::whiteColor());
    s.ResponceTextView->setFont(UIFont::systemFontOfSize(15));
    s.ResponceTextView->setDelegate(&s);
    s.ResponsesEnterView->addSubview(s.ResponceTextView);
    // Two lines: the hint is longer than the panel is wide.
    auto hint = Label(CGRectMake(10, 200, 300, 36), "Не короче 70 знаков. Отзыв появится после проверки.", 12, false,
                      UIColor(0.35, 0.38, 0.43));
    hint->setNumberOfLines(2);
    hint->setLineBreakMode(UILineBreakModeWordWrap);
    s.ResponsesEnterView->addSubview(hint);
    // The panel starts fully transparent but stays a subview of the reviews page, above the table.
    s.ResponsesEnterView->setAlpha(0);
    s.ResponsesView->addSubview(s.ResponsesEnterView);
  }

  // ---- the photos ----
  s.PhotosView = Page();
  {
    auto bar = NavigationBar("Фотографии");
    SetLeftView(*bar, Fixed(BarButton("  Инфо", true, [self] { self->HidePhotos(nullptr); }), 84));
    SetRightView(*bar, Fixed(BarButton("Добавить", false, [self] { self->WritePhoto(nullptr); }), 96));
    s.PhotosView->addSubview(bar);
    s.PhotosTable = Table(CGRectMake(0, kBarHeight, kScreenWidth, kScreenHeight - kBarHeight), s);
    s.PhotosView->addSubview(s.PhotosTable);

    // The panel starts at y 460, just below the page, with the page's full size, so the clipped
    // page hides it until it is moved up.
    s.SelectionView = std::make_shared<UIView>(CGRectMake(0, kScreenHeight, kScreenWidth, kScreenHeight));
    s.SelectionView->setBackgroundColor(UIColor(0, 0, 0, 0.55));
    // The helper captures by reference and is only used inside this block, while s and self are
    // alive.
    auto choose = [&](float y, const std::string& title) {
      // Passing no action means ChoiceButton adds no target. All three buttons share
      // SelectButtonClick, which gets the tapped button as its sender.
      auto b = ChoiceButton(CGRectMake(20, y, 280, 44), title, nullptr);
      b->addTarget(self, &SearchViewController::SelectButtonClick, UIControlEventTouchUpInside);
      s.SelectionView->addSubview(b);
      return b;
    };
    // The buttons sit at y 290, 342 and 400, leaving gaps of 8 and then 14 points; the last ends
    // at 444.
    s.PhotoCreateSnapshotButton = choose(kScreenHeight - 170, "Сделать снимок");
    s.PhotoAddFromAlbumButton = choose(kScreenHeight - 118, "Выбрать из альбома");
    s.PhotoCancelButton = choose(kScreenHeight - 60, "Отмена");
    s.PhotosView->addSubview(s.SelectionView);
  }

  // Scripts and tests find them by name.
  const std::pair<const char*, UIViewPtr> outlets[] = {
      {"WhatSearch", s.WhatSearch},           {"WhereSearch", s.WhereSearch},
      {"RubricSearch", s.RubricSearch},       {"SearchTable", s.SearchTable},
      {"InformationTable", s.InformationTable}, {"RubricTable", s.RubricTable},
      {"BackButton", s.BackButton},           {"ClearButton", s.ClearButton},
      {"NameLabel", s.NameLabel},             {"ResponsesTable", s.ResponsesTable},
      {"ResponceBackButton", s.ResponceBackButton}, {"ResponceAddButton", s.ResponceAddButton},
      {"ResponceTextView", s.ResponceTextView}, {"PhotosTable", s.PhotosTable},
      {"SelectionView", s.SelectionView},
  };
  // Each view is registered under "SearchViewController" with the name paired to it in the array.
  for (const auto& [name, outlet] : outlets) OutletRegistry::registerOutlet("SearchViewController", name, outlet);
  return view;
}
