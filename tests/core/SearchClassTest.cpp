// The query layer's text helpers, the address order and the transport, camera and address queries.

#include <gtest/gtest.h>

#include "core/SearchClassFixture.h"
#include "platform/base/Log.h"

using platform::lookup;
using searchfixture::SearchCity;

namespace {

// Collects one key's text from each row in row order, so an expectation checks both which rows
// came back and their order.
std::vector<std::string> column(const std::vector<SQRow>& rows, const char* key) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(lookup(r, key).asText());
  return out;
}

// Builds a row with just the city and name keys, which are the only two keys these comparison
// cases use.
SQRow addr(int city, const std::string& name) {
  SQRow r;
  r["city"] = Value(city);
  r["name"] = Value(name);
  return r;
}

}  // namespace

// Each case gives the starred form, where every word gets a trailing star for prefix matching, and
// the plain form. For example, "Ленина,5" splits at the comma into two lower-cased words: "ленина*
// 5*" and "ленина 5". A star typed in the input is dropped, not doubled.
TEST(SearchString, NormalisesTypedText) {
  struct Case {
    std::string in;
    std::string star;
    std::string plain;
  } cases[] = {
      {"  Кафе, Ромашка ", "кафе* ромашка*", "кафе ромашка"},
      {"Ленина,5", "ленина* 5*", "ленина 5"},
      {"№5 (дом)", "5* дом*", "5 дом"},
      {",.;", "", ""},
      {"", "", ""},
      {"a|b", "a|b*", "a|b"},  // "|" is no separator
      {"Мир*", "мир*", "мир"},
      {"\tМОСКВА\n", "москва*", "москва"},
      {"ПРОСПЕКТ   Мира", "проспект* мира*", "проспект мира"},
      {"a\"b'c", "a* b* c*", "a b c"},
      {"±§x{y}[z]", "x* y* z*", "x y z"},
      {"K OR NOT (x) NEAR y", "k* or* not* x* near* y*", "k or not x near y"},
  };
  // Both forms are checked for every input, so a separator rule that changes one form but not the
  // other shows up here.
  for (const auto& c : cases) {
    EXPECT_EQ(SearchClass::get_search_string(c.in, true), c.star) << c.in;
    EXPECT_EQ(SearchClass::get_search_string(c.in, false), c.plain) << c.in;
  }
}

// Indexes 0 to 6 map Monday to Sunday. The values just outside that range, 7 and -1, give an empty
// string instead of failing.
TEST(DayNames, MondayToSundayAndNothingElse) {
  const char* expected[] = {"пн", "вт", "ср", "чт", "пт", "сб", "вс"};
  for (int d = 0; d < 7; ++d) EXPECT_EQ(SearchClass::GetDayNameByNum(d), expected[d]);
  EXPECT_EQ(SearchClass::GetDayNameByNum(7), "");
  EXPECT_EQ(SearchClass::GetDayNameByNum(-1), "");
}

// The expected value is a sign, where -1 means the first address sorts first. The cases come in
// mirrored pairs, so the comparison is checked both ways round.
TEST(CompareByCityAndName, Pairs) {
  struct Case {
    int cityA;
    std::string a;
    int cityB;
    std::string b;
    int expected;
  } cases[] = {
      {1, "ул 9", 1, "ул 10", -1},
      {1, "ул 10", 1, "ул 9", 1},
      {1, "д 2", 1, "д 10", -1},
      {1, "07", 1, "7", -1},  // equal values: the first is the smaller, both ways round
      {1, "7", 1, "07", -1},
      {1, "Ленинская", 1, "Ленин", -1},  // a longer Cyrillic name before its prefix
      {1, "Ленин", 1, "Ленинская", 1},
      {1, "Яблочная", 2, "Абрикосовая", -1},  // the city decides first
      {2, "Абрикосовая", 1, "Яблочная", 1},
      {1, "Мира 5", 1, "Мира 5", 0},
      {1, "5", 1, "a", 1},  // a digit run is above any single byte
      {1, "a", 1, "5", -1},
      {1, "a", 1, "б", 1},  // Cyrillic bytes compare below ASCII
      {1, "улица Ленина", 1, "улица Ленина 9", -1},
      {1, "дом 5", 1, "дом 5 к1", -1},
      {1, "дом 5 к1", 1, "дом 5", 1},
      {1, "99999999999999999999", 1, "100000000000000000000", -1},  // no overflow on long runs
  };
  // The two names are printed with a failure so the failing pair can be told apart among the
  // cases.
  for (const auto& c : cases)
    EXPECT_EQ(CompareByCityAndName(addr(c.cityA, c.a), addr(c.cityB, c.b)), c.expected) << c.a << " / " << c.b;
}

