// The tools together: citygen lays out a server folder, the devserver binary serves it on loopback,
// cityctl fetch installs the city from it, fully and then incrementally.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/SQDB.h"
#include "platform/base/Files.h"
#include "support/CityWriter.h"
#include "support/DevServerProcess.h"
#include "support/Loopback.h"
#include "support/RunTool.h"

namespace {

using Result = testsupport::ToolRun;

Result run(const std::string& tool, const std::string& args) {
  return testsupport::runTool(tool, args, testsupport::StdErr::Capture);
}

// The demo city's server folder laid out in dir/root and served, its log in dir/devserver.log; null,
// with a test failure said, when either step fails.
std::unique_ptr<testsupport::DevServerProcess> serveDemo(const platform::TempDir& dir, int maxRequests = 50) {
  Result made = run("citygen", "server-root '" + dir.file("root") + "' --scale 1");
  EXPECT_EQ(made.status, 0) << made.err;
  if (made.status != 0) return nullptr;
  auto server = std::make_unique<testsupport::DevServerProcess>(dir.file("root"), dir.file("devserver.log"),
                                                                std::vector<std::string>{}, maxRequests);
  EXPECT_FALSE(server->url().empty()) << platform::readFile(dir.file("devserver.log")).value_or("");
  return server->url().empty() ? nullptr : std::move(server);
}

TEST(CityctlFetch, InstallsTheDemoCityFullyThenByItsUpdate) {
  platform::TempDir dir;
  std::string root = dir.file("root"), docs = dir.file("docs");
  const auto server = serveDemo(dir);
  ASSERT_TRUE(server);

  Result list = run("cityctl", "fetch --server " + server->url() + " --documents '" + docs + "'");
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_NE(list.out.find("1\tВелигорск\tveligorsk\t2\t\tno\n"), std::string::npos) << list.out;

  Result full = run("cityctl", "fetch --server " + server->url() + " --documents '" + docs + "' --city 1");
  ASSERT_EQ(full.status, 0) << full.err;
  EXPECT_NE(full.out.find("alert: Загрузка данных города Велигорск"), std::string::npos) << full.out;
  EXPECT_NE(full.out.find("alert: Установка данных. Подождите..."), std::string::npos) << full.out;
  EXPECT_NE(full.out.find("installed 1\tveligorsk\tversion 2"), std::string::npos) << full.out;

  // Back to version 1, then the incremental archive brings it to 2.
  std::filesystem::copy_file(root + "/veligorsk.v1.db3", docs + "/veligorsk.db3",
                             std::filesystem::copy_options::overwrite_existing);
  Result update = run("cityctl", "fetch --server " + server->url() + " --documents '" + docs + "' --city 1 --update");
  ASSERT_EQ(update.status, 0) << update.err;
  EXPECT_NE(update.out.find("1\tВелигорск\tveligorsk\t2\t1\tyes\n"), std::string::npos) << update.out;
  EXPECT_NE(update.err.find("update 1: 3 rows copied, 0 failed, 2 deleting statements run"), std::string::npos) << update.err;
  SQDB db;
  ASSERT_TRUE(db.openPath(docs + "/veligorsk.db3"));
  EXPECT_EQ(db.getStringEntry("SELECT ver FROM version"), "2");
  EXPECT_EQ(db.getIntEntry("SELECT count(*) FROM db_branch WHERE name = 'Книжный магазин «Новинка»'"), 1);
  EXPECT_EQ(db.getIntEntry("SELECT count(*) FROM db_branch WHERE id_branch = 1"), 0);
  EXPECT_FALSE(platform::fileExists(docs + "/update"));

  // A city the list does not name is a wrong argument, known only once the list is in: a folder
  // made for the run goes again.
  Result missing = run("cityctl", "fetch --server " + server->url() + " --documents '" + dir.file("new/docs") + "' --city 99");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "cityctl fetch: --city: no city 99 in the list\n");
  EXPECT_EQ(missing.out, "");
  EXPECT_FALSE(platform::fileExists(dir.file("new")));
  // Nor is the configuration of a folder that was there before changed, though a list that names
  // another city was merged into it.
  const auto config = platform::readFile(docs + "/config.dat");
  ASSERT_TRUE(config);
  ASSERT_TRUE(platform::writeFileAtomic(root + "/update2.php", "1|Велигорск|veligorsk|2|37!2|Озёрск|ozersk|1|37!"));
  Result notListed = run("cityctl", "fetch --server " + server->url() + " --documents '" + docs + "' --city 99");
  EXPECT_EQ(notListed.status, 2);
  EXPECT_EQ(notListed.err, "cityctl fetch: --city: no city 99 in the list\n");
  EXPECT_EQ(platform::readFile(docs + "/config.dat"), config);
}

