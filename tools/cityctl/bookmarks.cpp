// cityctl bookmarks: the favourites and recent searches of the selected city, acted on through the
// bookmark store as the bookmarks screens do, saved back into config.dat.

#include <climits>
#include <cstdio>
#include <string>

#include "DirectorySession.h"
#include "application/Globals.h"
#include "citykit/Command.h"
#include "core/SearchClass.h"
#include "map/MapController.h"
#include "search/BookmarkController.h"
#include "search/SearchController.h"
#include "transport/TransportController.h"

namespace {

using cityctl::directory::Session;

// Prints the loaded page as a tab-separated table. The caption joins the cell's tag-0 labels with
// '/', and '-' stands for none.
void printPage(BookmarkController& bc) {
  std::printf("row\tindex\ttype\tcaption\tname\tcity\n");
  for (int row = 0; row < static_cast<int>(bc.mList.size()); ++row) {
    const Bookmark& b = *bc.mList[static_cast<size_t>(row)];
    std::string caption;
    if (BookmarkCellPtr cell = bc.GetCellFor(row))
      for (const auto& l : cell->labels)
        if (l.tag == 0) caption += (caption.empty() ? "" : "/") + l.text;
    std::printf("%d\t%d\t%d\t%s\t%s\t%d\n", row, b.Index, b.Type, caption.empty() ? "-" : caption.c_str(),
                b.Name.c_str(), b.CityId);
  }
}

// A favourite made from what the city file knows of the firm or stop, as the card and the stop
// list offer it.
void addFavorite(const citykit::CommandArgs& args, Session& s, const std::string& kind, int id) {
  SearchItem item;
  if (kind == "firm") {
    // The card is opened first, as the screens do; it finds the firm's map ids.
    auto firm = std::make_shared<SearchItem>();
    firm->idnum = Value(id);
    firm->Type = "f";
    auto rows = gCityDB->resultsOfQuery("SELECT name FROM db_branch WHERE id_branch = ?1", {Value(id)});
    if (rows.empty()) args.reject("ID", "no firm " + std::to_string(id) + " in this city");
    firm->Name = platform::lookup(rows.front(), "name").asText();
    // Opening the card needs the session's current city, whose id is passed along.
    gSearchController->ShowInformation(firm, false, s.app().CurrentCity->idnum, false);
    // Copied only after the card has filled in the firm's map ids.
    item = *firm;
  } else {
    auto info = gSearchClass->get_busstop_info(Value(id));
    if (info.empty()) args.reject("ID", "no stop " + std::to_string(id) + " in this city");
    item.idnum = Value(id);
    item.Name = platform::lookup(info.front(), "name").asText();
    item.Type = "bus";
    // The uuid comes from the row with this id among the stops that share its name; if several
    // match, the last wins, and if none do, uuid keeps its default.
    for (const auto& r : gSearchClass->get_busstop(item.Name))
      if (platform::lookup(r, "id").asInt() == id) item.uuid = platform::lookup(r, "uuid").asInt();
  }
  // AddFavorite's result tells a new favourite apart from one already stored, which is refreshed
  // instead.
  const bool made = gBookmarkController->AddFavorite(item);
  std::printf("%s %s\n", made ? "added" : "refreshed", item.Name.c_str());
}

// What a replay did: the rows a search found, the card, the map item, the transport search.
void printReplay(Session& s) {
  auto& sc = *gSearchController;
  // Each line is printed only when the replay left something of that kind.
  if (!sc.SearchDoneList.empty())
    std::printf("search: %s | %s: %zu rows%s\n", s.screen.what.c_str(), s.screen.where.c_str(), sc.SearchDoneList.size(),
                sc.NextPageAvalible ? ", more" : "");
  if (sc.CurrentSearchItem)
    std::printf("card: %s (%zu addresses)\n", sc.CurrentSearchItem->Name.c_str(), sc.AddressArray.size());
  if (const auto& item = gMapController->CurrentAddress) std::printf("map: %s\n", item->Name.c_str());
  if (!gTransportController->SearchDoneList.empty())
    std::printf("transport: %zu %s\n", gTransportController->SearchDoneList.size(),
                gTransportController->LastSearchByRouteList ? "routes" : "stops");
}

int bookmarks(const citykit::CommandArgs& args) {
  const std::string documents = args.directory("--documents");
  // PAGE, used by list, or --page, used by remove and open, picks page 0 (favourites) or page 1
  // (recent searches); the range is 0 to 1 and the default is 0.
  const int page = static_cast<int>(args.integer(args.has("PAGE") ? "PAGE" : "--page", 0, 1, 0));
  Session s("bookmarks", documents);
  if (!s.ready()) return citykit::CommandArgs::kFailed;
  BookmarkController& bc = *gBookmarkController;
  // Page must be set before UpdatePage fills mList, which the row checks below measure.
  bc.Page = page;
  bc.UpdatePage();

  // Reads a row number and refuses one past the page's rows; for example, with 3 rows, 0 to 2 pass
  // and 3 is refused.
  auto row = [&](const char* name) {
    const int r = static_cast<int>(args.integer(name, 0, INT_MAX));
    if (r >= static_cast<int>(bc.mList.size()))
      args.reject(name, std::to_string(r) + " is not a row of page " + std::to_string(page) + " (" +
                            std::to_string(bc.mList.size()) + " rows)");
    return r;
  };

  if (args.has("list")) {
    // list returns before save, so a listing never writes config.dat.
    printPage(bc);
    return citykit::CommandArgs::kOk;
  }
  if (args.has("favorite")) {
    const std::string kind = args.required("KIND");
    if (kind != "firm" && kind != "stop") args.reject("KIND", "firm or stop, not " + kind);
    // Any int is taken; addFavorite refuses an id the city file lacks.
    addFavorite(args, s, kind, static_cast<int>(args.integer("ID", INT_MIN, INT_MAX)));
  } else if (args.has("move")) {
    bc.MoveBookmark(row("A"), row("B"));
  } else if (args.has("rename")) {
    bc.RenameBookmark(row("ROW"), args.required("TEXT"));
  } else if (args.has("remove")) {
    bc.DeleteBookmark(row("ROW"));
  } else if (args.has("clear")) {
    bc.ClearLastSearch();
  } else if (args.has("open")) {
    bc.TryOpenBookmark(bc.mList[static_cast<size_t>(row("ROW"))]);
    // Waits half a second before the replay's results are read and printed.
    s.wait(0.5);
    printReplay(s);
  }
  // The page is rebuilt after the change so the printed rows show it.
  bc.UpdatePage();
  printPage(bc);
  // Every action other than list reaches this save, which writes the changes back into config.dat.
  s.save();
  return citykit::CommandArgs::kOk;
}

}  // namespace

REGISTER_COMMAND("bookmarks",
                 "list --documents DIR [PAGE] | favorite --documents DIR KIND ID | move --documents DIR A B | "
                 "rename --documents DIR ROW TEXT | remove --documents DIR [--page P] ROW | clear --documents DIR | "
                 "open --documents DIR [--page P] ROW",
                 "The favourites (page 0) and recent searches (page 1) of the selected city.\n"
                 "Acts on the bookmarks in DIR/config.dat as the bookmarks screens do and prints the page, newest\n"
                 "first: row, Index, kind, caption, name, city. favorite adds firm ID or stop ID (KIND firm or stop)\n"
                 "to the favourites; move, rename and remove act on rows of the favourites (remove and open on\n"
                 "page P, default 0); clear forgets the city's recent searches; open reopens a bookmark and says\n"
                 "what it showed. Every change is saved, with the city selection unchanged.\n" +
                     std::string(citykit::CommandArgs::kDashedArgumentHelp),
                 bookmarks);
