// The map screen's tour as pictures: a house with its bubble, the address list, a road plan with its
// rows and on the map, a public-transport plan with its rows and on the map. Each frame is composed
// headless from the window; VELKOR_UI_SHOTS=DIR keeps them as PNG files for a person to look at.
// The checks stay light: the picture is the window's size and shows what the step is about.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "PhoneMapFixture.h"
#include "platform/ui/TextMetrics.h"
#include "platform/window/HeadlessScreen.h"
#include "transport/PathFinding.h"
#include "transport/TransportController.h"
#include "ui_phone/MapHostView.h"
#include "ui_shared/SegmentedControl.h"

using platform::NSIndexPath;

class MapScreenShotsTest : public PhoneMapTest {
 protected:
  void SetUp() override {
    PhoneMapTest::SetUp();
    // Pictures are measured with the fonts they are drawn in.
    platform::TextMetrics::setCurrent(nullptr);
    openTown();
  }

  // The window as it is drawn now, kept under `name` when shots are asked for.
  platform::Image shot(const std::string& name) {
    settle(0.5);
    if (!screen) {
      const auto b = window->bounds();
      screen = platform::HeadlessScreen::create(static_cast<int>(b.size.width), static_cast<int>(b.size.height));
    }
    if (!screen) return {};
    platform::Image img = screen->frame(*window);
    if (const char* dir = std::getenv("VELKOR_UI_SHOTS")) img.writePNG(std::string(dir) + "/" + name + ".png");
    return img;
  }

  // Dark pixels (every channel below 100) inside a rectangle of the window.
  static int dark(const platform::Image& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
        const uint8_t* p = img.pixel(x, y);
        n += p[0] < 100 && p[1] < 100 && p[2] < 100;
      }
    return n;
  }

  // Pixels near a colour inside a rectangle of the window.
  static int count(const platform::Image& img, int x0, int y0, int x1, int y1, int r, int g, int b, int tol = 16) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
        const uint8_t* p = img.pixel(x, y);
        n += std::abs(p[0] - r) < tol && std::abs(p[1] - g) < tol && std::abs(p[2] - b) < tol;
      }
    return n;
  }

  float top() const { return root->view()->frame().origin.y; }

  CheckPointItemPtr stopPoint(const citykit::SynthStop& s) {
    auto p = std::make_shared<CheckPointItem>();
    p->type = CheckPointItem::kStop;
    p->Name = s.name;
    p->x = static_cast<float>(s.p.x);
    p->y = static_cast<float>(s.p.y);
    return p;
  }

  void planBetweenFirstBusRouteEnds(int kind) {
    tap(*map().BusButton);
    settle();
    tap(*panel().BusRFRButton);
    settle(0.6);
    // The two ends of the longest bus route: far enough apart for a ride.
    double longest = 0;
    for (const auto& r : town().routes) {
      if (r.type != citykit::kStopBus) continue;
      const citykit::SynthStop *a = nullptr, *b = nullptr;
      for (const auto& s : town().stops) {
        if (s.id == r.stops.front()) a = &s;
        if (s.id == r.stops.back()) b = &s;
      }
      if (!a || !b || std::hypot(a->p.x - b->p.x, a->p.y - b->p.y) <= longest) continue;
      longest = std::hypot(a->p.x - b->p.x, a->p.y - b->p.y);
      gTransportController->FirstPointItem = stopPoint(*a);
      gTransportController->SecondPointItem = stopPoint(*b);
    }
    ASSERT_GT(longest, 0);
    panel().FirstPoint->setText(TransportController::PointText(gTransportController->FirstPointItem));
    panel().SecondPoint->setText(TransportController::PointText(gTransportController->SecondPointItem));
    if (kind != 0) panel().PathFindingType->setselectedSegmentIndex(kind);
    tap(*panel().FindButton);
    settle(TransportController::kPathSearchDelay);
    ASSERT_TRUE(alerts.empty());
    ASSERT_EQ(panel().CurrentWindowState, 2);
  }

  // A selected row as drawn: its blue strip behind the text, and the text itself in pixels that
  // stand out from it (light on the blue).
  static void expectReadableSelection(const platform::Image& img, platform::CGRect row, const std::string& what) {
    const int x0 = static_cast<int>(row.origin.x), y0 = static_cast<int>(row.origin.y);
    const int x1 = x0 + 200, y1 = y0 + static_cast<int>(row.size.height) - 1;
    const int area = (x1 - x0) * (y1 - y0);
    EXPECT_GT(count(img, x0, y0, x1, y1, 5, 112, 232, 24), area / 2) << what << ": the row is not drawn as chosen";
    EXPECT_GT(count(img, x0, y0, x1, y1, 255, 255, 255, 60), 40) << what << ": no text to read over the selection";
  }

  std::unique_ptr<platform::HeadlessScreen> screen;
};

