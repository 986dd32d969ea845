// The phone's map screen on the synthetic town: the address search and its result table, the back
// button, the bubble by the shown object's type, the two route ends, the camera screen's round trip,
// and the rule that fits a name into a label of a few lines.

#include <gtest/gtest.h>

#include "PhoneMapFixture.h"
#include "application/Application.h"
#include "platform/ui/UIImage.h"
#include "transport/TransportController.h"
#include "map/CameraController.h"
#include "ui_phone/CameraViewer.h"
#include "ui_phone/MapHostView.h"
#include "ui_phone/FontFitting.h"
#include "ui_phone/Bookmarks.h"
#include "ui_phone/Menu.h"

using platform::CGRectMake;

TEST(FontFittingTest, ShrinksByWidthAndByTheLinesItNeedsDownToTwelve) {
  struct Case {
    double w, h, W, H;
    int lines;
    int size;
  } cases[] = {
      {100, 25, 300, 44, 3, 21},   // fits one line: the base size
      {300, 25, 300, 44, 3, 21},   // exactly one line wide: no line rule
      {400, 25, 300, 44, 3, 17},   // two lines of 25 + 4 in 44: 21 / (54 / 44)
      {301, 25, 256, 46, 2, 17},   // two lines in the bubble
      {1200, 25, 300, 44, 3, 12},  // needs more lines than it has: 21 / (1200 / 900) = 15.75, then 79 / 44
      {5000, 25, 300, 44, 3, 12},  // far too long: never below 12
      {600, 25, 300, 44, 1, 12},   // one line twice too wide: 10.5, floored
      {450, 20, 300, 60, 1, 14},   // one line, 1.5 times too wide: 21 / 1.5
      {100, 25, 0, 44, 3, 12},     // a label without width
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " in " << c.W << "x" << c.H << " of " << c.lines);
    EXPECT_EQ(FontFitting::PointSize(c.w, c.h, c.W, c.H, c.lines), c.size);
  }
}

class MapScreenTest : public PhoneMapTest {
 protected:
  void SetUp() override {
    PhoneMapTest::SetUp();
    openTown();
  }

  // A house address of the town that the address search finds alone.
  std::string loneAddress() {
    for (const auto& a : town().addresses)
      if (a.house >= 0 && !a.text.empty() && gSearchClass->get_adress(a.text).size() == 1) return a.text;
    ADD_FAILURE() << "no address of the town is found alone";
    return {};
  }

  SearchItemPtr item(const std::string& type, const std::string& name, int uuid) {
    auto i = std::make_shared<SearchItem>();
    i->Type = type;
    i->Name = name;
    i->uuid = uuid;
    return i;
  }

  bool bubbleShown() { return map().MapInfoView->alpha() == 1 && map().MapInfoView->frame().origin.x == MapViewer::kBubbleX; }
  bool tableShown() { return map().AdressResult->frame() == MapViewer::kResultShown; }
};

TEST_F(MapScreenTest, TheMapSitsUnderTheBarsAndTheBubbleWaitsOffScreen) {
  EXPECT_EQ(map().MapView->frame(), MapViewer::kMapFrame);
  EXPECT_EQ(map().view()->subviews().front().get(), static_cast<platform::UIView*>(map().MapView.get())) << "behind every control";
  EXPECT_EQ(gMapView->frameY, 44);
  EXPECT_EQ(gMapView->frameHeight, 374);
  EXPECT_EQ(map().MapInfoView->frame().origin.x, MapViewer::kBubbleHiddenX);
  EXPECT_EQ(map().MapInfoView->alpha(), 0);
  EXPECT_EQ(map().AdressResult->frame(), MapViewer::kResultHidden);
  for (const auto& part : map().AdressSearch->subviews()) EXPECT_NE(part->className(), "UISearchBarBackground");
  EXPECT_FALSE(map().BusButton->isHidden()) << "the town has transport";
}

