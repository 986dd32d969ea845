// The tablet's search, firm card, bookmarks popover and route planning on the synthetic town,
// driven through the window: bars typed into, rows tapped, popovers dismissed by a tap outside.

#include "TabletFixture.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <regex>
#include <thread>

#include "addition/API/APIGetRequest.h"
#include "addition/API/APITypes.h"
#include "addition/API/ServerController.h"
#include "addition/API/VelkorAPISvc.h"
#include "citykit/HttpServer.h"
#include "platform/base/ServiceAddresses.h"
#include "platform/net/URLConnection.h"
#include "support/CityWriter.h"
#include "support/FailedPing.h"
#include "support/NoServices.h"
#include "platform/ui/PopoverView.h"
#include "ui_phone/PhotoTableCell.h"
#include "search/Bookmark.h"
#include "transport/PathFinding.h"
#include "transport/TransportController.h"

using namespace platform;

namespace {

class TabletPanelsTest : public TabletTest {
 protected:
  void SetUp() override {
    TabletTest::SetUp();
    openTown();
  }

  // A word of the first firm's name that finds it.
  std::string firmWord() {
    const std::string& name = town().firms.front().name;
    return name.substr(0, name.find(' '));
  }

  // Firm results for the first firm's word, listed in the search table.
  void searchFirms() {
    search(*s().WhatSearch, firmWord());
    settle();
    ASSERT_TRUE(gSearchController->ShowSearchResult);
    ASSERT_FALSE(gSearchController->SearchDoneList.empty());
  }

  // Favourite firms made from the first `n` firms of the town.
  void addFavourites(size_t n) {
    for (size_t i = 0; i < n && i < town().firms.size(); ++i) {
      SearchItem item;
      item.Type = "f";
      item.idnum = Value(static_cast<int>(town().firms[i].id));
      item.Name = town().firms[i].name;
      gBookmarkController->AddFavorite(item);
    }
  }

  // A tap well away from every popover: the top one goes, as the person dismissed it.
  void tapOutside() {
    window->tap(CGPointMake(1000, 740));
    window->layoutAll();
  }

  CheckPointItemPtr stopPoint(const citykit::SynthStop& st) {
    auto p = std::make_shared<CheckPointItem>();
    p->type = CheckPointItem::kStop;
    p->Name = st.name;
    p->x = static_cast<float>(st.p.x);
    p->y = static_cast<float>(st.p.y);
    return p;
  }

  // Two stops of the town's first bus route, its first and its last.
  std::pair<CheckPointItemPtr, CheckPointItemPtr> busEnds() {
    for (const auto& r : town().routes) {
      if (r.type != citykit::kStopBus || r.stops.size() < 4) continue;
      CheckPointItemPtr a, b;
      for (const auto& st : town().stops) {
        if (st.id == r.stops.front()) a = stopPoint(st);
        if (st.id == r.stops.back()) b = stopPoint(st);
      }
      if (a && b) return {a, b};
    }
    ADD_FAILURE() << "the town has no bus route";
    return {};
  }

  // The first text that finds at least one stop and one house.
  std::string textFindingAStopAndAHouse() {
    for (const auto& st : town().stops)
      for (const auto& word : {st.name, st.name.substr(0, st.name.find(' '))})
        if (!gSearchClass->get_busstop(word).empty() && !gSearchClass->get_adress_only_house(word).empty()) return word;
    return {};
  }

  // Route planning open with the planner loaded.
  void openPlanner() {
    s().ChangeSearchControl->setselectedSegmentIndex(2);
    settle(0.6);
    ASSERT_TRUE(gTransportController->pathFinding->IsLoaded());
  }
};

}  // namespace

TEST_F(TabletPanelsTest, TheWhereBarSearchesAddressesFromThreeLetters) {
  const std::string& street = town().streets.front().name;
  // Two letters (four bytes) in the where bar alone: nothing.
  search(*s().WhereSearch, "ул");
  EXPECT_FALSE(s().LastSearchByAdress);
  EXPECT_TRUE(gMapController->AdressArray.empty());

  search(*s().WhereSearch, street);
  ASSERT_TRUE(s().LastSearchByAdress);
  ASSERT_FALSE(gMapController->AdressArray.empty()) << street;
  const int n = s().SearchTable->numberOfRowsInSection(0);
  ASSERT_EQ(n, static_cast<int>(gMapController->AdressArray.size()));
  auto cell = s().SearchTable->dataSource()->cellForRowAtIndexPath(*s().SearchTable, {0, 0});
  EXPECT_EQ(cell->reuseIdentifier(), "SearchAdress");
  EXPECT_EQ(cell->accessoryType(), UITableViewCellAccessoryNone);
  EXPECT_EQ(cell->text(), gMapController->AdressArray.front()->Name);

  // An address row shows the place on the map with its bubble.
  ASSERT_TRUE(s().SearchTable->userSelectRow(NSIndexPath::indexPathForRow(0, 0)));
  settle();
  EXPECT_EQ(gMapController->CurrentAddress, gMapController->AdressArray.front());
  EXPECT_EQ(s().MapInfoView->alpha(), 1);

  // A firm search in both bars lists firms again, with disclosure indicators.
  typeInto(*s().WhereSearch, "");
  searchFirms();
  EXPECT_FALSE(s().LastSearchByAdress);
  auto firm = s().SearchTable->dataSource()->cellForRowAtIndexPath(*s().SearchTable, {0, 0});
  EXPECT_EQ(firm->reuseIdentifier(), "SearchCell");
  EXPECT_EQ(firm->accessoryType(), UITableViewCellAccessoryDisclosureIndicator);
}

