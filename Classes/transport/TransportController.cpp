/*
 * Drives the transport panel: it searches stops and routes in the city file, takes the two end
 * points of a journey, starts the car or transit path search and turns the results into titled
 * sections of rows. Most reads of the city file run under a lock watch; on a refusal the method
 * returns, leaving the list, the points or the shown itineraries as they were. Planner data loads
 * on plannerTimer_ once a planner mode is chosen, and a search waits on pathTimer_, its points
 * held in gStart and gEnd. ResultSections is rebuilt on each call, and the row handlers index into
 * it.
 */
#include "transport/TransportController.h"

#include <cmath>

#include "application/Application.h"
#include "application/CityLockWatch.h"
#include "application/Globals.h"
#include "core/SQDB.h"
#include "core/SearchClass.h"
#include "map/EAGLView.h"
#include "map/MapController.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "platform/ui/Alert.h"
#include "search/Bookmark.h"
#include "search/BookmarkController.h"

using platform::lookup;
using platform::Value;

namespace {

const char* const kAlertTitle = "VelKor";
const char* const kMapButton = "  Карта";

void showAlert(const std::string& message) { platform::AlertView::create(kAlertTitle, message, nullptr, {"OK"})->show(); }

// The x and y columns are read only when the row has an x column; otherwise the item keeps its
// defaults. idnum keeps the id value as read.
SearchItemPtr itemOf(const SQRow& row, const char* type) {
  auto item = std::make_shared<SearchItem>();
  item->Type = type;
  item->idnum = lookup(row, "id");
  if (row.count("x")) {
    item->x = lookup(row, "x").asFloat();
    item->y = lookup(row, "y").asFloat();
  }
  item->Name = lookup(row, "name").asText();
  item->uuid = lookup(row, "uuid").asInt();
  return item;
}

// The name of a stop, or "error!" when the city file does not know it.
std::string stopName(int id) {
  // Only the first info row is used; no rows, or no search class, gives "error!".
  if (gSearchClass)
    for (const auto& r : gSearchClass->get_busstop_info(Value(id))) return lookup(r, "name").asText();
  return "error!";
}

float lengthOf(const std::vector<Vec2>& points) {
  float sum = 0;
  // Sums the segment lengths with hypot; fewer than two points give 0.
  for (size_t i = 1; i < points.size(); ++i) sum += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
  return sum;
}

}  // namespace

// The start point begins as the current position and the end point begins empty.
TransportController::TransportController() : pathFinding(std::make_unique<PathFinding>()) {
  FirstPointItem = std::make_shared<CheckPointItem>();
  FirstPointItem->type = CheckPointItem::kCurrentPosition;
}

TransportController::~TransportController() {
  // Only the timers: the screens may already be gone.
  for (auto* timer : {&plannerTimer_, &pathTimer_})
    if (*timer) (*timer)->invalidate();
}

// ---- Stop and route search --------------------------------------------------------------------------

void TransportController::ShowSearchBusStop(const std::string& text, int kind) {
  // Read before anything shown changes: a file another program holds leaves the list as it was.
  CityLockWatch watch;
  std::vector<SQRow> rows;
  // A nonzero kind searches route numbers, zero searches stop names; without a search class the
  // list comes out empty.
  if (gSearchClass) rows = kind != 0 ? gSearchClass->get_routes(text) : gSearchClass->get_busstop(text);
  if (watch.Refused()) return;
  if (Screen) {
    Screen->showTransportPanel();
    Screen->setSearchKind(kind);
    Screen->setSearchText(text);
  }
  // Returning to search mode also clears the previous list, hides the address and reloads the
  // table before the new rows are added.
  SelectBusSearchType(0);
  SearchDoneList.clear();
  LastSearchByRouteNum = false;
  // 0 means the list has no front and back split.
  FrontDirectionCount = 0;
  if (kind != 0) {
    LastSearchByRouteList = true;
    SearchStationOrRoute = false;
    if (gMapView) gMapView->UnselectPath();
  } else {
    LastSearchByRouteList = false;
    SearchStationOrRoute = true;
  }
  // The type given here later decides, in ResultRowDetail, whether a row opens a route or a stop.
  for (const auto& row : rows) SearchDoneList.push_back(itemOf(row, kind != 0 ? "route" : "bus"));
  if (!SearchDoneList.empty()) {
    if (Screen) {
      Screen->resignSearchKeyboard();
      Screen->setWindowState(2);
    }
    // Only a search that found something is kept as a last search.
    if (gBookmarkController)
      gBookmarkController->AddLastSearch(text, kind != 0 ? Bookmark::kRouteNumber : Bookmark::kStopName);
  } else {
    showAlert("Ничего не найдено.");
  }
  if (Screen) Screen->reloadResultTable();
}

