// cityctl firm FILE.db3 ID [WHERE]: the data of one firm card.

#include <climits>
#include <cstdio>
#include <string>

#include "QueryCommon.h"
#include "citykit/Command.h"
#include "core/SearchClass.h"

namespace {

// Prints one titled line for each element of an array value; an empty array prints nothing.
void printList(const char* title, const Value& list) {
  for (const auto& v : list.array()) std::printf("  %s: %s\n", title, v.asText().c_str());
}

int firmCommand(const citykit::CommandArgs& args) {
  const std::string path = args.cityFile("FILE.db3");
  const int firm = static_cast<int>(args.integer("ID", 1, INT_MAX));
  auto db = cityctl::query::openCityFile(path);
  if (!db) return citykit::CommandArgs::kFailed;
  SearchClass sc(*db, cityctl::query::loadFileCity());
  std::optional<std::string> where;
  // WHERE is passed only when given, so leaving it out and giving an empty text are different
  // requests to get_firm.
  if (args.has("WHERE")) where = args.text("WHERE");
  SQRow card = sc.get_firm(firm, where);

  const auto& offices = platform::lookup(card, "offices").array();
  // Whether the firm exists is judged by its office list, so any card with no offices, including
  // one filtered by WHERE, is refused as no such firm.
  if (offices.empty()) args.reject("ID", "no firm " + std::to_string(firm) + " in " + path);
  bool named = false;
  // The name is read separately from db_branch; when no row is found, named stays false and "(no
  // name)" is printed.
  const std::string name = db->getStringEntry("SELECT name FROM db_branch WHERE id_branch = ?1",
                                              {Value(static_cast<int64_t>(firm))}, &named);
  std::printf("%s (firm %d)\n", named ? name.c_str() : "(no name)", firm);
  // Rubrics and the more-addresses flag are printed only when the card carries them.
  if (card.contains("rubs")) std::printf("rubrics: %s\n", platform::lookup(card, "rubs").asText().c_str());
  if (card.contains("more_address"))
    std::printf("more addresses: %s\n", platform::lookup(card, "more_address").asBool() ? "yes" : "no");
  // Each office prints its id, its address name when present, and then its lists of hours, phones,
  // faxes, e-mails and sites.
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

REGISTER_COMMAND("firm", "FILE.db3 ID [WHERE]",
                 "The card of one firm.\n"
                 "The card of firm ID (an id as `search` prints it): its name, rubrics, and its offices (only those\n"
                 "in WHERE when given) with address, hours, phones, faxes, e-mails and sites.\n" +
                     std::string(citykit::CommandArgs::kDashedArgumentHelp),
                 firmCommand);