// Another program holds the city file past a statement's wait: a firm search in the what bar, an
// address search in the where bar and the firms asked for from an address's bubble say so, and the
// list keeps the addresses it showed (it does not turn to firms that were never read); once the
// program is done the firm search lists them.
TEST_F(TabletPanelsTest, ASearchWhileAnotherProgramWritesTheCityKeepsTheListAndSaysWhy) {
  const std::string& street = town().streets.front().name;
  search(*s().WhereSearch, street);
  settle();
  ASSERT_TRUE(s().LastSearchByAdress);
  UITableView& table = *s().SearchTable;
  const std::vector<std::string> addresses = rows(table);
  ASSERT_GT(addresses.size(), 1u);
  // One of them on the map, its bubble's button asking for the firms there.
  ASSERT_TRUE(table.userSelectRow(NSIndexPath::indexPathForRow(0, 0)));
  settle();
  ASSERT_TRUE(gMapController->CurrentAddress);
  const std::vector<std::string> told{
      "Файл города сейчас записывает другая программа. Попробуйте ещё раз, когда она закончит."};
  auto shown = [] {
    std::vector<std::string> out;
    for (const auto& a : AlertView::visibleAlerts()) out.push_back(a->message());
    return out;
  };

  testsupport::CityWriter writer(docs.file("town.db3"),
                                 "BEGIN EXCLUSIVE; INSERT INTO db_interval_type VALUES (9, 'перерыв');");
  ASSERT_TRUE(writer.started());
  const std::function<void()> asks[] = {[&] { search(*s().WhatSearch, "кафе"); },
                                         [&] { search(*s().WhereSearch, "кафе"); },
                                         [&] { s().ShowDetail(nullptr); }};
  for (const auto& ask : asks) {
    ask();
    settle();
    EXPECT_EQ(shown(), told);
    EXPECT_TRUE(s().LastSearchByAdress);
    EXPECT_EQ(rows(table), addresses);
    dismissAlerts();
  }

  ASSERT_TRUE(writer.finish());
  typeInto(*s().WhereSearch, "");
  search(*s().WhatSearch, "кафе");
  settle();
  EXPECT_TRUE(shown().empty());
  EXPECT_FALSE(s().LastSearchByAdress);
  const SQRow page = gSearchClass->what_where("кафе", "", 0);
  const Value::Array& cafes = platform::lookup(page, "res").array();
  ASSERT_FALSE(cafes.empty());
  ASSERT_FALSE(rows(table).empty());
  EXPECT_EQ(rows(table).front(), cafes.front()["name"].asText());
}

