// The tablet's tour as pictures, on the synthetic town: the options panel of a first start, the firm
// search with a card over the map, the bookmarks popover, the stop search, a public-transport plan
// drawn beside its rows (and its second itinerary), and the map alone with the panel away. Each frame
// is composed headless from the window; VELKOR_UI_SHOTS=DIR keeps them as PNG files for a person to
// look at. The checks stay light: the window's size, the map drawn right of the panel, and what the
// step is about.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "TabletFixture.h"
#include "platform/ui/TextMetrics.h"
#include "platform/window/HeadlessScreen.h"
#include "transport/PathFinding.h"
#include "transport/TransportController.h"

using namespace platform;

namespace {

class TabletTourTest : public TabletTest {
 protected:
  void SetUp() override {
    TabletTest::SetUp();
    // Pictures are measured with the fonts they are drawn in.
    font.reset();
    TextMetrics::setCurrent(nullptr);
  }
  void TearDown() override {
    screen.reset();
    TabletTest::TearDown();
  }

  Image shot(const std::string& name, float scale = 1) {
    settle(0.5);
    if (!screen || screen->scale() != scale) screen = HeadlessScreen::create(1024, 768, scale);
    if (!screen) return {};
    Image img = screen->frame(*window);
    EXPECT_EQ(img.width, static_cast<int>(1024 * scale));
    EXPECT_EQ(img.height, static_cast<int>(768 * scale));
    if (const char* dir = std::getenv("VELKOR_UI_SHOTS"); dir && *dir) img.writePNG(std::string(dir) + "/" + name + ".png");
    return img;
  }

  // Pixels near a colour inside a rectangle of the picture.
  static int count(const Image& img, int x0, int y0, int x1, int y1, int r, int g, int b, int tol = 16) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
        const uint8_t* p = img.pixel(x, y);
        n += std::abs(p[0] - r) < tol && std::abs(p[1] - g) < tol && std::abs(p[2] - b) < tol;
      }
    return n;
  }
  // How many sampled pixels of a rectangle differ from its first one: a flat area gives 0.
  static int varied(const Image& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    const uint8_t* first = img.pixel(x0, y0);
    for (int y = y0; y < y1; y += 5)
      for (int x = x0; x < x1; x += 5) n += std::memcmp(img.pixel(x, y), first, 3) != 0;
    return n;
  }

  std::unique_ptr<HeadlessScreen> screen;
};

CheckPointItemPtr stopPoint(const citykit::SynthStop& st) {
  auto p = std::make_shared<CheckPointItem>();
  p->type = CheckPointItem::kStop;
  p->Name = st.name;
  p->x = static_cast<float>(st.p.x);
  p->y = static_cast<float>(st.p.y);
  return p;
}

}  // namespace

