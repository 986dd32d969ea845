/*
 * Tests of the synthetic city generator and of what it writes. Some tests build a model with
 * makeSynthCity(scale, seed) and check it directly: same seed gives the same database, ids are
 * unique and linked, larger scales grow, and houses, stops and routes sit sensibly on the map. The
 * SynthCityDb fixture writes one city at scale 1, seed 7 once for the whole suite and keeps it in
 * static pointers that its tests only read, to check references, storage classes and that every
 * query branch has rows. The citygen synth command is run as a separate tool, and the
 * plane-geometry helpers in the second anonymous namespace serve only the map checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "citykit/CitySchema.h"
#include "citykit/SynthCity.h"
#include "core/SQDB.h"
#include "platform/base/Files.h"
#include "support/RunTool.h"

using citykit::SynthCity;
using platform::TempDir;

namespace {

// Every row of every table, in storage order, as text with storage classes: two cities are the same
// data exactly when their dumps are equal.
std::string dumpDatabase(SQDB& db) {
  // The dump is built as one string so two databases can be compared with a single equality.
  std::ostringstream out;
  // Tables are taken by name, so the dump's order of tables does not depend on the order in which
  // they were created.
  auto tables = db.resultsOfQueryArray(
      "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  for (const auto& t : tables) {
    std::string name = t[0].asText();
    // The test is a substring match, so any table whose name contains one of these parts is left
    // out, not only the full-text index tables.
    if (name.find("_segments") != std::string::npos || name.find("_segdir") != std::string::npos ||
        name.find("_content") != std::string::npos)
      continue;  // full-text internals follow from the visible rows
    out << "[" << name << "]\n";
    // No ORDER BY: rows come in the order SQLite scans them, which is why two dumps are equal only
    // when the rows were also written in the same order. The name is double-quoted so any table
    // name is usable as an identifier.
    for (const auto& row : db.resultsOfQueryArray("SELECT * FROM \"" + name + "\"")) {
      // Each value is prefixed by its type code, so an integer and a text holding the same digits
      // dump differently and a storage-class change shows as a difference.
      for (const auto& v : row) out << static_cast<int>(v.type()) << ":" << v.asText() << "|";
      out << "\n";
    }
  }
  return out.str();
}

// Splits comma-separated ids, for example "3,17,4" into {3, 17, 4}. Empty text gives an empty
// vector, and a trailing comma adds nothing; an empty or non-numeric piece makes std::stoll throw,
// which fails the calling test.
std::vector<int64_t> parseIds(const std::string& text) {
  std::vector<int64_t> out;
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, ',')) out.push_back(std::stoll(item));
  return out;
}

// Runs a query expected to give exactly one row, records a failure naming the SQL otherwise, and
// returns -1 when there is no row or no column, so comparisons with 0 or a minimum fail instead of
// reading out of range.
int64_t count(SQDB& db, const std::string& sql, const SQParams& params = {}) {
  auto rows = db.resultsOfQueryArray(sql, params);
  EXPECT_EQ(rows.size(), 1u) << sql;
  return rows.empty() || rows[0].empty() ? -1 : rows[0][0].asInt64();
}

using testsupport::ToolRun;

// Standard error is merged into out, which is why the citygen tests print out on failure.
ToolRun citygen(const std::string& args) { return testsupport::runTool("citygen", args, testsupport::StdErr::Merge); }

// One small city written once for the whole suite.
class SynthCityDb : public ::testing::Test {
 protected:
  // A failing ASSERT here only returns from this function: db_ then stays null, and the unique_ptr
  // db closes on return.
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    city_ = new SynthCity(citykit::makeSynthCity(1, 7));
    auto db = citykit::createCityDatabase(dir_->file("city.db3"));
    ASSERT_TRUE(db);
    ASSERT_TRUE(citykit::writeSynthCity(*db, *city_));
    // Ownership passes to the static pointer; TearDownTestSuite deletes it.
    db_ = db.release();
  }
  // Turns a suite whose city could not be written into a stated failure in each test instead of a
  // null dereference of db_.
  void SetUp() override { ASSERT_NE(db_, nullptr) << "the suite's city could not be written"; }
  // Deleted in reverse order of creation: the database before the model and before the TempDir
  // holding its file.
  static void TearDownTestSuite() {
    delete db_;
    delete city_;
    delete dir_;
  }
  // Temporary folder holding city.db3 for the whole suite.
  static TempDir* dir_;
  // The model written into db_, kept so tests can compare rows with the ids and names that
  // produced them.
  static SynthCity* city_;
  static SQDB* db_;
};
// Static members start null; only SetUpTestSuite sets them.
TempDir* SynthCityDb::dir_ = nullptr;
SynthCity* SynthCityDb::city_ = nullptr;
SQDB* SynthCityDb::db_ = nullptr;

}  // namespace

// Writes a city three times, with seeds 5, 5 and 6, and compares the full dumps.
TEST(SynthCity, SameSeedGivesTheSameDatabaseAndAnotherSeedAnotherCity) {
  TempDir dir;
  std::vector<std::string> dumps;
  // Each file is named after the number of dumps so far, c0, c1 and c2, so every seed writes into
  // a fresh database.
  for (uint64_t seed : {5u, 5u, 6u}) {
    auto db = citykit::createCityDatabase(dir.file("c" + std::to_string(dumps.size()) + ".db3"));
    ASSERT_TRUE(db);
    ASSERT_TRUE(citykit::writeSynthCity(*db, citykit::makeSynthCity(1, seed)));
    dumps.push_back(dumpDatabase(*db));
  }
  // Guards the comparisons below: two empty or near-empty dumps would compare equal without
  // proving anything.
  EXPECT_GT(dumps[0].size(), 100000u);
  EXPECT_TRUE(dumps[0] == dumps[1]) << "two runs with seed 5 differ";
  EXPECT_FALSE(dumps[0] == dumps[2]) << "seed 6 gave the city of seed 5";
}

// Checks the in-memory model only, at scale 1 and seed 3, without a database.
TEST(SynthCity, ModelIdsAreUniqueAndLinked) {
  SynthCity c = citykit::makeSynthCity(1, 3);
  // Map object ids (roads, houses, stop markers) share one id space: a click finds one object.
  std::set<int64_t> objects;
  // insert().second is false for an id already in the set, so a road, house or marker repeating
  // any earlier id fails here.
  for (const auto& r : c.roads) EXPECT_TRUE(objects.insert(r.id).second) << "road " << r.id;
  for (const auto& h : c.houses) EXPECT_TRUE(objects.insert(h.id).second) << "house " << h.id;
  for (const auto& s : c.stops)
    EXPECT_TRUE(objects.insert(s.markerId).second) << "marker " << s.markerId;
  EXPECT_GE(c.houses.size(), 200u);
  // Roads join at their nodes, and a node lists the roads that touch it.
  for (size_t i = 0; i < c.roads.size(); ++i) {
    const auto& r = c.roads[i];
    ASSERT_GE(r.points.size(), 2u);
    // from and to are indices into nodes, and the road's end points must lie on those nodes'
    // positions.
    EXPECT_NEAR(r.points.front().x, c.nodes[r.from].p.x, 1e-6);
    EXPECT_NEAR(r.points.back().y, c.nodes[r.to].p.y, 1e-6);
    for (int n : {r.from, r.to}) {
      const auto& rs = c.nodes[n].roads;
      // The node's list holds road indices, so the road's position i must appear there for both
      // its end nodes.
      EXPECT_NE(std::find(rs.begin(), rs.end(), static_cast<int>(i)), rs.end());
    }
    // A road carries the goid of the street it belongs to.
    EXPECT_EQ(r.goid, c.streets[r.street].goid);
  }
  // Every house has its own address whose map object is that house.
  for (size_t i = 0; i < c.houses.size(); ++i) {
    const auto& h = c.houses[i];
    ASSERT_GE(h.address, 0);
    const auto& a = c.addresses[h.address];
    // The link runs both ways: the house names an address and that address names the house by its
    // index.
    EXPECT_EQ(a.house, static_cast<int>(i));
    // Exactly one map object per address, and it is the house itself.
    EXPECT_EQ(a.objects, std::vector<int64_t>{h.id});
    EXPECT_FALSE(a.buildings.empty());
    EXPECT_GE(h.outline.size(), 4u);
  }
  // A route's stops exist, list the route back, and a two-way route has both directions.
  std::map<std::string, std::set<int>> directions;
  for (const auto& r : c.routes) {
    ASSERT_GE(r.stops.size(), 2u) << r.name;
    ASSERT_GE(r.line.size(), 2u) << r.name;
    // Routes are grouped by name; each name must end up with both direction 0 and direction 1.
    directions[r.name].insert(r.direction);
    for (int64_t s : r.stops) {
      ASSERT_GE(s, 1);
      ASSERT_LE(s, static_cast<int64_t>(c.stops.size()));
      // Stop ids count from 1, so stop id s is c.stops[s - 1]; binary_search requires each stop's
      // route list to be sorted ascending.
      const auto& routes = c.stops[s - 1].routes;
      EXPECT_TRUE(std::binary_search(routes.begin(), routes.end(), r.id));
    }
  }
  for (const auto& [name, dirs] : directions) EXPECT_EQ(dirs, (std::set<int>{0, 1})) << name;
}

// Same seed, scale 4 against scale 1: houses and firms must more than triple, and routes must at
// least increase.
TEST(SynthCity, LargerScalesGrow) {
  SynthCity small = citykit::makeSynthCity(1, 1);
  SynthCity bigger = citykit::makeSynthCity(4, 1);
  EXPECT_GT(bigger.houses.size(), small.houses.size() * 3);
  EXPECT_GT(bigger.firms.size(), small.firms.size() * 3);
  EXPECT_GT(bigger.routes.size(), small.routes.size());
}

TEST_F(SynthCityDb, EveryReferenceResolves) {
  SQDB& db = *db_;
  // Offices point at existing house addresses, or at nothing (0 or NULL).
  EXPECT_EQ(count(db, "SELECT count(*) FROM db_office o WHERE o.id_adress != 0 AND NOT EXISTS "
                      "(SELECT 1 FROM map_building b WHERE b.id_adress = o.id_adress)"),
            0);
  // Each NOT EXISTS query counts rows whose reference finds nothing, so every expected count is
  // zero.
  EXPECT_EQ(count(db, "SELECT count(*) FROM db_office o WHERE NOT EXISTS "
                      "(SELECT 1 FROM db_branch b WHERE b.id_branch = o.id_branch)"),
            0);
  EXPECT_EQ(count(db, "SELECT count(*) FROM dbl_office l WHERE NOT EXISTS (SELECT 1 FROM db_rub r WHERE r.idr = l.idr)"), 0);
  EXPECT_EQ(count(db, "SELECT count(*) FROM db_rub r WHERE r.id_parent IS NOT NULL AND NOT EXISTS "
                      "(SELECT 1 FROM db_rub p WHERE p.idr = r.id_parent)"),
            0);
  EXPECT_EQ(count(db, "SELECT count(*) FROM map_building b WHERE NOT EXISTS (SELECT 1 FROM map_house h WHERE h.id_house = b.id_house) "
                      "OR NOT EXISTS (SELECT 1 FROM map_house_type t WHERE t.id_house_type = b.id_house_type)"),
            0);
  // Addresses with id_street 0 are left out, like offices with address 0 above.
  EXPECT_EQ(count(db, "SELECT count(*) FROM map_adress a WHERE a.id_street != 0 AND NOT EXISTS "
                      "(SELECT 1 FROM map_street s WHERE s.id_street = a.id_street)"),
            0);
  // Every map_guids uuid is a house or a road of the model.
  std::set<int64_t> objects;
  for (const auto& r : city_->roads) objects.insert(r.id);
  for (const auto& h : city_->houses) objects.insert(h.id);
  // DISTINCT keeps houses with several map_guids rows from counting twice; having more uuids than
  // houses shows roads are there too.
  auto uuids = db.resultsOfQueryArray("SELECT DISTINCT uuid FROM map_guids");
  EXPECT_GT(uuids.size(), city_->houses.size());
  for (const auto& row : uuids) EXPECT_TRUE(objects.count(row[0].asInt64())) << row[0].asInt64();
  // Every stop of every route exists, and every route listed by a stop exists.
  for (const auto& row : db.resultsOfQueryArray("SELECT id, stops FROM dv_routes")) {
    // The stops column is a comma-separated id list, parsed and checked one id at a time against
    // dv_stops.
    for (int64_t s : parseIds(row[1].asText()))
      EXPECT_EQ(count(db, "SELECT count(*) FROM dv_stops WHERE id = ?1", {Value(s)}), 1) << "route " << row[0].asInt64();
  }
  // Both the routes and the near_stops lists of each stop must name existing rows.
  for (const auto& row : db.resultsOfQueryArray("SELECT id, routes, near_stops FROM dv_stops")) {
    for (int64_t r : parseIds(row[1].asText()))
      EXPECT_EQ(count(db, "SELECT count(*) FROM dv_routes WHERE id = ?1", {Value(r)}), 1) << "stop " << row[0].asInt64();
    for (int64_t s : parseIds(row[2].asText()))
      EXPECT_EQ(count(db, "SELECT count(*) FROM dv_stops WHERE id = ?1", {Value(s)}), 1) << "stop " << row[0].asInt64();
  }
}

// Each query below returns the rows whose column holds a storage class other than the one named;
// an empty result means every row has it.
TEST_F(SynthCityDb, FullTextColumnsHaveTheStorageClassesTheQueriesCompareWith) {
  struct Case {
    const char* sql;  // must give no row of another class
  } cases[] = {
      {"SELECT typeof(id) FROM dv_stops WHERE typeof(id) != 'integer'"},
      {"SELECT typeof(uuoid) FROM dv_stops WHERE typeof(uuoid) != 'text'"},
      {"SELECT typeof(type) FROM dv_stops WHERE typeof(type) != 'integer'"},
      {"SELECT typeof(x) FROM dv_stops WHERE typeof(x) != 'real' OR typeof(y) != 'real'"},
      {"SELECT typeof(id) FROM dv_routes WHERE typeof(id) != 'integer'"},
      {"SELECT typeof(direction) FROM dv_routes WHERE typeof(direction) != 'integer'"},
      {"SELECT typeof(stops) FROM dv_routes WHERE typeof(stops) != 'text' OR typeof(str_the_geom) != 'text'"},
      {"SELECT 1 FROM db_vchars_adr WHERE typeof(id_obj) != 'integer' OR typeof(id_city) != 'integer' OR typeof(id_vchar) != 'integer'"},
      {"SELECT 1 FROM db_vchars_tsv WHERE typeof(id_obj) != 'integer'"},
  };
  // The SQL itself is printed on failure, naming the column at fault.
  for (const auto& c : cases) EXPECT_TRUE(db_->resultsOfQueryArray(c.sql).empty()) << c.sql;
  // What the storage class buys: the marker lookup with a quoted number finds its stop.
  const auto& stop = city_->stops.front();
  // The marker id is put in the query as a quoted literal, so it compares text with text; with
  // uuoid stored as text, checked above, exactly one stop matches.
  auto rows = db_->resultsOfQuery("SELECT st.id as id FROM dv_stops st WHERE st.uuoid = '" +
                                  std::to_string(stop.markerId) + "'");
  ASSERT_EQ(rows.size(), 1u);
  // platform::lookup reads the column by its alias id, and the stop found must be the model's
  // first stop.
  EXPECT_EQ(platform::lookup(rows[0], "id").asInt64(), stop.id);
}

// Each statement stands for a branch of the directory, address or transport queries; at scale 1
// each must have rows, or that branch could never be exercised on a generated city.
TEST_F(SynthCityDb, SmallCityHasRowsForEveryQueryBranch) {
  SQDB& db = *db_;
  // A firm whose office stands in a known district, and a word of its name.
  int64_t districtId = 0;
  std::string firmWord;
  for (const auto& f : city_->firms) {
    for (const auto& o : f.offices)
      for (const auto& a : city_->addresses)
        if (o.addressId && a.id == o.addressId && f.name.find("«") != std::string::npos) {
          districtId = a.districtId;
          // find returns a byte offset, and the mark's byte size is added so b points just past
          // it, whatever its length in the UTF-8 encoding.
          auto b = f.name.find("«") + std::string("«").size();
          firmWord = f.name.substr(b, f.name.find("»") - b);
          // With no space, find gives npos and substr keeps the whole quoted name.
          firmWord = firmWord.substr(0, firmWord.find(' '));
        }
    // Within one firm the last matching office wins; the search stops at the first firm that gave
    // a word.
    if (!firmWord.empty()) break;
  }
  ASSERT_FALSE(firmWord.empty());
  // The district is looked up at districtId - 1, so district ids are taken to count from 1 in list
  // order.
  std::string districtName = city_->districts[districtId - 1].name;
  std::string districtWord = districtName.substr(0, districtName.find(' '));

  // One query per branch, with its parameters and the least count that proves the branch has data.
  struct Case {
    const char* what;
    std::string sql;
    SQParams params;
    int64_t atLeast;
  } cases[] = {
      {"city record of type 15", "SELECT count(*) FROM map_adress WHERE id_city = 1 AND type = 15", {}, 1},
      {"the city", "SELECT count(*) FROM map_city WHERE id_city = 1 AND phonecode > 0", {}, 1},
      {"version rev 1", "SELECT count(*) FROM version WHERE rev = 1 AND length(ver) > 0", {}, 1},
      {"top rubrics", "SELECT count(*) FROM db_rub WHERE id_parent IS NULL", {}, 5},
      {"rubric with sub-rubrics that have sub-rubrics",
       "SELECT count(*) FROM db_rub a JOIN db_rub b ON b.id_parent = a.idr JOIN db_rub c ON c.id_parent = b.idr", {}, 1},
      {"a rubric with a page and more of firms",
       "SELECT max(n) FROM (SELECT count(DISTINCT o.id_branch) AS n FROM dbl_office l JOIN db_office o ON o.id_office = l.id_office GROUP BY l.idr)",
       {}, 21},
      {"rubric detected by name",
       "SELECT count(*) FROM db_vchars_tsv dbt INNER JOIN db_rub dr ON dr.idr = dbt.id_obj WHERE (dbt.obj_type = 'rub' or "
       "dbt.obj_type = 'tag') AND dbt.tsv MATCH 'кафе' AND length(dr.name) = 4 AND (SELECT count(*) FROM dbl_office dblo "
       "WHERE dblo.idr = dr.idr) > 0",
       {}, 1},
      {"rubric detected by a tag",
       "SELECT count(*) FROM db_vchars_tsv dbt INNER JOIN db_rub dr ON dr.idr = dbt.id_obj WHERE dbt.obj_type = 'tag' AND "
       "dbt.tsv MATCH 'аптека' AND length(dr.name) = 6",
       {}, 1},
      {"firm by name", "SELECT count(*) FROM db_vchars_tsv WHERE obj_type = 'branch' AND tsv MATCH ?1",
       {Value(firmWord + "*")}, 1},
      {"where: house address",
       "SELECT count(*) FROM db_vchars_adr dva WHERE dva.obj_type = 'adress' AND dva.vchar MATCH 'ленина*'", {}, 1},
      {"where: district with addresses",
       "SELECT count(*) FROM db_vchars_adr dva JOIN map_adress ma ON ma.id_district = dva.id_obj AND ma.id_street > 0 "
       "WHERE dva.obj_type = 'district' AND dva.vchar MATCH ?1",
       {Value(districtWord + "*")}, 1},
      {"where: subdistrict with addresses",
       "SELECT count(*) FROM db_vchars_adr dva JOIN map_adress ma ON ma.id_subdistrict = dva.id_obj AND ma.id_street > 0 "
       "WHERE dva.obj_type = 'subdistrict' AND dva.vchar MATCH 'микрорайон*'",
       {}, 1},
      {"what and where, no rubric",
       "SELECT count(*) FROM db_vchars_tsv t1 INNER JOIN db_branch dbb ON dbb.id_branch = t1.id_obj INNER JOIN db_office dbo "
       "ON (dbo.id_branch = t1.id_obj and dbo.id_adress != 0 and dbo.id_adress in (SELECT id_adress FROM map_adress WHERE "
       "id_district = ?2)) AND t1.obj_type = 'branch' and t1.tsv MATCH ?1",
       {Value(firmWord + "*"), Value(districtId)}, 1},
      {"street without buildings for the street branch of addresses",
       "SELECT count(*) FROM db_vchars_adr dva INNER JOIN map_adress ma ON (ma.id_street != 0 AND dva.id_city = ma.id_city "
       "AND dva.obj_type = 'street' AND ma.id_street = dva.id_obj AND (SELECT count(*) FROM map_building WHERE id_adress = "
       "ma.id_adress) = 0) INNER JOIN map_guids mg ON (mg.id_adress = ma.id_adress) AND dva.vchar MATCH 'улица*'",
       {}, 1},
      {"house number with a leading zero", "SELECT count(*) FROM map_house WHERE name = '07'", {}, 1},
      {"plain house number 7", "SELECT count(*) FROM map_house WHERE name = '7'", {}, 1},
      {"house number with a letter", "SELECT count(*) FROM map_house WHERE name LIKE '%а'", {}, 1},
      {"corner house number", "SELECT count(*) FROM map_house WHERE name LIKE '%/%'", {}, 1},
      {"address with two buildings", "SELECT count(*) FROM (SELECT id_adress FROM map_building GROUP BY id_adress HAVING count(*) > 1)", {}, 1},
      {"house group id", "SELECT count(*) FROM map_guids mg JOIN map_building b ON b.id_adress = mg.id_adress WHERE mg.goid IS NOT NULL", {}, 1},
      {"house without group id", "SELECT count(*) FROM map_guids mg JOIN map_building b ON b.id_adress = mg.id_adress WHERE mg.goid IS NULL", {}, 1},
      {"firm with several offices", "SELECT count(*) FROM (SELECT id_branch FROM db_office GROUP BY id_branch HAVING count(*) > 1)", {}, 1},
      {"office with address 0", "SELECT count(*) FROM db_office WHERE id_adress = 0", {}, 1},
      {"office with NULL address", "SELECT count(*) FROM db_office WHERE id_adress IS NULL", {}, 1},
      {"office without service", "SELECT count(*) FROM db_office o WHERE NOT EXISTS (SELECT 1 FROM db_service s WHERE s.id_office = o.id_office)", {}, 1},
      {"service without hours", "SELECT count(*) FROM db_service s WHERE NOT EXISTS (SELECT 1 FROM db_rejime r WHERE r.id_service = s.id_service)", {}, 1},
      {"lunch break rows", "SELECT count(*) FROM db_rejime WHERE id_interval_type = 2 AND wbegin > 0", {}, 1},
      {"day off rows", "SELECT count(*) FROM db_rejime WHERE id_interval_type = 3", {}, 1},
      {"round the clock", "SELECT count(*) FROM db_rejime WHERE id_interval_type = 1 AND wbegin = 0 AND wend = 1440", {}, 1},
      {"night: evening row first",
       "SELECT count(*) FROM db_rejime a JOIN db_rejime b ON a.id_service = b.id_service AND a.day = b.day AND b.rowid > a.rowid "
       "WHERE a.wbegin > 0 AND a.wend = 1440 AND b.wbegin = 0 AND b.wend > 0 AND b.wend < 1440",
       {}, 1},
      {"night: after-midnight row first",
       "SELECT count(*) FROM db_rejime a JOIN db_rejime b ON a.id_service = b.id_service AND a.day = b.day AND b.rowid > a.rowid "
       "WHERE a.wbegin = 0 AND a.wend > 0 AND a.wend < 1440 AND b.wbegin > 0 AND b.wend = 1440",
       {}, 1},
      {"week without a Sunday row", "SELECT count(*) FROM (SELECT id_service FROM db_rejime GROUP BY id_service HAVING max(day) < 7)", {}, 1},
      {"phone that gets the area code", "SELECT count(*) FROM db_phones WHERE type = 'p' AND instr(phone, '(') = 0 AND length(phone) <= 9", {}, 1},
      {"phone with its area code", "SELECT count(*) FROM db_phones WHERE type = 'p' AND instr(phone, '(') > 0", {}, 1},
      {"long phone", "SELECT count(*) FROM db_phones WHERE type = 'p' AND instr(phone, '(') = 0 AND length(phone) > 9", {}, 1},
      {"fax", "SELECT count(*) FROM db_phones WHERE type != 'p'", {}, 1},
      {"e-mail", "SELECT count(*) FROM db_email", {}, 1},
      {"site", "SELECT count(*) FROM db_http WHERE http NOT LIKE '%://%'", {}, 1},
      {"priorities", "SELECT count(DISTINCT priority) FROM db_branch", {}, 2},
      {"bus stops", "SELECT count(*) FROM dv_stops WHERE type = 29", {}, 1},
      {"tram stops", "SELECT count(*) FROM dv_stops WHERE type = 30", {}, 1},
      {"metro stations", "SELECT count(*) FROM dv_stops WHERE type = 31", {}, 1},
      {"route found by number", "SELECT count(*) FROM dv_routes rt WHERE rt.name MATCH 'т1'", {}, 2},
      {"stops found by name", "SELECT count(*) FROM dv_stops st WHERE st.name MATCH 'ул*'", {}, 1},
      {"cameras", "SELECT count(*) FROM Cameras", {}, 3},
  };
  // The what field names the branch on failure, since many cases share the same SQL shape.
  for (const auto& c : cases) EXPECT_GE(count(db, c.sql, c.params), c.atLeast) << c.what;
}

TEST_F(SynthCityDb, HouseAndRoadLeadToTheirAddressDescription) {
  SQDB& db = *db_;
  // A house: its uuid gives its address, whose street has a name and whose buildings are listed.
  const auto& house = city_->houses[city_->houses.size() / 2];
  // GROUP BY collapses several map_guids rows of one house to one address; exactly one must
  // remain, and it must be the model's address for that house.
  auto ids = db.resultsOfQueryArray("SELECT id_adress FROM map_guids WHERE uuid = ?1 GROUP BY id_adress", {Value(house.id)});
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0][0].asInt64(), city_->addresses[house.address].id);
  // Ordered by house type, so b[0] is the building of the lowest type id, expected to be the plain
  // house with the first listed building number.
  auto b = db.resultsOfQuery(
      "SELECT mh.name as name, mht.shortname as house_type FROM map_building mb INNER JOIN map_house mh ON (mh.id_house = "
      "mb.id_house) INNER JOIN map_house_type mht ON (mht.id_house_type = mb.id_house_type) AND mb.id_adress = ?1 ORDER BY "
      "mht.id_house_type ASC",
      {ids[0][0]});
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(platform::lookup(b[0], "house_type").asText(), "д.");
  EXPECT_EQ(platform::lookup(b[0], "name").asText(), city_->addresses[house.address].buildings[0].number);
  // A road: its uuid and group id give its street's own address.
  const auto& road = city_->roads.front();
  // A road is found by its uuid or its goid; rows with empty street names are skipped and the
  // first named street is taken.
  auto rows = db.resultsOfQuery(
      "SELECT ms.name as street FROM map_adress ma INNER JOIN map_street ms ON (ms.id_street = ma.id_street) AND "
      "ma.id_adress in (SELECT id_adress FROM map_guids WHERE uuid = ?1 OR goid = ?2) WHERE length(ms.name) > 0 LIMIT 1",
      {Value(road.id), Value(road.goid)});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(platform::lookup(rows[0], "street").asText(), city_->streets[road.street].name);
}

// The path has a sub folder that does not exist yet, so the tool must create it before writing.
TEST(CitygenSynth, WritesTheModelOfItsSeedAndRefusesBadArguments) {
  TempDir dir;
  std::string path = dir.file("sub/town.db3");
  ToolRun ok = citygen("synth --scale 1 --seed 11 '" + path + "'");
  ASSERT_EQ(ok.status, 0) << ok.out;
  // The model built in the test with the same scale and seed gives the counts the tool's output
  // and database must match.
  SynthCity model = citykit::makeSynthCity(1, 11);
  EXPECT_NE(ok.out.find(std::to_string(model.firms.size()) + " firms"), std::string::npos) << ok.out;
  SQDB db;
  ASSERT_TRUE(db.openPath(path));
  EXPECT_EQ(count(db, "SELECT count(*) FROM db_branch"), static_cast<int64_t>(model.firms.size()));
  EXPECT_EQ(count(db, "SELECT count(*) FROM dv_routes"), static_cast<int64_t>(model.routes.size()));

  // Each argument set must be refused with status 2: no path, scale 0, a non-numeric scale, a seed
  // without path, an unknown option, two paths.
  struct Case {
    const char* args;
  } bad[] = {{"synth"}, {"synth --scale 0 x.db3"}, {"synth --scale two x.db3"}, {"synth --seed 1"},
             {"synth --scale 1 --bogus x.db3"}, {"synth a.db3 b.db3"}};
  for (const auto& c : bad) {
    ToolRun r = citygen(std::string(c.args));
    EXPECT_EQ(r.status, 2) << c.args << ": " << r.out;
  }
}

namespace {

// Distance from p to segment ab: t projects p onto the line and is clamped to [0, 1] to stay on
// the segment. For p=(3,1), a=(0,0), b=(2,0): l2=4, t=6/4 clamped to 1, nearest point (2,0),
// distance sqrt(2). A zero-length segment gives t=0, the distance to a.
double segmentDistance(citykit::SynthPoint p, citykit::SynthPoint a, citykit::SynthPoint b) {
  double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
  double ex = a.x + dx * t - p.x, ey = a.y + dy * t - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

// True when segments ab and cd cross (touching counts).
bool segmentsCross(citykit::SynthPoint a, citykit::SynthPoint b, citykit::SynthPoint c, citykit::SynthPoint d) {
  // Sign of the cross product: +1 when q lies left of the line from o to p, -1 right, 0 on it.
  auto turn = [](citykit::SynthPoint o, citykit::SynthPoint p, citykit::SynthPoint q) {
    const double z = (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    return (z > 0) - (z < 0);
  };
  // Each segment's end points must lie on opposite sides of the other's line, or on it, since a
  // product of 0 is accepted.
  return turn(a, b, c) * turn(a, b, d) <= 0 && turn(c, d, a) * turn(c, d, b) <= 0;
}

// Even-odd rule; the outline is closed implicitly.
bool insidePolygon(citykit::SynthPoint p, const citykit::SynthLine& poly) {
  // Casts a ray from p towards +x and flips in at each edge it crosses. Only edges straddling p.y
  // count, so the division never has equal y. Square (0,0),(2,0),(2,2),(0,2) with p=(1,1): only
  // the edge at x=2 lies right of p, one flip, inside.
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  return in;
}

// True when the straight way from a to b runs into the water anywhere.
bool crossesWater(citykit::SynthPoint a, citykit::SynthPoint b, const SynthCity& c) {
  // Only water areas count; an end point inside one, or a crossing with any edge, is enough.
  for (const auto& area : c.areas) {
    if (area.kind != citykit::AreaKind::Water) continue;
    if (insidePolygon(a, area.outline) || insidePolygon(b, area.outline)) return true;
    // j starts at the last point, so the edge closing the outline back to its first point is
    // checked too.
    for (size_t i = 0, j = area.outline.size() - 1; i < area.outline.size(); j = i++)
      if (segmentsCross(a, b, area.outline[j], area.outline[i])) return true;
  }
  return false;
}

// Equal within 1e-6 on each axis, the tolerance used for model coordinates throughout.
bool samePoint(citykit::SynthPoint a, citykit::SynthPoint b) { return std::fabs(a.x - b.x) < 1e-6 && std::fabs(a.y - b.y) < 1e-6; }

}  // namespace

// Seed 9; the river is the water area whose name starts with the word checked by rfind at position
// 0, the last such area if several.
TEST(SynthCity, HousesStandBesideTheRoadsNotOnThemNorInTheRiver) {
  SynthCity c = citykit::makeSynthCity(1, 9);
  const citykit::SynthArea* river = nullptr;
  for (const auto& a : c.areas)
    if (a.kind == citykit::AreaKind::Water && a.name.rfind("река", 0) == 0) river = &a;
  ASSERT_NE(river, nullptr);
  for (const auto& h : c.houses) {
    // Every corner of every house must be outside the river and inside the map's width and height.
    for (const auto& corner : h.outline) {
      EXPECT_FALSE(insidePolygon(corner, river->outline)) << h.label;
      EXPECT_GE(corner.x, 0);
      EXPECT_GE(corner.y, 0);
      EXPECT_LE(corner.x, c.width);
      EXPECT_LE(corner.y, c.height);
    }
    // The house centre must be farther than half a road's width from every segment of every road.
    for (const auto& r : c.roads)
      for (size_t i = 1; i < r.points.size(); ++i)
        EXPECT_GT(segmentDistance(h.center, r.points[i - 1], r.points[i]), r.width / 2) << h.label << " on road " << r.id;
    // The road a house faces is near it: its number belongs to that street.
    const auto& road = c.roads[h.road];
    // The house's own road must pass within 80 of its centre, and its address must be on that
    // road's street.
    double nearest = 1e18;
    for (size_t i = 1; i < road.points.size(); ++i)
      nearest = std::min(nearest, segmentDistance(h.center, road.points[i - 1], road.points[i]));
    EXPECT_LT(nearest, 80) << h.label;
    EXPECT_EQ(c.addresses[h.address].streetId, c.streets[road.street].id);
  }
}

TEST(SynthCity, StopsStandOnLandBesideTheirRoads) {
  // The tests' small towns, the town of the README's map pictures and the demo city of the main job.
  const std::pair<int, uint64_t> towns[] = {{1, 3}, {1, 9}, {4, 7}, {3, 2026}};
  // Each scale and seed is traced so a failure names the town.
  for (const auto& [scale, seed] : towns) {
    SCOPED_TRACE("scale " + std::to_string(scale) + ", seed " + std::to_string(seed));
    SynthCity c = citykit::makeSynthCity(scale, seed);
    int waters = 0;
    // Counts water areas; the checks below mean little on a town without any.
    for (const auto& a : c.areas) waters += a.kind == citykit::AreaKind::Water;
    ASSERT_GT(waters, 0);
    std::map<std::string, int> streetByName;
    // Street short names map to street indices so a stop's name can be matched to a street; for a
    // repeated short name the last street wins.
    for (size_t i = 0; i < c.streets.size(); ++i) streetByName[c.streets[i].shortName] = static_cast<int>(i);
    int surface = 0, namedAfterStreets = 0;
    for (const auto& s : c.stops) {
      for (const auto& a : c.areas) {
        if (a.kind == citykit::AreaKind::Water) {
          // Every stop, on a road or not, must stand outside all water.
          EXPECT_FALSE(insidePolygon(s.p, a.outline)) << s.name << " in " << a.name;
        }
      }
      // Stops with a negative road index are checked only against water.
      if (s.road < 0) continue;
      ++surface;
      const auto& road = c.roads[s.road];
      double nearest = 1e18;
      for (size_t i = 1; i < road.points.size(); ++i)
        nearest = std::min(nearest, segmentDistance(s.p, road.points[i - 1], road.points[i]));
      // A stop may stand up to 3 beyond the road's half width, at its kerb.
      EXPECT_LE(nearest, road.width / 2 + 3) << s.name << " is not at its road " << road.id;
      // A stop named after a street is named after a crossing at an end of its road, and stands on
      // that crossing's bank, moved out of the river or not: the straight way there stays on land.
      const auto named = streetByName.find(s.name);
      if (named == streetByName.end()) continue;  // a landmark
      ++namedAfterStreets;
      bool crossing = false, sameBank = false;
      // Both end nodes of the stop's road are tried; the crossing exists when a road of the named
      // street meets one of them, and one reachable crossing without water in between is enough.
      for (int end : {road.from, road.to})
        for (int ri : c.nodes[end].roads)
          if (c.roads[ri].street == named->second) {
            crossing = true;
            sameBank = sameBank || !crossesWater(s.p, c.nodes[end].p, c);
          }
      EXPECT_TRUE(crossing) << "stop " << s.id << " " << s.name << " on " << c.streets[road.street].shortName;
      EXPECT_TRUE(sameBank) << "stop " << s.id << " " << s.name << " on " << c.streets[road.street].shortName
                            << " is across the water from its crossing";
    }
    // Lower bounds keep the loop from passing by checking almost no stops.
    EXPECT_GT(surface, 10);
    EXPECT_GT(namedAfterStreets, 10);
  }
}

// Seed 4; metro routes are skipped since they do not run on roads.
TEST(SynthCity, SurfaceRoutesFollowTheirRoadsAndDriveOneWayRoadsForwards) {
  SynthCity c = citykit::makeSynthCity(1, 4);
  int oneWaySeen = 0;
  for (const auto& rt : c.routes) {
    if (rt.type == citykit::kStopMetro) continue;
    ASSERT_FALSE(rt.roads.empty()) << rt.name;
    // k is the index in rt.line where the current road starts. Consecutive roads share their
    // joining point, so each road adds its point count minus one: roads of 3 and 4 points give k =
    // 0, 2, 5 and a line of 6 points.
    size_t k = 0;
    for (int ri : rt.roads) {
      const auto& road = c.roads[ri];
      ASSERT_LT(k, rt.line.size()) << rt.name;
      // The direction is judged only by which end of the road the route reaches first.
      bool forward = samePoint(rt.line[k], road.points.front());
      bool backward = samePoint(rt.line[k], road.points.back());
      ASSERT_TRUE(forward || backward) << "route " << rt.name << " leaves its road " << road.id;
      if (road.oneWay) {
        EXPECT_TRUE(forward) << "route " << rt.name << " drives one-way road " << road.id << " backwards";
        ++oneWaySeen;
      }
      k += road.points.size() - 1;
    }
    // After the last road, k is the index of the line's final point, so the line holds no points
    // beyond its roads.
    EXPECT_EQ(k + 1, rt.line.size()) << rt.name;
    // Its stops stand at the kerb of the roads it drives.
    for (int64_t id : rt.stops) {
      const auto& stop = c.stops[id - 1];
      double nearest = 1e18;
      for (size_t i = 1; i < rt.line.size(); ++i)
        nearest = std::min(nearest, segmentDistance(stop.p, rt.line[i - 1], rt.line[i]));
      EXPECT_LT(nearest, 15) << "stop " << stop.name << " of route " << rt.name;
    }
  }
  // Without a one-way road on some route, the forward check above would never have run.
  EXPECT_GT(oneWaySeen, 0) << "no route uses a one-way road: the check above saw nothing";
}