TEST_F(TabletPanelsTest, TheCardPointsLeftAtItsRowOrUpAtTheBookmarksWithTheWayBack) {
  searchFirms();
  ASSERT_TRUE(s().SearchTable->userSelectRow(NSIndexPath::indexPathForRow(0, 0)));
  settle();
  ASSERT_TRUE(s().FirmInfoPopover->isPopoverVisible());
  EXPECT_EQ(s().FirmInfoPopover->arrowDirection(), UIPopoverArrowDirectionLeft);
  EXPECT_EQ(s().FirmInfoPopover->popoverContentSize().height, 420);
  EXPECT_TRUE(s().FirmInfoTopView->isHidden());
  EXPECT_EQ(s().FirmInfoMainView->frame().origin.y, 0);
  UITableViewCell* row = s().SearchTable->cellForRowAtIndexPath({0, 0});
  ASSERT_TRUE(row);
  EXPECT_EQ(s().FirmInfoPopover->anchorRect(), row->contentView()->convertRectToView(row->contentView()->bounds(), nullptr));
  EXPECT_EQ(s().NameLabel->text(), gSearchController->SearchDoneList.front()->Name);
  EXPECT_GT(s().InformationTable->numberOfSections(), 0);

  // Dismissed by the person: the row is deselected and the card's table no longer scrolls to the top.
  tapOutside();
  EXPECT_FALSE(s().FirmInfoPopover->isPopoverVisible());
  EXPECT_FALSE(s().SearchTable->indexPathForSelectedRow());
  EXPECT_FALSE(s().InformationTable->scrollsToTop());

  // From a favourite in the bookmarks popover: up at the popover's rectangle, 464 high, with the back
  // button; the bookmarks popover goes once the card is up.
  addFavourites(1);
  s().searchBarBookmarkButtonClicked(*s().WhatSearch);
  ASSERT_TRUE(s().BookmarksPopover->isPopoverVisible());
  const CGRect rect = s().BookmarksPopoverRect;
  const CGRect bar = s().WhatSearch->convertRectToView(s().WhatSearch->bounds(), s().view());
  EXPECT_EQ(rect, CGRectMake(bar.origin.x + bar.size.width / 2 - 25, bar.origin.y - 10, bar.size.width, bar.size.height));
  ASSERT_EQ(s().BookmarksTable->numberOfRowsInSection(0), 1);
  ASSERT_TRUE(s().BookmarksTable->userSelectRow(NSIndexPath::indexPathForRow(0, 0)));
  settle();
  ASSERT_TRUE(s().FirmInfoPopover->isPopoverVisible());
  EXPECT_FALSE(s().BookmarksPopover->isPopoverVisible());
  EXPECT_EQ(s().FirmInfoPopover->arrowDirection(), UIPopoverArrowDirectionUp);
  EXPECT_EQ(s().FirmInfoPopover->popoverContentSize().height, 464);
  EXPECT_FALSE(s().FirmInfoTopView->isHidden());
  EXPECT_EQ(s().FirmInfoMainView->frame().origin.y, 44);
  EXPECT_EQ(s().FirmInfoPopover->anchorRect(), s().view()->convertRectToView(rect, nullptr));
  EXPECT_EQ(gBookmarkController->mLastBookmark, gBookmarkController->mList.front());

  // Back: the bookmarks again at the same place, the card gone.
  s().FirmInfoBackClick(nullptr);
  EXPECT_TRUE(s().BookmarksPopover->isPopoverVisible());
  EXPECT_FALSE(s().FirmInfoPopover->isPopoverVisible());
  EXPECT_EQ(s().BookmarksPopoverRect, rect);
  EXPECT_TRUE(s().BookmarksTable->scrollsToTop());
  tapOutside();
  EXPECT_FALSE(s().BookmarksPopover->isPopoverVisible());
  EXPECT_FALSE(s().BookmarksTable->scrollsToTop());
}

TEST_F(TabletPanelsTest, ACardRowIsChosenOnlyWhileItActs) {
  searchFirms();
  ASSERT_TRUE(s().SearchTable->userSelectRow(NSIndexPath::indexPathForRow(0, 0)));
  settle();
  ASSERT_TRUE(s().FirmInfoPopover->isPopoverVisible());
  const SearchController& c = *gSearchController;
  ASSERT_FALSE(c.AddressArray.empty());
  ASSERT_FALSE(c.AddressArray.front()->Phones.empty());
  ASSERT_NE(c.AddressArray.front()->uuid, 0);
  ASSERT_NE(c.EmailSectionNum, -1);
  UITableView& card = *s().InformationTable;
  // A finger on the row, through the popover.
  const auto tapRow = [&](NSIndexPath p) {
    card.scrollToRowAtIndexPath(p, UITableViewScrollPositionTop, false);
    window->layoutAll();
    const CGRect r = card.rectForRowAtIndexPath(p);
    window->tap(card.convertPointToView(CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r)), nullptr));
    window->layoutAll();
  };

  // A phone: the alert, answered "Отмена"; the card stays, its row not chosen.
  tapRow({0, 1});
  ASSERT_EQ(AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(AlertView::visibleAlerts()[0]->buttons().front(), "Отмена");
  AlertView::visibleAlerts()[0]->clickButton(0);
  settle();
  EXPECT_TRUE(s().FirmInfoPopover->isPopoverVisible());
  EXPECT_FALSE(card.indexPathForSelectedRow());

  // An e-mail: the mail opens, the row is not left chosen.
  tapRow({c.EmailSectionNum, 0});
  settle();
  EXPECT_FALSE(card.indexPathForSelectedRow());

  // The address: the map and its bubble; "Назад в информацию" brings the card back with no row chosen.
  tapRow({0, 0});
  settle();
  EXPECT_FALSE(s().FirmInfoPopover->isPopoverVisible());
  ASSERT_EQ(s().MapInfoButton->currentTitle(), "Назад в информацию");
  tap(*s().MapInfoButton);
  settle();
  ASSERT_TRUE(s().FirmInfoPopover->isPopoverVisible());
  EXPECT_FALSE(card.indexPathForSelectedRow());
  for (UITableViewCell* cell : card.visibleCells()) EXPECT_FALSE(cell->isSelected()) << cell->text();
}

