// The tablet's screens as a person reads and touches them, on the synthetic town, measured in the
// fonts they are drawn in: the card making way for its sheets, the album chooser inside its popover,
// the bubble's rows on its picture, texts shown whole, the next-page row keeping no selection, and a
// chosen file that is no picture said so.

#include "TabletFixture.h"

#include <map>

#include "addition/API/APITypes.h"
#include "addition/API/ServerController.h"
#include "platform/base/Files.h"
#include "platform/ui/PangoTextMetrics.h"
#include "platform/ui/UIImagePickerController.h"
#include "search/Bookmark.h"
#include "search/BookmarkController.h"
#include "search/SearchController.h"
#include "support/WholeText.h"
#include "ui_phone/ResponceTableCell.h"

using namespace platform;
using uitest::showsWhole;

namespace {

class TabletReadingTest : public TabletTest {
 protected:
  void SetUp() override {
    TabletTest::SetUp();
    // Laid out with the fonts they are drawn in.
    font.reset();
    TextMetrics::setCurrent(nullptr);
    openTown();
  }

  // The word most of the town's firm names begin with, and how many do.
  static std::pair<std::string, int> commonWord() {
    std::map<std::string, int> counts;
    for (const auto& f : town().firms) ++counts[f.name.substr(0, f.name.find(' '))];
    auto best = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; });
    return *best;
  }

  // The first firm's card from the result list.
  void openCard() {
    const std::string& name = town().firms.front().name;
    search(*s().WhatSearch, name.substr(0, name.find(' ')));
    settle();
    ASSERT_FALSE(gSearchController->SearchDoneList.empty());
    ASSERT_TRUE(s().SearchTable->userSelectRow({0, 0}));
    settle();
    ASSERT_TRUE(s().FirmInfoPopover->isPopoverVisible());
  }

  // A button of the card by its title.
  UIButton* cardButton(const std::string& title) {
    for (const auto& v : s().FirmInfoMainView->subviews())
      if (auto* b = dynamic_cast<UIButton*>(v.get()); b && b->currentTitle() == title) return b;
    ADD_FAILURE() << "the card has no button " << title;
    return nullptr;
  }

  void logIn() {
    app->APILogin = "user@example.org";
    app->APIPass = "секрет";
  }

  // Logged in, a card's photos sheet, "Выбрать из альбома".
  void openAlbum() {
    openCard();
    logIn();
    tap(*cardButton("Фото"));
    settle();
    // No firm service here: its failure is said first.
    dismissAlerts();
    s().WritePhoto(nullptr);
    settle();
    tap(*s().PhotoAddFromAlbumButton);
  }

  // Every view under `root` within its bounds, and every text in it whole.
  static void expectInside(UIView& root) {
    const CGRect area = root.bounds();
    std::function<void(UIView&)> walk = [&](UIView& v) {
      for (const auto& sub : v.subviews()) {
        if (sub->isHidden()) continue;
        const CGRect f = sub->convertRectToView(sub->bounds(), &root);
        EXPECT_LE(CGRectGetMaxX(f), CGRectGetMaxX(area) + 0.5f) << sub->describe();
        EXPECT_GE(f.origin.x, area.origin.x - 0.5f) << sub->describe();
        if (auto* l = dynamic_cast<UILabel*>(sub.get()); l && !l->text().empty()) {
          EXPECT_TRUE(showsWhole(*l));
        }
        walk(*sub);
      }
    };
    walk(root);
  }
};

}  // namespace

