// cityctl directory and bookmarks end to end: a Documents folder with one installed city and its
// config.dat, the tools run as a person would run them, config.dat read back afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "DirectoryFixture.h"
#include "core/ConfigArchive.h"
#include "support/RunTool.h"

using testsupport::runTool;
using testsupport::shellQuote;

namespace {

// With 45 firms and pages of 20, the pages hold 20, 20 and 5, so --all reaches page 3 and reports
// no next page.
constexpr int kCafes = 45;

// Rubric 1 "Кафе" has no parent and rubric 2 "Кофейни" sits under it, as the rubric tree test
// prints. All 45 firms are in rubric 2 at kLenina9. The int argument is not used.
void fillCity(SQDB& db, int) {
  directory::addAddress(db);
  directory::insert(db, "db_rub", {1, "Кафе", Value()});
  directory::insert(db, "db_rub", {2, "Кофейни", 1});
  for (int k = 1; k <= kCafes; ++k)
    directory::addFirm(db, 100 + k, "Кофейня " + std::to_string(k), 1, 2, directory::kLenina9);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Rows a directory run printed: lines that start with their number.
size_t resultRows(const std::string& out) {
  size_t n = 0;
  // A result row begins with a digit, its row number, and has a tab. Header lines such as "page 2"
  // and "next page: yes" start with a letter and are not counted.
  for (const auto& l : lines(out)) n += !l.empty() && std::isdigit(static_cast<unsigned char>(l[0])) && l.find('\t') != std::string::npos;
  return n;
}

}  // namespace

class CityctlDirectoryTest : public DirectoryTest {
 protected:
  // The directory fixture's docs folder gets city1.db3 filled in one transaction, and a config.dat
  // selecting city 1.
  void SetUp() override {
    DirectoryTest::SetUp();
    makeCityFile({});
    SQDB db;
    ASSERT_TRUE(db.openPath(docs.file("city1.db3")));
    ASSERT_TRUE(db.executeSimpleQuery("BEGIN"));
    fillCity(db, 1);
    ASSERT_TRUE(db.executeSimpleQuery("COMMIT"));
    ConfigData config;
    config.City = 1;
    config.CityArray = std::vector<CityPtr>{cityRecord({})};
    ASSERT_TRUE(platform::writeFileAtomic(docs.file("config.dat"), EncodeConfig(config), 0600));
  }
  testsupport::ToolRun cityctl(const std::string& args) {
    return runTool("cityctl", args + " --documents " + shellQuote(docs.path()));
  }
  ConfigData saved() {
    // Decodes config.dat as written by the runs. A decode failure is reported and an empty
    // ConfigData is returned, so the test fails without crashing.
    auto bytes = platform::readFile(docs.file("config.dat"));
    auto config = DecodeConfig(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    EXPECT_TRUE(config);
    return config.value_or(ConfigData{});
  }
};

TEST_F(CityctlDirectoryTest, PagesGrowByTwentyAndTheSearchIsRemembered) {
  auto one = cityctl("directory search кофейня");
  ASSERT_EQ(one.status, 0) << one.out;
  EXPECT_EQ(resultRows(one.out), 20u);
  EXPECT_NE(one.out.find("next page: yes"), std::string::npos);

  auto two = cityctl("directory search кофейня --pages 2");
  ASSERT_EQ(two.status, 0);
  EXPECT_EQ(resultRows(two.out), 40u);
  // Two pages give rows 0 to 39, and page 2's first row is number 20.
  EXPECT_NE(two.out.find("page 2\n20\t"), std::string::npos) << "page 2 starts at row 20";

  auto all = cityctl("directory search кофейня --all");
  EXPECT_EQ(resultRows(all.out), static_cast<size_t>(kCafes));
  EXPECT_NE(all.out.find("page 3\n"), std::string::npos);
  EXPECT_NE(all.out.find("next page: no"), std::string::npos);

  // A search with no match shows the alert and, as checked below, is not recorded.
  auto none = cityctl("directory search библиотека");
  EXPECT_NE(none.out.find("alert: Ничего не найдено."), std::string::npos);

  auto rubric = cityctl("directory rubric 2 --pages 2");
  EXPECT_EQ(resultRows(rubric.out), 40u);
  auto address = cityctl("directory address 1000 --all");
  EXPECT_EQ(resultRows(address.out), static_cast<size_t>(kCafes));

  auto last = cityctl("bookmarks list 1");
  ASSERT_EQ(last.status, 0);
  EXPECT_NE(last.out.find("0\t0\t1\tПоиск:\tкофейня\t1"), std::string::npos) << last.out;
  EXPECT_EQ(last.out.find("библиотека"), std::string::npos) << "nothing found, nothing recorded";

  // Suggestions match regardless of case: "КОФ" finds the recorded "кофейня".
  auto suggest = cityctl("directory suggest КОФ");
  EXPECT_EQ(suggest.out, "кофейня\t\n");

  ConfigData config = saved();
  EXPECT_EQ(config.City, 1) << "the selection stays";
  ASSERT_TRUE(config.SearchCache);
  EXPECT_EQ(config.SearchCache->size(), 1u);
}

TEST_F(CityctlDirectoryTest, RubricTreeUnderAFilter) {
  auto tree = cityctl("directory rubrics");
  ASSERT_EQ(tree.status, 0);
  EXPECT_EQ(tree.out, "1\tКафе ...\nrows: 1\n");
  // Without a filter only the top rubric is listed. With "коф", the matching rubric 2 is shown
  // under its parent.
  auto filtered = cityctl("directory rubrics коф");
  EXPECT_EQ(filtered.out, "1\tКафе +\n  2\tКофейни *\nrows: 2\n");
}

TEST_F(CityctlDirectoryTest, FavouritesAreEditedAndSaved) {
  ASSERT_EQ(cityctl("bookmarks favorite firm 101").status, 0);
  ASSERT_EQ(cityctl("bookmarks favorite firm 102").status, 0);
  auto again = cityctl("bookmarks favorite firm 101");
  EXPECT_NE(again.out.find("refreshed Кофейня 1"), std::string::npos);
  // A firm or stop the city does not have is a wrong argument, refused before anything is saved.
  const auto before = platform::readFile(docs.file("config.dat"));
  for (const char* missing : {"firm 999", "stop 999"}) {
    auto refused = runTool("cityctl", "bookmarks favorite " + std::string(missing) + " --documents " + shellQuote(docs.path()),
                           testsupport::StdErr::Capture);
    EXPECT_EQ(refused.status, 2) << missing;
    EXPECT_NE(refused.err.find("cityctl bookmarks: ID: no " + std::string(missing) + " in this city\n"), std::string::npos)
        << refused.err;
    EXPECT_EQ(platform::readFile(docs.file("config.dat")), before) << missing;
  }

  auto list = cityctl("bookmarks list");
  // Favourites are listed newest first, so 102, added last, is row 0.
  EXPECT_NE(list.out.find("0\t1\t0\t-\tКофейня 2\t1\n1\t0\t0\t-\tКофейня 1\t1"), std::string::npos) << list.out;
  auto moved = cityctl("bookmarks move 1 0");
  EXPECT_NE(moved.out.find("0\t1\t0\t-\tКофейня 1\t1\n1\t0\t0\t-\tКофейня 2\t1"), std::string::npos) << moved.out;
  // The name is quoted for the shell, so cityctl receives ";" and "$(...)" as plain text and shows
  // them unchanged.
  auto renamed = cityctl("bookmarks rename 1 " + shellQuote("Любимая; $(echo x)"));
  EXPECT_NE(renamed.out.find("Любимая; $(echo x)"), std::string::npos);

  // Opening a favourite shows it on the map and records its card among city 1's searches.
  auto opened = cityctl("bookmarks open 0");
  EXPECT_NE(opened.out.find("map: Кофейня 1"), std::string::npos) << opened.out;
  auto cards = cityctl("bookmarks list 1");
  EXPECT_NE(cards.out.find("Информация:\tКофейня 1"), std::string::npos) << "opening the cards recorded them";

  // Row 5 does not exist among the two favourites, so the run fails with status 2.
  auto bad = cityctl("bookmarks remove 5");
  EXPECT_EQ(bad.status, 2);
  ASSERT_EQ(cityctl("bookmarks remove 0").status, 0);
  auto after = cityctl("bookmarks list");
  // After one removal the list is a header and one row.
  EXPECT_EQ(lines(after.out).size(), 2u) << after.out;
  EXPECT_NE(after.out.find("0\t0\t0\t-\tЛюбимая; $(echo x)\t1"), std::string::npos) << after.out;

  // Clearing removes the searches; "list 1" then prints only its header, and the city selection in
  // config.dat stays 1.
  ASSERT_EQ(cityctl("bookmarks clear").status, 0);
  EXPECT_EQ(lines(cityctl("bookmarks list 1").out).size(), 1u) << "only the header";
  EXPECT_EQ(saved().City, 1);
}