void TransportController::LoadRoute(const SearchItem& route) {
  CityLockWatch watch;
  // One list of stop rows per direction of the route.
  const std::vector<std::vector<SQRow>> directions =
      gSearchClass ? gSearchClass->get_route(route.Name) : std::vector<std::vector<SQRow>>{};
  if (watch.Refused()) return;
  SelectBusSearchType(0);
  if (Screen) {
    Screen->selectTransportSegment();
    Screen->setSearchKind(1);
    Screen->setWindowState(2);
    Screen->setSearchText(route.Name);
    Screen->setDoneButtonTitle(kMapButton);
    Screen->resignSearchKeyboard();
  }
  LastSearchByRouteNum = true;
  LastSearchByRouteList = false;
  SearchStationOrRoute = false;
  SearchDoneList.clear();
  bool first = true;
  for (const auto& direction : directions) {
    for (const auto& row : direction) SearchDoneList.push_back(itemOf(row, "bus"));
    // The split point is the size of the first direction. Example: directions of 12 and 10 stops
    // give 22 items and a count of 12, so items 0 to 11 become the front section.
    if (first) FrontDirectionCount = static_cast<int>(SearchDoneList.size());
    first = false;
  }
  if (Screen) Screen->reloadResultTable();
}

void TransportController::LoadBusStop(const SearchItem& stop) {
  CityLockWatch watch;
  const auto routes = gSearchClass ? gSearchClass->get_busstop_routes(stop.idnum) : std::nullopt;
  if (watch.Refused()) return;
  SelectBusSearchType(0);
  if (Screen) {
    Screen->showTransportPanel();
    Screen->setSearchKind(0);
    Screen->setDoneButtonTitle(kMapButton);
    Screen->setSearchText(stop.Name);
    Screen->resignSearchKeyboard();
    Screen->setWindowState(2);
  }
  // -1 marks no split; ResultSections clamps it to 0.
  FrontDirectionCount = -1;
  LastSearchByRouteNum = false;
  LastSearchByRouteList = true;
  // Together these flags give the flat list the "Проходящий транспорт:" title.
  SearchStationOrRoute = true;
  SearchDoneList.clear();
  if (routes) {
    for (const auto& row : *routes) {
      auto item = std::make_shared<SearchItem>();
      item->Type = "route";
      item->idnum = lookup(row, "id");
      item->Name = lookup(row, "name").asText();
      SearchDoneList.push_back(std::move(item));
    }
  }
  if (Screen) Screen->reloadResultTable();
}

