// The phone's transport panels on the synthetic town: the four window states, the two modes and the
// titles the code compares, point entry, and planning by car and by public transport through the
// panel's own controls, checked against the drawn map and against cityctl's planner.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "PhoneMapFixture.h"
#include "platform/base/Strings.h"
#include "platform/ui/TextMetrics.h"
#include "support/RunTool.h"
#include "transport/PathFinding.h"
#include "transport/TransportController.h"
#include "ui_phone/MapHostView.h"
#include "ui_shared/SegmentedControl.h"

using platform::CGRectMake;
using platform::NSIndexPath;

namespace {

CheckPointItemPtr stopPoint(const citykit::SynthStop& s) {
  auto p = std::make_shared<CheckPointItem>();
  p->type = CheckPointItem::kStop;
  p->Name = s.name;
  p->x = static_cast<float>(s.p.x);
  p->y = static_cast<float>(s.p.y);
  return p;
}

// Pixels of the colour paths are drawn in.
int pathPixels(const platform::Image& img) {
  int n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = img.pixel(x, y);
      n += std::abs(p[0] - 12) < 16 && std::abs(p[1] - 80) < 16 && std::abs(p[2] - 234) < 16;
    }
  return n;
}

}  // namespace

class TransportPanelTest : public PhoneMapTest {
 protected:
  void SetUp() override {
    PhoneMapTest::SetUp();
    openTown();
    tap(*map().BusButton);
    settle();
  }

  // The planner chosen and loaded, as the mode button does it.
  void openPlanner() {
    tap(*panel().BusRFRButton);
    settle(0.6);
    ASSERT_TRUE(gTransportController->pathFinding->IsLoaded());
  }

  void plan(const CheckPointItemPtr& from, const CheckPointItemPtr& to, int kind) {
    gTransportController->FirstPointItem = from;
    gTransportController->SecondPointItem = to;
    if (panel().PathFindingType->selectedSegmentIndex() != kind) panel().PathFindingType->setselectedSegmentIndex(kind);
    tap(*panel().FindButton);
  }

  // Two stops of the town's first bus route, its first and its last.
  std::pair<const citykit::SynthStop*, const citykit::SynthStop*> busEnds() {
    for (const auto& r : town().routes) {
      if (r.type != citykit::kStopBus || r.stops.size() < 4) continue;
      const citykit::SynthStop *a = nullptr, *b = nullptr;
      for (const auto& s : town().stops) {
        if (s.id == r.stops.front()) a = &s;
        if (s.id == r.stops.back()) b = &s;
      }
      if (a && b) return {a, b};
    }
    ADD_FAILURE() << "the town has no bus route";
    return {nullptr, nullptr};
  }

  // The first text that finds at least `stops` stops and `houses` houses (0: none of them).
  std::string textFinding(size_t stops, size_t houses) {
    for (const auto& s : town().stops) {
      for (const auto& word : {s.name, s.name.substr(0, s.name.find(' '))}) {
        const size_t st = gSearchClass->get_busstop(word).size(), h = gSearchClass->get_adress_only_house(word).size();
        if ((stops ? st >= stops : st == 0) && (houses ? h >= houses : h == 0)) return word;
      }
    }
    return {};
  }
};

TEST_F(TransportPanelTest, FourWindowStatesAsOneAnimation) {
  struct Case {
    int state;
    bool addressToTop, resultsToTop;
    float downBar, height, results, route, sps, upBar, bubble;
  } cases[] = {
      {0, true, false, 480, 0, -288, -84, -84, -44, 45},
      {1, false, true, 416, 128, -288, 44, 44, 0, 129},
      {2, false, true, 416, 416, 128, 44, 44, 0, 129},
      {3, false, true, 416, 44, -288, -84, -84, 0, 45},
  };
  auto& p = panel();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    p.SetWindowState(c.state);
    EXPECT_EQ(p.CurrentWindowState, c.state);
    EXPECT_EQ(map().AdressResult->scrollsToTop(), c.addressToTop);
    EXPECT_EQ(p.BusSearchResultTable->scrollsToTop(), c.resultsToTop);
    EXPECT_EQ(y(*p.DownBusView), c.downBar);
    EXPECT_EQ(p.view()->frame(), CGRectMake(0, 0, 320, c.height));
    EXPECT_EQ(y(*p.BusSearchResultTable), c.results);
    EXPECT_EQ(y(*p.RouteView), c.route);
    EXPECT_EQ(y(*p.SPSView), c.sps);
    EXPECT_EQ(y(*p.UpBar), c.upBar);
    EXPECT_EQ(y(*map().MapInfoView), c.bubble);
    EXPECT_TRUE(p.view()->isAnimating()) << "slides";
    settle(TransportViewController::kStateSeconds);
    EXPECT_FALSE(p.view()->isAnimating());
    EXPECT_EQ(p.view()->presentationFrame().size.height, c.height);
  }
  EXPECT_EQ(p.BusDoneButton->currentTitle(), "  Назад") << "the details' back button";
  // Another value moves nothing.
  p.SetWindowState(7);
  EXPECT_EQ(p.view()->frame().size.height, 44);
}