TEST_F(MapScreenTest, AnAddressSearchCountsLettersAndOpensTheListOrTheBubble) {
  const std::string lone = loneAddress();
  ASSERT_GT(gSearchClass->get_adress("Ком").size(), 1u) << "the fixture needs a prefix with several addresses";

  // Two Cyrillic letters are four bytes and still too short.
  searchAddress("Ко");
  EXPECT_TRUE(gMapController->AdressArray.empty());
  EXPECT_TRUE(alerts.empty());
  EXPECT_FALSE(tableShown());

  searchAddress("Ком");
  settle(0.5);
  ASSERT_TRUE(tableShown());
  EXPECT_EQ(map().BackToMenuButton->currentTitle(), "  Отмена");
  std::vector<std::string> names;
  for (const auto& a : gMapController->AdressArray) names.push_back(a->Name);
  EXPECT_EQ(rows(*map().AdressResult), names);
  for (const auto& n : names) EXPECT_NE(n.find("Ком"), std::string::npos) << n;
  EXPECT_FALSE(platform::UIView::firstResponder()) << "the keyboard went";

  // A row goes to the map with the bubble and closes the list.
  ASSERT_TRUE(map().AdressResult->userSelectRow(platform::NSIndexPath::indexPathForRow(1, 0)));
  settle(0.5);
  EXPECT_FALSE(tableShown());
  EXPECT_EQ(map().BackToMenuButton->currentTitle(), "  Меню");
  EXPECT_TRUE(bubbleShown());
  EXPECT_EQ(map().MapInfoLabel->text(), names[1]);
  EXPECT_EQ(gMapController->CurrentAddress->Name, names[1]);

  // Editing the search hides the bubble; a single hit goes straight to the map.
  tap(*map().AdressSearch->textField());
  settle();
  EXPECT_EQ(map().MapInfoView->alpha(), 0);
  searchAddress(lone);
  settle(0.5);
  EXPECT_FALSE(tableShown());
  EXPECT_TRUE(bubbleShown());
  EXPECT_EQ(map().MapInfoLabel->text(), lone);
  EXPECT_EQ(map().MapInfoButton->currentTitle(), "Фирмы по адресу");
}

TEST_F(MapScreenTest, BackClosesTheListFirstThenLeavesForTheMenu) {
  searchAddress("Ком");
  settle(0.5);
  ASSERT_TRUE(tableShown());
  tap(*map().BackToMenuButton);
  settle(0.5);
  EXPECT_FALSE(tableShown());
  EXPECT_EQ(map().BackToMenuButton->currentTitle(), "  Меню");
  EXPECT_EQ(root->currentView, gMapViewer);

  tap(*map().BackToMenuButton);
  settle();
  EXPECT_EQ(root->currentView, gMenu);
  EXPECT_EQ(map().AdressSearch->text(), "") << "leaving empties the search";
}

TEST_F(MapScreenTest, TheBubbleByTypeWithAndWithoutTransport) {
  struct Case {
    const char* type;
    bool transport, fromInfo;
    const char* title;
    bool ends;
  } cases[] = {
      {"street", true, false, "Фирмы на улице", false},
      {"route", true, false, "Информация о маршруте", false},
      {"bus", true, false, "Проходящий транспорт", true},
      {"house", true, false, "Фирмы по адресу", true},
      {"house", true, true, "Назад в информацию", true},
      {"f", true, false, "Фирмы по адресу", true},
      {"bus", false, false, "Проходящий транспорт", false},
      {"house", false, false, "Фирмы по адресу", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << (c.transport ? " with" : " without") << " transport");
    app->CurrentCity->TransportExist = c.transport;
    gMapController->AddressFromInfo = c.fromInfo;
    map().PresentAddress(item(c.type, "x", 1));
    EXPECT_EQ(map().MapInfoButton->currentTitle(), c.title);
    for (platform::UIView* v : {static_cast<platform::UIView*>(map().FromButton.get()),
                                static_cast<platform::UIView*>(map().ToButton.get()),
                                static_cast<platform::UIView*>(map().Label1Info.get()),
                                static_cast<platform::UIView*>(map().Label2Info.get())})
      EXPECT_EQ(v->isHidden(), !c.ends);
    EXPECT_EQ(map().MapInfoView->frame().size.height, c.ends ? 126 : 97);
    EXPECT_EQ(map().BackImageInfo->frame(), CGRectMake(0, 0, 314, c.ends ? 126 : 97));
    EXPECT_EQ(map().BackImageInfo->image(), platform::UIImage::imageNamed(c.ends ? "InfoBack1.png" : "InfoBack2.png"));
  }

  // Without transport the bus button goes when the screen is shown again.
  app->CurrentCity->TransportExist = false;
  root->ShowView(gMenu, false);
  root->ShowView(gMapViewer, true);
  EXPECT_TRUE(map().BusButton->isHidden());
}

TEST_F(MapScreenTest, ALongNameShrinksTheBubbleTextButNotBelowTwelve) {
  map().ShowMapInfo("Ост. \"Рынок\"");
  EXPECT_EQ(map().MapInfoLabel->font().pointSize(), 21);
  std::string longName;
  for (int i = 0; i < 12; ++i) longName += "улица Розы Люксембург ";
  map().ShowMapInfo(longName);
  EXPECT_EQ(map().MapInfoLabel->font().pointSize(), 12);
  EXPECT_FALSE(map().MapInfoLabel->font().isBold());
}

