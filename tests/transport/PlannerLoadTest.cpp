/*
 * Checks how PathFinding::PreloadData turns the dv_graph, dv_stops and dv_routes tables into
 * PlannerData. It covers which rows are kept or refused, how neighbour lists, geometry and
 * stop/route links are parsed, and how the twin offset and heuristic threshold are set. It also
 * checks that loading happens once, can be cleared, and leaves the planner empty when tables are
 * missing. Each test fills an in-memory database row by row and then inspects the loaded data.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/Log.h"
#include "transport/PlannerFixture.h"

namespace {

// Inserts one dv_graph row with id, cost, direct flag, neighbour list, an empty text column,
// centre x and y, then geometry. An ASSERT inside a void helper returns only from the helper, but
// it still fails the test.
void graphRow(SQDB& db, int64_t id, double cost, int direct, Value nbrs, Value geom, double cx = 0, double cy = 0) {
  ASSERT_TRUE(db.executeQuery("INSERT INTO dv_graph VALUES (?, ?, ?, ?, '', ?, ?, ?)",
                              {Value(id), Value(cost), Value(direct), nbrs, Value(cx), Value(cy), geom}));
}

// Maps the loaded neighbour indices of edge `id` back to edge ids, in stored order.
std::vector<int> neighborIds(const PathFinding& pf, int id) {
  std::vector<int> ids;
  const PlannerData& d = pf.Data();
  for (int n : d.neighborsOf(d.findEdge(id))) ids.push_back(d.edges[n].id);
  return ids;
}

TEST(PlannerLoad, ReadsListsAndGeometryAndSkipsWhatCannotBeFollowed) {
  auto db = plannerDatabase();
  ASSERT_TRUE(db);
  // The trailing comma in "3,4," adds no neighbour.
  graphRow(*db, 1, 10, 1, Value("3,4,"), Value("0 0,100 0"));
  graphRow(*db, 2, 10, 1, Value(nullptr), Value("5,1.5 2.25,7 8"));  // an item without a blank adds no point
  graphRow(*db, 3, 10, 1, Value(""), Value("0 0, 3 4"));             // a blank after the comma is tolerated
  graphRow(*db, 4, 10, 0, Value("1,99,2"), Value("1 1"));            // 99 names no edge
  graphRow(*db, 4, 99, 1, Value("1"), Value("9 9"));                 // repeated id: the first row stays
  graphRow(*db, 5, -1, 1, Value("1"), Value("1 1"));                 // refused: negative cost
  graphRow(*db, 6, INFINITY, 1, Value("1"), Value("1 1"));           // refused: not finite
  graphRow(*db, 7, 2e9, 1, Value("1"), Value("1 1"));                // refused: absurd
  graphRow(*db, 8, 1, 1, Value("1"), Value(""));                     // refused: nothing to draw or clip
  PathFinding pf;
  {
    platform::LogCapture log;
    pf.PreloadData(*db);
  }
  const PlannerData& d = pf.Data();
  // countOpen counts every row read, refused and repeated ones included, while only edges 1 to 4
  // are kept.
  EXPECT_EQ(pf.countOpen, 9);
  ASSERT_EQ(d.edges.size(), 4u);
  EXPECT_EQ(neighborIds(pf, 1), (std::vector<int>{3, 4}));
  EXPECT_TRUE(neighborIds(pf, 2).empty());
  EXPECT_TRUE(neighborIds(pf, 3).empty());
  EXPECT_EQ(neighborIds(pf, 4), (std::vector<int>{1, 2}));
  auto g2 = d.geometry(d.findEdge(2));
  ASSERT_EQ(g2.size(), 2u);
  EXPECT_EQ(g2[0], (Vec2{1.5f, 2.25f}));
  EXPECT_EQ(g2[1], (Vec2{7, 8}));
  EXPECT_EQ(d.geometry(d.findEdge(3))[1], (Vec2{3, 4}));
  EXPECT_EQ(d.edges[d.findEdge(4)].direct, 0);
  EXPECT_EQ(d.edges[d.findEdge(4)].cost, 10.0f);
  // Forward edges only, ascending; the direct = 0 row is in the graph but not in the scan list.
  ASSERT_EQ(d.forward.size(), 3u);
  // The forward ids kept are 1, 2 and 3 in ascending order, so index 2 is id 3.
  EXPECT_EQ(d.edges[d.forward[2]].id, 3);
  // Refused forward rows still fix the twin offset, which belongs to the data.
  EXPECT_EQ(pf.e_max_id, 9);
}

TEST(PlannerLoad, TwinOffsetFollowsTheLargestForwardId) {
  auto db = plannerDatabase();
  ASSERT_TRUE(db);
  db->executeSimpleQuery("BEGIN");
  for (int id = 1; id <= 500; ++id) graphRow(*db, id, 1, 1, Value(""), Value("0 0,1 0"));
  graphRow(*db, 508, 1, 0, Value(""), Value("1 0,0 0"));
  db->executeSimpleQuery("COMMIT");
  PathFinding pf;
  pf.PreloadData(*db);
  const PlannerData& d = pf.Data();
  // The offset is the largest forward id plus one: rows 1 to 500 give 501, and in the test above
  // forward rows up to 8 give 9.
  EXPECT_EQ(pf.e_max_id, 501);
  // A twin is the edge whose id is the forward id plus the offset: 7 + 501 = 508.
  EXPECT_EQ(d.edges[d.edges[d.findEdge(7)].twin].id, 508);
  // 8 + 501 = 509 has no row, so edge 8 has no twin.
  EXPECT_EQ(d.edges[d.findEdge(8)].twin, -1);
}

TEST(PlannerLoad, HeuristicThresholdDependsOnTheRowCount) {
  // 69999 rows keep the 20000 threshold, and 70000 rows lower it to 5000.
  for (int rows : {69999, 70000}) {
    auto db = plannerDatabase();
    ASSERT_TRUE(db);
    db->executeSimpleQuery("BEGIN");
    graphRow(*db, 1, 1, 1, Value(""), Value("0 0,1 0"));
    sqlite3_stmt* st = nullptr;
    // One prepared statement is reused for every row, and resetting it after each step lets the
    // next id be bound.
    sqlite3_prepare_v2(db->db(), "INSERT INTO dv_graph VALUES (?, 1, 0, '', '', 0, 0, '0 0')", -1, &st, nullptr);
    for (int id = 2; id <= rows; ++id) {
      sqlite3_bind_int(st, 1, id);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    db->executeSimpleQuery("COMMIT");
    PathFinding pf;
    pf.PreloadData(*db);
    EXPECT_EQ(pf.countOpen, rows);
    EXPECT_EQ(pf.heuristic_rasst, rows == 69999 ? 20000.0f : 5000.0f);
  }
}

TEST(PlannerLoad, TransitLinksSkipUnknownIdsAndKeepRepeatedStops) {
  auto db = plannerDatabase();
  ASSERT_TRUE(db);
  // Inserts a stop with x = id * 100. Its routes and near stops are comma lists of ids.
  auto stop = [&](int id, const char* routes, const char* nearStops) {
    ASSERT_TRUE(db->executeQuery("INSERT INTO dv_stops VALUES (?, 'x', ?, 0, 29, '1', ?, ?)",
                                 {Value(id), Value(id * 100.0), Value(routes), Value(nearStops)}));
  };
  // Route 77 and near stop 55 name nothing and are dropped. Route 2 is refused below, so only
  // route 1 remains.
  stop(20, "1,2,77", "10,55");
  stop(10, "1", "20");
  stop(10, "2", "");  // repeated id: the first row stays, its links too
  auto route = [&](int id, const char* stops, const char* geom) {
    ASSERT_TRUE(db->executeQuery("INSERT INTO dv_routes VALUES (?, 'r', ?, 0, ?)",
                                 {Value(id), Value(stops), Value(geom)}));
  };
  // Stop 88 names nothing and is dropped, leaving the stop indices 0, 1, 0 for ids 10, 20, 10.
  route(1, "10,20,10,88", "1000 0,2000 0,1000 0");
  route(2, "20", "");  // nothing to measure or draw along
  PathFinding pf;
  pf.PreloadData(*db);
  const PlannerData& d = pf.Data();
  ASSERT_EQ(d.stops.size(), 2u);
  EXPECT_EQ(d.stops[0].id, 10);  // ascending id whatever the row order
  ASSERT_EQ(d.routes.size(), 1u);
  EXPECT_EQ(d.routes[0].stops, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(d.stops[1].routes, (std::vector<int>{0}));
  // Stop 20's near list keeps stop 10 (index 0) and drops 55.
  EXPECT_EQ(d.stops[1].near_stops, (std::vector<int>{0}));
  EXPECT_EQ(d.stops[0].routes, (std::vector<int>{0}));
  // Each visit of the loop has its own vertex.
  EXPECT_EQ(d.routes[0].boardVertex, (std::vector<int>{0, 1, 2}));
}

TEST(PlannerLoad, PreloadOnceClearAndReloadTheCurrentCity) {
  citykit::AsciiNetwork net("A---B\n");
  auto db = plannerDatabase();
  ASSERT_TRUE(db && net.write(*db));
  PathFinding pf;
  EXPECT_FALSE(pf.IsLoaded());
  pf.PreloadData(*db);
  EXPECT_TRUE(pf.IsLoaded());
  EXPECT_EQ(pf.countOpen, 2);
  // A second call on a loaded planner reads nothing.
  pf.PreloadData(*db);
  EXPECT_EQ(pf.countOpen, 2);  // nothing read twice
  EXPECT_TRUE(pf.SearchRout(0, 0, 10, 10));
  // ClearData resets the counts, the offset and the path to their unloaded values, so the next
  // PreloadData reads again.
  pf.ClearData();
  EXPECT_FALSE(pf.IsLoaded());
  EXPECT_EQ(pf.countOpen, 0);
  EXPECT_EQ(pf.e_max_id, -1);
  EXPECT_EQ(pf.path_count, 0);
  EXPECT_TRUE(pf.path.empty());
  pf.PreloadData(*db);
  EXPECT_EQ(pf.countOpen, 2);
}

TEST(PlannerLoad, MissingTablesLeaveThePlannerEmpty) {
  SQDB db;
  ASSERT_TRUE(db.openPath(":memory:"));
  PathFinding pf;
  platform::LogCapture log;
  pf.PreloadData(db);
  EXPECT_FALSE(pf.IsLoaded());
  std::vector<Vec2> out;
  pf.SearchPut2(&out, {0, 0}, {10, 10});
  // The only point is the end record, whose first field carries the failed length -1.
  EXPECT_EQ(out, (std::vector<Vec2>{{-1, -1}}));
  EXPECT_FALSE(pf.SearchRout(0, 0, 5000, 0));
}

}  // namespace