TEST_F(TransportPanelTest, ModesAndTheTitlesTheCodeCompares) {
  auto& p = panel();
  EXPECT_EQ(p.CurrentWindowState, 1);
  EXPECT_EQ(p.BusRFRButton->currentTitle(), "Поиск пути");
  EXPECT_EQ(p.BarName->title(), "Транспорт");
  EXPECT_EQ(p.SPSView->alpha(), 1);
  EXPECT_EQ(p.RouteView->alpha(), 0);
  EXPECT_TRUE(p.FindButton->isHidden());

  // The planner loads behind a message, then its controls come back.
  tap(*p.BusRFRButton);
  EXPECT_EQ(p.BusRFRButton->currentTitle(), "Транспорт");
  EXPECT_EQ(p.BarName->title(), "Поиск пути");
  EXPECT_TRUE(p.IsPathFindingEnabled);
  EXPECT_FALSE(p.FindButton->isEnabled());
  EXPECT_EQ(p.FirstPoint->alpha(), 0.2);
  EXPECT_EQ(p.PleaseWaitLabel->text(), "Пожалуйста подождите, загрузка...");
  EXPECT_FALSE(p.PleaseWaitLabel->isHidden());
  settle(0.6);
  EXPECT_TRUE(p.FindButton->isEnabled());
  EXPECT_EQ(p.FirstPoint->alpha(), 1);
  EXPECT_TRUE(p.PleaseWaitLabel->isHidden());
  EXPECT_EQ(p.FirstPoint->text(), "Текущее местоположение");

  // The done button by its title: "  Отмена" only ends the typing, "  Карта" closes the panel.
  tap(*p.SecondPoint);
  EXPECT_EQ(p.BusDoneButton->currentTitle(), "  Отмена");
  tap(*p.BusDoneButton);
  EXPECT_EQ(p.BusDoneButton->currentTitle(), "  Карта");
  EXPECT_EQ(p.CurrentWindowState, 1);
  EXPECT_FALSE(platform::UIView::firstResponder());
  tap(*p.BusDoneButton);
  settle();
  EXPECT_EQ(p.CurrentWindowState, 0);

  // Back to stop search through the same button.
  tap(*map().BusButton);
  settle();
  tap(*p.BusRFRButton);
  settle();
  EXPECT_EQ(p.BusRFRButton->currentTitle(), "Транспорт");
  tap(*p.BusRFRButton);
  EXPECT_EQ(p.BusRFRButton->currentTitle(), "Поиск пути");
  EXPECT_FALSE(p.IsPathFindingEnabled);
}