TEST_F(TabletTourTest, EachModeBesideTheMap) {
  // A first start: the options panel over everything, on the city list.
  newApp(kDeviceTablet);
  startTablet();
  // What the list held after a load from the update server: one city installed, one not.
  {
    std::error_code ec;
    std::filesystem::copy_file(townFile(), joinPath(docs.path(), "town.db3"), std::filesystem::copy_options::overwrite_existing, ec);
    auto installed = std::make_shared<City>();
    installed->idnum = 1;
    installed->Name = town().name;
    installed->DBName = "town";
    installed->version = "2";
    auto other = std::make_shared<City>();
    other->idnum = 2;
    other->Name = "Заречье";
    other->DBName = "zarechye";
    app->DocPath = docs.path();
    app->CityArray = {installed, other};
    s().reloadCityTable();
  }
  Image img = shot("tablet-options");
  if (img.empty()) GTEST_SKIP() << "no GL here: no pictures";
  root.reset();

  openTown();
  const float top = 20 + 44;  // the status bar and the top bar

  // Firm search, a card over the map pointing at its row.
  const std::string& firm = town().firms.front().name;
  search(*s().WhatSearch, firm.substr(0, firm.find(' ')));
  settle();
  ASSERT_TRUE(s().SearchTable->userSelectRow(NSIndexPath::indexPathForRow(0, 0)));
  img = shot("tablet-search-card");
  EXPECT_GT(varied(img, 700, static_cast<int>(top) + 20, 1020, 760), 50) << "the map is drawn right of the panel";
  s().FirmInfoPopover->dismissPopoverAnimated(false);

  // The bookmarks popover with a favourite and the recent searches behind it.
  SearchItem item;
  item.Type = "f";
  item.idnum = Value(static_cast<int>(town().firms.front().id));
  item.Name = firm;
  gBookmarkController->AddFavorite(item);
  s().searchBarBookmarkButtonClicked(*s().WhatSearch);
  shot("tablet-bookmarks");
  s().BookmarksPopover->dismissPopoverAnimated(false);

  // The stops of a search, in mode 1.
  const std::string& stop = town().stops.front().name;
  s().ChangeSearchControl->setselectedSegmentIndex(1);
  search(*s().BusWhatSearch, stop.substr(0, stop.find(' ')));
  shot("tablet-stops");
  EXPECT_FALSE(gTransportController->SearchDoneList.empty());

  // A public-transport plan between the ends of the first bus route, drawn beside its rows.
  s().ChangeSearchControl->setselectedSegmentIndex(2);
  settle(0.6);
  // The ends of a route between which the planner finds more than one itinerary.
  CheckPointItemPtr a, b;
  PathFinding& planner = *gTransportController->pathFinding;
  for (const auto& r : town().routes) {
    if (r.stops.size() < 4) continue;
    CheckPointItemPtr from, to;
    for (const auto& st : town().stops) {
      if (st.id == r.stops.front()) from = stopPoint(st);
      if (st.id == r.stops.back()) to = stopPoint(st);
    }
    if (!from || !to || !planner.SearchRout(from->x, from->y, to->x, to->y)) continue;
    int itineraries = 0;
    for (int k = 0; k < planner.path_count; ++k) itineraries += planner.path[static_cast<size_t>(k)].leg_no == 0;
    if (itineraries >= 2) {
      a = from;
      b = to;
      break;
    }
  }
  ASSERT_TRUE(a && b) << "the town needs two stops with two itineraries between them";
  gTransportController->FirstPointItem = a;
  gTransportController->SecondPointItem = b;
  s().FirstPoint->setText(TransportController::PointText(a));
  s().SecondPoint->setText(TransportController::PointText(b));
  tap(*s().FindButton);
  settle(TransportController::kPathSearchDelay + 0.2);
  ASSERT_TRUE(alerts.empty()) << alerts.front();
  img = shot("tablet-route");
  // The colour itineraries are drawn in, over the map only.
  const int first = count(img, 320, static_cast<int>(top), 1024, 768, 12, 80, 234);
  EXPECT_GT(first, 50) << "the itinerary is drawn";
  EXPECT_EQ(count(img, 0, static_cast<int>(top), 310, 768, 12, 80, 234), 0) << "nothing of it under the panel";

  // A row of the second section draws the second itinerary.
  ASSERT_GE(s().BusSearchResultTable->numberOfSections(), 2);
  ASSERT_TRUE(s().BusSearchResultTable->userSelectRow(NSIndexPath::indexPathForRow(0, 1)));
  Image second = shot("tablet-route-second");
  int changed = 0;
  for (int y = static_cast<int>(top); y < 768; ++y)
    for (int x = 320; x < 1024; ++x) {
      const uint8_t *p = img.pixel(x, y), *q = second.pixel(x, y);
      const bool was = std::abs(p[0] - 12) < 16 && std::abs(p[1] - 80) < 16 && std::abs(p[2] - 234) < 16;
      const bool is = std::abs(q[0] - 12) < 16 && std::abs(q[1] - 80) < 16 && std::abs(q[2] - 234) < 16;
      changed += was != is;
    }
  EXPECT_GT(changed, 20) << "the second itinerary is drawn where the first was not";

  // The panel away: the map over the whole width; at scale 2 for a sharp picture.
  tap(*s().HideButton);
  img = shot("tablet-map", 2);
  EXPECT_GT(varied(img, 20, static_cast<int>(top * 2) + 120, 600, 1500), 50) << "the map fills the left too";
}

// A stop chosen in mode 1 stays chosen (nothing deselects it there): it must read on its selection,
// and the next list must not start with its row at that place chosen, or drawn as such.
TEST_F(TabletTourTest, AChosenStopReadsOnItsSelectionAndTheNextListStartsUnchosen) {
  openTown();
  UITableView& table = *s().BusSearchResultTable;
  const NSIndexPath first = NSIndexPath::indexPathForRow(0, 0);
  auto rowOnScreen = [&] {
    const CGRect r = table.rectForRowAtIndexPath(first);
    const CGPoint p = table.convertPointToView(r.origin, nullptr);
    return std::pair<int, int>{static_cast<int>(p.y), static_cast<int>(p.y + r.size.height) - 1};
  };
  const std::string& stop = town().stops.front().name;
  s().ChangeSearchControl->setselectedSegmentIndex(1);
  search(*s().BusWhatSearch, stop.substr(0, stop.find(' ')));
  ASSERT_GE(table.numberOfRowsInSection(0), 1);
  ASSERT_TRUE(table.userSelectRow(first));
  Image img = shot("tablet-chosen-stop");
  if (img.empty()) GTEST_SKIP() << "no GL here: no pictures";
  auto [y0, y1] = rowOnScreen();
  const int area = 200 * (y1 - y0);
  EXPECT_GT(count(img, 0, y0, 200, y1, 5, 112, 232, 24), area / 2) << "the chosen row is drawn in the selection's blue";
  EXPECT_GT(count(img, 0, y0, 200, y1, 255, 255, 255, 60), 40) << "its text reads over the blue";

  // The routes through the stop: a new list, whose first row is neither chosen nor blank.
  ASSERT_TRUE(table.userTapAccessory(first));
  ASSERT_GE(table.numberOfRowsInSection(0), 1);
  EXPECT_FALSE(table.indexPathForSelectedRow());
  img = shot("tablet-next-list");
  std::tie(y0, y1) = rowOnScreen();
  EXPECT_EQ(count(img, 0, y0, 200, y1, 5, 112, 232, 24), 0);
  EXPECT_GT(count(img, 0, y0, 200, y1, 0, 0, 0, 100), 40) << "the row's black text";
}
