// The firm card: its entries, sections and rows, what a tapped row does, the phone alert's buttons
// and their answers, and the links and numbers made from the city file's texts.

#include <gtest/gtest.h>

#include <filesystem>

#include "DirectoryFixture.h"
#include "map/MapController.h"
#include "platform/base/Files.h"
#include "platform/contacts/AddressBook.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/URLOpener.h"
#include "search/Bookmark.h"
#include "search/CardLinks.h"

using platform::Value;

TEST(CardLinks, SitesMailAndNumbersFromTheFilesTexts) {
  struct Site {
    const char* text;
    std::optional<std::string> url;
  } sites[] = {
      {"apteka.ru", "http://apteka.ru"},
      {"https://shop.apteka.ru/x?y=1", "https://shop.apteka.ru/x?y=1"},
      {"HTTP://Apteka.ru", "HTTP://Apteka.ru"},
      {"аптека.рф/каталог", "http://аптека.рф/каталог"},
      {"apteka.ru:8080/a", "http://apteka.ru:8080/a"},
      {"javascript:alert(1)", std::nullopt},
      {"apteka.ru/a b", std::nullopt},
      {"apteka.ru\n", std::nullopt},
      {"http://", std::nullopt},
      {"", std::nullopt},
      {"user@evil.ru", std::nullopt},
      {"-x.ru", std::nullopt},
  };
  for (const auto& s : sites) EXPECT_EQ(CardLinks::SiteURL(s.text), s.url) << s.text;

  // MailURL puts the address after "mailto:?to=" and percent-encodes &, =, ?, comma and space, but
  // not @. An empty address gives no URL.
  EXPECT_EQ(CardLinks::MailURL("info@apteka.ru"), "mailto:?to=info@apteka.ru");
  EXPECT_EQ(CardLinks::MailURL("a@b.ru&body=x"), "mailto:?to=a@b.ru%26body%3Dx");
  EXPECT_EQ(CardLinks::MailURL("a@b.ru?cc=c@d.ru, e@f"), "mailto:?to=a@b.ru%3Fcc%3Dc@d.ru%2C%20e@f");
  EXPECT_EQ(CardLinks::MailURL(""), std::nullopt);

  // Numbers without a country code become +7. A leading 8 or 7 is read as that code, "+44" is
  // kept, and a text without digits gives nothing.
  struct Number {
    const char* text;
    std::optional<std::string> tell;
  } numbers[] = {
      {"(3452)12-34-56", "+73452123456"},
      {"+7 (3452) 12-34-56", "+73452123456"},
      {"8 800 555-35-35", "+78005553535"},
      {"7 800 555 35 35", "+78005553535"},
      {"+44 20 7946 0000", "+442079460000"},
      {"(495)1234567", "+74951234567"},
      {"нет", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& n : numbers) EXPECT_EQ(CardLinks::TellPhone(n.text), n.tell) << n.text;
  EXPECT_EQ(CardLinks::TelURL("+73452123456"), "tel:+73452123456");
}

using directory::kFirm;
using directory::fillFirm;

class FirmCardTest : public DirectoryTest {
 protected:
  // Recorded URLs and the pasteboard start empty. The address book lives in a temporary folder.
  // With phoneCode 3452, the card shows the bare "123456" as "(3452)123456" and dials
  // "+73452123456".
  void SetUp() override {
    DirectoryTest::SetUp();
    platform::URLOpener::resetOpened();
    platform::URLOpener::setSpawning(false);
    platform::Pasteboard::reset();
    platform::AddressBook::setDefaultFolder(contacts.file("Contacts"));
    openCities({{.id = 1, .dbName = "city1", .phoneCode = 3452}}, fillFirm);
  }
  // WhatATappedRowDoes switches the device to a tablet, so the phone is restored here for the next
  // test.
  void TearDown() override {
    platform::AddressBook::setDefaultFolder("");
    platform::UIScreen::setDevice(platform::DeviceKind::Phone);
    DirectoryTest::TearDown();
  }
  // With filter true, the card keeps only the offices matching the screen's where text (see
  // AFilteredCardOffersAllAddressesAgain). The last argument true makes the recorded call end in "
  // slide".
  void showFirm(bool filter = false) {
    firm = std::make_shared<SearchItem>();
    firm->idnum = Value(kFirm);
    firm->Name = "Аптека Здоровье";
    firm->Type = "f";
    search().ShowInformation(firm, filter, 1, true);
  }
  // Taps a row; answers what it did in one line.
  std::string tap(int section, int row) {
    // Alerts, the map's current address and opened URLs are cleared first, so the returned line
    // holds only this tap's effects. An empty string means the tap changed none of them.
    platform::AlertView::resetAll();
    gMapController->CurrentAddress.reset();
    platform::URLOpener::resetOpened();
    search().SelectInformationCell(section, row);
    std::string out;
    if (gMapController->CurrentAddress) out += "map " + std::to_string(gMapController->CurrentAddress->uuid);
    for (const auto& url : platform::URLOpener::openedURLs()) out += "open " + url;
    for (const auto& a : platform::AlertView::visibleAlerts()) {
      out += a->title() + " " + a->message() + ":";
      for (const auto& b : a->buttons()) out += " " + b;
    }
    return out;
  }
  // Taps the alert's button with this title and lets its answer arrive.
  void answer(const std::string& title) {
    auto alerts = platform::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    const auto& buttons = alerts[0]->buttons();
    auto it = std::find(buttons.begin(), buttons.end(), title);
    ASSERT_NE(it, buttons.end()) << title;
    // The index is the title's position in the button list. For example, "Копировать" is index 3
    // of Отмена, Позвонить, В контакты, Копировать.
    alerts[0]->clickButton(static_cast<int>(it - buttons.begin()));
    platform::RunLoop::main().advance(0.01);
  }

  // Folder of the address book used by the "В контакты" answers.
  platform::TempDir contacts;
  SearchItemPtr firm;
};

TEST_F(FirmCardTest, EntriesSectionsAndTheRecordedCard) {
  showFirm();
  auto& s = search();
  std::vector<std::string> names;
  for (const auto& a : s.AddressArray) names.push_back(a->Name);
  // Office 13 has only e-mails and sites, so it makes no address entry, leaving three names.
  EXPECT_EQ(names, (std::vector<std::string>{"УЛИЦА ЛЕНИНА Д. 9", "-", "УЛИЦА ЛЕНИНА Д. 11"}));
  EXPECT_EQ(s.EmailArray, (std::vector<std::string>{"info@apteka.ru", "a@b.ru&body=x"}));
  // All three site texts are kept here, although tapping the javascript one opens nothing (row 4,2
  // below).
  EXPECT_EQ(s.LinkArray.size(), 3u);
  EXPECT_EQ(firm->uuid, 5000) << "the map ids of the last office that has them";
  EXPECT_EQ(firm->goid, 7000);
  EXPECT_EQ(s.CityIdForOrganization, 1);
  EXPECT_EQ(searchScreen.calls.front(), "card Аптека Здоровье slide");
  EXPECT_EQ(searchScreen.count("rubrics Аптеки"), 1u);

  // Sections 0 to 2 are the three offices, 3 the e-mails and 4 the sites. There is no "show all"
  // row, because the card was not filtered.
  EXPECT_EQ(s.NumberSections(), 5);
  EXPECT_EQ(s.AddressSectionNum, 0);
  EXPECT_EQ(s.MoreAddressNum, -1);
  EXPECT_EQ(s.EmailSectionNum, 3);
  EXPECT_EQ(s.LinkSectionNum, 4);
  // The hours come from 540 and 1080 minutes, which read as 9:00 - 18:00. An entry for each of the
  // seven days reads as "без выходных".
  EXPECT_EQ(s.InformationRows(0), (std::vector<std::string>{"УЛИЦА ЛЕНИНА Д. 9", "т. (495)1234567", "т. (3452)123456",
                                                            "ф. (3452)654321", "9:00 - 18:00, без выходных"}));
  EXPECT_EQ(s.InformationRows(1), (std::vector<std::string>{"-", "т. 8 800 555-35-35"}));
  EXPECT_EQ(s.InformationRows(3), s.EmailArray);
  EXPECT_TRUE(s.InformationRows(5).empty());

  // Showing the card records one bookmark. Its parameters are the id, name, type and the two map
  // ids.
  ASSERT_EQ(bookmarks().mLast.size(), 1u);
  const Bookmark& card = *bookmarks().mLast.begin()->second;
  EXPECT_EQ(card.Type, Bookmark::kFirmCard);
  EXPECT_EQ(card.Parameters, (Value::Array{Value(kFirm), Value("Аптека Здоровье"), Value("f"), Value(5000), Value(7000)}));
  showFirm();
  EXPECT_EQ(bookmarks().mLast.size(), 1u) << "a card shown again only becomes the newest";
}

TEST_F(FirmCardTest, WhatATappedRowDoes) {
  showFirm();
  // The call alert's buttons. A fax row offers only Отмена and Копировать.
  const std::string phone = " Отмена Позвонить В контакты Копировать";
  struct Case {
    int section, row;
    std::string effect;
  } cases[] = {
      {0, 0, "map 5000"},
      {0, 1, "Номер +74951234567:" + phone},
      {0, 2, "Номер +73452123456:" + phone},
      {0, 3, "Номер +73452654321: Отмена Копировать"},
      {0, 4, ""},
      {1, 0, ""},
      {1, 1, "Номер +78005553535:" + phone},
      {2, 0, ""},
      {2, 1, ""},
      {3, 0, "open mailto:?to=info@apteka.ru"},
      {3, 1, "open mailto:?to=a@b.ru%26body%3Dx"},
      {4, 0, "open http://apteka.ru"},
      {4, 1, "open https://shop.apteka.ru/x"},
      {4, 2, ""},
      {4, 3, ""},
      {5, 0, ""},
      {-1, 0, ""},
      {0, -1, ""},
  };
  // The "-" and hours rows do nothing when tapped. So do the office whose map id is 0, the phone
  // without digits, the javascript site, rows past a section's end, sections past the card and
  // negative indices.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.section) + "," + std::to_string(c.row));
    EXPECT_EQ(tap(c.section, c.row), c.effect);
  }
  // The map row tap marks the address as coming from the card.
  EXPECT_TRUE(gMapController->AddressFromInfo);

  // On a tablet the phone alert drops Позвонить and В контакты.
  platform::UIScreen::setDevice(platform::DeviceKind::Tablet);
  EXPECT_EQ(tap(0, 2), "Номер +73452123456: Отмена Копировать") << "a tablet cannot call";
}

