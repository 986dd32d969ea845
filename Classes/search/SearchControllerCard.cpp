// The firm card of SearchController: its offices, e-mails and sites, read from the query layer.

#include "application/Application.h"
#include "application/Globals.h"
#include "core/SearchClass.h"
#include "platform/base/Strings.h"
#include "search/Bookmark.h"
#include "search/BookmarkController.h"
#include "search/SearchController.h"

using platform::lookup;
using platform::Value;

namespace {

std::vector<std::string> textsOf(const Value& list) {
  std::vector<std::string> out;
  for (const Value& v : list.array())
    if (v.isText()) out.push_back(v.text());
  return out;
}

}  // namespace

void SearchController::ShowInformation(const SearchItemPtr& item, bool filterByWhere, int cityId, bool /*slide*/) {
  if (!item) return;
  CurrentSearchItem = item;
  // A rubric among the results opens its firms, not a card.
  if (item->Type != "f") {
    BeginRubSearch(item->idnum.asInt(), 1);
    return;
  }
  CityIdForOrganization = cityId;
  std::optional<std::string> where;
  if (filterByWhere) where = fieldWhere();

  AddressArray.clear();
  LinkArray.clear();
  EmailArray.clear();
  AddressSectionNum = LinkSectionNum = EmailSectionNum = MoreAddressNum = -1;
  CardRubrics.clear();
  ShowMoreAddress = false;
  if (gSearchClass) {
    const SQRow firm = gSearchClass->get_firm(item->idnum.asInt(), where);
    CardRubrics = lookup(firm, "rubs").asText();
    ShowMoreAddress = lookup(firm, "more_address").asBool();
    for (const Value& office : lookup(firm, "offices").array()) {
      for (auto& e : textsOf(office["emails"])) EmailArray.push_back(std::move(e));
      for (auto& l : textsOf(office["https"])) LinkArray.push_back(std::move(l));
      auto phones = textsOf(office["phones"]);
      auto faxes = textsOf(office["faxes"]);
      const bool named = office.contains("adr_name");
      if (!named && phones.empty() && faxes.empty()) continue;
      auto entry = std::make_shared<AddressItem>();
      entry->idnum = office["id_adress"];
      entry->Type = "house";
      entry->Name = named ? platform::toUpper(office["adr_name"].asText()) : "-";
      entry->uuid = office["uuid"].asInt();
      entry->goid = office["goid"].asInt();
      // The firm's map ids are those of its last office that has them.
      if (entry->uuid != 0) CurrentSearchItem->uuid = entry->uuid;
      if (entry->goid != 0) CurrentSearchItem->goid = entry->goid;
      entry->Phones = std::move(phones);
      entry->Faxes = std::move(faxes);
      entry->WorkTime = textsOf(office["intervals"]);
      AddressArray.push_back(std::move(entry));
    }
  }

  if (gBookmarkController) {
    if (BookmarkPtr b = gBookmarkController->AddLastSearch(CurrentSearchItem->Name, Bookmark::kFirmCard)) {
      const SearchItem& s = *CurrentSearchItem;
      b->Parameters = {s.idnum, Value(s.Name), Value(s.Type), Value(s.uuid), Value(s.goid)};
    }
  }
}

void SearchController::alertViewDidDismissWithButtonIndex(platform::AlertView& /*alert*/, int /*buttonIndex*/) {
  // Only the phone alert of a card asks for an answer; with none open there is nothing to do.
  if (!TellPhone) return;
  TellPhone.reset();
}