TEST_F(MapScreenShotsTest, AHouseWithItsBubble) {
  // A long name, found alone, goes straight to the map (a house of its own, not of a complex).
  std::string name;
  for (const auto& a : town().addresses)
    if (a.house >= 0 && town().houses[static_cast<size_t>(a.house)].goid == 0 && a.text.size() > 30 &&
        gSearchClass->get_adress(a.text).size() == 1) {
      name = a.text;
      break;
    }
  ASSERT_FALSE(name.empty());
  searchAddress(name);
  ASSERT_EQ(map().MapInfoLabel->text(), name);
  const auto img = shot("phone-map-house");
  if (img.empty()) GTEST_SKIP() << "no GL";
  ASSERT_EQ(img.width, 320);
  // The bubble's dark panel where it stands, over the map.
  const int y = static_cast<int>(top()) + 45;
  EXPECT_GT(dark(img, 10, y + 10, 300, y + 100), 10000);
  // The house in the selection's colour below it.
  EXPECT_GT(count(img, 0, y + 130, 320, y + 373, 221, 85, 85, 12), 20);
}

TEST_F(MapScreenShotsTest, TheAddressList) {
  searchAddress("Ком");
  const auto img = shot("phone-map-addresses");
  if (img.empty()) GTEST_SKIP() << "no GL";
  const int y = static_cast<int>(top()) + 44;
  EXPECT_GT(count(img, 0, y, 320, y + 400, 255, 255, 255, 4), 320 * 200) << "the white list covers the map";
}

TEST_F(MapScreenShotsTest, ARoadPlan) {
  planBetweenFirstBusRouteEnds(1);
  auto img = shot("phone-map-road-rows");
  if (img.empty()) GTEST_SKIP() << "no GL";
  ASSERT_TRUE(panel().BusSearchResultTable->userSelectRow(NSIndexPath::indexPathForRow(1, 0)));
  img = shot("phone-map-road");
  const int y = static_cast<int>(top());
  EXPECT_GT(count(img, 0, y + 88, 320, y + 416, 12, 80, 234), 50) << "the road on the map";
}

TEST_F(MapScreenShotsTest, APublicTransportPlan) {
  planBetweenFirstBusRouteEnds(0);
  auto img = shot("phone-map-transit-rows");
  if (img.empty()) GTEST_SKIP() << "no GL";
  ASSERT_TRUE(panel().BusSearchResultTable->userSelectRow(NSIndexPath::indexPathForRow(0, 0)));
  img = shot("phone-map-transit");
  const int y = static_cast<int>(top());
  EXPECT_GT(count(img, 0, y + 88, 320, y + 416, 12, 80, 234), 50) << "the itinerary on the map";
}

// A row chosen before going to the map stays chosen when "  Назад" brings the list back: it must read
// on its selection, whether a stop of a search or the road plan's "Перейти на карту".
TEST_F(MapScreenShotsTest, AChosenRowReadsOnItsSelectionWhenTheListComesBack) {
  auto& table = *panel().BusSearchResultTable;
  auto backToTheList = [&](NSIndexPath chosen) {
    ASSERT_TRUE(table.userSelectRow(chosen));
    settle();
    ASSERT_EQ(panel().CurrentWindowState, 3);
    tap(*panel().BusDoneButton);
    ASSERT_EQ(panel().CurrentWindowState, 2);
  };
  auto rowOnScreen = [&](NSIndexPath p) {
    const auto r = table.rectForRowAtIndexPath(p);
    return platform::CGRectMake(0, table.convertPointToView(r.origin, nullptr).y, r.size.width, r.size.height);
  };

  // A stop from a stop-name search.
  tap(*map().BusButton);
  settle();
  type(*panel().BusWhatSearch, town().stops.front().name.substr(0, 6));
  pressReturn();
  settle();
  ASSERT_GE(table.numberOfRowsInSection(0), 1);
  backToTheList(NSIndexPath::indexPathForRow(0, 0));
  auto img = shot("phone-map-chosen-stop");
  if (img.empty()) GTEST_SKIP() << "no GL";
  expectReadableSelection(img, rowOnScreen(NSIndexPath::indexPathForRow(0, 0)), "a stop");
  tap(*panel().BusDoneButton);  // "  Карта": the panel closes
  settle();

  // The road plan's way to the map.
  planBetweenFirstBusRouteEnds(1);
  backToTheList(NSIndexPath::indexPathForRow(1, 0));
  img = shot("phone-map-chosen-road");
  expectReadableSelection(img, rowOnScreen(NSIndexPath::indexPathForRow(1, 0)), "Перейти на карту");
}