// Type 0 is the stop and route search; any other type is a planner mode, which also turns the
// map's GPS state to 0. Every call clears the result list and both search flags.
void TransportController::SelectBusSearchType(int type) {
  if (gMapController) gMapController->HideAddress();
  BusSearchType = type;
  if (Screen) Screen->showMode(type);
  if (type != 0 && gMapController) gMapController->SetGpsState(0);
  LastSearchByRouteNum = false;
  LastSearchByRouteList = false;
  Clear();
  if (Screen) Screen->setWindowState(1);
  if (type != 0) {
    // The load is deferred to the main run loop by kPlannerLoadDelay; nothing is scheduled when
    // the data is already loaded.
    if (!pathFinding->IsLoaded()) {
      if (Screen) Screen->setPlannerControlsWaiting(true, "Пожалуйста подождите, загрузка...");
      // One load at a time: a second choice before it ran waits for the same one.
      if (!plannerTimer_ || !plannerTimer_->isValid())
        plannerTimer_ = platform::RunLoop::main().scheduleTimer(kPlannerLoadDelay, false, [this] { LoadPathFindingData(); });
    }
  } else if (Screen) {
    Screen->setSearchText("");
    Screen->resignSearchKeyboard();
  }
  if (Screen) Screen->setDoneButtonTitle(kMapButton);
}

void TransportController::LoadPathFindingData() {
  // The timer is dropped so that a later SelectBusSearchType can schedule a new load.
  if (plannerTimer_) plannerTimer_->invalidate();
  plannerTimer_.reset();
  loadPlanner();
  if (Screen) Screen->LoadPathfinding();
}

bool TransportController::loadPlanner() {
  // Without a city database there is nothing to load, and this counts as success.
  if (!gCityDB) return true;
  CityLockWatch watch;
  pathFinding->PreloadData(*gCityDB);
  // Nothing of the city's graphs was kept: the next path search reads them again.
  plannerRefused_ = watch.Refused();
  return !plannerRefused_;
}

void TransportController::Clear() {
  SearchDoneList.clear();
  if (Screen) Screen->reloadResultTable();
  FrontDirectionCount = 0;
}

void TransportController::CancelPending() {
  // The waiting controls are cleared only when a path search was pending; cancelling only a load
  // leaves them as they are.
  const bool searching = pathTimer_ && pathTimer_->isValid();
  for (auto* timer : {&plannerTimer_, &pathTimer_}) {
    if (*timer) (*timer)->invalidate();
    // Each timer is reset after invalidation so that the later isValid checks see no timer at all.
    timer->reset();
  }
  if (searching && Screen) Screen->setPlannerControlsWaiting(false, "");
}

// ---- The two points -----------------------------------------------------------------------------

std::string TransportController::PointText(const CheckPointItemPtr& point) {
  // A missing point gives empty text; any type other than stop or house shows the current-position
  // text.
  if (!point) return {};
  switch (point->type) {
    case CheckPointItem::kStop: return "Остановка: " + point->Name;
    case CheckPointItem::kHouse: return "Адрес: " + point->Name;
    default: return kCurrentPosition;
  }
}

bool TransportController::NamesCurrentPosition(const std::string& text) {
  const std::string lower = platform::toLower(text);
  // Either word anywhere in the lowercased text makes the entry mean the current position.
  return lower.find("текущее") != std::string::npos || lower.find("место") != std::string::npos;
}

std::vector<CheckPointItemPtr> TransportController::PointCandidates(const std::string& text) {
  std::vector<CheckPointItemPtr> found;
  if (!gSearchClass) return found;
  // Stops come first, then houses; ChoosePoint's row index counts in this order.
  for (const auto& row : gSearchClass->get_busstop(text)) {
    auto p = std::make_shared<CheckPointItem>();
    p->type = CheckPointItem::kStop;
    p->Name = lookup(row, "name").asText();
    p->x = lookup(row, "x").asFloat();
    p->y = lookup(row, "y").asFloat();
    found.push_back(std::move(p));
  }
  for (const auto& row : gSearchClass->get_adress_only_house(text)) {
    auto p = std::make_shared<CheckPointItem>();
    p->type = CheckPointItem::kHouse;
    p->Name = lookup(row, "name").asText();
    // A house keeps only its guid; its coordinates are read from the city file when the search
    // starts, in placeOf.
    p->guid = lookup(row, "uuid").asInt();
    found.push_back(std::move(p));
  }
  return found;
}