TEST_F(TransportPanelTest, PointEntry) {
  openPlanner();
  auto& p = panel();
  TransportController& t = *gTransportController;
  const std::string both = textFinding(1, 1), none = "Нигдегородская";
  ASSERT_FALSE(both.empty()) << "the town needs a text finding a stop and a house";

  // "место" in any case is the current position.
  type(*p.SecondPoint, "Текущее МЕСТО");
  pressReturn();
  EXPECT_EQ(p.SecondPoint->text(), "Текущее местоположение");
  ASSERT_TRUE(t.SecondPointItem);
  EXPECT_EQ(t.SecondPointItem->type, CheckPointItem::kCurrentPosition);

  // Nothing found: an alert, an empty field and no point.
  type(*p.SecondPoint, none);
  pressReturn();
  EXPECT_EQ(alerts, std::vector<std::string>{"Пункт не найден"});
  EXPECT_EQ(p.SecondPoint->text(), "");
  EXPECT_FALSE(t.SecondPointItem);
  dismissAlert();

  // Several: the list slides down, stops first; cancelling leaves the field as its point was.
  t.SecondPointItem = stopPoint(town().stops.front());
  p.SecondPoint->setText(TransportController::PointText(t.SecondPointItem));
  type(*p.SecondPoint, both);
  pressReturn();
  settle(0.5);
  ASSERT_EQ(p.CheckPointView->frame(), TransportViewController::kPointListShown);
  std::vector<std::string> expected;
  for (const auto& r : gSearchClass->get_busstop(both)) expected.push_back("Остановка: " + platform::lookup(r, "name").asText());
  for (const auto& r : gSearchClass->get_adress_only_house(both)) expected.push_back("Адрес: " + platform::lookup(r, "name").asText());
  EXPECT_EQ(rows(*p.CheckPointTable), expected);
  tap(*p.CheckPointView->subviews().front()->subviews().back());  // the bar's cancel button
  settle(0.5);
  EXPECT_EQ(p.CheckPointView->frame(), TransportViewController::kPointListHidden);
  EXPECT_EQ(p.SecondPoint->text(), "Остановка: " + town().stops.front().name);

  // Choosing from the list: the last row, a house.
  type(*p.SecondPoint, both);
  pressReturn();
  settle(0.5);
  ASSERT_TRUE(p.CheckPointTable->userSelectRow(NSIndexPath::indexPathForRow(static_cast<int>(expected.size()) - 1, 0)));
  settle(0.5);
  EXPECT_EQ(p.SecondPoint->text(), expected.back());
  EXPECT_EQ(t.SecondPointItem->type, CheckPointItem::kHouse);
  EXPECT_EQ(p.CheckPointView->frame(), TransportViewController::kPointListHidden);

  // The same place at both ends.
  alerts.clear();
  t.FirstPointItem = stopPoint(town().stops[3]);
  t.SecondPointItem = stopPoint(town().stops[3]);
  tap(*p.FindButton);
  EXPECT_EQ(alerts, std::vector<std::string>{"Начало и конец пути совпадают"});
  EXPECT_TRUE(p.PleaseWaitLabel->isHidden()) << "no search";
}

TEST_F(TransportPanelTest, ByCarTheLengthRowsAndTheRoadOnTheMap) {
  openPlanner();
  auto& p = panel();
  auto [a, b] = busEnds();
  ASSERT_TRUE(a && b);
  settle(0.1);
  const int before = pathPixels(map().MapView->lastFrame());

  plan(stopPoint(*a), stopPoint(*b), 1);
  EXPECT_EQ(p.PleaseWaitLabel->text(), "Пожалуйста подождите, поиск...");
  EXPECT_FALSE(p.PleaseWaitLabel->isHidden());
  EXPECT_TRUE(p.Indicator->isAnimating());
  EXPECT_FALSE(p.FindButton->isEnabled());
  EXPECT_EQ(p.SecondPoint->alpha(), 0.2);
  settle(TransportController::kPathSearchDelay);
  EXPECT_TRUE(alerts.empty());
  EXPECT_TRUE(p.PleaseWaitLabel->isHidden());
  EXPECT_TRUE(p.FindButton->isEnabled());
  EXPECT_EQ(p.CurrentWindowState, 2);
  auto shown = rows(*p.BusSearchResultTable);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(std::regex_match(shown[0], std::regex("Длина пути: [0-9]+\\.[0-9]{2} км"))) << shown[0];
  EXPECT_EQ(shown[1], "Перейти на карту");

  settle(0.2);
  const platform::Image& img = map().MapView->lastFrame();
  ASSERT_FALSE(img.empty()) << "the map draws into the screen";
  EXPECT_GT(pathPixels(img), before + 50) << "the road is drawn";

  // "Перейти на карту" shows the map with the bar; "  Назад" goes back to the rows.
  ASSERT_TRUE(p.BusSearchResultTable->userSelectRow(NSIndexPath::indexPathForRow(1, 0)));
  EXPECT_EQ(p.CurrentWindowState, 3);
  tap(*p.BusDoneButton);
  EXPECT_EQ(p.CurrentWindowState, 2);
  EXPECT_EQ(p.BusDoneButton->currentTitle(), "  Карта");
}

