#pragma once
// The transport function: the stop and route searches and their result lists, the two modes of the
// transport screen, the route planner's loading, and, for both devices' screens, the entry of the
// two points, the path search and the rows that show its result.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/CheckPointItem.h"
#include "core/SearchItem.h"
#include "platform/runloop/RunLoop.h"
#include "transport/PathFinding.h"
#include "transport/TransportScreen.h"

class TransportController {
 public:
  TransportController();
  ~TransportController();
  TransportController(const TransportController&) = delete;
  TransportController& operator=(const TransportController&) = delete;

  TransportScreen* Screen = nullptr;

  // ---- Stop and route search ----
  // The list holds the stops of one route, both directions.
  bool LastSearchByRouteNum = false;
  // Entries of SearchDoneList in the route's first direction; -1 after LoadBusStop.
  int FrontDirectionCount = 0;
  // The list holds routes.
  bool LastSearchByRouteList = false;
  // 0 stop and route search, 1 route planner.
  int BusSearchType = 0;
  // The last search was by stop (name, or the routes through one).
  bool SearchStationOrRoute = false;
  std::vector<SearchItemPtr> SearchDoneList;
  SearchItemPtr CurrentSearchItem;

  static constexpr double kPlannerLoadDelay = 0.3;
  static constexpr double kPathSearchDelay = 0.3;

  // Stops by name (kind 0) or routes by number (kind 1).
  void ShowSearchBusStop(const std::string& text, int kind);
  // The stops of a route, both directions.
  void LoadRoute(const SearchItem& route);
  // The routes through a stop.
  void LoadBusStop(const SearchItem& stop);
  // 0 stop and route search, 1 route planner (loaded 0.3 s later when it is not yet).
  void SelectBusSearchType(int type);
  void LoadPathFindingData();
  void Clear();
  // A new city: pending planner loads and path searches are dropped.
  void CancelPending();

  // ---- Route planner ----
  std::unique_ptr<PathFinding> pathFinding;
  std::vector<CheckPointItemPtr> CheckPointArray;
  CheckPointItemPtr FirstPointItem;
  CheckPointItemPtr SecondPointItem;
  // The point field being chosen: 0 start, 1 end; none.
  std::optional<int> ChosenPointField;

  static constexpr const char* kCurrentPosition = "Текущее местоположение";

  // The text typed into a point field (0 start, 1 end) when its editing ends.
  void EnterPoint(int field, const std::string& text);
  // Whether a typed text names the current position rather than a stop or a house.
  static bool NamesCurrentPosition(const std::string& text);
  // The stops, then the houses, a typed text finds, in the order the candidate list shows them.
  static std::vector<CheckPointItemPtr> PointCandidates(const std::string& text);
  // Row `row` of the candidate list becomes the chosen field's point.
  void ChoosePoint(int row);
  void CancelPointChoice();
  void SwapPoints();
  // Plans between the two points: by road (car) or by public transport, 0.3 s later.
  void FindPath(bool car);
  // The planner's last public transport result: its records, itineraries one after another (what the
  // map view shows an itinerary of).
  std::span<const vwf_way_res> TransitLegs() const;
  // The text a point field shows for a point.
  static std::string PointText(const CheckPointItemPtr& point);

  // ---- Result rows, as both devices' screens show them ----
  struct Row {
    Row(std::string t = {}, SearchItemPtr i = nullptr, bool d = false) : text(std::move(t)), detail(d), item(std::move(i)) {}
    std::string text;
    bool detail = false;  // a detail-disclosure button
    bool grey = false;    // a leg's heading, on light grey
    bool link = false;    // blue
    SearchItemPtr item;   // the stop or route the row stands for
  };
  struct Section {
    std::string title;
    std::vector<Row> rows;
  };
  // The stop and route results, or with the planner the path or itineraries found.
  std::vector<Section> ResultSections() const;
  // A tapped result row: a stop or route is shown on the map (a stop chosen from a list is
  // recorded as a recent search), a route's own row shows the route, a plan's row its path.
  void SelectResultRow(int section, int row);
  // The detail button of a result row: the stops of a route, or the routes through a stop.
  void ResultRowDetail(int section, int row);
  bool IsPathFindingEnabled() const { return BusSearchType == 1; }

 private:
  void runPathSearch(bool car);
  // Loads the planner's graphs; false, with nothing kept and the person told, when another program
  // held the city file past the wait.
  bool loadPlanner();
  // The last load gave up for such a hold.
  bool plannerRefused_ = false;
  CheckPointItemPtr& pointOf(int field) { return field == 0 ? FirstPointItem : SecondPointItem; }
  // The map position of a point; none, with the alert shown, when it has none.
  std::optional<Vec2> placeOf(const CheckPointItem& point);
  // The rows of the itineraries of the last search, as read from the city file when it was made.
  std::vector<Section> itinerarySections() const;
  std::vector<Section> itinerary_;

  platform::TimerRef plannerTimer_;
  platform::TimerRef pathTimer_;
  bool car_ = false;
  // Whether the path shown (and its rows) is one by road; it changes only with a path found.
  bool shownCar_ = false;
};