void TransportController::EnterPoint(int field, const std::string& text) {
  // Only field 0 (start) and field 1 (end) exist; empty text is ignored.
  if ((field != 0 && field != 1) || text.empty()) return;
  // The pending field is what a later ChoosePoint or CancelPointChoice fills; every path that does
  // not show the candidate list resets it.
  ChosenPointField = field;
  if (NamesCurrentPosition(text)) {
    auto here = std::make_shared<CheckPointItem>();
    here->type = CheckPointItem::kCurrentPosition;
    pointOf(field) = here;
    if (Screen) Screen->setPointText(field, kCurrentPosition);
    ChosenPointField.reset();
    return;
  }
  CityLockWatch watch;
  std::vector<CheckPointItemPtr> candidates = PointCandidates(text);
  // The field's point stays what it was; the text can be entered again once the file is free.
  if (watch.Refused()) {
    ChosenPointField.reset();
    return;
  }
  CheckPointArray = std::move(candidates);
  // With more than one candidate the field stays pending until a row is chosen or the choice is
  // cancelled.
  if (CheckPointArray.size() > 1) {
    if (Screen) Screen->showPointCandidates(true);
    return;
  }
  if (CheckPointArray.empty()) {
    if (Screen) Screen->setPointText(field, "");
    // Nothing found clears the field's point as well as its text.
    pointOf(field).reset();
    showAlert("Пункт не найден");
  } else {
    pointOf(field) = CheckPointArray.front();
    if (Screen) Screen->setPointText(field, PointText(pointOf(field)));
  }
  ChosenPointField.reset();
}

void TransportController::ChoosePoint(int row) {
  // With no pending field, or a row outside the candidates, nothing changes and the candidate list
  // stays shown.
  if (!ChosenPointField || row < 0 || row >= static_cast<int>(CheckPointArray.size())) return;
  const int field = *ChosenPointField;
  pointOf(field) = CheckPointArray[static_cast<size_t>(row)];
  if (Screen) {
    Screen->setPointText(field, PointText(pointOf(field)));
    Screen->showPointCandidates(false);
  }
  ChosenPointField.reset();
}

void TransportController::CancelPointChoice() {
  if (!ChosenPointField) return;
  const int field = *ChosenPointField;
  const CheckPointItemPtr& point = pointOf(field);
  // A current-position point leaves the field empty.
  const bool named = point && point->type != CheckPointItem::kCurrentPosition;
  if (Screen) {
    Screen->setPointText(field, named ? PointText(point) : std::string());
    Screen->showPointCandidates(false);
  }
  ChosenPointField.reset();
}

void TransportController::SwapPoints() {
  // When only one point is set, swapping moves it to the other field and leaves its own field
  // empty.
  if (!FirstPointItem && !SecondPointItem) return;
  std::swap(FirstPointItem, SecondPointItem);
  if (Screen) {
    Screen->setPointText(0, PointText(FirstPointItem));
    Screen->setPointText(1, PointText(SecondPointItem));
  }
}

// ---- The path search ------------------------------------------------------------------------------

std::optional<Vec2> TransportController::placeOf(const CheckPointItem& point) {
  // A stop carries its own coordinates, a house is read from the city file, and the current
  // position comes from the map's GPS location; nullopt stops the search.
  switch (point.type) {
    case CheckPointItem::kHouse: {
      CityLockWatch watch;
      const auto place = gSearchClass ? gSearchClass->get_house_place(point.guid) : std::nullopt;
      if (watch.Refused()) return std::nullopt;
      if (place) return *place;
      showAlert("Пункт не найден");
      return std::nullopt;
    }
    case CheckPointItem::kCurrentPosition: {
      // No fix yet: the map's corner is no place to plan from.
      if (!gMapView || (gMapView->GpsLocation.x == 0 && gMapView->GpsLocation.y == 0)) {
        showAlert("К сожалению не удалось определить ваше местоположение");
        return std::nullopt;
      }
      return Vec2{static_cast<float>(gMapView->GpsLocation.x), static_cast<float>(gMapView->GpsLocation.y)};
    }
    default: return Vec2{point.x, point.y};
  }
}