// "Отзывы" and "Фото" put their sheet where the card was: the sheet's bar takes a touch at once, and
// closing the sheet brings the card back as it was opened, from a result or from a bookmark.
TEST_F(TabletReadingTest, TheCardMakesWayForItsSheetsAndComesBackWhenTheyClose) {
  const struct {
    const char* button;
    std::function<ModalController*()> sheet;
    std::function<UIButton*()> add, close;
    const char* notLoggedIn;
  } cases[] = {
      {"Отзывы", [this] { return s().ResponsesAddController.get(); }, [this] { return s().ResponceAddButton.get(); },
       [this] { return s().ResponceCancelButton.get(); },
       "Вы не можете добавлять отзывы, т.к. не указали свой логин и пароль в Настройках"},
      {"Фото", [this] { return s().PhotosController.get(); }, [this] { return s().AddPhotoButton.get(); },
       [this]() -> UIButton* {
         for (const auto& v : s().PhotosView->subviews().front()->subviews())
           if (auto* b = dynamic_cast<UIButton*>(v.get()); b && b->currentTitle() == "Закрыть") return b;
         return nullptr;
       },
       "Вы не можете добавлять фото, т.к. не указали свой логин и пароль в Настройках"},
  };
  openCard();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    UIButton* open = cardButton(c.button);
    ASSERT_TRUE(open);
    tap(*open);
    settle();
    ASSERT_EQ(s().modalViewController(), c.sheet());
    EXPECT_FALSE(s().FirmInfoPopover->isPopoverVisible()) << "the card stays over its sheet";
    // No firm service here: its failure is said first.
    dismissAlerts();
    // The sheet's own button answers the finger: without a login it says so.
    alerts.clear();
    tap(*c.add());
    ASSERT_FALSE(alerts.empty()) << "the sheet's button took no touch";
    EXPECT_EQ(alerts.back(), c.notLoggedIn);
    dismissAlerts();
    UIButton* close = c.close();
    ASSERT_TRUE(close);
    tap(*close);
    settle();
    EXPECT_FALSE(s().modalViewController());
    ASSERT_TRUE(s().FirmInfoPopover->isPopoverVisible()) << "the card did not come back";
    EXPECT_EQ(s().FirmInfoPopover->arrowDirection(), UIPopoverArrowDirectionLeft);
    EXPECT_TRUE(s().SearchTable->indexPathForSelectedRow()) << "its row is still the chosen one";
  }

  // From a bookmark: back with its way back to the bookmarks, which stay away.
  window->tap(CGPointMake(1000, 740));
  SearchItem item;
  item.Type = "f";
  item.idnum = Value(static_cast<int>(town().firms.front().id));
  item.Name = town().firms.front().name;
  gBookmarkController->AddFavorite(item);
  s().searchBarBookmarkButtonClicked(*s().WhatSearch);
  ASSERT_TRUE(s().BookmarksTable->userSelectRow({0, 0}));
  settle();
  ASSERT_TRUE(s().FirmInfoPopover->isPopoverVisible());
  tap(*cardButton("Отзывы"));
  settle();
  dismissAlerts();
  EXPECT_FALSE(s().FirmInfoPopover->isPopoverVisible());
  EXPECT_FALSE(s().BookmarksPopover->isPopoverVisible());
  tap(*s().ResponceCancelButton);
  settle();
  ASSERT_TRUE(s().FirmInfoPopover->isPopoverVisible());
  EXPECT_FALSE(s().FirmInfoTopView->isHidden()) << "the way back to the bookmarks";
  EXPECT_EQ(s().FirmInfoPopover->arrowDirection(), UIPopoverArrowDirectionUp);
  EXPECT_FALSE(s().BookmarksPopover->isPopoverVisible());
}

// A sheet opened for another firm starts at the top of its list, wherever the last firm's list was
// scrolled to.
TEST_F(TabletReadingTest, ASheetOpenedForAnotherFirmStartsAtTheTopOfItsList) {
  const auto fillReviews = [] {
    gSearchController->ResponcesLoading = false;
    gSearchController->ResponcesArray.clear();
    for (int k = 0; k < 12; ++k) {
      auto review = std::make_shared<VelkorAPISvc_response>();
      review->setText(std::string("Долго ждали заказ, но потом всё было хорошо: и суп, и второе, и чай с пирогом."));
      review->setTimestamp(1284465600.0 + k * 86400);
      review->setRating(4);
      gSearchController->ResponcesArray.push_back(review);
    }
    gSearchController->IsThereMoreResponces = true;
  };
  const auto fillPhotos = [] {
    gSearchController->PhotosLoading = false;
    gSearchController->PhotosArray.clear();
    for (int k = 0; k < 10; ++k) {
      auto photo = std::make_shared<VelkorAPISvc_firmPhoto>();
      photo->previewImage = std::make_shared<Image>(8, 6);
      gSearchController->PhotosArray.push_back(photo);
    }
  };
  const struct {
    const char* button;
    UITableView& table;
    std::function<void()> fill, close;
  } cases[] = {
      {"Отзывы", *s().ResponsesTable, fillReviews, [this] { s().HideResponcesAdd(nullptr); }},
      {"Фото", *s().PhotosTable, fillPhotos, [this] { s().HidePhotos(nullptr); }},
  };
  search(*s().WhatSearch, commonWord().first);
  settle();
  ASSERT_GE(gSearchController->SearchDoneList.size(), 2u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_TRUE(s().SearchTable->userSelectRow({0, 0}));
    settle();
    tap(*cardButton(c.button));
    settle();
    // No firm service here: its failure is said first.
    dismissAlerts();
    c.fill();
    c.table.reloadData();
    window->layoutAll();
    const int last = c.table.numberOfRowsInSection(0) - 1;
    c.table.scrollToRowAtIndexPath({0, last}, UITableViewScrollPositionBottom, false);
    window->layoutAll();
    ASSERT_GT(c.table.contentOffset().y, 0) << "the firm's list is longer than the sheet";
    c.close();
    settle();
    s().FirmInfoPopover->dismissPopoverAnimated(false);

    ASSERT_TRUE(s().SearchTable->userSelectRow({0, 1}));
    settle();
    tap(*cardButton(c.button));
    settle();
    dismissAlerts();
    window->layoutAll();
    EXPECT_EQ(c.table.contentOffset(), CGPointMake(0, 0)) << "the other firm's list starts at its top";
    c.close();
    settle();
    s().FirmInfoPopover->dismissPopoverAnimated(false);
  }
}

