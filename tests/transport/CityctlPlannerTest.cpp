/*
 * Drives the cityctl and citygen executables end to end on small drawn networks and checks their
 * printed text and exit statuses. The first test writes a planner database from an AsciiNetwork,
 * then asks cityctl for a road route and for transit plans on it. The second has citygen build the
 * database from a text drawing with directives, then plans on that database. Both run the tools as
 * child processes, compare their output, and expect status 2 for refused input.
 */
#include <gtest/gtest.h>

#include "platform/base/Files.h"
#include "support/RunTool.h"
#include "transport/PlannerFixture.h"

namespace {

// Appends the tool's captured output to *out instead of replacing it, so callers clear it between
// runs.
int run(const std::string& args, std::string* out) {
  testsupport::ToolRun r = testsupport::runTool("cityctl", args);
  *out += r.out;
  return r.status;
}

TEST(CityctlPlanner, RouteAndTransitPrintWhatThePlannerFound) {
  platform::TempDir dir;
  std::string file = dir.file("net.db3");
  {
    // The database is closed at the end of this block, before cityctl opens the same file.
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
  // The expected points are the two query ends themselves, so the length is their 1000 m
  // separation along the drawn edge.
  EXPECT_EQ(run("route " + file + " 100 0 1100 0", &out), 0);
  EXPECT_EQ(out, "length 1000.00 m\npoints 2 (x y, metres)\n100.00 0.00\n1100.00 0.00\n");
  out.clear();
  EXPECT_EQ(run("transit " + file + " 0 100 1200 100", &out), 0);
  EXPECT_EQ(out,
            "itinerary 1: 203.4 s\n"
            "  1. ride route 7 «7» from stop 1 «Остановка a» to stop 2 «Остановка b», 2 stops, 203.4 s\n");
  out.clear();
  EXPECT_EQ(run("transit " + file + " 0 100 1200 0", &out), 0);
  EXPECT_NE(out.find("2. walk from stop 2 «Остановка b» to the end, 72.0 s"), std::string::npos) << out;
  // A missing file is reported, not created.
  out.clear();
  // A path that does not exist gives status 2, and the next check shows the tool did not create
  // the file.
  EXPECT_EQ(run("route " + dir.file("none.db3") + " 0 0 1 1", &out), 2);
  EXPECT_FALSE(platform::fileExists(dir.file("none.db3")));
  // A coordinate that is not a number is refused with the same status.
  EXPECT_EQ(run("route " + file + " 0 0 x 1", &out), 2);
}

}  // namespace

namespace {

// Runs a tool from the build directory through popen with stderr merged into stdout, and appends
// all of it to *out. Returns -1 when the pipe cannot open or the child did not exit normally, and
// the child's exit status otherwise.
int runTool(const std::string& tool, const std::string& args, std::string* out) {
  std::string cmd = std::string(VELKOR_BINARY_DIR) + "/" + tool + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out->append(buf, n);
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CitygenAscii, ADrawingBecomesACityThePlannerReads) {
  platform::TempDir dir;
  ASSERT_TRUE(platform::writeFileAtomic(dir.file("net.txt"),
                                  "A-----B>>>>>C\n"
                                  "|\n"
                                  "D-----E\n"
                                  " a         b\n"
                                  "--\n"
                                  "route 1 5 ab\n"
                                  "speed 20\n"));
  std::string out;
  ASSERT_EQ(runTool("citygen", "ascii " + dir.file("net.txt") + " " + dir.file("net.db3"), &out), 0) << out;
  // Four drawn segments, one of them one-way, give four forward edges plus three reverse ones.
  EXPECT_EQ(out, "7 edges (4 forward), 1 routes -> " + dir.file("net.db3") + "\n");
  out.clear();
  // B to C is one-way: from C back to B the only way is round through A and D.
  EXPECT_EQ(runTool("cityctl", "route " + dir.file("net.db3") + " 0 200 1000 0", &out), 0);
  EXPECT_EQ(out.substr(0, out.find('\n')), "length 1200.00 m");
  out.clear();
  EXPECT_EQ(runTool("cityctl", "transit " + dir.file("net.db3") + " 100 300 1100 300", &out), 0);
  EXPECT_NE(out.find("ride route 1 «5» from stop 1 «Остановка a» to stop 2 «Остановка b», 2 stops"), std::string::npos) << out;
  out.clear();
  ASSERT_TRUE(platform::writeFileAtomic(dir.file("bad.txt"), "A--B\n--\nroute x\n"));
  // A directive citygen cannot parse stops the build with status 2, and the error names the
  // directive by its number.
  EXPECT_EQ(runTool("citygen", "ascii " + dir.file("bad.txt") + " " + dir.file("bad.db3"), &out), 2);
  EXPECT_NE(out.find("directive 1 not understood"), std::string::npos);
}

}  // namespace