TEST_F(TabletPanelsTest, BookmarksMoveDeleteAndRenameAsThePhoneDoes) {
  addFavourites(5);
  s().ShowBookmarksPopover(CGRectMake(100, 100, 10, 10));
  auto indexes = [] {
    std::vector<int> out;
    for (const auto& b : gBookmarkController->mList) out.push_back(b->Index);
    return out;
  };
  ASSERT_EQ(indexes(), (std::vector<int>{4, 3, 2, 1, 0}));
  const BookmarkPtr first = gBookmarkController->mList[0];
  const std::string firstName = first->Name;

  tap(*s().BookmarkChangeButton);
  ASSERT_TRUE(s().BookmarksTable->isEditing());
  EXPECT_EQ(s().BookmarkChangeButton->currentTitle(), "Готово");
  EXPECT_EQ(s().BookmarkHelp->text(), "Организовать закладки");
  ASSERT_TRUE(s().BookmarksTable->userMoveRow(NSIndexPath::indexPathForRow(0, 0), NSIndexPath::indexPathForRow(2, 0)));
  EXPECT_EQ(gBookmarkController->mList[2], first);
  EXPECT_EQ(indexes(), (std::vector<int>{4, 3, 2, 1, 0}));
  ASSERT_TRUE(s().BookmarksTable->userDeleteRow(NSIndexPath::indexPathForRow(4, 0)));
  EXPECT_EQ(indexes(), (std::vector<int>{3, 2, 1, 0})) << "the numbers close up to count - 1 down to 0";
  ASSERT_TRUE(s().BookmarksTable->userDeleteRow(NSIndexPath::indexPathForRow(0, 0)));
  EXPECT_EQ(indexes(), (std::vector<int>{2, 1, 0}));

  // Renaming: a tap while editing opens the panel with the name; Cancel keeps it, Apply stores it.
  ASSERT_TRUE(s().BookmarksTable->userSelectRow(NSIndexPath::indexPathForRow(1, 0)));
  settle();
  EXPECT_EQ(s().BookmarksNameEditView->frame().origin.x, 0);
  EXPECT_EQ(s().BookmarksNameField->text(), first->Name);
  s().BookmarksNameField->setText("Аптека у дома");
  s().BookmarksNameCancel(nullptr);
  settle();
  EXPECT_EQ(s().BookmarksNameEditView->frame().origin.x, 360);
  EXPECT_EQ(first->Name, firstName);
  ASSERT_TRUE(s().BookmarksTable->userSelectRow(NSIndexPath::indexPathForRow(1, 0)));
  s().BookmarksNameField->setText("Аптека у дома");
  s().BookmarksNameApply(nullptr);
  EXPECT_EQ(first->Name, "Аптека у дома");
  EXPECT_FALSE(s().BookmarksTable->indexPathForSelectedRow());

  // The recent page ends editing and its button clears the page at once.
  gBookmarkController->AddLastSearch("аптека", Bookmark::kStopName);
  s().showBookmarksPage(1);
  EXPECT_FALSE(s().BookmarksTable->isEditing());
  EXPECT_EQ(s().BookmarkTitle->text(), "Последние");
  EXPECT_EQ(s().BookmarkChangeButton->currentTitle(), "Очистить");
  EXPECT_FALSE(gBookmarkController->mList.empty());
  tap(*s().BookmarkChangeButton);
  EXPECT_TRUE(gBookmarkController->mList.empty());
  EXPECT_TRUE(gBookmarkController->mLast.empty());
}

TEST_F(TabletPanelsTest, SeveralCandidatePointsOpenUnderTheBarAndCancellingRestoresIt) {
  openPlanner();
  const std::string both = textFindingAStopAndAHouse();
  ASSERT_FALSE(both.empty()) << "the town needs a text finding a stop and a house";
  TransportController& t = *gTransportController;
  t.SecondPointItem = stopPoint(town().stops.front());
  s().SecondPoint->setText(TransportController::PointText(t.SecondPointItem));

  search(*s().SecondPoint, both);
  ASSERT_TRUE(s().CheckPointsPopover->isPopoverVisible());
  EXPECT_EQ(s().CheckPointsPopover->arrowDirection(), UIPopoverArrowDirectionUp);
  EXPECT_EQ(s().CheckPointsPopover->anchorRect(), s().SecondPoint->convertRectToView(s().SecondPoint->bounds(), nullptr));
  const auto shown = rows(*s().CheckPointTable);
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown.front().rfind("Остановка: ", 0), 0u) << "stops first";
  EXPECT_EQ(shown.back().rfind("Адрес: ", 0), 0u);
  EXPECT_TRUE(s().CheckPointTable->scrollsToTop());

  // The person taps outside: the bar shows its point again.
  tapOutside();
  EXPECT_FALSE(s().CheckPointsPopover->isPopoverVisible());
  EXPECT_EQ(s().SecondPoint->text(), "Остановка: " + town().stops.front().name);
  EXPECT_FALSE(t.ChosenPointField);

  // Choosing the last candidate, a house.
  search(*s().SecondPoint, both);
  ASSERT_TRUE(s().CheckPointsPopover->isPopoverVisible());
  ASSERT_TRUE(s().CheckPointTable->userSelectRow(NSIndexPath::indexPathForRow(static_cast<int>(shown.size()) - 1, 0)));
  EXPECT_FALSE(s().CheckPointsPopover->isPopoverVisible());
  EXPECT_EQ(s().SecondPoint->text(), shown.back());
  EXPECT_EQ(t.SecondPointItem->type, CheckPointItem::kHouse);

  // Beginning to edit empties the bar but keeps its point; the person emptying it clears the point.
  typeInto(*s().SecondPoint, "");
  EXPECT_TRUE(t.SecondPointItem);
  window->sendText("д");
  window->sendKey(UIKey::Backspace);
  EXPECT_FALSE(t.SecondPointItem);
  // The other bar cannot begin while this one is edited.
  EXPECT_FALSE(s().searchBarShouldBeginEditing(*s().FirstPoint));
}

