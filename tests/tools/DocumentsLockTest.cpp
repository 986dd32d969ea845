// One process at a time in a Documents folder: while another holds it, velkor and every cityctl
// command that works on the folder say it is in use, exit non-zero and write nothing there. A
// folder they cannot open is not in use: they give the reason instead.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/base/Files.h"
#include "platform/base/FolderLock.h"
#include "support/Loopback.h"
#include "support/RunTool.h"

namespace {

using testsupport::shellQuote;

// The tool, stopped after 20 s should it not end by itself (a velkor the lock did not hold back),
// run through `runAs` when given (a command that takes the tool's command line after it).
testsupport::ToolRun runTool(const std::string& tool, const std::string& args, const std::string& runAs = {}) {
  platform::TempDir tmp;
  std::string cmd = "timeout 20 " + runAs + shellQuote(std::string(VELKOR_BINARY_DIR) + "/" + tool) + " " + args +
                    " 2>" + shellQuote(tmp.file("err")) + " >/dev/null";
  testsupport::ToolRun r;
  int st = std::system(cmd.c_str());
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.err = platform::readFile(tmp.file("err")).value_or("");
  return r;
}

std::vector<std::pair<std::string, std::string>> contents(const std::string& dir) {
  std::vector<std::pair<std::string, std::string>> out;
  for (auto& e : std::filesystem::directory_iterator(dir))
    out.emplace_back(e.path().filename().string(), platform::readFile(e.path().string()).value_or("?"));
  std::sort(out.begin(), out.end());
  return out;
}

TEST(DocumentsLock, ASecondProcessOnTheFolderSaysItIsInUseAndWritesNothing) {
  platform::TempDir dir;
  const std::string docs = dir.file("docs");
  ASSERT_TRUE(platform::makeDirectories(docs));
  // A start that went ahead would move this unreadable file aside, and a fetch would clear the
  // leftover and the archive.
  ASSERT_TRUE(platform::writeFileAtomic(docs + "/config.dat", "not a configuration"));
  ASSERT_TRUE(platform::writeFileAtomic(docs + "/config.dat.tmp-Ab12Cd", "half written"));
  const auto before = contents(docs);
  const int port = testsupport::closedLoopbackPort();
  ASSERT_NE(port, 0);
  const std::string server = "http://127.0.0.1:" + std::to_string(port);

  const std::string d = " --documents " + shellQuote(docs);
  struct Case {
    const char* tool;
    std::string args;
    const char* message;
  } cases[] = {
      {"velkor", "--headless" + d, "velkor: the Documents folder"},
      {"cityctl", "fetch --server " + server + d + " --city 5", "cityctl fetch: the Documents folder"},
      // Each of these starts the application on the folder, which clears what an unfinished run left
      // there, and most then save config.dat, which the holder's next save would drop.
      {"cityctl", "bookmarks favorite" + d + " firm 1", "cityctl bookmarks: the Documents folder"},
      {"cityctl", "bookmarks list" + d, "cityctl bookmarks: the Documents folder"},
      {"cityctl", "directory search" + d + " кафе", "cityctl directory: the Documents folder"},
      {"cityctl", "card" + d + " 1", "cityctl card: the Documents folder"},
      {"cityctl", "transport stops" + d + " Парк", "cityctl transport: the Documents folder"},
      {"cityctl", "api register --server " + server + d, "cityctl api: the Documents folder"},
  };
  {
    platform::FolderLock holder(docs);
    ASSERT_TRUE(holder.locked());
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.tool) + " " + c.args);
      auto r = runTool(c.tool, c.args);
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_NE(r.err.find(std::string(c.message) + " " + docs + " is in use by another process"), std::string::npos)
          << r.err;
      EXPECT_EQ(contents(docs), before);
    }
  }
  // Once the folder is free the same fetch goes ahead (and finds no server).
  auto r = runTool("cityctl", cases[1].args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find("in use"), std::string::npos) << r.err;
  EXPECT_FALSE(platform::fileExists(docs + "/config.dat")) << "the unreadable file was not moved aside";
  EXPECT_FALSE(platform::fileExists(docs + "/config.dat.tmp-Ab12Cd"));
  // So do the other commands (and find no city installed, or no server).
  for (const auto& c : cases) {
    if (std::string(c.tool) != "cityctl") continue;
    SCOPED_TRACE(c.args);
    auto free = runTool(c.tool, c.args);
    EXPECT_EQ(free.status, 1);
    EXPECT_EQ(free.err.find("in use"), std::string::npos) << free.err;
  }
}

TEST(DocumentsLock, AFolderThatCannotBeOpenedIsNotInUse) {
  platform::TempDir dir;
  ASSERT_TRUE(platform::writeFileAtomic(dir.file("file"), "x"));
  platform::FolderLock underAFile(dir.file("file") + "/docs");
  EXPECT_FALSE(underAFile.locked());
  EXPECT_EQ(underAFile.failure(), std::strerror(ENOTDIR));

  platform::FolderLock holder(dir.path());
  ASSERT_TRUE(holder.locked());
  EXPECT_EQ(holder.failure(), "");
  platform::FolderLock second(dir.path());
  EXPECT_FALSE(second.locked());
  EXPECT_EQ(second.failure(), "") << "held by another is no failure to open";
}

// A Documents folder without rights for the user (chmod 000): the tools say so, and only so. Root
// passes by the rights, so as root the tools run as nobody.
TEST(DocumentsLock, AFolderWithoutRightsGivesTheRealReasonAlone) {
  platform::TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string docs = dir.file("docs");
  ASSERT_TRUE(platform::makeDirectories(docs));
  ASSERT_EQ(::chmod(docs.c_str(), 0), 0);
  const std::string runAs = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const int port = testsupport::closedLoopbackPort();
  ASSERT_NE(port, 0);
  const std::string d = " --documents " + shellQuote(docs);
  struct Case {
    const char* tool;
    std::string args;
    const char* who;
  } cases[] = {
      {"velkor", "--headless" + d, "velkor"},
      {"cityctl", "bookmarks list" + d, "cityctl bookmarks"},
      {"cityctl", "fetch --server http://127.0.0.1:" + std::to_string(port) + d + " --city 5", "cityctl fetch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.args);
    auto r = runTool(c.tool, c.args, runAs);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, std::string(c.who) + ": cannot open the Documents folder " + docs + ": " + std::strerror(EACCES) + "\n");
  }
  ::chmod(docs.c_str(), 0700);
}

}  // namespace