namespace {
// These hold the resolved points from FindPath until the timer runs runPathSearch.
Vec2 gStart, gEnd;
}

void TransportController::FindPath(bool car) {
  // While a search is pending, new requests are ignored, so car_ cannot change before the timer
  // fires.
  if (pathTimer_ && pathTimer_->isValid()) return;  // one search at a time
  if (!FirstPointItem) {
    showAlert("Начало пути не выбрано");
    return;
  }
  if (!SecondPointItem) {
    showAlert("Конец пути не выбран");
    return;
  }
  auto start = placeOf(*FirstPointItem);
  if (!start) return;
  auto end = placeOf(*SecondPointItem);
  if (!end) return;
  // Only exactly equal coordinates count as the same place.
  if (start->x == end->x && start->y == end->y) {
    showAlert("Начало и конец пути совпадают");
    return;
  }
  if (Screen) Screen->setPlannerControlsWaiting(true, "Пожалуйста подождите, поиск...");
  gStart = *start;
  gEnd = *end;
  car_ = car;
  pathTimer_ = platform::RunLoop::main().scheduleTimer(kPathSearchDelay, false, [this] { runPathSearch(car_); });
}

void TransportController::runPathSearch(bool car) {
  // The timer is reset first so that FindPath and CancelPending no longer see a pending search.
  pathTimer_.reset();
  // A load another program's hold on the file refused left no graphs: an empty one finds no path.
  if (plannerRefused_ && !loadPlanner()) {
    if (Screen) Screen->setPlannerControlsWaiting(false, "");
    return;
  }
  bool found = false;
  if (car) {
    std::vector<Vec2> points;
    pathFinding->SearchPut2(&points, gStart, gEnd);
    // A car path of two points or fewer counts as not found.
    if (points.size() > 2) {
      if (gMapView) gMapView->ShowPath(&points);
      found = true;
    }
  } else {
    // The shown legs are copied before SearchRout replaces them, so that a refused read can put
    // them back.
    std::vector<vwf_way_res> shownLegs = pathFinding->path;
    const int shownCount = pathFinding->path_count;
    if (pathFinding->SearchRout(gStart.x, gStart.y, gEnd.x, gEnd.y)) {
      // The rows name the stops and routes from the city file: read once, now, before anything shown
      // changes, so that another program's hold on the file is told rather than shown as "error!".
      CityLockWatch watch;
      std::vector<Section> rows = itinerarySections();
      if (watch.Refused()) {
        // The itineraries shown stay those their rows and the map show.
        pathFinding->path = std::move(shownLegs);
        pathFinding->path_count = shownCount;
        if (Screen) Screen->setPlannerControlsWaiting(false, "");
        return;
      }
      itinerary_ = std::move(rows);
      // The map starts on the first itinerary, section 0.
      if (gMapView) gMapView->ShowPublicRoute(TransitLegs(), 0);
      found = true;
    }
  }
  if (found) {
    // shownCar_ picks the layout ResultSections builds; a search that found nothing keeps the
    // earlier result and layout.
    shownCar_ = car;
    if (Screen) {
      Screen->reloadResultTable();
      Screen->setWindowState(2);
    }
  } else {
    showAlert("Путь не найден");
  }
  if (Screen) {
    Screen->setDoneButtonTitle(kMapButton);
    Screen->setPlannerControlsWaiting(false, "");
  }
}

std::span<const vwf_way_res> TransportController::TransitLegs() const {
  const auto& recs = pathFinding->path;
  // path_count is clamped to the records held. Example: 7 records with a count of 9 give 7 legs,
  // and a negative count gives none.
  return std::span(recs).first(std::min(recs.size(), static_cast<size_t>(std::max(0, pathFinding->path_count))));
}

// ---- Result rows ----------------------------------------------------------------------------------