// The album's chooser is laid out in the popover's width, its title whole.
TEST_F(TabletReadingTest, TheAlbumChooserFitsItsPopover) {
  openAlbum();
  ASSERT_TRUE(s().popoverPhotoAdd && s().popoverPhotoAdd->isPopoverVisible());
  window->layoutAll();
  UIView& chooser = *s().ImagePicker->view();
  EXPECT_LE(chooser.bounds().size.width, s().popoverPhotoAdd->popoverContentSize().width);
  bool titled = false;
  std::function<void(UIView&)> find = [&](UIView& v) {
    for (const auto& sub : v.subviews()) {
      if (auto* l = dynamic_cast<UILabel*>(sub.get()); l && l->text() == "Фотографии") titled = true;
      find(*sub);
    }
  };
  find(chooser);
  EXPECT_TRUE(titled);
  expectInside(chooser);
}

// The bubble of a house (with "Отсюда / Сюда") and of a street: every row on the body of the picture
// as drawn, above its pointer, and its texts whole ("Информация о маршруте" on a route's).
TEST_F(TabletReadingTest, TheBubblesRowsLieOnItsPictureAndReadWhole) {
  ASSERT_TRUE(app->CurrentCity->TransportExist);
  const Image& picture = UIImage::imageNamed("InfoBack3.png")->pixels();
  for (const char* type : {"house", "street", "route"}) {
    SCOPED_TRACE(type);
    auto item = std::make_shared<SearchItem>();
    item->Type = type;
    item->Name = "ул. Ленина";
    s().PresentAddress(item);
    s().ShowMapInfo("ул. Ленина, 12");
    settle();
    const CGRect drawn = s().BackImageInfo->frame();
    // Opaque under both lower corners of a row: the picture's body, not the map beside its pointer.
    auto onBody = [&](float x, float y) {
      const int px = std::clamp(static_cast<int>(x * picture.width / drawn.size.width), 0, picture.width - 1);
      const int py = std::clamp(static_cast<int>(y * picture.height / drawn.size.height), 0, picture.height - 1);
      return picture.pixel(px, py)[3] > 200;
    };
    std::vector<UIView*> rows = {s().MapInfoLabel.get(), s().MapInfoButton.get()};
    if (std::string(type) == "house") {
      ASSERT_FALSE(s().FromButton->isHidden());
      rows.insert(rows.end(), {s().FromButton.get(), s().Label1Info.get(), s().ToButton.get(), s().Label2Info.get()});
    }
    for (UIView* v : rows) {
      const CGRect f = v->frame();
      const float bottom = CGRectGetMaxY(f) - 1;
      EXPECT_TRUE(onBody(f.origin.x + 1, bottom) && onBody(CGRectGetMaxX(f) - 1, bottom))
          << v->describe() << " over the edge of a picture drawn " << drawn.size.height << " high";
      EXPECT_LE(CGRectGetMaxY(f), s().MapInfoView->frame().size.height);
    }
    EXPECT_TRUE(showsWhole(*s().MapInfoButton->titleLabel()));
    for (UILabel* l : {s().Label1Info.get(), s().Label2Info.get()}) {
      EXPECT_TRUE(showsWhole(*l));
    }
  }
}