TEST_F(TabletPanelsTest, ThePlansRowsByCarOneRowByPublicTransportASectionPerItinerary) {
  openPlanner();
  auto [a, b] = busEnds();
  ASSERT_TRUE(a && b);
  TransportController& t = *gTransportController;
  t.FirstPointItem = a;
  t.SecondPointItem = b;

  // By car: one length row.
  s().PathFindingType->setselectedSegmentIndex(1);
  tap(*s().FindButton);
  EXPECT_FALSE(s().FindButton->isEnabled());
  EXPECT_EQ(s().PleaseWaitLabel->text(), "Пожалуйста подождите, поиск...");
  EXPECT_EQ(s().FirstPoint->alpha(), 0.2);
  settle(TransportController::kPathSearchDelay + 0.35);
  ASSERT_TRUE(alerts.empty()) << alerts.front();
  EXPECT_TRUE(s().FindButton->isEnabled());
  EXPECT_TRUE(s().PleaseWaitLabel->isHidden());
  const auto car = rows(*s().BusSearchResultTable);
  ASSERT_EQ(car.size(), 1u);
  EXPECT_TRUE(std::regex_match(car[0], std::regex("Длина пути: [0-9]+\\.[0-9]{2} км"))) << car[0];

  // Another kind of journey empties what the map drew and the rows.
  s().PathFindingType->setselectedSegmentIndex(0);
  EXPECT_TRUE(gMapView->paths.empty());
  EXPECT_TRUE(rows(*s().BusSearchResultTable).empty());

  // By public transport, with the panel hidden: it comes back with the rows.
  tap(*s().HideButton);
  ASSERT_TRUE(s().ShowOrHide);
  s().FindPath(nullptr);
  settle(TransportController::kPathSearchDelay + 0.35);
  ASSERT_TRUE(alerts.empty()) << alerts.front();
  EXPECT_FALSE(s().ShowOrHide);
  const int sections = s().BusSearchResultTable->numberOfSections();
  ASSERT_GE(sections, 1);
  int itineraries = 0;
  for (int k = 0; k < t.pathFinding->path_count; ++k) itineraries += t.pathFinding->path[static_cast<size_t>(k)].leg_no == 0;
  EXPECT_EQ(sections, itineraries);
  for (int sec = 0; sec < sections; ++sec) {
    EXPECT_EQ(s().titleForHeaderInSection(*s().BusSearchResultTable, sec), "Вариант пути");
    EXPECT_EQ(s().BusSearchResultTable->dataSource()->cellForRowAtIndexPath(*s().BusSearchResultTable, {sec, 0})->text(),
              "Показать на карте");
  }
}