// A config.dat this run may not read (mode 000, another user's) holds the person's bookmarks, recent
// searches and key: the refusal of a city the list lacks comes before anything of the list is kept,
// so the file is neither rewritten nor removed. Root reads any file, so as root the tool runs as nobody.
TEST(CityctlFetch, ACityTheListLacksLeavesAConfigurationItCannotReadAsItIs) {
  platform::TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string docs = dir.file("docs");
  const auto server = serveDemo(dir);
  ASSERT_TRUE(server);
  ASSERT_TRUE(platform::makeDirectories(docs));
  ASSERT_EQ(::chmod(docs.c_str(), 0777), 0);
  const std::string config = docs + "/config.dat", saved = "закладки, недавние поиски и ключ";
  ASSERT_TRUE(platform::writeFileAtomic(config, saved, 0600));
  ASSERT_EQ(::chmod(config.c_str(), 0), 0);
  const std::string runAs = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";

  Result r = testsupport::runTool("cityctl", "fetch --server " + server->url() + " --documents '" + docs + "' --city 999",
                                  testsupport::StdErr::Capture, runAs);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("config.dat cannot be opened (Permission denied)"), std::string::npos) << r.err;
  const std::string refusal = "cityctl fetch: --city: no city 999 in the list\n";
  EXPECT_TRUE(r.err.ends_with(refusal)) << r.err;
  EXPECT_EQ(r.out, "");
  struct stat st {};
  ASSERT_EQ(::stat(config.c_str(), &st), 0) << "config.dat was removed";
  EXPECT_EQ(st.st_mode & 07777, 0u);
  ASSERT_EQ(::chmod(config.c_str(), 0600), 0);
  EXPECT_EQ(platform::readFile(config), saved);
}

