// The firm directory queries: rubrics, paged firm lists, what/where search and the firm card data.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/AppFixture.h"
#include "core/SearchClassFixture.h"
#include "platform/base/Log.h"
#include "support/RunTool.h"

using platform::lookup;
using searchfixture::SearchCity;

namespace {

std::vector<std::string> texts(const Value& v) {
  std::vector<std::string> out;
  for (const auto& e : v.array()) out.push_back(e.asText());
  return out;
}

std::vector<std::string> names(const SQRow& page) {
  std::vector<std::string> out;
  for (const auto& r : lookup(page, "res").array()) out.push_back(r["name"].asText());
  return out;
}

int count(const SQRow& page) { return lookup(page, "count").asInt(); }

const Value& office(const SQRow& card, size_t i) { return lookup(card, "offices").array().at(i); }

SQRow rejime(int wbegin, int wend, int day, int type) {
  SQRow r;
  r["wbegin"] = Value(wbegin);
  r["wend"] = Value(wend);
  r["day"] = Value(day);
  r["id_interval_type"] = Value(type);
  return r;
}

std::vector<SQRow> week(int from, int to, int wbegin, int wend, int type) {
  std::vector<SQRow> rows;
  for (int d = from; d <= to; ++d) rows.push_back(rejime(wbegin, wend, d, type));
  return rows;
}

std::vector<SQRow> operator+(std::vector<SQRow> a, const std::vector<SQRow>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST(WorkTimeLines, Table) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* what;
    std::vector<SQRow> rows;
    Lines lines;
  } cases[] = {
      {"seven equal days", week(1, 7, 540, 1080, 1), {"9:00 - 18:00, без выходных"}},
      {"weekdays with lunch, weekend off",
       week(1, 5, 540, 1080, 1) + week(1, 5, 780, 840, 2) + week(6, 7, 0, 0, 3),
       {"пн-пт: 9:00 - 18:00 обед 13:00 - 14:00", "сб-вс: выходной"}},
      {"round the clock on Monday", {rejime(0, 1440, 1, 1)}, {"пн: круглосуточно", "вт-вс: выходной"}},
      {"round the clock all week", week(1, 7, 0, 1440, 1), {"круглосуточно, без выходных"}},
      {"night joined across midnight", {rejime(0, 120, 1, 1), rejime(1080, 1440, 1, 1)},
       {"пн: 18:00 - 2:00", "вт-вс: выходной"}},
      {"night joined the other way round", {rejime(1080, 1440, 1, 1), rejime(0, 120, 1, 1)},
       {"пн: 18:00 - 2:00", "вт-вс: выходной"}},
      {"a week of days off is said once", week(1, 7, 0, 0, 3), {"выходной"}},
      {"two intervals of one day widen to both", {rejime(540, 780, 1, 1), rejime(840, 1080, 1, 1)},
       {"пн: 9:00 - 18:00", "вт-вс: выходной"}},
      {"a lunch that comes first",
       {rejime(780, 840, 1, 2), rejime(540, 1080, 1, 1)},
       {"пн: 9:00 - 18:00", "вт-вс: выходной"}},  // working time after lunch drops the lunch
      {"a second lunch is ignored", {rejime(540, 1080, 1, 1), rejime(780, 840, 1, 2), rejime(720, 750, 1, 2)},
       {"пн: 9:00 - 18:00 обед 13:00 - 14:00", "вт-вс: выходной"}},
      {"equal days apart stay apart",
       {rejime(540, 1080, 1, 1), rejime(600, 1080, 2, 1), rejime(540, 1080, 3, 1)},
       {"пн: 9:00 - 18:00", "вт: 10:00 - 18:00", "ср: 9:00 - 18:00", "чт-вс: выходной"}},
      {"Saturday only", {rejime(600, 905, 6, 1)}, {"пн-пт: выходной", "сб: 10:00 - 15:05", "вс: выходной"}},
      {"days outside the week are ignored", {rejime(540, 1080, 0, 1), rejime(540, 1080, 8, 1)}, {"выходной"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SearchClass::WorkTimeLines(c.rows), c.lines) << c.what;
}

TEST_F(SearchCity, RubricLevels) {
  auto top = sc_.get_rubs(0);
  ASSERT_EQ(top.size(), 4u);
  std::vector<std::string> n;
  for (const auto& r : top) n.push_back(lookup(r, "name").asText());
  EXPECT_EQ(n, (std::vector<std::string>{"Аптеки", "Банки", "Кафе", "Магазины"}));
  EXPECT_EQ(lookup(top[3], "count").asInt(), 2);
  EXPECT_EQ(lookup(top[0], "count").asInt(), 0);
  EXPECT_EQ(lookup(top[3], "idf").asInt(), 3);

  auto shops = sc_.get_rubs(3);
  ASSERT_EQ(shops.size(), 2u);
  EXPECT_EQ(lookup(shops[0], "name").asText(), "Одежда");
  EXPECT_TRUE(sc_.get_rubs(42).empty());
}

TEST_F(SearchCity, RubricFirmsArePagedByTwenty) {
  auto first = sc_.get_firms_rub(1, 0);
  EXPECT_EQ(count(first), 21);
  ASSERT_EQ(names(first).size(), 20u);
  // Priority first (the pharmacy has an office in the rubric too), then the name.
  EXPECT_EQ(names(first)[0], "Аптека Здоровье");
  EXPECT_EQ(names(first)[1], "Кофейня 11");
  auto second = sc_.get_firms_rub(1, 1);
  EXPECT_EQ(count(second), 6);
  EXPECT_EQ(names(second).size(), 6u);
  EXPECT_EQ(count(sc_.get_firms_rub(1, 2)), 0);
}

// The offset of a page is its number times twenty: no page number may wrap it round to an earlier page.
TEST_F(SearchCity, PagesPastTheEndAreEmptyWhateverTheirNumber) {
  for (int page : {2, 107374183, 107374184, 214748364, 2147483646, 2147483647, -1}) {
    const SQRow pages[] = {sc_.get_firms_rub(1, page), sc_.get_firms_by_address(searchfixture::kLenina9, page),
                           sc_.what_where("кафе", "", page), sc_.what_where("кофейня", "", page),
                           sc_.what_where("", "ленина", page), sc_.what_where("кафе", "ленина", page),
                           sc_.what_where("кофейня", "ленина", page)};
    for (const SQRow& p : pages) {
      EXPECT_EQ(count(p), 0) << page;
      EXPECT_TRUE(names(p).empty()) << page;
    }
  }
}

TEST_F(SearchCity, FirmsAtAnAddress) {
  auto page = sc_.get_firms_by_address(searchfixture::kLenina9, 0);
  EXPECT_EQ(count(page), 14);  // 13 odd cafés and the pharmacy
  EXPECT_EQ(names(page).front(), "Аптека Здоровье");
  EXPECT_EQ(lookup(page, "res").array().front()["obj_type"].asText(), "branch");
  EXPECT_EQ(count(sc_.get_firms_by_address(searchfixture::kNoName5, 0)), 0);
}

TEST_F(SearchCity, WhereTextResolvesToAddressIds) {
  struct Case {
    const char* q;
    std::optional<std::string> ids;
  } cases[] = {
      {"ленина* 9*", "1000"},
      {"ленин*", "1000,1001"},  // addresses matched: the district "Ленинский район" is ignored
      {"центральный*", "1000,1001,1002,1004"},
      {"солнечный*", "1006"},  // a subdistrict
      {"пустой*", ""},         // a district without addresses
      {"нигде*", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(sc_.search_by_where(c.q), c.ids) << c.q;
}

TEST_F(SearchCity, WhatWhereBranches) {
  struct Case {
    const char* what;
    const char* where;
    int page;
    int count;
    std::vector<std::string> first;  // the first names shown, when given
  } cases[] = {
      {"Кафе", "", 0, 21, {}},                                // a rubric name: the rubric's firms
      {"кафе", "", 1, 6, {}},                                 // and its second page
      {"Кофейня 1", "", 0, 11, {"Кофейня 11"}},               // words of firm names (1, 10..19)
      {"кофейня", "", 0, 21, {}},  // a tag whose rubric's name is longer or shorter names no rubric: firm names
      {"Банки", "", 0, 0, {}},                                // a rubric without offices is no rubric
      {"", "Ленина 9", 0, 14, {"Аптека Здоровье", "Кофейня 11"}},  // where only: firms at the address
      {"кафе", "ленина, 9", 0, 14, {"Аптека Здоровье"}},  // a rubric's firms with any office at the address
      {"аптека", "Абрикосовая", 0, 1, {"Аптека Здоровье"}},    // firm words at an address
      {"аптека", "Заречный", 0, 1, {"Аптека Здоровье"}},       // a district's addresses
      {"аптека", "Пустой", 0, 0, {}},                         // a district with no address
      {"аптека", "нигде", 0, 0, {}},                          // a where that matches nothing
      {"", "", 0, 0, {}},
      {",.;", "!?", 0, 0, {}},
  };
  for (const auto& c : cases) {
    auto page = sc_.what_where(c.what, c.where, c.page);
    EXPECT_EQ(count(page), c.count) << c.what << " / " << c.where;
    auto shown = names(page);
    EXPECT_EQ(shown.size(), std::min(c.count, 20)) << c.what << " / " << c.where;
    for (size_t i = 0; i < c.first.size() && i < shown.size(); ++i) EXPECT_EQ(shown[i], c.first[i]) << c.what;
  }
}

TEST_F(SearchCity, RubricNameAsWhatGivesTheRubricList) {
  EXPECT_EQ(sc_.what_where("Кафе", "", 0), sc_.get_firms_rub(1, 0));
  EXPECT_EQ(sc_.what_where("  КАФЕ ", "", 1), sc_.get_firms_rub(1, 1));
  // A rubric whose name holds a piece without any word is still named by its text.
  SQRow bar = sc_.what_where("Кафе | бар", "", 0);
  EXPECT_EQ(count(bar), 1);
  EXPECT_EQ(bar, sc_.get_firms_rub(7, 0));
}

TEST_F(SearchCity, HostileWhatAndWhereNeverBreakTheStatements) {
  const std::string texts[] = {"'", "''; DROP TABLE db_branch; --", "\"кофейня", "кофейня\"", "OR", "кофейня OR 1",
                               "(", "кофейня) OR (аптека", "NEAR", "a\"b\"c\"", "*", "-кофейня", "кофейня NOT 1"};
  platform::LogCapture log;
  for (const auto& what : texts) {
    for (const auto& where : {std::string(), std::string("ленина"), what}) {
      auto page = sc_.what_where(what, where, 0);
      EXPECT_LE(count(page), 21);
    }
    sc_.get_firm(searchfixture::kFirm, what);
  }
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  EXPECT_EQ(count(sc_.what_where("\"кофейня 1\"", "", 0)), 11);  // quotes only split words
  EXPECT_EQ(count(sc_.what_where("кофейня OR 1", "", 0)), 0);    // "or" is a word, and no firm has it
  EXPECT_EQ(db_->getIntEntry("SELECT count(*) FROM db_branch"), 26);
}

TEST_F(SearchCity, OfficeStatementFiltersByParsedIds) {
  auto ids = [&](const std::optional<std::string>& list) {
    std::vector<int> out;
    const SearchClass::Statement st = sc_.get_branch_for_firm(searchfixture::kFirm, list);
    EXPECT_EQ(st.sql.find("1003"), std::string::npos) << "the ids are bound, never part of the statement";
    for (const auto& r : db_->resultsOfQuery(st.sql, st.params))
      out.push_back(lookup(r, "id_office").asInt());
    return out;
  };
  EXPECT_EQ(ids(std::nullopt), (std::vector<int>{12, 11, 13}));
  EXPECT_EQ(ids(std::string("1003")), (std::vector<int>{12, 13}));
  EXPECT_EQ(ids(std::string("")), (std::vector<int>{12}));  // only the office without an address
  EXPECT_EQ(ids(std::string("1003,) OR (1=1")), (std::vector<int>{12, 13}));
}

TEST_F(SearchCity, FirmCard) {
  sc_.currentCity = [] {
    auto c = std::make_shared<City>();
    c->PhoneCode = 999;
    return c;
  };
  SQRow card = sc_.get_firm(searchfixture::kFirm, std::nullopt);
  EXPECT_FALSE(card.contains("more_address"));
  EXPECT_EQ(lookup(card, "rubs").asText(), "Продукты, Аптеки");  // the first office with rubrics, in rubric order
  ASSERT_EQ(lookup(card, "offices").array().size(), 3u);

  const Value& noAddress = office(card, 0);
  EXPECT_EQ(noAddress["id_office"].asInt(), 12);
  EXPECT_FALSE(noAddress.contains("adr_name"));
  EXPECT_FALSE(noAddress.contains("intervals"));  // no rejime rows
  EXPECT_FALSE(noAddress.contains("emails"));
  EXPECT_TRUE(noAddress.contains("phones"));  // both lists come with any phone row
  EXPECT_TRUE(noAddress["phones"].array().empty());
  EXPECT_EQ(texts(noAddress["faxes"]), (std::vector<std::string>{"(999)111"}));

  const Value& main = office(card, 1);
  EXPECT_EQ(main["id_adress"].asInt(), searchfixture::kLenina9);
  EXPECT_EQ(main["id_service"].asInt(), 21);
  EXPECT_EQ(main["adr_name"].asText(), "улица Ленина д. 9");
  EXPECT_EQ(main["uuid"].asInt(), 5000);
  EXPECT_EQ(main["goid"].asInt(), 7000);
  EXPECT_EQ(texts(main["intervals"]),
            (std::vector<std::string>{"пн-пт: 9:00 - 18:00 обед 13:00 - 14:00", "сб-вс: выходной"}));
  EXPECT_EQ(texts(main["emails"]), (std::vector<std::string>{"info@zdorovie.ru"}));
  EXPECT_EQ(texts(main["https"]), (std::vector<std::string>{"zdorovie.ru"}));
  auto phones = texts(main["phones"]);
  std::sort(phones.begin(), phones.end());
  EXPECT_EQ(phones, (std::vector<std::string>{"(495)1234567", "(999)123456", "12345678901"}));
  EXPECT_EQ(texts(main["faxes"]), (std::vector<std::string>{"(999)654321"}));

  const Value& other = office(card, 2);
  EXPECT_EQ(other["adr_name"].asText(), "улица Абрикосовая д. 2");
  EXPECT_EQ(other["uuid"].asInt(), 5003);
  EXPECT_FALSE(other.contains("goid"));  // NULL group id
  EXPECT_EQ(texts(other["intervals"]), (std::vector<std::string>{"9:00 - 18:00, без выходных"}));
  EXPECT_FALSE(other.contains("phones"));
  EXPECT_FALSE(other.contains("faxes"));
}

TEST_F(SearchCity, FirmCardWithoutACurrentCityKeepsNumbersAsTheyAre) {
  SQRow card = sc_.get_firm(searchfixture::kFirm, std::nullopt);
  EXPECT_EQ(texts(office(card, 0)["faxes"]), (std::vector<std::string>{"111"}));
}

TEST_F(SearchCity, FirmCardWhereFilter) {
  struct Case {
    int firm;
    const char* where;
    std::vector<int> offices;
    std::optional<bool> more;  // none: the key is absent
  } cases[] = {
      {searchfixture::kFirm, "ленина 9", {12, 11}, true},
      {searchfixture::kFirm, "нигде", {12, 11, 13}, false},  // matched nothing: every office stays
      {searchfixture::kFirm, "пустой", {12}, true},          // an empty id list: offices without address
      {searchfixture::kFirm, "", {12, 11, 13}, std::nullopt},
      {searchfixture::kCafeBase + 1, "абрикосовая", {401}, std::nullopt},  // one office: no filter
  };
  for (const auto& c : cases) {
    SQRow card = sc_.get_firm(c.firm, std::string(c.where));
    std::vector<int> ids;
    for (const auto& o : lookup(card, "offices").array()) ids.push_back(o["id_office"].asInt());
    EXPECT_EQ(ids, c.offices) << c.where;
    if (c.more) {
      EXPECT_EQ(lookup(card, "more_address"), Value(*c.more)) << c.where;
    } else {
      EXPECT_FALSE(card.contains("more_address")) << c.where;
    }
  }
}

// The area code comes from the application's current city.
class SearchInApp : public AppTest {};

TEST_F(SearchInApp, PhonePrefixUsesTheCurrentCitysCode) {
  CityFixture c;
  c.phoneCode = 3852;
  makeCityFile(c);
  {
    SQDB db;
    ASSERT_TRUE(db.openPath(docs.file(c.dbName + ".db3")));
    searchfixture::insert(db, "db_branch", {7, "Почта", 0});
    searchfixture::insert(db, "db_office", {70, 7, nullptr, 1});
    searchfixture::insert(db, "db_service", {71, 70});
    searchfixture::insert(db, "db_phones", {71, "223344", "p"});
  }
  newApp();
  app->SetCity(cityRecord(c));
  ASSERT_NE(gSearchClass, nullptr);
  SQRow card = gSearchClass->get_firm(7, std::nullopt);
  EXPECT_EQ(texts(office(card, 0)["phones"]), (std::vector<std::string>{"(3852)223344"}));
}

namespace {

// Runs cityctl with the arguments (each single-quoted for the shell) and returns its output and status.
std::pair<std::string, int> cityctl(const std::vector<std::string>& args) {
  std::string line;
  for (const auto& a : args) line += " " + testsupport::shellQuote(a);
  testsupport::ToolRun r = testsupport::runTool("cityctl", line);
  return {r.out, r.status};
}

}  // namespace

TEST_F(SearchCity, CityctlPrintsAPageAndACard) {
  const std::string file = dir_->file("city.db3");
  auto [page, rc] = cityctl({"search", file, "кафе", "", "2"});
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 7);  // six firms and the count
  EXPECT_NE(page.find("\tbranch\t"), std::string::npos);
  EXPECT_NE(page.find("fetched: 6\n"), std::string::npos);

  auto [card, rc2] = cityctl({"firm", file, "1", "ленина 9"});
  EXPECT_EQ(rc2, 0);
  EXPECT_EQ(card.substr(0, card.find('\n')), "Аптека Здоровье (firm 1)");  // the name first
  for (const char* line : {"rubrics: Продукты, Аптеки\n", "more addresses: yes\n", "office 11: улица Ленина д. 9\n",
                           "  hours: пн-пт: 9:00 - 18:00 обед 13:00 - 14:00\n", "  e-mail: info@zdorovie.ru\n"})
    EXPECT_NE(card.find(line), std::string::npos) << line << card;

  // The last pages the command accepts lie past the end, and show nothing.
  for (const char* page : {"107374185", "2147483647"}) {
    auto [far, status] = cityctl({"search", file, "кафе", "", page});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(far, "fetched: 0\n") << page;
  }

  // A missing file is refused rather than created empty.
  const std::string missing = dir_->file("missing.db3");
  EXPECT_EQ(cityctl({"search", missing, "кафе"}).second, 2);
  EXPECT_FALSE(platform::fileExists(missing));
  EXPECT_EQ(cityctl({"firm", file, "x1"}).second, 2);
}
