#include <gtest/gtest.h>

#include "platform/base/Files.h"
#include "support/RunTool.h"
#include "transport/PlannerFixture.h"

namespace {

int run(const std::string& args, std::string* out) {
  testsupport::ToolRun r = testsupport::runTool("cityctl", args);
  *out += r.out;
  return r.status;
}

TEST(CityctlPlanner, RouteAndTransitPrintWhatThePlannerFound) {
  platform::TempDir dir;
  std::string file = dir.file("net.db3");
  {
    SQDB db;
    ASSERT_TRUE(db.openPath(file));
    ASSERT_TRUE(citykit::createPlannerTables(db));
    citykit::AsciiNetwork net(
        "A-----------B\n"
        "a           b\n");
    citykit::AsciiRoute r;
    r.id = 7;
    r.stops = "ab";
    net.routes.push_back(r);
    ASSERT_TRUE(net.write(db));
  }
  std::string out;
  EXPECT_EQ(run("route " + file + " 100 0 1100 0", &out), 0);
  EXPECT_EQ(out, "length 1000.00\npoints 2\n100.00 0.00\n1100.00 0.00\n");
  out.clear();
  EXPECT_EQ(run("transit " + file + " 0 100 1200 100", &out), 0);
  EXPECT_EQ(out,
            "itinerary 0\n"
            "  0 ride stop 1 -> stop 2 routes 7 stops 2 cost 203.4 s\n"
            "  total 203.4 s\n");
  out.clear();
  EXPECT_EQ(run("transit " + file + " 0 100 1200 5000", &out), 0);
  EXPECT_NE(out.find("walk stop 2 -> point"), std::string::npos);
  // A missing file is reported, not created.
  out.clear();
  EXPECT_EQ(run("route " + dir.file("none.db3") + " 0 0 1 1", &out), 2);
  EXPECT_FALSE(platform::fileExists(dir.file("none.db3")));
  EXPECT_EQ(run("route " + file + " 0 0 x 1", &out), 2);
}

}  // namespace