// Each tag records a row's input position, so the order after sorting shows whether rows that
// compare equal kept their relative order.
TEST(CompareByCityAndName, SortIsStableWhereTheOrderIsUndefined) {
  auto tagged = [](const std::string& name, int tag) {
    SQRow r = addr(1, name);
    r["tag"] = Value(tag);
    return r;
  };
  std::vector<SQRow> rows = {tagged("ул 10", 0), tagged("7", 1), tagged("07", 2), tagged("ул 9", 3),
                             tagged("7", 4), tagged("ул 2", 5)};
  // Here "ул 2", "ул 9" and "ул 10" come first, and their numbers are ordered by value. They are
  // followed by "7", "07", "7", which compare equal and so stay as tags 1, 2, 4.
  SearchClass::cSort(rows);
  std::vector<int> tags;
  for (const auto& r : rows) tags.push_back(lookup(r, "tag").asInt());
  // Cyrillic names sort below digit runs; the street numbers go by value; "7", "07", "7" keep their
  // input order.
  EXPECT_EQ(tags, (std::vector<int>{5, 3, 0, 1, 2, 4}));

  // "07" and "7" compare as smaller in either order, so with "07" given first it must stay first.
  // Together with the rows above, this shows that input order alone settles such ties.
  std::vector<SQRow> reversed = {tagged("07", 0), tagged("7", 1)};
  SearchClass::cSort(reversed);
  EXPECT_EQ(lookup(reversed[0], "tag").asInt(), 0);
}