TEST_F(TransportPanelTest, ByPublicTransportTheItinerariesMatchThePlannerTool) {
  openPlanner();
  auto& p = panel();
  auto [a, b] = busEnds();
  ASSERT_TRUE(a && b);
  plan(stopPoint(*a), stopPoint(*b), 0);
  settle(TransportController::kPathSearchDelay);
  ASSERT_TRUE(alerts.empty());
  const auto shown = rows(*p.BusSearchResultTable);

  const auto run = testsupport::runTool(
      "cityctl", "transit " + testsupport::shellQuote(platform::joinPath(docs.path(), "town.db3")) + " " +
                     platform::format("%.2f %.2f %.2f %.2f", a->p.x, a->p.y, b->p.x, b->p.y));
  ASSERT_EQ(run.status, 0) << run.out;
  // Expected screen lines from the tool's: a section per itinerary, a heading per leg and the
  // stops it names.
  std::vector<std::string> expected;
  std::istringstream lines(run.out);
  std::string line;
  const std::regex itinerary("itinerary [0-9]+:.*"), walk("  ([0-9]+)\\. walk from (.*) to (.*), .*"),
      ride("  ([0-9]+)\\. ride .* from stop [0-9]+ «(.*)» to stop [0-9]+ «(.*)», [0-9]+ stops, .*");
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, itinerary)) {
      expected.push_back("# Вариант пути");
      expected.push_back("Показать на карте");
    } else if (std::regex_match(line, m, ride)) {
      expected.push_back(m[1].str() + ")");
      expected.push_back("Маршруты:");
      expected.push_back("от: " + m[2].str());
      expected.push_back("до: " + m[3].str());
    } else if (std::regex_match(line, m, walk)) {
      expected.push_back(m[1].str() + ") Пешком:");
      static const std::regex stop("stop [0-9]+ «(.*)»");
      std::smatch s;
      const std::string from = m[2].str(), to = m[3].str();
      if (std::regex_match(from, s, stop)) expected.push_back("от: " + s[1].str());
      if (std::regex_match(to, s, stop)) expected.push_back("до: " + s[1].str());
    }
  }
  ASSERT_FALSE(expected.empty()) << run.out;
  ASSERT_EQ(shown.size(), expected.size()) << run.out;
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].rfind(expected[i], 0), 0u) << shown[i] << " / " << expected[i];

  // The itinerary's first row shows it on the map.
  ASSERT_TRUE(p.BusSearchResultTable->userSelectRow(NSIndexPath::indexPathForRow(0, 0)));
  EXPECT_EQ(p.CurrentWindowState, 3);
  EXPECT_FALSE(gMapView->paths.empty());
}

TEST_F(TransportPanelTest, NoPathAndStaleRows) {
  openPlanner();
  auto& p = panel();
  // Half a metre away: both ends fall on one crossing and there is no road between them.
  auto near = stopPoint(town().stops.front());
  near->x += 0.5f;
  plan(stopPoint(town().stops.front()), near, 1);
  settle(TransportController::kPathSearchDelay);
  EXPECT_EQ(alerts, std::vector<std::string>{"Путь не найден"});
  EXPECT_TRUE(p.FindButton->isEnabled()) << "the controls are back";
  dismissAlert();

  // A stop search lists its rows; a row tapped after the list changed underneath does nothing.
  tap(*p.BusRFRButton);
  settle();
  const std::string name = town().stops.front().name;
  type(*p.BusWhatSearch, name);
  pressReturn();
  EXPECT_EQ(p.CurrentWindowState, 2);
  auto shown = rows(*p.BusSearchResultTable);
  ASSERT_GE(shown.size(), 1u);
  EXPECT_EQ(shown.front(), name);
  // What a reply or a timer might do before the tap: another stop where the tapped one was.
  auto other = std::make_shared<SearchItem>(*gTransportController->SearchDoneList.front());
  other->Name = "Другая остановка";
  gTransportController->SearchDoneList.front() = other;
  gMapController->HideAddress();
  ASSERT_TRUE(p.BusSearchResultTable->userSelectRow(NSIndexPath::indexPathForRow(0, 0)));
  EXPECT_EQ(p.CurrentWindowState, 2) << "nothing happened";
  EXPECT_FALSE(gMapController->CurrentAddress && gMapController->CurrentAddress->Name == "Другая остановка");
}