// Only Ленина 9 and the office without an address pass the where filter. A third section then
// holds a single "show all" row.
TEST_F(FirmCardTest, AFilteredCardOffersAllAddressesAgain) {
  searchScreen.where = "ленина 9";
  showFirm(true);
  auto& s = search();
  EXPECT_TRUE(s.ShowMoreAddress);
  EXPECT_EQ(s.AddressArray.size(), 2u);
  EXPECT_EQ(s.MoreAddressNum, 2);
  EXPECT_EQ(s.InformationRows(2), std::vector<std::string>{"Показать все адреса"});
  EXPECT_EQ(s.EmailSectionNum, 3);
  // Tapping that row rebuilds the card unfiltered, so the screen's where text no longer applies.
  s.SelectInformationCell(2, 0);
  EXPECT_EQ(s.AddressArray.size(), 3u) << "no where text the second time";
  EXPECT_EQ(s.MoreAddressNum, -1);
  // The old table's rows now point past the card.
  EXPECT_EQ(tap(5, 0), "");
}

// Copying puts the number on the pasteboard and clears the stored number.
TEST_F(FirmCardTest, TheAlertsAnswers) {
  showFirm();
  tap(0, 2);
  answer("Копировать");
  EXPECT_EQ(platform::Pasteboard::string(), "+73452123456");
  EXPECT_EQ(search().TellPhone, std::nullopt);

  tap(0, 1);
  answer("Позвонить");
  EXPECT_EQ(platform::URLOpener::openedURLs(), std::vector<std::string>{"tel:+74951234567"});

  tap(0, 1);
  answer("Отмена");
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());

  // The observer records every shown alert, so each answer adds the number alert's message, then
  // the result. Adding the same number again updates the contact. The second firm number is added
  // to the contact found by the firm's name.
  alerts.clear();
  tap(0, 2);
  answer("В контакты");
  tap(0, 2);
  answer("В контакты");
  tap(1, 1);
  answer("В контакты");
  EXPECT_EQ(alerts, (std::vector<std::string>{"+73452123456", "Фирма добавлена в контакты.", "+73452123456",
                                              "Запись обновлена.", "+78005553535", "Фирма добавлена в контакты."}));
  platform::AddressBook book(platform::AddressBook::defaultFolder());
  auto person = book.findByName("Аптека Здоровье");
  ASSERT_TRUE(person);
  EXPECT_EQ(person->phones, (std::vector<std::string>{"+73452123456", "+78005553535"}));

  // A folder that cannot be made: the failure is said, not the success.
  platform::AddressBook::setDefaultFolder(docs.file("config.dat/Contacts"));
  // A plain file named config.dat means the Contacts folder under it cannot be made.
  ASSERT_TRUE(platform::writeFileAtomic(docs.file("config.dat"), "x"));
  alerts.clear();
  tap(0, 2);
  answer("В контакты");
  EXPECT_EQ(alerts.back(), "Не удалось добавить в контакты.");
}