TEST_F(MapScreenTest, FromAndToMakeTheShownObjectAnEndOfTheRoute) {
  const auto& stop = town().stops.front();
  const auto& house = town().houses.front();
  const std::string houseName = town().addresses[static_cast<size_t>(house.address)].text;

  // A house from the bubble becomes the start.
  gMapController->ShowAddress(item("house", houseName, static_cast<int>(house.id)));
  settle();
  ASSERT_TRUE(bubbleShown());
  tap(*map().FromButton);
  settle();
  TransportController& t = *gTransportController;
  ASSERT_TRUE(t.FirstPointItem);
  EXPECT_EQ(t.FirstPointItem->type, CheckPointItem::kHouse);
  EXPECT_EQ(t.FirstPointItem->guid, house.id);
  EXPECT_EQ(panel().FirstPoint->text(), "Адрес: " + houseName);
  EXPECT_EQ(panel().CurrentWindowState, 1);
  EXPECT_TRUE(panel().IsPathFindingEnabled);
  EXPECT_EQ(panel().BusRFRButton->currentTitle(), "Транспорт");
  EXPECT_FALSE(map().MapInfoView->alpha() == 1) << "the planner takes the place of the bubble";

  // A stop becomes the end, with its place.
  auto s = item("bus", stop.name, static_cast<int>(stop.markerId));
  s->x = static_cast<float>(stop.p.x);
  s->y = static_cast<float>(stop.p.y);
  gMapController->ShowAddress(s);
  settle();
  ASSERT_TRUE(bubbleShown());
  tap(*map().ToButton);
  ASSERT_TRUE(t.SecondPointItem);
  EXPECT_EQ(t.SecondPointItem->type, CheckPointItem::kStop);
  EXPECT_EQ(t.SecondPointItem->x, s->x);
  EXPECT_EQ(t.SecondPointItem->y, s->y);
  EXPECT_EQ(panel().SecondPoint->text(), "Остановка: " + stop.name);
  EXPECT_EQ(panel().FirstPoint->text(), "Адрес: " + houseName) << "the start stays";
}

TEST_F(MapScreenTest, TheCameraScreenRoundTripKeepsTheMapAsItWas) {
  const auto& house = town().houses.front();
  gMapController->ShowAddress(item("house", "дом", static_cast<int>(house.id)));
  tap(*map().CameraButton);
  ASSERT_TRUE(map().CameraButton->isSelected());
  map().AdressSearch->setText("Ком");
  settle();

  // What the camera controller does on a tap on a camera icon, then the camera screen's back.
  MapScreenCalls::current().ShowCameraScreen("Камера 1", {0, 0});
  settle();
  ASSERT_EQ(root->currentView, gCameraViewer);
  EXPECT_EQ(gCameraViewer->CameraBar->topItem()->title(), "Камера 1");
  EXPECT_TRUE(gCameraViewer->CameraProgressIndicator->isAnimating());
  gCameraViewer->HideCamera();
  settle();
  ASSERT_EQ(root->currentView, gMapViewer);
  EXPECT_FALSE(map().DontProcessHideFunction);
  EXPECT_TRUE(bubbleShown());
  EXPECT_TRUE(map().CameraButton->isSelected());
  EXPECT_TRUE(gCameraController->CanDrawCameras);
  EXPECT_EQ(map().AdressSearch->text(), "Ком");
  EXPECT_TRUE(gMapController->CurrentAddress);

  // An ordinary departure clears it all.
  tap(*map().BackToMenuButton);
  settle();
  ASSERT_EQ(root->currentView, gMenu);
  EXPECT_EQ(map().MapInfoView->alpha(), 0);
  EXPECT_FALSE(map().CameraButton->isSelected());
  EXPECT_FALSE(gCameraController->CanDrawCameras);
  EXPECT_EQ(map().AdressSearch->text(), "");
}