TEST_F(TransportPanelTest, ARouteSearchAndTheRouteItLists) {
  auto& p = panel();
  const citykit::SynthRoute* route = nullptr;
  for (const auto& r : town().routes)
    if (r.type == citykit::kStopBus && r.direction == 0) {
      route = &r;
      break;
    }
  ASSERT_TRUE(route);

  p.BusSPSSegmentControl->setselectedSegmentIndex(1);
  EXPECT_EQ(p.BusWhatSearch->placeholder(), "Введите номер маршрута");
  EXPECT_EQ(p.BusWhatSearch->keyboardType(), platform::UIKeyboardTypeNumbersAndPunctuation);
  EXPECT_TRUE(p.BusWhatSearch->isFirstResponder());
  p.BusWhatSearch->insertText(route->name);
  pressReturn();
  auto shown = rows(*p.BusSearchResultTable);
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[0], "# Найденный транспорт:");
  EXPECT_EQ(shown[1], route->name);
  EXPECT_EQ(p.CurrentWindowState, 2);

  // Its detail button lists its stops, both ways.
  ASSERT_TRUE(p.BusSearchResultTable->userTapAccessory(NSIndexPath::indexPathForRow(0, 0)));
  shown = rows(*p.BusSearchResultTable);
  ASSERT_GE(shown.size(), 5u);
  const std::vector<std::string> head(shown.begin(), shown.begin() + 5);
  std::string first, last;
  for (const auto& s : town().stops) {
    if (s.id == route->stops.front()) first = s.name;
    if (s.id == route->stops.back()) last = s.name;
  }
  EXPECT_EQ(head, (std::vector<std::string>{"# Информация", "маршрут № " + route->name, "начальная: " + first,
                                            "конечная: " + last, "# Прямой маршрут"}));
  EXPECT_NE(std::find(shown.begin(), shown.end(), "# Обратный маршрут"), shown.end());

  // The route's own row shows it on the map; back returns to the list.
  ASSERT_TRUE(p.BusSearchResultTable->userSelectRow(NSIndexPath::indexPathForRow(0, 0)));
  settle();
  EXPECT_EQ(p.CurrentWindowState, 3);
  EXPECT_EQ(map().MapInfoLabel->text(), "Маршрут: " + route->name);
  EXPECT_EQ(map().MapInfoButton->currentTitle(), "Информация о маршруте");
  tap(*p.BusDoneButton);
  EXPECT_EQ(p.CurrentWindowState, 2);
}

TEST_F(TransportPanelTest, ThePointFieldsOneAtATimeClearedSwappedAndTheKindOfJourney) {
  openPlanner();
  auto& p = panel();
  TransportController& t = *gTransportController;

  // While one point field is being typed in, the other does not take the keyboard.
  tap(*p.FirstPoint);
  ASSERT_TRUE(p.FirstPoint->isFirstResponder());
  tap(*p.SecondPoint);
  EXPECT_TRUE(p.FirstPoint->isFirstResponder());
  EXPECT_EQ(t.ChosenPointField, 0);
  // Clearing the field lets its point go; the done button puts back what the point says.
  EXPECT_TRUE(p.FirstPoint->userClear());
  EXPECT_FALSE(t.FirstPointItem);
  t.FirstPointItem = stopPoint(town().stops.front());
  tap(*p.BusDoneButton);
  EXPECT_EQ(p.FirstPoint->text(), "Остановка: " + town().stops.front().name);
  EXPECT_FALSE(t.ChosenPointField);

  // The swap button exchanges the points and their texts.
  t.SecondPointItem = stopPoint(town().stops.back());
  p.SecondPoint->setText(TransportController::PointText(t.SecondPointItem));
  tap(*p.ChangePointsButton);
  EXPECT_EQ(p.FirstPoint->text(), "Остановка: " + town().stops.back().name);
  EXPECT_EQ(p.SecondPoint->text(), "Остановка: " + town().stops.front().name);
  EXPECT_EQ(t.FirstPointItem->Name, town().stops.back().name);

  // A plan, then another kind of journey: the drawn path goes and the entry comes back.
  auto [a, b] = busEnds();
  plan(stopPoint(*a), stopPoint(*b), 1);
  settle(TransportController::kPathSearchDelay);
  ASSERT_FALSE(gMapView->paths.empty());
  p.PathFindingType->setselectedSegmentIndex(0);
  EXPECT_TRUE(gMapView->paths.empty());
  EXPECT_EQ(p.CurrentWindowState, 1);
  EXPECT_TRUE(rows(*p.BusSearchResultTable).empty()) << "no plan rows without a path";
}