TEST_F(TabletPanelsTest, AReviewIsWrittenOverTheFadedListAndSentFromSeventyLetters) {
  searchFirms();
  ASSERT_TRUE(s().SearchTable->userSelectRow(NSIndexPath::indexPathForRow(0, 0)));
  settle();
  s().SearchViewShowResponcesClick(nullptr);
  settle();
  ASSERT_EQ(s().modalViewController(), s().ResponsesAddController.get());
  EXPECT_EQ(s().ResponsesAddController->modalPresentationStyle(), UIModalPresentationFormSheet);
  EXPECT_EQ(s().ResponsesTable->numberOfRowsInSection(0), 1) << "the load row while the first page comes";

  // Without a login: an alert, the list stays.
  s().WriteResponse(nullptr);
  EXPECT_EQ(alerts.back(), "Вы не можете добавлять отзывы, т.к. не указали свой логин и пароль в Настройках");
  EXPECT_FALSE(s().inReviewEntry());
  dismissAlerts();

  app->APILogin = "user@example.org";
  app->APIPass = "секрет";
  s().WriteResponse(nullptr);
  EXPECT_TRUE(s().inReviewEntry());
  EXPECT_EQ(s().StarRating, 5);
  EXPECT_EQ(s().ResponceAddButton->currentTitle(), "Отправить");
  EXPECT_EQ(s().ResponceCancelButton->currentTitle(), "Отмена");
  EXPECT_TRUE(s().ResponceTextView->isFirstResponder());
  EXPECT_EQ(s().ResponceTextView->frame(), CGRectMake(0, 74, 540, 350));
  s().StarButton3->sendActionsForControlEvents(UIControlEventTouchUpInside);
  EXPECT_EQ(s().StarRating, 3);

  // Letters, not bytes: 69 Cyrillic letters are refused, 70 are sent and the list fades back in.
  std::string text;
  for (int i = 0; i < 69; ++i) text += "ж";
  s().ResponceTextView->setText(text);
  gServerController->AddResponseRequest.reset();
  s().WriteResponse(nullptr);
  EXPECT_EQ(alerts.back(), "Ваш отзыв слишком короткий. Напишите еще");
  EXPECT_FALSE(gServerController->AddResponseRequest);
  dismissAlerts();
  s().ResponceTextView->setText(text + "ж");
  s().WriteResponse(nullptr);
  ASSERT_TRUE(gServerController->AddResponseRequest);
  EXPECT_EQ(gServerController->AddResponseRequest->firm_id().value_or(0),
            gSearchController->CurrentSearchItem->idnum.asInt());
  EXPECT_EQ(s().ResponceTextView->text(), "") << "sent, it left the field";
  settle();
  EXPECT_FALSE(s().inReviewEntry());
  EXPECT_EQ(s().ResponceAddButton->currentTitle(), "Добавить");
  EXPECT_EQ(s().ResponceTextView->frame(), CGRectMake(0, 74, 540, 546));

  // Out of entry mode "Закрыть" closes the sheet.
  s().HideResponcesAdd(nullptr);
  settle();
  EXPECT_FALSE(s().modalViewController());
}

TEST_F(TabletPanelsTest, PhotosTwoARowInTheirSheetAndAPictureOnlyWithALogin) {
  searchFirms();
  ASSERT_TRUE(s().SearchTable->userSelectRow(NSIndexPath::indexPathForRow(0, 0)));
  settle();
  s().SearchViewShowPhotosClick(nullptr);
  settle();
  ASSERT_EQ(s().modalViewController(), s().PhotosController.get());
  EXPECT_TRUE(s().PhotoViewer->view()->isHidden());

  // Three photos with their previews: two rows of 221 points, the second row's right place empty.
  gSearchController->PhotosArray.clear();
  for (int i = 0; i < 3; ++i) {
    auto photo = std::make_shared<VelkorAPISvc_firmPhoto>();
    photo->previewImage = std::make_shared<Image>(4, 3);
    gSearchController->PhotosArray.push_back(photo);
  }
  s().reloadPhotosTable();
  ASSERT_EQ(s().PhotosTable->numberOfRowsInSection(0), 2);
  EXPECT_EQ(s().heightForRowAtIndexPath(*s().PhotosTable, {0, 1}), 221);
  auto second = std::dynamic_pointer_cast<PhotoTableCell>(s().PhotosTable->dataSource()->cellForRowAtIndexPath(*s().PhotosTable, {0, 1}));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Buttons[0]->tag(), 2);
  EXPECT_EQ(second->Buttons[0]->frame(), CGRectMake(5, 5, 262, 211));
  EXPECT_TRUE(second->Buttons[1]->isHidden());

  // A thumbnail opens the viewer inside the sheet on that photo.
  second->Buttons[0]->sendActionsForControlEvents(UIControlEventTouchUpInside);
  EXPECT_FALSE(s().PhotoViewer->view()->isHidden());
  EXPECT_EQ(s().PhotoViewer->Attach, gSearchController->PhotosArray[2]);
  s().PhotoViewer->backToAlbum(nullptr);
  EXPECT_TRUE(s().PhotoViewer->view()->isHidden());

  // Adding a picture needs a login; with one the choice slides up, and no camera is said so.
  s().WritePhoto(nullptr);
  EXPECT_EQ(alerts.back(), "Вы не можете добавлять фото, т.к. не указали свой логин и пароль в Настройках");
  dismissAlerts();
  app->APILogin = "user@example.org";
  app->APIPass = "секрет";
  s().WritePhoto(nullptr);
  EXPECT_EQ(s().SelectionView->frame(), CGRectMake(0, 0, 540, 620));
  UIImagePickerController::setCameraAvailable(false);
  s().SelectButtonClick(s().PhotoCreateSnapshotButton.get());
  EXPECT_EQ(s().SelectionView->frame(), CGRectMake(0, 620, 540, 620));
  EXPECT_EQ(alerts.back(), "Камера не найдена");
  dismissAlerts();
  // From the album: the picker in a popover by the add button; a picked picture is sent as it is.
  s().WritePhoto(nullptr);
  s().SelectButtonClick(s().PhotoAddFromAlbumButton.get());
  ASSERT_TRUE(s().popoverPhotoAdd && s().popoverPhotoAdd->isPopoverVisible());
  EXPECT_EQ(s().ImagePicker->sourceType(), UIImagePickerControllerSourceTypePhotoLibrary);
  gServerController->AddPhotoRequest.reset();
  s().imagePickerControllerDidFinishPickingImage(*s().ImagePicker, UIImage::imageWithImage(Image(2, 2)));
  EXPECT_TRUE(gServerController->AddPhotoRequest);
  EXPECT_FALSE(s().popoverPhotoAdd->isPopoverVisible());
  s().HidePhotos(nullptr);
  settle();
  EXPECT_FALSE(s().modalViewController());
}

