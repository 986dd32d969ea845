// The firm card of SearchController: its offices, e-mails and sites read from the query layer, the
// sections both devices lay out, and the actions of a tapped row (the map, the phone alert and what
// its buttons do, sites and e-mail).

#include "application/Application.h"
#include "application/CityLockWatch.h"
#include "application/Globals.h"
#include "core/SearchClass.h"
#include "map/MapController.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "platform/contacts/AddressBook.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/URLOpener.h"
#include "search/Bookmark.h"
#include "search/BookmarkController.h"
#include "search/CardLinks.h"
#include "search/SearchController.h"

using platform::Log;
using platform::lookup;
using platform::Value;

namespace {

// Title of the plain notices from showMessage. They are shown with no delegate, and their title
// differs from kPhoneAlertTitle, so the dismissal handler never acts on them.
const char* const kAlertTitle = "VelKor";

// Keeps only the text entries of a list, in their order, and skips values of any other kind.
std::vector<std::string> textsOf(const Value& list) {
  std::vector<std::string> out;
  for (const Value& v : list.array())
    if (v.isText()) out.push_back(v.text());
  return out;
}

void showMessage(const char* message) { platform::AlertView::create(kAlertTitle, message, nullptr, {"OK"})->show(); }

}  // namespace

void SearchController::ShowInformation(const SearchItemPtr& item, bool filterByWhere, int cityId, bool slide) {
  // A rubric item is opened through BeginRubSearch on page 1, and it becomes CurrentSearchItem
  // only when that search went through.
  if (!item) return;
  // A rubric among the results opens its firms, not a card.
  if (item->Type != "f") {
    if (BeginRubSearch(item->idnum.asInt(), 1)) CurrentSearchItem = item;
    return;
  }
  // Without filterByWhere the where stays empty, so get_firm is asked for every office of the
  // firm.
  std::optional<std::string> where;
  if (filterByWhere) where = fieldWhere();
  // Read before the card changes: a file another program holds gives no card, and the screen then
  // keeps what it showed.
  CityLockWatch watch;
  // With no gSearchClass there is no firm row. The card still opens, with no offices, e-mails or
  // links, and NumberSections then answers 0.
  const std::optional<SQRow> firm =
      gSearchClass ? std::optional<SQRow>(gSearchClass->get_firm(item->idnum.asInt(), where)) : std::nullopt;
  if (watch.Refused()) return;

  CurrentSearchItem = item;
  if (Screen) Screen->showFirmCard(item->Name, slide);
  CityIdForOrganization = cityId;
  // The previous card's lists are no longer on the screen.
  LeaveResponces();
  LeavePhotos();
  ResetResponces();

  AddressArray.clear();
  LinkArray.clear();
  EmailArray.clear();
  AddressSectionNum = LinkSectionNum = EmailSectionNum = MoreAddressNum = -1;
  ShowMoreAddress = false;
  if (firm) {
    if (Screen) Screen->setFirmRubrics(lookup(*firm, "rubs").asText());
    ShowMoreAddress = lookup(*firm, "more_address").asBool();
    for (const Value& office : lookup(*firm, "offices").array()) {
      for (auto& e : textsOf(office["emails"])) EmailArray.push_back(std::move(e));
      for (auto& l : textsOf(office["https"])) LinkArray.push_back(std::move(l));
      auto phones = textsOf(office["phones"]);
      auto faxes = textsOf(office["faxes"]);
      const bool named = office.contains("adr_name");
      // An office with no name, no phones and no faxes gets no address section. Its e-mails and
      // links were already added above, so an office with only an e-mail still shows that e-mail.
      if (!named && phones.empty() && faxes.empty()) continue;
      auto entry = std::make_shared<AddressItem>();
      entry->idnum = office["id_adress"];
      entry->Type = "house";
      // An unnamed office that has phones is titled "-".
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
  // What the table's reload does on both devices.
  NumberSections();
  if (Screen) Screen->reloadInformationTable();

  if (gBookmarkController) {
    // AddLastSearch may answer null, and then nothing is recorded. The uuid and goid saved are the
    // ones the offices loop set.
    if (BookmarkPtr b = gBookmarkController->AddLastSearch(CurrentSearchItem->Name, Bookmark::kFirmCard)) {
      const SearchItem& s = *CurrentSearchItem;
      b->Parameters = {s.idnum, Value(s.Name), Value(s.Type), Value(s.uuid), Value(s.goid)};
    }
  }
}

// Addresses take sections 0 to n-1, followed by the optional all-addresses row, the e-mails and
// the links. For example, with 2 offices, ShowMoreAddress set, no e-mails and 1 link:
// MoreAddressNum is 2, LinkSectionNum is 3, and the count is 4.
int SearchController::NumberSections() {
  AddressSectionNum = MoreAddressNum = EmailSectionNum = LinkSectionNum = -1;
  int n = static_cast<int>(AddressArray.size());
  if (n > 0) AddressSectionNum = 0;
  if (ShowMoreAddress) MoreAddressNum = n++;
  if (!EmailArray.empty()) EmailSectionNum = n++;
  if (!LinkArray.empty()) LinkSectionNum = n++;
  return n;
}

bool SearchController::isAddressSection(int section) const {
  // MoreAddressNum follows the addresses and comes before the e-mails, so it must be excluded here
  // by name.
  if (AddressSectionNum == -1 || section < 0 || section == MoreAddressNum) return false;
  if (EmailSectionNum != -1) return section < EmailSectionNum;
  if (LinkSectionNum != -1) return section < LinkSectionNum;
  // When there are no e-mail or link sections, every non-negative section passes this test.
  // Callers therefore still check the section against AddressArray.size().
  return true;
}

std::vector<std::string> SearchController::InformationRows(int section) const {
  std::vector<std::string> rows;
  // The section >= 0 checks matter because absent sections hold -1, and a stray -1 would otherwise
  // match one of them.
  if (section >= 0 && section == MoreAddressNum) {
    rows.push_back(kShowAllAddresses);
  } else if (section >= 0 && section == EmailSectionNum) {
    rows = EmailArray;
  } else if (section >= 0 && section == LinkSectionNum) {
    rows = LinkArray;
  } else if (isAddressSection(section) && section < static_cast<int>(AddressArray.size())) {
    const AddressItem& a = *AddressArray[static_cast<size_t>(section)];
    rows.push_back(a.Name);
    // The row order is the name, the phones, the faxes, then the hours. SelectInformationCell
    // decodes a tapped row by this same order.
    for (const auto& p : a.Phones) rows.push_back("т. " + p);
    for (const auto& f : a.Faxes) rows.push_back("ф. " + f);
    for (const auto& w : a.WorkTime) rows.push_back(w);
  }
  return rows;
}

void SearchController::SelectInformationCell(int section, int row) {
  if (section < 0 || row < 0) return;
  if (section == MoreAddressNum) {
    // The all-addresses row rebuilds the same firm's card unfiltered, for the current city, or
    // city 0 when there is none.
    if (CurrentSearchItem) ShowInformation(CurrentSearchItem, false, gApp && gApp->CurrentCity ? gApp->CurrentCity->idnum : 0, false);
    return;
  }
  if (isAddressSection(section)) {
    // A table drawn for an older card may report a row this one does not have.
    if (section >= static_cast<int>(AddressArray.size())) return;
    const AddressItemPtr& a = AddressArray[static_cast<size_t>(section)];
    if (row == 0) {
      // Row 0 opens the map only for an office with a uuid. The office's ids are copied onto the
      // card item so that the map shows this office.
      if (a->uuid == 0 || !gMapController) return;
      gMapController->AddressFromInfo = true;
      if (CurrentSearchItem) {
        CurrentSearchItem->uuid = a->uuid;
        CurrentSearchItem->goid = a->goid;
        gMapController->ShowAddress(CurrentSearchItem);
      } else {
        gMapController->ShowAddress(a);
      }
      return;
    }
    const size_t phones = a->Phones.size(), faxes = a->Faxes.size();
    const size_t r = static_cast<size_t>(row);
    // For example, with 2 phones and 1 fax, rows 1 and 2 are the phones, row 3 is the fax (fax
    // index 3-1-2=0), and row 4 onward are the hours.
    if (r >= 1 + phones + faxes) return;  // the opening hours
    const bool isPhone = r - 1 < phones;
    const std::string& text = isPhone ? a->Phones[r - 1] : a->Faxes[r - 1 - phones];
    auto number = CardLinks::TellPhone(text);
    if (!number) {
      Log("a phone row without digits offers nothing");
      return;
    }
    // The number is kept until the alert is dismissed, because the dismissal handler acts on it.
    TellPhone = *number;
    std::vector<std::string> buttons{"Отмена"};
    const std::string model = platform::UIDevice::model();
    // Call and add-to-contacts are offered only for phone rows on models whose name contains
    // neither iPod nor iPad. Fax rows and those models offer only Cancel and Copy.
    if (model.find("iPod") == std::string::npos && model.find("iPad") == std::string::npos && isPhone) {
      buttons.push_back("Позвонить");
      buttons.push_back("В контакты");
    }
    buttons.push_back("Копировать");
    platform::AlertView::create(kPhoneAlertTitle, *TellPhone, this, buttons)->show();
    return;
  }
  std::optional<std::string> url;
  if (section == LinkSectionNum && row < static_cast<int>(LinkArray.size()))
    url = CardLinks::SiteURL(LinkArray[static_cast<size_t>(row)]);
  else if (section == EmailSectionNum && row < static_cast<int>(EmailArray.size()))
    url = CardLinks::MailURL(EmailArray[static_cast<size_t>(row)]);
  else
    return;
  if (!url) {
    Log("a site or e-mail address of the card is not well formed; it is not opened");
    return;
  }
  platform::URLOpener::openURL(*url);
}

void SearchController::alertViewDidDismissWithButtonIndex(platform::AlertView& alert, int buttonIndex) {
  // Only the phone alert asks for an answer.
  if (!TellPhone || alert.title() != kPhoneAlertTitle) return;
  const auto& buttons = alert.buttons();
  // Buttons are matched by title, not by index, because the button set changes with the device and
  // the row. An index outside the list, or no card, does nothing.
  if (CurrentSearchItem && buttonIndex >= 0 && buttonIndex < static_cast<int>(buttons.size())) {
    const std::string& title = buttons[static_cast<size_t>(buttonIndex)];
    if (title == "Позвонить") platform::URLOpener::openURL(CardLinks::TelURL(*TellPhone));
    else if (title == "Копировать") platform::Pasteboard::setValue(*TellPhone, platform::Pasteboard::kPlainText);
    else if (title == "В контакты") addToContacts();
  }
  // The number is dropped whichever button closed the alert.
  TellPhone.reset();
}

// Reached only from the phone alert's handler, after both CurrentSearchItem and TellPhone were
// checked. Each of the three results shows its own notice.
void SearchController::addToContacts() {
  platform::AddressBook book(platform::AddressBook::defaultFolder());
  switch (book.addPhone(CurrentSearchItem->Name, *TellPhone)) {
    case platform::AddressBook::Result::Added: showMessage("Фирма добавлена в контакты."); break;
    case platform::AddressBook::Result::AlreadyThere: showMessage("Запись обновлена."); break;
    case platform::AddressBook::Result::Failed: showMessage("Не удалось добавить в контакты."); break;
  }
}