TEST_F(MapScreenTest, TheDetailButtonOpensWhatTheTypeHas) {
  gSearchController->Screen = &searchScreen;
  const auto& stop = town().stops.front();
  const citykit::SynthRoute& route = town().routes.front();

  // A stop: the routes through it, in the transport panel.
  auto s = item("bus", stop.name, static_cast<int>(stop.markerId));
  s->idnum = platform::Value(stop.id);
  gMapController->ShowAddress(s);
  tap(*map().MapInfoButton);
  settle();
  auto listed = rows(*panel().BusSearchResultTable);
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed.front(), "# Проходящий транспорт:");
  EXPECT_EQ(listed.size(), 1 + gTransportController->SearchDoneList.size());
  EXPECT_EQ(panel().CurrentWindowState, 2);

  // A route: its stops both ways.
  auto r = item("route", route.name, 0);
  r->idnum = platform::Value(route.id);
  gMapController->ShowAddress(r);
  gTransportController->CurrentSearchItem = r;
  map().ShowDetail();
  listed = rows(*panel().BusSearchResultTable);
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed.front(), "# Информация");

  // A house: the firms at its address; a street: the firms on it.
  const citykit::SynthAddress* address = nullptr;
  std::vector<std::string> firms;
  for (const auto& f : town().firms)
    for (const auto& o : f.offices)
      if (!address && o.addressId) {
        for (const auto& a : town().addresses)
          if (a.id == o.addressId && a.house >= 0) address = &a;
      }
  ASSERT_TRUE(address);
  auto h = item("house", address->text, static_cast<int>(town().houses[static_cast<size_t>(address->house)].id));
  h->idnum = platform::Value(address->id);
  gMapController->ShowAddress(h);
  map().ShowDetail();
  EXPECT_FALSE(gSearchController->SearchDoneList.empty()) << "firms at " << address->text;
  EXPECT_EQ(searchScreen.where, "");

  const auto& street = town().streets.front();
  gMapController->ShowAddress(item("street", street.name, static_cast<int>(town().roads[static_cast<size_t>(street.roads.front())].id)));
  map().ShowDetail();
  EXPECT_EQ(searchScreen.where, street.name);
  EXPECT_EQ(searchScreen.what, "");
}

TEST_F(MapScreenTest, TheBookmarkButtonsOpenTheBookmarks) {
  tap(*map().AdressSearch->bookmarkButton());
  settle();
  EXPECT_EQ(root->currentView, gBookmarks);
  root->ShowView(gMapViewer, true);
  settle();
  tap(*map().BusButton);
  settle();
  tap(*panel().BookMarkButton2);
  settle();
  EXPECT_EQ(root->currentView, gBookmarks);
}

TEST_F(MapScreenTest, ATapOnAHouseOfTheMapOpensItsBubble) {
  // A house of its own (not of a complex) brought to the middle of the map by its address.
  const citykit::SynthAddress* address = nullptr;
  for (const auto& a : town().addresses)
    if (a.house >= 0 && town().houses[static_cast<size_t>(a.house)].goid == 0 &&
        gSearchClass->get_adress(a.text).size() == 1) {
      address = &a;
      break;
    }
  ASSERT_TRUE(address);
  const int house = static_cast<int>(town().houses[static_cast<size_t>(address->house)].id);
  searchAddress(address->text);
  settle();
  ASSERT_TRUE(bubbleShown());
  tap(*map().MapInfoView->subviews()[3]);  // the bubble's close button
  settle();
  ASSERT_EQ(map().MapInfoView->alpha(), 0);
  gMapController->CurrentAddress.reset();

  // The finger on the house, through the window (at the town's edge the map cannot centre it).
  const auto& centre = town().houses[static_cast<size_t>(address->house)].center;
  const float v = gMapView->CurrentZoomValueForLayer;
  const platform::CGPoint at = platform::CGPointMake(static_cast<float>(centre.x) * v - gMapView->pos.x,
                                                     static_cast<float>(centre.y) * v - gMapView->pos.y);
  ASSERT_TRUE(platform::CGRectContainsPoint(map().MapView->bounds(), at)) << "the house is on the screen";
  tapAt(map().MapView->convertPointToView(at, nullptr));
  settle();
  ASSERT_TRUE(gMapController->CurrentAddress) << "the tap reached the map";
  EXPECT_EQ(gMapController->CurrentAddress->uuid, house);
  EXPECT_TRUE(bubbleShown());
  EXPECT_FALSE(map().MapInfoLabel->text().empty());
}

TEST_F(MapScreenTest, TheGpsButtonFollowsAndShowsItsPressedPicture) {
  auto picture = [&] {
    auto shown = map().GpsButton->backgroundImageForState(platform::UIControlStateNormal);
    for (const char* name : {"Gps.png", "GpsPressed.png"})
      if (shown && shown->pixels().pixels == platform::UIImage::imageNamed(name)->pixels().pixels) return std::string(name);
    return std::string("?");
  };
  EXPECT_EQ(picture(), "Gps.png");
  tap(*map().GpsButton);
  EXPECT_EQ(gMapController->GpsState, 1);
  EXPECT_EQ(picture(), "GpsPressed.png");
  // Following ends as a pan of the map ends it.
  gMapController->SetGpsState(0);
  EXPECT_EQ(picture(), "Gps.png");
}
