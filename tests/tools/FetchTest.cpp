// The tools together: citygen lays out a server folder, the devserver binary serves it on loopback,
// cityctl fetch installs the city from it, fully and then incrementally.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "core/SQDB.h"
#include "platform/base/Files.h"
#include "support/Loopback.h"
#include "support/RunTool.h"

extern char** environ;

namespace {

using Result = testsupport::ToolRun;

Result run(const std::string& tool, const std::string& args) {
  return testsupport::runTool(tool, args, testsupport::StdErr::Capture);
}

// The devserver as a child on an ephemeral loopback port, stopped with the object.
class DevServer {
 public:
  DevServer(const std::string& root, const std::string& log) {
    std::string bin = std::string(VELKOR_BINARY_DIR) + "/devserver";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> args = {bin, "--root", root, "--port", "0", "--max-requests", "50"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, bin.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    std::regex announce("devserver on (http://127\\.0\\.0\\.1:[0-9]+)");
    for (int i = 0; i < 200 && pid_ > 0 && url_.empty(); ++i) {
      std::smatch m;
      std::string text = platform::readFile(log).value_or("");
      if (std::regex_search(text, m, announce)) url_ = m[1];
      else std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  ~DevServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int st;
      waitpid(pid_, &st, 0);
    }
  }
  const std::string& url() const { return url_; }

 private:
  pid_t pid_ = -1;
  std::string url_;
};

TEST(CityctlFetch, InstallsTheDemoCityFullyThenByItsUpdate) {
  platform::TempDir dir;
  std::string root = dir.file("root"), docs = dir.file("docs");
  Result made = run("citygen", "server-root '" + root + "' --scale 1");
  ASSERT_EQ(made.status, 0) << made.err;
  DevServer server(root, dir.file("devserver.log"));
  ASSERT_FALSE(server.url().empty()) << platform::readFile(dir.file("devserver.log")).value_or("");

  Result list = run("cityctl", "fetch --server " + server.url() + " --documents '" + docs + "'");
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_NE(list.out.find("1\tВелигорск\tveligorsk\t2\t\tno\n"), std::string::npos) << list.out;

  Result full = run("cityctl", "fetch --server " + server.url() + " --documents '" + docs + "' --city 1");
  ASSERT_EQ(full.status, 0) << full.err;
  EXPECT_NE(full.out.find("alert: Загрузка данных города Велигорск"), std::string::npos) << full.out;
  EXPECT_NE(full.out.find("alert: Установка данных. Подождите..."), std::string::npos) << full.out;
  EXPECT_NE(full.out.find("installed 1\tveligorsk\tversion 2"), std::string::npos) << full.out;

  // Back to version 1, then the incremental archive brings it to 2.
  std::filesystem::copy_file(root + "/veligorsk.v1.db3", docs + "/veligorsk.db3",
                             std::filesystem::copy_options::overwrite_existing);
  Result update = run("cityctl", "fetch --server " + server.url() + " --documents '" + docs + "' --city 1 --update");
  ASSERT_EQ(update.status, 0) << update.err;
  EXPECT_NE(update.out.find("1\tВелигорск\tveligorsk\t2\t1\tyes\n"), std::string::npos) << update.out;
  EXPECT_NE(update.err.find("update 1: 3 rows copied, 0 failed, 2 deleting statements run"), std::string::npos) << update.err;
  SQDB db;
  ASSERT_TRUE(db.openPath(docs + "/veligorsk.db3"));
  EXPECT_EQ(db.getStringEntry("SELECT ver FROM version"), "2");
  EXPECT_EQ(db.getIntEntry("SELECT count(*) FROM db_branch WHERE name = 'Книжный магазин «Новинка»'"), 1);
  EXPECT_EQ(db.getIntEntry("SELECT count(*) FROM db_branch WHERE id_branch = 1"), 0);
  EXPECT_FALSE(platform::fileExists(docs + "/update"));

  Result missing = run("cityctl", "fetch --server " + server.url() + " --documents '" + docs + "' --city 99");
  EXPECT_EQ(missing.status, 1);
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