// A preview that will not come, whether what is served for it is no picture or its fetch fails,
// leaves its place empty without a spinner turning for good.
TEST_F(TabletPanelsTest, APreviewThatWillNotComeLeavesItsPlaceWithoutTheSpinner) {
  citykit::HttpServer pictures(
      [](const citykit::HttpRequest&) {
        citykit::HttpReply reply;
        reply.headers.emplace_back("Content-Type", "image/png");
        reply.body = "GIF89a это не картинка";
        return reply;
      },
      0, 50);
  ASSERT_TRUE(pictures.start());
  searchFirms();
  ASSERT_TRUE(s().SearchTable->userSelectRow(NSIndexPath::indexPathForRow(0, 0)));
  settle();
  s().SearchViewShowPhotosClick(nullptr);
  settle();
  gSearchController->LeavePhotos();  // the service's own list is not waited for
  gSearchController->PhotosArray.clear();
  for (const std::string& address : {pictures.baseURL() + "/1p.png", std::string("http://127.0.0.1:1/2p.png")}) {
    auto photo = std::make_shared<VelkorAPISvc_firmPhoto>();
    photo->setPreview(address);
    gSearchController->PhotosArray.push_back(photo);
  }
  s().reloadPhotosTable();
  auto cell = std::dynamic_pointer_cast<PhotoTableCell>(s().PhotosTable->dataSource()->cellForRowAtIndexPath(*s().PhotosTable, {0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->Spinners[0]->isAnimating() && cell->Spinners[1]->isAnimating()) << "while the previews are on their way";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (APIGetRequest::liveRequests() > 0 && std::chrono::steady_clock::now() < until) {
    settle(0.02);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  settle();
  cell = std::dynamic_pointer_cast<PhotoTableCell>(s().PhotosTable->dataSource()->cellForRowAtIndexPath(*s().PhotosTable, {0, 0}));
  ASSERT_TRUE(cell);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "no picture" : "the fetch failed");
    EXPECT_FALSE(cell->Spinners[i]->isAnimating());
    EXPECT_FALSE(cell->Buttons[i]->currentBackgroundImage());
    EXPECT_FALSE(cell->Buttons[i]->isHidden()) << "the place still opens the viewer";
  }
  s().HidePhotos(nullptr);
  settle();
}

// A sheet's list is asked for while the sheet is up: closed, its request no longer waits, so no
// failure of it or of the handshake before it comes up over the card, however the ping fails. Over
// the sheet still up the failure is told.
TEST_F(TabletPanelsTest, ClosingTheReviewsOrPhotosSheetGivesUpItsList) {
  std::mutex mutex;
  citykit::HttpReply pingAnswer;
  citykit::HttpServer api(
      [&](const citykit::HttpRequest&) {
        std::lock_guard lock(mutex);
        return pingAnswer;
      },
      0, 200);
  ASSERT_TRUE(api.start());
  ServiceAddresses addresses = testsupport::noServices();
  addresses.apiServer = api.baseURL();
  setServiceAddresses(addresses);
  // The virtual clock moves while the service answers in real time.
  auto handshakeEnded = [&] {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto ended = [] {
      return URLConnection::activeCount() == 0 && !gServerController->pingRequest && !gServerController->RsaRequest;
    };
    while (!ended() && std::chrono::steady_clock::now() < until) {
      settle(0.02);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return ended();
  };
  ASSERT_TRUE(handshakeEnded()) << "the registration at start-up";
  // The binding takes the service's address when it is made.
  gServerController->service = VelkorAPISvc::VelkorAPISoapBinding();
  gServerController->TimeZoneOk = false;  // the clock offset unknown, as before a first ping
  dismissAlerts();

  using Sheet = void (velkorViewController_iPad::*)(UIControl*);
  struct Case {
    const char* name;
    Sheet open, close;
    std::function<bool()> pending;
  } cases[] = {
      {"reviews", &velkorViewController_iPad::SearchViewShowResponcesClick, &velkorViewController_iPad::HideResponcesAdd,
       [] { return gServerController->FirmRequest != nullptr; }},
      {"photos", &velkorViewController_iPad::SearchViewShowPhotosClick, &velkorViewController_iPad::HidePhotos,
       [] { return gServerController->PhotosRequest != nullptr; }},
  };
  searchFirms();
  const double timeout = gServerController->service->defaultTimeout;
  for (const auto& failure : testsupport::failedPings()) {
    SCOPED_TRACE(failure.name);
    {
      std::lock_guard lock(mutex);
      pingAnswer = failure.reply;
    }
    gServerController->service->defaultTimeout = failure.clientTimeout > 0 ? failure.clientTimeout : timeout;
    for (const Case& c : cases) {
      for (const bool closed : {true, false}) {
        SCOPED_TRACE(std::string(c.name) + (closed ? " closed" : " up"));
        ASSERT_TRUE(s().SearchTable->userSelectRow(NSIndexPath::indexPathForRow(0, 0)));
        settle();
        // Closed before the ping is answered: the clock does not move in between.
        (s().*c.open)(nullptr);
        ASSERT_TRUE(s().modalViewController());
        ASSERT_TRUE(c.pending());
        ASSERT_TRUE(gServerController->pingRequest);
        if (closed) {
          (s().*c.close)(nullptr);
          settle();
          EXPECT_FALSE(s().modalViewController());
          EXPECT_FALSE(c.pending());
          EXPECT_FALSE(gSearchController->ResponcesLoading || gSearchController->PhotosLoading);
        }
        alerts.clear();
        ASSERT_TRUE(handshakeEnded());
        settle(0.5);
        EXPECT_FALSE(gServerController->TimeZoneOk) << "the ping failed";
        if (closed) {
          EXPECT_TRUE(alerts.empty()) << "an alert over the card: " << alerts.front();
        } else {
          EXPECT_EQ(alerts, std::vector<std::string>{failure.alert});
          EXPECT_FALSE(gSearchController->ResponcesLoading || gSearchController->PhotosLoading);
          dismissAlerts();
          (s().*c.close)(nullptr);
          settle();
        }
        dismissAlerts();
      }
    }
  }
  gServerController->service->defaultTimeout = timeout;
  setServiceAddresses(testsupport::noServices());
}

TEST_F(TabletPanelsTest, ARoutesStopsInThreeSectionsAndAChosenStopRecorded) {
  s().ChangeSearchControl->setselectedSegmentIndex(1);
  const auto& route = town().routes.front();
  s().BusSPSSegmentControl->setselectedSegmentIndex(1);
  EXPECT_EQ(s().BusWhatSearch->placeholder(), "Введите номер маршрута");
  EXPECT_EQ(s().BusWhatSearch->keyboardType(), UIKeyboardTypeNumbersAndPunctuation);
  search(*s().BusWhatSearch, route.name);
  ASSERT_FALSE(gTransportController->SearchDoneList.empty()) << route.name;
  EXPECT_EQ(s().titleForHeaderInSection(*s().BusSearchResultTable, 0), "Найденный транспорт:");

  // The detail button of a route lists its stops: the route's facts, then both directions.
  ASSERT_TRUE(s().BusSearchResultTable->userTapAccessory(NSIndexPath::indexPathForRow(0, 0)));
  ASSERT_TRUE(gTransportController->LastSearchByRouteNum);
  const auto shown = rows(*s().BusSearchResultTable);
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(shown[0], "# Информация");
  EXPECT_EQ(shown[1].rfind("маршрут № ", 0), 0u);
  EXPECT_EQ(shown[2].rfind("начальная: ", 0), 0u);
  EXPECT_EQ(shown[3].rfind("конечная: ", 0), 0u);
  EXPECT_EQ(shown[4], "# Прямой маршрут");

  // A stop of the forward direction is shown on the map.
  const SearchItemPtr stop = gTransportController->SearchDoneList.front();
  ASSERT_TRUE(s().BusSearchResultTable->userSelectRow(NSIndexPath::indexPathForRow(0, 1)));
  settle();
  EXPECT_EQ(gMapController->CurrentAddress, stop);

  // A stop chosen from a list of stops becomes the current item and is kept among the recent searches.
  s().BusSPSSegmentControl->setselectedSegmentIndex(0);
  search(*s().BusWhatSearch, stop->Name);
  ASSERT_FALSE(gTransportController->SearchDoneList.empty()) << stop->Name;
  const SearchItemPtr found = gTransportController->SearchDoneList.front();
  ASSERT_TRUE(s().BusSearchResultTable->userSelectRow(NSIndexPath::indexPathForRow(0, 0)));
  EXPECT_EQ(gTransportController->CurrentSearchItem, found);
  bool recorded = false;
  for (const auto& [key, b] : gBookmarkController->mLast) recorded |= b->Name == found->Name && b->Type == Bookmark::kStop;
  EXPECT_TRUE(recorded);
}