TEST_F(TransportPanelTest, TheSearchFieldsBookmarkButtonGivesWayToText) {
  auto& p = panel();
  type(*p.BusWhatSearch, "Ш");
  EXPECT_TRUE(p.BookMarkButton2->isHidden());
  EXPECT_TRUE(p.BusWhatSearch->userClear());
  EXPECT_FALSE(p.BookMarkButton2->isHidden());
  p.BusWhatSearch->insertText("Ш");
  p.BusWhatSearch->resignFirstResponder();
  EXPECT_FALSE(p.BookMarkButton2->isHidden()) << "shown again when the typing ends";
}

TEST_F(TransportPanelTest, ANewPlanComesWithNoRowChosen) {
  openPlanner();
  auto& p = panel();
  auto [a, b] = busEnds();
  plan(stopPoint(*a), stopPoint(*b), 0);
  settle(TransportController::kPathSearchDelay);
  ASSERT_TRUE(p.BusSearchResultTable->userSelectRow(NSIndexPath::indexPathForRow(0, 0)));
  tap(*p.BusDoneButton);  // "  Назад" to the rows
  plan(stopPoint(*a), stopPoint(*b), 1);
  settle(TransportController::kPathSearchDelay);
  ASSERT_EQ(rows(*p.BusSearchResultTable).size(), 2u);
  EXPECT_FALSE(p.BusSearchResultTable->indexPathForSelectedRow());
  window->layoutAll();
  auto* cell = p.BusSearchResultTable->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
  ASSERT_TRUE(cell);
  EXPECT_FALSE(cell->isSelected()) << "the length row is not drawn as chosen";
}

// While the planner loads and while it searches, the waiting text shows whole, in a place of its own
// between the faded point fields, never over them.
TEST_F(TransportPanelTest, TheWaitingTextShowsWholeBesideThePointFields) {
  font.reset();
  platform::TextMetrics::setCurrent(nullptr);
  auto& p = panel();
  auto expectClear = [&](const std::string& text) {
    SCOPED_TRACE(text);
    window->layoutAll();
    platform::UILabel& label = *p.PleaseWaitLabel;
    ASSERT_FALSE(label.isHidden());
    EXPECT_EQ(label.text(), text);
    EXPECT_LE(platform::TextMetrics::current().sizeWithFont(text, label.fittedFont()).width, label.bounds().size.width)
        << "the text is cut";
    const auto onScreen = [](const platform::UIView& v) { return v.convertRectToView(v.bounds(), nullptr); };
    const auto meet = [](platform::CGRect a, platform::CGRect b) {
      return !platform::CGRectIsEmpty(platform::CGRectIntersection(a, b));
    };
    for (const platform::UIView* shown : {static_cast<platform::UIView*>(&label),
                                          static_cast<platform::UIView*>(p.Indicator.get())}) {
      for (const platform::UIView* field : {p.FirstPoint.get(), p.SecondPoint.get()})
        EXPECT_FALSE(meet(onScreen(*shown), onScreen(*field))) << shown->describe() << " over " << field->describe();
      // Inside the panel as it stands, so nothing of it is clipped away.
      EXPECT_EQ(platform::CGRectIntersection(onScreen(*p.view()), onScreen(*shown)), onScreen(*shown));
    }
    EXPECT_FALSE(meet(onScreen(label), onScreen(*p.Indicator)));
  };

  tap(*p.BusRFRButton);
  expectClear("Пожалуйста подождите, загрузка...");
  settle(0.6);
  ASSERT_TRUE(gTransportController->pathFinding->IsLoaded());
  EXPECT_TRUE(p.PleaseWaitLabel->isHidden());

  auto [a, b] = busEnds();
  plan(stopPoint(*a), stopPoint(*b), 0);
  expectClear("Пожалуйста подождите, поиск...");
  settle(TransportController::kPathSearchDelay);
  EXPECT_TRUE(p.PleaseWaitLabel->isHidden());
}
