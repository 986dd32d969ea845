// cityctl search FILE.db3 WHAT [WHERE] [PAGE]: one page of the directory's what/where search.

#include <cstdio>

#include "QueryCommon.h"
#include "citykit/Command.h"
#include "core/SearchClass.h"

namespace {

int searchCommand(const std::vector<std::string>& args) {
  if (args.size() < 2 || args.size() > 4) {
    std::fprintf(stderr, "usage: cityctl search FILE.db3 WHAT [WHERE] [PAGE]\n");
    return 2;
  }
  int page = 1;
  if (args.size() == 4 && (!cityctl::query::parseInt(args[3], &page) || page < 1)) {
    std::fprintf(stderr, "PAGE must be a number from 1\n");
    return 2;
  }
  auto db = cityctl::query::openCityFile(args[0]);
  if (!db) return 1;
  SearchClass sc;
  SQRow result = sc.what_where(args[1], args.size() >= 3 ? args[2] : std::string(), page - 1);
  for (const auto& row : platform::lookup(result, "res").array()) {
    // A rubric's firm list carries no type column: its rows are all firms.
    std::string type = row.contains("obj_type") ? row["obj_type"].asText() : "branch";
    std::printf("%s\t%s\t%s\n", row["name"].asText().c_str(), type.c_str(), row["idf"].asText().c_str());
  }
  std::printf("fetched: %d\n", platform::lookup(result, "count").asInt());
  return 0;
}

}  // namespace

REGISTER_COMMAND("search", "FILE.db3 WHAT [WHERE] [PAGE]  one page (from 1) of firms: name, type, id; then the rows fetched",
                 searchCommand);