std::vector<TransportController::Section> TransportController::ResultSections() const {
  std::vector<Section> out;
  // In a planner mode, rows exist only while the map holds a path.
  if (IsPathFindingEnabled()) {
    if (!gMapView || gMapView->paths.empty()) return out;
    if (shownCar_) {
      Section s;
      s.rows.push_back({platform::format("Длина пути: %.2f км", pathFinding->PathLen / 1000.0f)});
      Row map{"Перейти на карту"};
      map.link = true;
      s.rows.push_back(map);
      out.push_back(s);
      return out;
    }
    // Transit rows are the ones built when the search ran, not rebuilt from the legs.
    return itinerary_;
  }
  if (LastSearchByRouteNum) {
    Section info{"Информация", {}}, front{"Прямой маршрут", {}}, back{"Обратный маршрут", {}};
    const int n = static_cast<int>(SearchDoneList.size());
    // f is clamped to 0..n, so LoadBusStop's -1 reads as no front direction.
    const int f = std::min(std::max(FrontDirectionCount, 0), n);
    // The info rows need CurrentSearchItem, which ResultRowDetail sets before it calls LoadRoute.
    if (n > 0 && CurrentSearchItem) {
      info.rows.push_back({"маршрут № " + CurrentSearchItem->Name});
      info.rows.push_back(Row("начальная: " + SearchDoneList[0]->Name, SearchDoneList[0]));
      // An empty first direction has no last stop to name.
      Row last{f > 0 ? "конечная: " + SearchDoneList[static_cast<size_t>(f - 1)]->Name : std::string()};
      if (f > 0) last.item = SearchDoneList[static_cast<size_t>(f - 1)];
      info.rows.push_back(last);
    }
    // Items before f go to the front section, the rest to the back one.
    for (int i = 0; i < n; ++i) {
      const SearchItemPtr& item = SearchDoneList[static_cast<size_t>(i)];
      Row r(item->Name, item, true);
      (i < f ? front : back).rows.push_back(r);
    }
    // All three sections are returned, even when empty.
    return {info, front, back};
  }
  Section s;
  // Without the route-list flag the single section has no title.
  if (LastSearchByRouteList) s.title = SearchStationOrRoute ? "Проходящий транспорт:" : "Найденный транспорт:";
  for (const auto& item : SearchDoneList) s.rows.push_back(Row(item->Name, item, true));
  out.push_back(s);
  return out;
}

std::vector<TransportController::Section> TransportController::itinerarySections() const {
  std::vector<Section> out;
  int legNumber = 0;
  for (const vwf_way_res& leg : TransitLegs()) {
    // A leg_no of 0 opens a new itinerary section and restarts the leg numbers at 1.
    if (leg.leg_no == 0) {
      out.push_back({"Вариант пути", {}});
      Row show{"Показать на карте"};
      show.link = true;
      out.back().rows.push_back(show);
      legNumber = 0;
    }
    // Legs before the first leg_no 0 belong to no itinerary and are skipped.
    if (out.empty()) continue;
    auto& rows = out.back().rows;
    ++legNumber;
    // Kilometres along the leg's own points: its cost is in seconds.
    const float km = lengthOf(leg.points) / 1000.0f;
    if (!leg.routes.empty()) {
      int type = 0;
      if (gSearchClass)
        for (const auto& r : gSearchClass->get_busstop_info(Value(leg.from))) {
          type = lookup(r, "type").asInt();
          break;
        }
      const char* kind = type == 29 ? "Автобус" : type == 30 ? "Трамвай" : type == 31 ? "Метро" : nullptr;
      Row heading{kind ? platform::format("%d) %s: %.2f км", legNumber, kind, km) : std::string()};
      heading.grey = true;
      rows.push_back(heading);
      std::string names;
      for (int id : leg.routes) {
        if (!gSearchClass) break;
        // Each route id contributes the name from its first info row; ids without rows are
        // skipped, and no names at all gives "error!".
        for (const auto& r : gSearchClass->get_route_info(Value(id))) {
          names += (names.empty() ? "" : ", ") + lookup(r, "name").asText();
          break;
        }
      }
      rows.push_back({"Маршруты: " + (names.empty() ? std::string("error!") : names)});
      rows.push_back({"от: " + stopName(leg.from)});
      rows.push_back({"до: " + stopName(leg.to)});
    } else {
      Row heading{platform::format("%d) Пешком: %.2f км", legNumber, km)};
      heading.grey = true;
      rows.push_back(heading);
      // An end of -1 is the journey's own start or end point, which gets no stop row.
      if (leg.from != -1) rows.push_back({"от: " + stopName(leg.from)});
      if (leg.to != -1) rows.push_back({"до: " + stopName(leg.to)});
    }
  }
  return out;
}

