// cityctl card: the firm card of the selected city as the search screens show it, a tap on one of its
// rows and a button of the alert that tap raised, acting as the application acts.

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <string>
#include <thread>

#include "DirectorySession.h"
#include "application/Globals.h"
#include "citykit/Command.h"
#include "map/MapController.h"
#include "platform/contacts/AddressBook.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/URLOpener.h"
#include "search/SearchController.h"

namespace {

using cityctl::directory::Session;

// Prints the card as numbered sections and rows, so that the "S.R" label of each row is what --tap
// S R takes; a section title comes from comparing its index with the controller's section numbers,
// and any other section is an address section.
void printCard(SearchController& sc, const std::string& rubrics) {
  std::printf("%s\n%s\n", sc.CurrentSearchItem->Name.c_str(), rubrics.c_str());
  const int sections = sc.NumberSections();
  for (int s = 0; s < sections; ++s) {
    // The chain is checked in order, so if two of these section numbers were equal the earlier
    // title (Email, then Сайт) would win.
    const char* title = s == sc.EmailSectionNum ? "Email" : s == sc.LinkSectionNum ? "Сайт" : s == sc.MoreAddressNum ? "" : "Адрес";
    std::printf("section %d\t%s\n", s, title);
    const auto rows = sc.InformationRows(s);
    for (size_t r = 0; r < rows.size(); ++r) std::printf("  %d.%zu\t%s\n", s, r, rows[r].c_str());
  }
}

int card(const citykit::CommandArgs& args) {
  const std::string documents = args.directory("--documents");
  const int firmId = static_cast<int>(args.integer("FIRM", INT_MIN, INT_MAX));
  const bool tapped = args.has("--tap");
  if (args.has("--button") && !tapped) args.reject("--button", "needs --tap");
  // Without --tap the pair is {0, 0}, so section and row always hold a value; the bounds of 0 to
  // INT_MAX keep both non-negative, so the int casts keep their values.
  const std::vector<long long> tap = tapped ? args.integers("--tap", 0, INT_MAX) : std::vector<long long>{0, 0};
  const int section = static_cast<int>(tap[0]);
  const int row = static_cast<int>(tap[1]);
  // The session must be ready before the global controllers below are used; if it is not, the
  // command fails without reading the firm.
  Session s("card", documents);
  if (!s.ready()) return citykit::CommandArgs::kFailed;
  // Per the command's help, opened URLs are only recorded and printed unless --spawn hands them to
  // xdg-open.
  platform::URLOpener::setSpawning(args.has("--spawn"));
  SearchController& sc = *gSearchController;

  // The firm's name comes from db_branch, and an id missing there is refused as a wrong argument
  // before any card is shown.
  auto rows = gCityDB->resultsOfQuery("SELECT name FROM db_branch WHERE id_branch = ?1", {Value(firmId)});
  if (rows.empty()) args.reject("FIRM", "no firm " + std::to_string(firmId) + " in this city");
  auto firm = std::make_shared<SearchItem>();
  firm->idnum = Value(firmId);
  firm->Type = "f";
  firm->Name = platform::lookup(rows.front(), "name").asText();
  // The --where text is placed on the screen before ShowInformation, whose second argument says
  // whether --where was given at all, so an empty --where is not the same as none.
  s.screen.where = args.text("--where");
  sc.ShowInformation(firm, args.has("--where"), s.app().CurrentCity->idnum, false);
  // A row the card does not have is refused before the card is printed or recorded.
  if (tapped) {
    // Builds the range shown in a refusal, for example n = 3 gives " (it has 0 to 2)" and n = 0
    // gives " (it has none)".
    auto among = [](size_t n) {
      return n == 0 ? std::string(" (it has none)") : " (it has 0 to " + std::to_string(n - 1) + ")";
    };
    const int sections = sc.NumberSections();
    if (section >= sections)
      args.reject("--tap", "the card has no section " + std::to_string(section) + among(static_cast<size_t>(sections)));
    // This local rows holds a row count and shadows the query result above.
    const size_t rows = sc.InformationRows(section).size();
    if (static_cast<size_t>(row) >= rows)
      args.reject("--tap", "section " + std::to_string(section) + " has no row " + std::to_string(row) + among(rows));
  }
  printCard(sc, s.screen.rubrics);

  if (tapped) {
    std::printf("tap %d.%d\n", section, row);
    // URLs already opened are counted first, so only those the tap opens are printed.
    const size_t opened = platform::URLOpener::openedURLs().size();
    // The map item, the current card item and the address count are saved before the tap, so that
    // only what the tap changed is reported afterwards.
    const SearchItemPtr shown = gMapController->CurrentAddress;
    const SearchItemPtr before = sc.CurrentSearchItem;
    const size_t addresses = sc.AddressArray.size();
    sc.SelectInformationCell(section, row);
    if (gMapController->CurrentAddress != shown && gMapController->CurrentAddress)
      std::printf("map: %s (house %d)\n", gMapController->CurrentAddress->Name.c_str(), gMapController->CurrentAddress->uuid);
    for (size_t i = opened; i < platform::URLOpener::openedURLs().size(); ++i)
      std::printf("open: %s\n", platform::URLOpener::openedURLs()[i].c_str());
    // The card is printed again only when the tap changed its item or its address list.
    if (sc.AddressArray.size() != addresses || sc.CurrentSearchItem != before) printCard(sc, s.screen.rubrics);
  }
  if (args.has("--button")) {
    const std::string title = args.required("--button");
    auto alerts = platform::AlertView::visibleAlerts();
    // Only the topmost visible alert is checked, and it must carry the phone alert title.
    if (alerts.empty() || alerts.back()->title() != SearchController::kPhoneAlertTitle) {
      // This returns before save, so a tap that raised no phone alert records nothing in
      // config.dat.
      std::fprintf(stderr, "the tap raised no phone alert\n");
      return citykit::CommandArgs::kFailed;
    }
    const auto& buttons = alerts.back()->buttons();
    // The button must match the title exactly; its position in the list is the index handed to
    // clickButton.
    auto it = std::find(buttons.begin(), buttons.end(), title);
    if (it == buttons.end()) args.reject("--button", "the alert has no button " + title);
    std::printf("button %s\n", title.c_str());
    const size_t opened = platform::URLOpener::openedURLs().size();
    alerts.back()->clickButton(static_cast<int>(it - buttons.begin()));
    // A short wait lets the button's effects happen before the URLs, the pasteboard and the
    // contacts are read.
    s.wait(0.01);
    for (size_t i = opened; i < platform::URLOpener::openedURLs().size(); ++i)
      std::printf("open: %s\n", platform::URLOpener::openedURLs()[i].c_str());
    if (title == "Копировать") std::printf("pasteboard: %s\n", platform::Pasteboard::string().value_or("").c_str());
    if (title == "В контакты") {
      platform::AddressBook book(platform::AddressBook::defaultFolder());
      // The contact is looked up by the firm's name in the default address book folder.
      if (auto person = book.findByName(firm->Name)) std::printf("contact: %s\n", person->file.c_str());
    }
  }
  // Children handed a URL are waited for (at most a few seconds), so that none is left behind.
  for (int i = 0; i < 100 && platform::URLOpener::runningChildren() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Per the command's help, this records the card among the recent searches in DIR/config.dat,
  // after any URL children have ended.
  s.save();
  return citykit::CommandArgs::kOk;
}

}  // namespace

REGISTER_COMMAND("card", "--documents DIR FIRM [--where TEXT] [--tap S R] [--button TITLE] [--spawn]",
                 "The firm card of firm FIRM in the selected city, and what its rows do.\n"
                 "Prints the card's numbered sections and rows (with --where, only the offices at TEXT and a row\n"
                 "of all addresses); --tap S R taps row R of section S and says what it did (the map item, the URL\n"
                 "opened, the alert); --button TITLE answers the phone alert that tap raised (the pasteboard, the\n"
                 "contact file beside DIR, the next alert). URLs are only printed unless --spawn hands them to\n"
                 "xdg-open. The card is recorded among the recent searches in DIR/config.dat.",
                 card);
