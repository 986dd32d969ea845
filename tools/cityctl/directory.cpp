// cityctl directory: the directory's search flows on the selected city, run as the search screens
// run them, page by page, saving the search history and recent searches as the application does.

#include <climits>
#include <cstdio>
#include <string>

#include "DirectorySession.h"
#include "application/Globals.h"
#include "citykit/Command.h"
#include "core/SQDB.h"
#include "search/SearchController.h"

namespace {

using cityctl::directory::Session;

// Prints the visible rubrics depth first, indenting two spaces per level (level 2 gives four
// spaces), and descends only into open rubrics that have sub-rubrics loaded; the suffixes are " +"
// for open, " ..." for closed with sub-rubrics and " *" for highlighted.
void printRubrics(SearchController& sc, const std::vector<RubricItemPtr>& level) {
  for (const auto& r : level) {
    if (!r->Visible) continue;
    std::printf("%s%d\t%s%s%s\n", std::string(static_cast<size_t>(r->Level) * 2, ' ').c_str(), r->idnum,
                r->Name.c_str(), r->Open ? " +" : (r->HasSubRubric ? " ..." : ""), r->Highlight ? " *" : "");
    if (r->Open && r->Subrubrics) printRubrics(sc, *r->Subrubrics);
  }
}

int directory(const citykit::CommandArgs& args) {
  const std::string documents = args.directory("--documents");
  const bool all = args.has("--all");
  // --all and --pages cannot be given together; --pages defaults to 1.
  if (all && args.has("--pages")) args.reject("--all", "not with --pages");
  const int pages = static_cast<int>(args.integer("--pages", 1, INT_MAX, 1));
  Session s("directory", documents);
  if (!s.ready()) return citykit::CommandArgs::kFailed;
  SearchController& sc = *gSearchController;

  // The rubrics and suggest forms return before save, so they write nothing into config.dat.
  if (args.has("rubrics")) {
    s.screen.rubric = args.text("FILTER");
    sc.ShowRubrics();
    // The rubric load delay passes before filtering, so the filter runs on the rubric list as the
    // screen would have it.
    s.wait(SearchController::kRubricLoadDelay);
    sc.RubricBeginSearch(sc.RubricArray, false);
    printRubrics(sc, sc.RubricArray);
    std::printf("rows: %d\n", sc.GetRubricCount(sc.RubricArray));
    return citykit::CommandArgs::kOk;
  }
  if (args.has("suggest")) {
    s.screen.what = args.text("WHAT");
    s.screen.where = args.text("WHERE");
    // The suggestions are refreshed from the what and where fields set just above.
    sc.RefreshNearSearch();
    for (const auto& e : sc.SearchList)
      std::printf("%s\t%s\n", e->what.value_or("").c_str(), e->where.value_or("").c_str());
    return citykit::CommandArgs::kOk;
  }

  if (args.has("search")) {
    sc.ShowSearchWhatWhere(args.required("WHAT"), args.text("WHERE"));
  } else if (args.has("rubric")) {
    const int rubric = static_cast<int>(args.integer("ID", INT_MIN, INT_MAX));
    // A rubric or an address the city does not have is a wrong argument, not an empty search.
    if (gCityDB->resultsOfQuery("SELECT 1 FROM db_rub WHERE idr = ?1", {Value(rubric)}).empty())
      args.reject("ID", "no rubric " + std::to_string(rubric) + " in this city");
    sc.ShowSearchRub(rubric);
  } else {
    SearchItem address;
    // The address id is kept as a 64-bit Value, and that same Value is used for the existence
    // check and the search.
    address.idnum = Value(static_cast<int64_t>(args.integer("ID", INT_MIN, INT_MAX)));
    if (gCityDB->resultsOfQuery("SELECT 1 FROM map_adress WHERE id_adress = ?1", {address.idnum}).empty())
      args.reject("ID", "no address " + address.idnum.asText() + " in this city");
    sc.ShowSearchForAddress(address);
  }
  // printed carries over from page to page, so each page prints only the items appended since the
  // previous one and indexes keep counting: if page 1 holds 20 items it prints 0 to 19, and page 2
  // starts at 20.
  size_t printed = 0;
  for (int page = 1;; ++page) {
    std::printf("page %d\n", page);
    for (; printed < sc.SearchDoneList.size(); ++printed) {
      const SearchItem& item = *sc.SearchDoneList[printed];
      std::printf("%zu\t%s\t%s\t%s\n", printed, item.idnum.asText().c_str(), item.Type.c_str(), item.Name.c_str());
    }
    std::printf("next page: %s\n", sc.NextPageAvalible ? "yes" : "no");
    // With --pages 2 this prints page 1, asks for the next page, prints page 2 and stops; --all
    // goes on until no next page exists.
    if (!sc.NextPageAvalible || (!all && page >= pages)) break;
    sc.GoToNextPage();
    // The next page delay passes before the loop prints, so the new page's items are in
    // SearchDoneList.
    s.wait(SearchController::kNextPageDelay);
  }
  // Saves the search history and the recent searches, as the command's help describes.
  s.save();
  return citykit::CommandArgs::kOk;
}

}  // namespace

REGISTER_COMMAND("directory",
                 "search --documents DIR WHAT [WHERE] [--pages N] [--all] | "
                 "rubric --documents DIR ID [--pages N] [--all] | address --documents DIR ID [--pages N] [--all] | "
                 "rubrics --documents DIR [FILTER] | suggest --documents DIR [WHAT [WHERE]]",
                 "The directory's searches on the selected city, as the search screens run them.\n"
                 "search runs a what/where search, rubric the firms of rubric ID, address the firms at address ID;\n"
                 "each prints its rows page by page as the next page is asked for (N pages, default 1, or --all),\n"
                 "whether a further page exists, and any alert; the search history and the recent searches are\n"
                 "saved into DIR/config.dat. rubrics prints the rubric tree as the list shows it under the filter\n"
                 "FILTER (\"+\" open, \"...\" closed with sub-rubrics, \"*\" matching); suggest prints the suggestions\n"
                 "offered under the fields WHAT and WHERE.\n" +
                     std::string(citykit::CommandArgs::kDashedArgumentHelp),
                 directory);