void TransportController::SelectResultRow(int section, int row) {
  // The sections are rebuilt here, so the indices match the table only while nothing has changed
  // since it was last reloaded.
  const auto sections = ResultSections();
  if (section < 0 || row < 0 || section >= static_cast<int>(sections.size()) ||
      row >= static_cast<int>(sections[static_cast<size_t>(section)].rows.size()))
    return;
  const Row& r = sections[static_cast<size_t>(section)].rows[static_cast<size_t>(row)];
  if (IsPathFindingEnabled()) {
    // The car's "Перейти на карту", or an itinerary's "Показать на карте".
    if (!r.link) return;
    // The section number is the itinerary number, since itinerarySections makes one section for
    // each itinerary, in order.
    if (!shownCar_ && gMapView) gMapView->ShowPublicRoute(TransitLegs(), section);
    if (Screen) Screen->setWindowState(3);
    return;
  }
  SearchItemPtr item = r.item;
  const bool routeView = LastSearchByRouteNum;
  // The map shows the item before the panel makes way for it: a route whose line another program's
  // hold on the city file kept from being read leaves both as they were.
  auto showOnMap = [this](const SearchItemPtr& shown) {
    const SQLockWatch watch;
    if (gMapController) gMapController->ShowAddress(shown);
    if (watch.refused()) return false;
    if (Screen) Screen->setWindowState(3);
    return true;
  };
  if (!item) {
    // The route's own row shows the route.
    if (!routeView || section != 0 || row != 0 || !CurrentSearchItem) return;
    showOnMap(CurrentSearchItem);
    return;
  }
  // A refused read leaves CurrentSearchItem and the bookmarks unchanged.
  if (!showOnMap(item)) return;
  // In the route view the current item stays the route; otherwise the tapped row becomes current.
  if (!routeView) CurrentSearchItem = item;
  // A stop is saved as a last search, with parameters in the order idnum, name, type, uuid, goid,
  // x, y and the coordinates truncated to int.
  if (CurrentSearchItem && CurrentSearchItem->Type == "bus" && gBookmarkController) {
    const SearchItem& s = *CurrentSearchItem;
    if (BookmarkPtr b = gBookmarkController->AddLastSearch(s.Name, Bookmark::kStop))
      b->Parameters = {s.idnum, Value(s.Name), Value(s.Type), Value(s.uuid), Value(s.goid),
                       Value(static_cast<int>(s.x)), Value(static_cast<int>(s.y))};
  }
}

void TransportController::ResultRowDetail(int section, int row) {
  // Planner modes have no detail view.
  if (IsPathFindingEnabled()) return;
  const auto sections = ResultSections();
  if (section < 0 || row < 0 || section >= static_cast<int>(sections.size()) ||
      row >= static_cast<int>(sections[static_cast<size_t>(section)].rows.size()))
    return;
  SearchItemPtr item = sections[static_cast<size_t>(section)].rows[static_cast<size_t>(row)].item;
  if (!item) return;
  CurrentSearchItem = item;
  if (Screen) Screen->resignSearchKeyboard();
  // Any type other than "route" opens as a stop.
  if (item->Type == "route") LoadRoute(*item);
  else LoadBusStop(*item);
}
