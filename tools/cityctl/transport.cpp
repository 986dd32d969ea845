// cityctl transport: the transport function of the selected city as the transport screens run it:
// stop and route searches, a route's stops, the routes through a stop, and a plan between two points
// typed as a person types them.

#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "DirectorySession.h"
#include "cityctl/PlannerArgs.h"
#include "application/Globals.h"
#include "citykit/Command.h"
#include "core/SearchClass.h"
#include "map/EAGLView.h"
#include "transport/TransportController.h"
#include "transport/TransportScreen.h"

namespace {

using cityctl::directory::Session;

// The point fields and the candidate list a person would see.
class PanelWithoutWindow : public TransportScreen {
 public:
  std::string points[2];
  bool candidates = false;
  void showTransportPanel() override {}
  void setSearchKind(int) override {}
  void setSearchText(const std::string&) override {}
  void resignSearchKeyboard() override {}
  void showMode(int) override {}
  void setPlannerControlsWaiting(bool, const std::string&) override {}
  void LoadPathfinding() override {}
  void reloadResultTable() override {}
  void setPointText(int field, const std::string& text) override { points[field] = text; }
  void showPointCandidates(bool shown) override { candidates = shown; }
};

void printRows(const TransportController& t) {
  const auto sections = t.ResultSections();
  for (size_t s = 0; s < sections.size(); ++s) {
    std::printf("section %zu\t%s\n", s, sections[s].title.c_str());
    for (size_t r = 0; r < sections[s].rows.size(); ++r) {
      const auto& row = sections[s].rows[r];
      std::printf("  %zu.%zu\t%s%s\n", s, r, row.text.c_str(), row.detail ? "\t>" : "");
    }
  }
}

// Types `text` into point field `field`; with several candidates picks number `pick` (from 1).
bool enterPoint(TransportController& t, PanelWithoutWindow& panel, int field, const std::string& text, int pick) {
  t.EnterPoint(field, text);
  if (panel.candidates) {
    for (size_t i = 0; i < t.CheckPointArray.size(); ++i)
      std::printf("candidate %zu\t%s\n", i + 1, TransportController::PointText(t.CheckPointArray[i]).c_str());
    t.ChoosePoint(pick - 1);  // among them: pointPlace checked it
  }
  std::printf("%s: %s\n", field == 0 ? "from" : "to", panel.points[field].c_str());
  return !panel.points[field].empty();
}

// Where the text typed into point field FROM or TO puts the point, as the field reads it (a stop's
// or a house's place, or the current position), with candidate `pick` when it finds several. A text
// that matches nothing, a pick beyond the candidates and a current position not given are refused.
Vec2 pointPlace(const citykit::CommandArgs& args, const char* name, int pick, const std::optional<Vec2>& here) {
  const std::string text = args.required(name);
  if (TransportController::NamesCurrentPosition(text)) {
    if (!here) args.reject(name, "\"" + text + "\" is the current position: give it with --here X Y");
    return *here;
  }
  const auto candidates = TransportController::PointCandidates(text);
  if (candidates.empty()) args.reject(name, "nothing in this city matches " + text);
  if (candidates.size() > 1 && pick > static_cast<int>(candidates.size()))
    args.reject("--pick", "there is no candidate " + std::to_string(pick) + ": " + text + " finds " +
                              std::to_string(candidates.size()) + " (candidates 1 to " +
                              std::to_string(candidates.size()) + ")");
  const CheckPointItem& point = *candidates[candidates.size() > 1 ? static_cast<size_t>(pick - 1) : 0];
  if (point.type != CheckPointItem::kHouse) return {point.x, point.y};
  // A house the map does not place is no point to plan from.
  const std::optional<Vec2> place = gSearchClass->get_house_place(static_cast<int>(point.guid));
  if (!place) args.reject(name, text + " has no place on the map");
  return *place;
}

int transport(const citykit::CommandArgs& args) {
  const std::string documents = args.directory("--documents");
  const int pick = static_cast<int>(args.integer("--pick", 1, INT_MAX, 1));
  // Outlives the session: a refused argument leaves while the controller still points at it.
  PanelWithoutWindow panel;
  Session s("transport", documents);
  if (!s.ready()) return citykit::CommandArgs::kFailed;
  TransportController& t = *gTransportController;
  t.Screen = &panel;
  std::optional<Vec2> here;
  if (args.has("--here")) {
    here = cityctl::PlannerArgs::point(args, "--here", *gCityDB);
    gMapView->GpsLocation = {here->x, here->y};
  }
  int status = citykit::CommandArgs::kOk;
  if (args.has("stops") || args.has("routes")) {
    t.ShowSearchBusStop(args.required("TEXT"), args.has("routes") ? 1 : 0);
    printRows(t);
  } else if (args.has("route")) {
    SearchItem route;
    route.Type = "route";
    route.Name = args.required("NAME");
    t.CurrentSearchItem = std::make_shared<SearchItem>(route);
    t.LoadRoute(route);
    if (t.SearchDoneList.empty()) args.reject("NAME", "no route " + route.Name + " in this city");
    printRows(t);
  } else if (args.has("stop")) {
    SearchItem stop;
    stop.Type = "bus";
    stop.idnum = platform::Value(static_cast<int64_t>(args.integer("ID", INT_MIN, INT_MAX)));
    if (gSearchClass->get_busstop_info(stop.idnum).empty())
      args.reject("ID", "no stop " + std::to_string(stop.idnum.asInt()) + " in this city");
    t.CurrentSearchItem = std::make_shared<SearchItem>(stop);
    t.LoadBusStop(stop);
    printRows(t);
  } else {
    // Checked before a point is typed: nothing is printed or recorded for a plan that cannot be made.
    const Vec2 from = pointPlace(args, "FROM", pick, here), to = pointPlace(args, "TO", pick, here);
    cityctl::PlannerArgs::checkJourney(args, "TO", from, to);
    t.SelectBusSearchType(1);
    s.wait(TransportController::kPlannerLoadDelay);
    if (enterPoint(t, panel, 0, args.required("FROM"), pick) && enterPoint(t, panel, 1, args.required("TO"), pick)) {
      t.FindPath(args.has("--car"));
      s.wait(TransportController::kPathSearchDelay);
      printRows(t);
    } else {
      status = citykit::CommandArgs::kFailed;
    }
  }
  t.Screen = nullptr;
  s.save();
  return status;
}

}  // namespace

REGISTER_COMMAND("transport",
                 "stops --documents DIR TEXT | routes --documents DIR TEXT | route --documents DIR NAME | "
                 "stop --documents DIR ID | plan --documents DIR [--here X Y] FROM TO [--car] [--pick N]",
                 "The transport function of the selected city, as the transport screens run it.\n"
                 "stops and routes search stops by name and routes by number; route lists the stops of route NAME\n"
                 "in both directions, stop the routes through stop ID; plan types FROM and TO into the point\n"
                 "fields (a stop, an address, or \"место\" for the current position given by --here X Y, in metres\n"
                 "from the north-west corner like every other point), picking candidate N (default 1) when a text\n"
                 "finds several, and plans by public transport or, with --car, by road. Prints the result rows as\n"
                 "the screens show them and any alert; searches are recorded in DIR/config.dat.\n" +
                     std::string(citykit::CommandArgs::kDashedArgumentHelp),
                 transport);
