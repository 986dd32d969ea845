// cityctl card end to end: the card of a firm, a phone row tapped and "В контакты" answered twice,
// a site and an e-mail row, and the recorded card.

#include <gtest/gtest.h>

#include <filesystem>

#include "DirectoryFixture.h"
#include "core/ConfigArchive.h"
#include "support/RunTool.h"

using testsupport::runTool;
using testsupport::shellQuote;

class CityctlCardTest : public AppTest {
 protected:
  // Builds a Documents folder under the temporary root. It holds a city file with phone code 3452,
  // city1.db3 holding firm 1 written in one transaction, and config.dat selecting city 1, written
  // atomically with mode 0600. Each cityctl run is a separate process, so this folder is the only
  // state runs share.
  void SetUp() override {
    AppTest::SetUp();
    documents = root.file("Documents");
    ASSERT_TRUE(platform::makeDirectories(documents));
    platform::setDocumentsPath(documents);
    makeCityFile({.phoneCode = 3452});
    SQDB db;
    ASSERT_TRUE(db.openPath(platform::joinPath(documents, "city1.db3")));
    ASSERT_TRUE(db.executeSimpleQuery("BEGIN"));
    directory::fillFirm(db, 1);
    ASSERT_TRUE(db.executeSimpleQuery("COMMIT"));
    ConfigData config;
    config.City = 1;
    config.CityArray = std::vector<CityPtr>{cityRecord({})};
    ASSERT_TRUE(platform::writeFileAtomic(platform::joinPath(documents, "config.dat"), EncodeConfig(config), 0600));
  }
  testsupport::ToolRun card(const std::string& args) {
    // The documents path is quoted so that it reaches cityctl as one argument.
    return runTool("cityctl", "card --documents " + shellQuote(documents) + " " + args);
  }
  platform::TempDir root;
  std::string documents;
};

TEST_F(CityctlCardTest, APhoneRowIntoTheContactsTwice) {
  auto shown = card("1");
  ASSERT_EQ(shown.status, 0) << shown.out;
  // Card rows print as "section.row<TAB>text". Row 0.2 holds the local number that the next run
  // taps.
  EXPECT_NE(shown.out.find("Аптека Здоровье\nАптеки\nsection 0\tАдрес\n  0.0\tУЛИЦА ЛЕНИНА Д. 9\n  0.1\tт. (495)1234567\n"
                           "  0.2\tт. (3452)123456\n  0.3\tф. (3452)654321\n"),
            std::string::npos)
      << shown.out;
  EXPECT_NE(shown.out.find("section 3\tEmail\n  3.0\tinfo@apteka.ru\n"), std::string::npos);
  EXPECT_NE(shown.out.find("section 4\tСайт\n"), std::string::npos);

  // The local number gains "+7" and the city code: "(3452)123456" becomes "+73452123456". The
  // alert offers four buttons, and answering "В контакты" writes one contact file into Contacts
  // beside Documents.
  auto first = card("1 --tap 0 2 --button " + shellQuote("В контакты"));
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_NE(first.out.find("alert: Номер: +73452123456 [Отмена | Позвонить | В контакты | Копировать]"), std::string::npos)
      << first.out;
  EXPECT_NE(first.out.find("alert: Фирма добавлена в контакты."), std::string::npos) << first.out;
  const std::string contacts = root.file("Contacts");
  ASSERT_TRUE(std::filesystem::is_directory(contacts)) << "beside the Documents folder";
  auto files = std::vector<std::filesystem::path>(std::filesystem::directory_iterator(contacts), {});
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(first.out.find("contact: " + files[0].string()), std::string::npos);
  const auto bytes = platform::readFile(files[0].string());

  // Adding the same firm again reports an update and leaves the file's bytes as they were.
  auto second = card("1 --tap 0 2 --button " + shellQuote("В контакты"));
  EXPECT_NE(second.out.find("alert: Запись обновлена."), std::string::npos) << second.out;
  EXPECT_EQ(platform::readFile(files[0].string()), bytes);

  // Row 0.3 is a fax, so its alert offers only Отмена and Копировать. Copying puts the full number
  // on the pasteboard.
  auto copy = card("1 --tap 0 3 --button Копировать");
  EXPECT_NE(copy.out.find("alert: Номер: +73452654321 [Отмена | Копировать]"), std::string::npos) << copy.out;
  EXPECT_NE(copy.out.find("pasteboard: +73452654321"), std::string::npos);

  auto mail = card("1 --tap 3 1");
  EXPECT_NE(mail.out.find("open: mailto:?to=a@b.ru%26body%3Dx"), std::string::npos) << mail.out;
  auto map = card("1 --tap 0 0");
  EXPECT_NE(map.out.find("map: Аптека Здоровье (house 5000)"), std::string::npos) << map.out;
  // Row 0.0 opens the map rather than an alert, so there is no "Позвонить" to press and the run
  // fails with status 1.
  EXPECT_EQ(card("1 --tap 0 0 --button Позвонить").status, 1) << "no phone alert to answer";

  // The runs above recorded the card among city 1's searches as an "Информация:" row.
  auto recorded = runTool("cityctl", "bookmarks list --documents " + shellQuote(documents) + " 1");
  EXPECT_NE(recorded.out.find("Информация:\tАптека Здоровье\t1"), std::string::npos) << recorded.out;
}

TEST_F(CityctlCardTest, OfficesAtAPlaceAndAllAddresses) {
  // With --where, section 2 row 0 is "Показать все адреса". Tapping it shows the card again with
  // every address, including Ленина 11.
  auto filtered = card("1 --where " + shellQuote("ленина 9") + " --tap 2 0");
  ASSERT_EQ(filtered.status, 0) << filtered.out;
  EXPECT_NE(filtered.out.find("section 2\t\n  2.0\tПоказать все адреса\n"), std::string::npos) << filtered.out;
  EXPECT_NE(filtered.out.find("  2.0\tУЛИЦА ЛЕНИНА Д. 11\n"), std::string::npos) << "the card again, all addresses";
}

TEST_F(CityctlCardTest, AFirmOrARowTheCardDoesNotHaveIsAWrongArgument) {
  const auto before = platform::readFile(platform::joinPath(documents, "config.dat"));
  struct Case {
    const char* args;
    const char* message;
  } cases[] = {
      {"1 --tap 0 99", "cityctl card: --tap: section 0 has no row 99 (it has 0 to 4)\n"},
      {"1 --tap 9 0", "cityctl card: --tap: the card has no section 9 (it has 0 to 4)\n"},
      {"99", "cityctl card: FIRM: no firm 99 in this city\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // Wrong arguments exit with status 2, and the refusal is the last thing on stderr. Only the
    // end of err is compared because earlier lines may say the city has no map.
    auto r = runTool("cityctl", "card --documents " + shellQuote(documents) + " " + c.args, testsupport::StdErr::Capture);
    EXPECT_EQ(r.status, 2);
    // The fixture's city has no map: the application says so before the refusal, its last line.
    const std::string message = c.message;
    EXPECT_TRUE(r.err.size() >= message.size() && r.err.compare(r.err.size() - message.size(), message.size(), message) == 0)
        << r.err;
    // Nothing of the card is printed and config.dat keeps its bytes.
    EXPECT_EQ(r.out, "") << "nothing of the card before the refusal";
    EXPECT_EQ(platform::readFile(platform::joinPath(documents, "config.dat")), before) << "the card was recorded";
  }
}