// The next-page row: its link reads whole; a tap beside the link keeps no selection, so the first
// result of the next page is not drawn chosen.
TEST_F(TabletReadingTest, TheNextPageRowReadsWholeAndKeepsNoSelection) {
  const auto [word, count] = commonWord();
  ASSERT_GT(count, 20) << "the town has no word for more than a page";
  search(*s().WhatSearch, word);
  settle();
  ASSERT_TRUE(gSearchController->NextPageAvalible);
  const int next = static_cast<int>(gSearchController->SearchDoneList.size());
  UIButton* link = nullptr;
  for (const auto& v : s().NextPageView->subviews())
    if (auto* b = dynamic_cast<UIButton*>(v.get())) link = b;
  ASSERT_TRUE(link);
  link->setNeedsLayout();
  link->layoutIfNeeded();
  EXPECT_TRUE(showsWhole(*link->titleLabel()));

  // A touch on the row beside the link reaches the table as the row's selection.
  ASSERT_TRUE(s().SearchTable->userSelectRow({0, next}));
  window->layoutAll();
  EXPECT_FALSE(s().SearchTable->indexPathForSelectedRow());
  EXPECT_FALSE(s().FirmInfoPopover->isPopoverVisible());

  link->sendActionsForControlEvents(UIControlEventTouchUpInside);
  settle();
  ASSERT_GT(gSearchController->SearchDoneList.size(), static_cast<size_t>(next));
  EXPECT_FALSE(s().SearchTable->indexPathForSelectedRow()) << "the next page's first result is drawn chosen";
  s().SearchTable->scrollToRowAtIndexPath({0, next}, UITableViewScrollPositionTop, false);
  window->layoutAll();
  ASSERT_TRUE(s().SearchTable->cellForRowAtIndexPath({0, next}));
  EXPECT_FALSE(s().SearchTable->cellForRowAtIndexPath({0, next})->isSelected());
}

// The date of a review lies inside its row, whole, whatever the review's length, and clear of the
// office line above it however long the office's address.
TEST_F(TabletReadingTest, ReviewDatesLieWholeInsideTheirRows) {
  openCard();
  tap(*cardButton("Отзывы"));
  settle();
  dismissAlerts();
  gSearchController->ResponcesLoading = false;
  gSearchController->ResponcesArray.clear();
  for (const char* text : {"Вкусно.", "Долго ждали заказ, но потом всё было хорошо: и суп, и второе, и чай с пирогом. "
                                      "Придём ещё, если будет время."}) {
    auto review = std::make_shared<VelkorAPISvc_response>();
    review->setText(std::string(text));
    review->setTimestamp(1284465600.0);  // noon of 14.9.2010 (UTC)
    review->setRating(4);
    review->setAddress(std::string("Майская улица д. 73, второй этаж, вход со двора"));
    gSearchController->ResponcesArray.push_back(review);
  }
  gSearchController->IsThereMoreResponces = true;
  s().ResponsesTable->reloadData();
  window->layoutAll();
  PangoTextMetrics metrics;
  for (int r = 0; r < 2; ++r) {
    SCOPED_TRACE(r);
    auto* cell = dynamic_cast<ResponceTableCell*>(s().ResponsesTable->cellForRowAtIndexPath({0, r}));
    ASSERT_TRUE(cell);
    const float rowHeight = s().heightForRowAtIndexPath(*s().ResponsesTable, {0, r});
    const CGRect date = cell->Date->frame();
    EXPECT_FALSE(cell->Date->text().empty());
    EXPECT_TRUE(showsWhole(*cell->Date));
    EXPECT_LE(date.origin.y + metrics.lineHeight(cell->Date->font()), rowHeight - 1) << "cut by the row's bottom";
    EXPECT_LE(CGRectGetMaxX(date), s().ResponsesTable->bounds().size.width);
    ASSERT_FALSE(cell->Address->isHidden());
    EXPECT_TRUE(showsWhole(*cell->Address));
    EXPECT_TRUE(CGRectIsEmpty(CGRectIntersection(cell->Address->frame(), date))) << "the office line runs under the date";
  }
}

// A chosen file that is no picture (a text named .jpg, an empty file) is said so in an alert; the
// chooser stays for another choice and nothing is sent.
TEST_F(TabletReadingTest, AChosenFileThatIsNoPictureIsSaidSo) {
  TempDir album;
  ASSERT_TRUE(writeFileAtomic(album.file("заметка.jpg"), "это не картинка\n"));
  ASSERT_TRUE(writeFileAtomic(album.file("пусто.png"), ""));
  UIImagePickerController::setLibraryFolder(album.path());
  openAlbum();
  ASSERT_TRUE(s().ImagePicker);
  ASSERT_EQ(s().ImagePicker->files().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(s().ImagePicker->files()[i]);
    alerts.clear();
    gServerController->AddPhotoRequest.reset();
    EXPECT_FALSE(s().ImagePicker->pickFile(i));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.back(), "Не удалось прочитать изображение. Выберите другую фотографию.");
    EXPECT_TRUE(s().popoverPhotoAdd->isPopoverVisible());
    EXPECT_FALSE(gServerController->AddPhotoRequest);
    dismissAlerts();
  }
  UIImagePickerController::setLibraryFolder("");
}