// Only pieces that are whole integers are kept, and empty pieces from a trailing comma are
// ignored.
TEST(IdList, ParsesIntegersAndDropsEverythingElse) {
  EXPECT_EQ(ParseIdList("1,2,3"), (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(ParseIdList("1,3,"), (std::vector<int64_t>{1, 3}));
  // Spaces around a number are tolerated. The piece "5) OR 1=1" is dropped whole rather than read
  // as 5, so text cannot ride along with an id.
  EXPECT_EQ(ParseIdList(" 4 , x, 5) OR 1=1, 6"), (std::vector<int64_t>{4, 6}));
  EXPECT_EQ(ParseIdList(""), (std::vector<int64_t>{}));
  EXPECT_EQ(JoinIdList({7, 8}), "7,8");
}

// The prefix "лен" matches a word in both stop names, and the rows come back in collation order,
// not id order.
TEST_F(SearchCity, StopsByTypedTextInCollationOrder) {
  auto rows = sc_.get_busstop("лен");
  EXPECT_EQ(column(rows, "name"), (std::vector<std::string>{"Ленинский проспект", "Площадь Ленина"}));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(lookup(rows[0], "uuid").asText(), "502");
  EXPECT_EQ(lookup(rows[0], "type").asInt(), 30);
  // Text made only of separators yields no search words, and so no rows.
  EXPECT_TRUE(sc_.get_busstop(",.;").empty());
}

// Routes 1 and 2 are both numbered "5" but give a single row. "5 экспресс" matches because its
// first word is 5.
TEST_F(SearchCity, RoutesOnePerNumber) {
  EXPECT_EQ(column(sc_.get_routes("5"), "name"), (std::vector<std::string>{"5", "5 экспресс"}));
  EXPECT_EQ(column(sc_.get_routes("7"), "name"), (std::vector<std::string>{"7"}));
}

TEST_F(SearchCity, StopInfoByIdGivenAsNumberOrText) {
  // The fixture stores ids as integers, and the lookup must find stop 2 whether the id arrives as
  // a number or as text.
  for (Value id : {Value(2), Value("2")}) {
    auto rows = sc_.get_busstop_info(id);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(lookup(rows[0], "name").asText(), "Ленинский проспект");
    EXPECT_FLOAT_EQ(lookup(rows[0], "x").asFloat(), 150.0f);
  }
  EXPECT_TRUE(sc_.get_busstop_info(Value(42)).empty());
}

// The number is matched against uuoid, which the fixture stores as text "503". An unmatched marker
// gives no value instead of an empty row.
TEST_F(SearchCity, StopByMarker) {
  auto stop = sc_.get_busstop_info_by_guid(503);
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(lookup(*stop, "id").asInt(), 3);
  EXPECT_EQ(lookup(*stop, "name").asText(), "Вокзал");
  EXPECT_FALSE(sc_.get_busstop_info_by_guid(999).has_value());
}

// A known stop with no routes gives an empty list, while an unknown stop gives no list at all, so
// the two outcomes stay distinct.
TEST_F(SearchCity, RoutesOfAStop) {
  struct Case {
    int stop;
    bool known;
    std::vector<std::string> names;
  } cases[] = {
      {1, true, {"5"}},       // routes 1 and 2 are both number 5
      {2, true, {"5", "7"}},  // "1,3," with a trailing comma
      {3, true, {}},          // no routes: an empty list, not none
      {4, true, {"5", "7"}},  // "2,x,3": the stray piece is dropped
      {77, false, {}},        // no such stop
  };
  for (const auto& c : cases) {
    auto rows = sc_.get_busstop_routes(Value(c.stop));
    ASSERT_EQ(rows.has_value(), c.known) << c.stop;
    if (rows) {
      EXPECT_EQ(column(*rows, "name"), c.names) << c.stop;
    }
  }
}

// Only the two routes named exactly "5" supply points, and "5 экспресс" is left out.
TEST_F(SearchCity, RouteInfoAndPoints) {
  EXPECT_EQ(column(sc_.get_route_info(Value(3)), "name"), (std::vector<std::string>{"7"}));
  auto points = sc_.get_route_points("5");
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(column(points, "points"), (std::vector<std::string>{"1 1,2 2", "2 2,1 1"}));
}

TEST_F(SearchCity, RouteDirectionsListTheirStopsInTravelOrder) {
  auto ids = [](const std::vector<SQRow>& stops) {
    std::vector<int> out;
    for (const auto& s : stops) out.push_back(lookup(s, "id").asInt());
    return out;
  };
  // Route 1's stop list "1,2,99,3" comes back as 1, 2, 3 because dv_stops has no stop 99. Each
  // stop row carries its uuid and name from dv_stops.
  auto five = sc_.get_route("5");
  ASSERT_EQ(five.size(), 2u);  // "5 экспресс" shares the word but is another route
  EXPECT_EQ(ids(five[0]), (std::vector<int>{1, 2, 3}));  // the unknown stop 99 is skipped
  EXPECT_EQ(ids(five[1]), (std::vector<int>{3, 1}));
  EXPECT_EQ(lookup(five[0][0], "uuid").asText(), "501");
  EXPECT_EQ(lookup(five[0][0], "name").asText(), "Площадь Ленина");

  auto seven = sc_.get_route("7");
  ASSERT_EQ(seven.size(), 1u);
  EXPECT_EQ(ids(seven[0]), (std::vector<int>{2, 1}));

  auto express = sc_.get_route("5 экспресс");
  ASSERT_EQ(express.size(), 1u);
  EXPECT_EQ(ids(express[0]), (std::vector<int>{4, 3}));
}

TEST_F(SearchCity, Cameras) {
  auto cams = sc_.get_cameras();
  ASSERT_EQ(cams.size(), 2u);
  EXPECT_EQ(cams[0]->idnum, 1);
  EXPECT_EQ(cams[0]->name, "Мост");
  EXPECT_FLOAT_EQ(cams[0]->posX, 10.5f);
  EXPECT_FLOAT_EQ(cams[0]->posY, 20.5f);
  EXPECT_EQ(cams[1]->name, "Вокзал");
}

// The street's own record has no building, so it appears as a street with the uuid 6000 taken from
// map_guids. The houses follow with 9 before 10, ordered by value.
TEST_F(SearchCity, AddressesStreetsWithoutBuildingsAndHousesWithSome) {
  auto rows = sc_.get_adress("Ленина");
  EXPECT_EQ(column(rows, "name"), (std::vector<std::string>{"улица Ленина", "улица Ленина 9", "улица Ленина 10"}));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(lookup(rows[0], "obj_type").asText(), "street");
  EXPECT_EQ(lookup(rows[0], "uuid").asInt(), 6000);
  EXPECT_EQ(lookup(rows[1], "idf").asInt(), searchfixture::kLenina9);
  EXPECT_EQ(lookup(rows[1], "goid").asInt(), 7000);

  // The houses-only query drops the street row and keeps the same order.
  EXPECT_EQ(column(sc_.get_adress_only_house("Ленина"), "name"),
            (std::vector<std::string>{"улица Ленина 9", "улица Ленина 10"}));

  // City 1 before city 2 whatever the names; a NULL goid leaves the key out.
  auto both = sc_.get_adress("улица");
  ASSERT_FALSE(both.empty());
  EXPECT_EQ(lookup(both.back(), "name").asText(), "улица Абрикосовая 2");
  EXPECT_EQ(lookup(both.back(), "city").asInt(), 2);
  EXPECT_FALSE(both.back().contains("goid"));
}

// The buildings of 5001 were stored with "корп." first, yet the description reads "Д. 10 КОРП. 1"
// in upper case. This shows the parts are joined in house-type order, not insertion order.
TEST_F(SearchCity, AddressDescriptionOfAMapObject) {
  auto house = sc_.get_adress_description(5001, 0, false);
  ASSERT_TRUE(house.has_value());
  EXPECT_EQ(lookup(*house, "adress").asInt(), searchfixture::kLenina10);
  EXPECT_EQ(lookup(*house, "street").asText(), "УЛИЦА ЛЕНИНА Д. 10 КОРП. 1");

  // Guid 6000 with 7000 and the flag set describes the street record, which has no house part.
  auto road = sc_.get_adress_description(6000, 7000, true);
  ASSERT_TRUE(road.has_value());
  EXPECT_EQ(lookup(*road, "street").asText(), "УЛИЦА ЛЕНИНА");

  EXPECT_FALSE(sc_.get_adress_description(5004, 0, false).has_value());  // the street has no name
  EXPECT_FALSE(sc_.get_adress_description(424242, 0, false).has_value());
}

// 4000 has a lower id than 5000 but still loses to the house's own place. The group's place is
// used only when the house has none.
TEST_F(SearchCity, HousePlaceFallsBackToItsGroupOnlyWhenItHasNoneOfItsOwn) {
  struct Case {
    int house, group;
    std::optional<Vec2> place;
  } cases[] = {
      {5000, 0, Vec2{110, 120}}, {5000, 4000, Vec2{110, 120}}, {5001, 4000, Vec2{130, 140}},
      {5001, 0, std::nullopt},   {424242, 0, std::nullopt},     {424242, 424243, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Vec2> got = sc_.get_house_place(c.house, c.group);
    ASSERT_EQ(got.has_value(), c.place.has_value()) << c.house << " / " << c.group;
    if (got) {
      EXPECT_EQ(*got, *c.place) << c.house << " / " << c.group;
    }
  }
}

// The texts mix quotes, full-text operators and SQL fragments. Each call must run without a failed
// statement, whatever it returns.
TEST_F(SearchCity, HostileTextsNeverBreakTheStatements) {
  const std::string texts[] = {"'",        "''; DROP TABLE dv_stops; --", "\"Ленина", "Ленина\"",
                               "OR",       "ленина OR площадь",           "(",       ")) OR ((",
                               "NEAR/2",   "5' OR '1'='1",                "*",       "a\"b\"c\"",
                               "-ленина", "ленина NOT площадь",          "\\",      "%_"};
  // Collects every log line written during the calls. The check after the loop expects none.
  platform::LogCapture log;
  for (const auto& t : texts) {
    sc_.get_busstop(t);
    sc_.get_routes(t);
    sc_.get_adress(t);
    sc_.get_adress_only_house(t);
    EXPECT_TRUE(sc_.get_route_points(t).empty()) << t;
    EXPECT_TRUE(sc_.get_route(t).empty()) << t;
  }
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  // Quotes and operators only split words: the plain words still find their rows.
  EXPECT_EQ(sc_.get_busstop("\"Ленина").size(), 1u);
  // Every word must match, and no stop holds a word starting with "or".
  EXPECT_EQ(sc_.get_busstop("(Площадь) OR").size(), 0u);  // "or" is a word here, and no stop has it
  EXPECT_EQ(sc_.get_adress("Ленина' 9").size(), 1u);
  // The table still holds four stops, so the DROP text was never run as a statement.
  EXPECT_EQ(db_->getIntEntry("SELECT count(*) FROM dv_stops"), 4);
}
