// cityctl firm FILE.db3 ID [WHERE]: the data of one firm card.

#include <cstdio>

#include "QueryCommon.h"
#include "citykit/Command.h"
#include "core/SearchClass.h"

namespace {

void printList(const char* title, const Value& list) {
  for (const auto& v : list.array()) std::printf("  %s: %s\n", title, v.asText().c_str());
}

int firmCommand(const std::vector<std::string>& args) {
  if (args.size() < 2 || args.size() > 3) {
    std::fprintf(stderr, "usage: cityctl firm FILE.db3 ID [WHERE]\n");
    return 2;
  }
  int firm = 0;
  if (!cityctl::query::parseInt(args[1], &firm)) {
    std::fprintf(stderr, "ID must be a number\n");
    return 2;
  }
  auto db = cityctl::query::openCityFile(args[0]);
  if (!db) return 1;
  SearchClass sc;
  CityPtr city = cityctl::query::loadFileCity();
  sc.currentCity = [city] { return city; };
  std::optional<std::string> where;
  if (args.size() == 3) where = args[2];
  SQRow card = sc.get_firm(firm, where);

  const auto& offices = platform::lookup(card, "offices").array();
  if (offices.empty()) {
    std::fprintf(stderr, "no firm %d\n", firm);
    return 1;
  }
  if (card.contains("rubs")) std::printf("rubrics: %s\n", platform::lookup(card, "rubs").asText().c_str());
  if (card.contains("more_address"))
    std::printf("more addresses: %s\n", platform::lookup(card, "more_address").asBool() ? "yes" : "no");
  for (const auto& o : offices) {
    std::printf("office %s", o["id_office"].asText().c_str());
    if (o.contains("adr_name")) std::printf(": %s", o["adr_name"].asText().c_str());
    std::printf("\n");
    printList("hours", o["intervals"]);
    printList("phone", o["phones"]);
    printList("fax", o["faxes"]);
    printList("e-mail", o["emails"]);
    printList("site", o["https"]);
  }
  return 0;
}

}  // namespace

REGISTER_COMMAND("firm", "FILE.db3 ID [WHERE]  the firm card: rubrics, offices with address, hours, phones, faxes, e-mails, sites",
                 firmCommand);