// An install over a city file another process is writing waits for it as a reader does; when that
// process still holds the file after the wait, nothing is installed and the file and the writer's
// journal stay as they were, so that the writer's commit keeps its change. The full archive would
// otherwise replace the file the writer commits into; an update would otherwise go on with the full
// archive over the same file.
TEST(CityctlFetch, AnInstallLeavesACityFileAnotherProcessStillWritesToIt) {
  platform::TempDir dir;
  std::string root = dir.file("root"), docs = dir.file("docs");
  const auto server = serveDemo(dir, 100);
  ASSERT_TRUE(server);
  const std::string fetch = "fetch --server " + server->url() + " --documents '" + docs + "' --city 1";
  const std::string city = docs + "/veligorsk.db3";
  const std::string inCache = "BEGIN; INSERT INTO db_interval_type VALUES (9, 'перерыв');";
  // A cache too small for the change: its pages reach the file before the commit, the file locked.
  const std::string spilled = "PRAGMA cache_size = 1; " + inCache + " DELETE FROM MapTiles;";
  struct Case {
    const char* name;
    std::string change, args;
    bool older;  // the city file at version 1, which the update brings to 2
  } cases[] = {
      {"full, the change spilled", spilled, "", false},
      {"full, the change in the writer's cache", inCache, "", false},
      {"update, the change in the writer's cache", inCache, " --update", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result first = run("cityctl", fetch);
    ASSERT_EQ(first.status, 0) << first.err;
    if (c.older)
      std::filesystem::copy_file(root + "/veligorsk.v1.db3", city, std::filesystem::copy_options::overwrite_existing);
    const auto intact = platform::readFile(city);
    testsupport::CityWriter writer(city, c.change, "COMMIT");
    ASSERT_TRUE(writer.started());
    const auto held = platform::readFile(city), journal = platform::readFile(city + "-journal");
    ASSERT_TRUE(journal);
    ASSERT_EQ(held != intact, c.change == spilled) << "the change did not reach the file as the case needs";

    Result r = run("cityctl", fetch + c.args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("alert: Файл города сейчас записывает другая программа. Попробуйте ещё раз, когда она закончит."),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("installed 1"), std::string::npos) << r.out;
    // Waited for once, by the install: the start does not wait for a city the command only installs.
    const std::string told = city + " is being written by another process (its journal " + city +
                             "-journal is in use); try again once that process has finished\n";
    size_t times = 0;
    for (size_t at = r.err.find(told); at != std::string::npos; at = r.err.find(told, at + 1)) ++times;
    EXPECT_EQ(times, 1u) << r.err;
    EXPECT_EQ(r.err.find("the full archive is downloaded instead"), std::string::npos) << r.err;
    EXPECT_TRUE(r.err.ends_with("cityctl fetch: city 1 was not installed\n")) << r.err;
    EXPECT_TRUE(platform::readFile(city) == held) << "the city file changed under its writer";
    EXPECT_TRUE(platform::readFile(city + "-journal") == journal) << "the writer's journal was touched";
    for (const char* left : {"/veligorsk.zip", "/veligorsk.update1.zip", "/install", "/update"})
      EXPECT_FALSE(platform::fileExists(docs + left)) << left;

    ASSERT_TRUE(writer.finish()) << "the writer could not commit";
    SQDB db;
    ASSERT_TRUE(db.openPath(city));
    EXPECT_EQ(db.getStringEntry("SELECT name FROM db_interval_type WHERE id_interval_type = 9"), "перерыв")
        << "the writer's change is gone";
  }
}

// The application's services default to the local devserver's port; a tool given another server
// must leave that port alone, whatever listens there. The install leaves the registration with the
// firm service to the application's first start, and the commands on the folder ask no service.
TEST(CityctlFetch, ConnectsOnlyToTheServerItIsGiven) {
  testsupport::ListeningPort other(8080);
  if (!other.bound()) GTEST_SKIP() << "127.0.0.1:8080 is taken";
  platform::TempDir dir;
  const std::string docs = dir.file("docs");
  const auto server = serveDemo(dir);
  ASSERT_TRUE(server);

  Result full = run("cityctl", "fetch --server " + server->url() + " --documents '" + docs + "' --city 1");
  ASSERT_EQ(full.status, 0) << full.err;
  EXPECT_EQ(full.err, "") << "a failed registration said something";
  for (const std::string& command : {"directory search --documents '" + docs + "' кафе", "card --documents '" + docs + "' 2",
                                    "transport stops --documents '" + docs + "' Заречная"}) {
    Result r = run("cityctl", command);
    EXPECT_EQ(r.status, 0) << command << ": " << r.err;
  }
  EXPECT_EQ(other.connections(), 0);
  EXPECT_EQ(platform::readFile(dir.file("devserver.log")).value_or("").find("/api/"), std::string::npos)
      << "the install registered with the firm service";
}

TEST(CityctlFetch, FailsWhenNoServerAnswers) {
  platform::TempDir dir;
  int port = testsupport::closedLoopbackPort();
  ASSERT_NE(port, 0);
  std::string url = "http://127.0.0.1:" + std::to_string(port);
  Result r = run("cityctl", "fetch --server " + url + " --documents '" + dir.file("docs") + "' --city 1");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("alert: Не удалось загрузить список городов"), std::string::npos) << r.out;
}

}  // namespace
