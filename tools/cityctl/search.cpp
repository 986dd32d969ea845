// cityctl search FILE.db3 WHAT [WHERE] [PAGE]: one page of the directory's what/where search.

#include <climits>
#include <cstdio>
#include <string>

#include "QueryCommon.h"
#include "citykit/Command.h"
#include "core/SearchClass.h"

namespace {

// Runs one page of SearchClass::what_where on the city file and prints one tab-separated line per
// row of "res": name, type and idf, then the "count" the result reports. PAGE counts from 1 on the
// command line and from 0 for what_where. A file that does not open gives kFailed. An empty result
// still prints the count and exits 0.
int searchCommand(const citykit::CommandArgs& args) {
  const std::string path = args.cityFile("FILE.db3");
  // PAGE is bounded to 1..INT_MAX with a default of 1, so the zero-based page passed on is never
  // negative and page - 1 cannot overflow.
  const int page = static_cast<int>(args.integer("PAGE", 1, INT_MAX, 1));
  auto db = cityctl::query::openCityFile(path);
  if (!db) return citykit::CommandArgs::kFailed;
  SearchClass sc(*db);
  SQRow result = sc.what_where(args.required("WHAT"), args.text("WHERE"), page - 1);
  for (const auto& row : platform::lookup(result, "res").array()) {
    // A rubric's firm list carries no type column: its rows are all firms.
    std::string type = row.contains("obj_type") ? row["obj_type"].asText() : "branch";
    std::printf("%s\t%s\t%s\n", row["name"].asText().c_str(), type.c_str(), row["idf"].asText().c_str());
  }
  std::printf("fetched: %d\n", platform::lookup(result, "count").asInt());
  return 0;
}

}  // namespace

REGISTER_COMMAND("search", "FILE.db3 WHAT [WHERE] [PAGE]",
                 "One page of the directory's what/where search.\n"
                 "Page PAGE (from 1) of the search for WHAT (a firm, a rubric, goods) in WHERE (a street,\n"
                 "a house, a district; empty for the whole city): name, type and id a line, then the rows fetched.\n" +
                     std::string(citykit::CommandArgs::kDashedArgumentHelp),
                 searchCommand);
