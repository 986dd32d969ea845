// Runs the built velkor program on a temporary Documents folder, as a user's host would.

#include <gtest/gtest.h>

#include <algorithm>
#include <plist/plist.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/AppFixture.h"
#include "core/ConfigArchive.h"
#include "platform/graphics/Image.h"
#include "support/NoServices.h"
#include "support/RunTool.h"

// posix_spawn hands the child this environment, so the spawned velkor sees the same variables as
// the test process.
extern char** environ;

namespace {

// The password written into the foreign configuration; the headless test checks that it survives
// the save and that it never appears on standard error.
const char* const kPassword = "hunter2-пароль";

// A started velkor with its standard error read through a pipe.
class Process {
 public:
  // Builds argv as the binary path, then `args`, then a null terminator. On pipe failure the
  // constructor returns with pid_ and err_ still -1, so started() reports false.
  explicit Process(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string binary = std::string(VELKOR_BINARY_DIR) + "/velkor";
    argv.push_back(binary.data());
    // posix_spawn takes non-const char*, so the arguments are copied; the copies must outlive the
    // spawn because argv points into them.
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the pipe's write end becomes standard error, and both original descriptors are
    // closed, so the child keeps only fd 2 on the pipe.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    // If the spawn fails, pid_ is reset to -1, but err_ is still kept and later closed by the
    // destructor.
    if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The parent closed its write end just above, so once the child exits, read returns 0 and
    // waitFor stops instead of waiting out its deadline.
    err_ = fds[0];
  }
  // A child still running is killed and reaped. wait() sets pid_ to -1 after reaping, so a process
  // that has ended is not killed again.
  ~Process() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (err_ >= 0) ::close(err_);
  }

  bool started() const { return pid_ > 0; }
  const std::string& output() const { return output_; }

  // Reads standard error until `text` shows up or the process closes it; false after `seconds`.
  bool waitFor(const std::string& text, double seconds) {
    // output_ keeps everything read across calls, so text already seen returns true at once.
    // Otherwise it polls for the time left, appends each chunk, and re-checks. With 0.5 seconds
    // and nothing written, it polls for about 500 ms and then returns false.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (output_.find(text) == std::string::npos) {
      // The cast truncates, so less than a millisecond left counts as 0 and ends the wait.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{err_, POLLIN, 0};
      // A poll that timed out (0) or was interrupted (-1) loops back to the deadline check rather
      // than reading.
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[4096];
      ssize_t n = ::read(err_, buf, sizeof buf);
      // A read of 0 means the child closed standard error (it ended). The answer then rests on
      // what was gathered.
      if (n <= 0) return output_.find(text) != std::string::npos;
      output_.append(buf, static_cast<size_t>(n));
    }
    return true;
  }

  // Used to send SIGTERM or SIGINT while velkor is running headless.
  void signal(int sig) { ::kill(pid_, sig); }

  // The exit status, or -1 when it did not end within `seconds`.
  int wait(double seconds) {
    // Checks every 10 ms with WNOHANG, so a child that never ends costs only `seconds` and is left
    // for the destructor to kill.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        // Asks for a text the output is not expected to hold, so this reads until end of file or
        // 0.5 s, collecting the child's last lines.
        waitFor("\x01never", 0.5);  // whatever is left in the pipe
        // Follows the shell's convention: a child ended by SIGTERM (15) gives 128 + 15 = 143, and
        // a normal exit gives its own status.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

 private:
  // -1 both before a successful spawn and after wait() has reaped the child.
  pid_t pid_ = -1;
  int err_ = -1;
  // All standard error read so far, which is what the failure messages print.
  std::string output_;
};

class VelkorBinaryTest : public AppTest {};

// A configuration written by another program: a plain binary property list with a few of the keys.
std::string foreignConfig() {
  // The city entry's values (8, the name, "c8") match the city file the tests make, so velkor can
  // find it. Each item handed to the dict or array is freed by the single plist_free of the root.
  plist_t root = plist_new_dict();
  plist_dict_set_item(root, "City", plist_new_uint(8));
  plist_t cities = plist_new_array();
  plist_t city = plist_new_dict();
  plist_dict_set_item(city, "1", plist_new_uint(8));
  plist_dict_set_item(city, "2", plist_new_string("Восьмой"));
  plist_dict_set_item(city, "3", plist_new_string("c8"));
  plist_array_append_item(cities, city);
  plist_dict_set_item(root, "CityArray", cities);
  plist_dict_set_item(root, "APIPass", plist_new_string(kPassword));
  char* out = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &out, &length);
  // The serialized buffer is copied into the string before plist_to_bin_free releases it.
  std::string bytes(out, length);
  plist_to_bin_free(out);
  plist_free(root);
  return bytes;
}

TEST_F(VelkorBinaryTest, HeadlessRunSelectsTheSavedCityAndSavesOnSignal) {
  struct Case {
    int sig;
    bool tablet;
  } cases[] = {{SIGTERM, false}, {SIGINT, true}};
  makeCityFile({.id = 8, .dbName = "c8", .name = "Восьмой"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tablet ? "tablet" : "phone");
    // Rewritten on each pass because the previous run saved the file in the program's own form,
    // and each case must start from the foreign one.
    ASSERT_TRUE(platform::writeFileAtomic(docs.file("config.dat"), foreignConfig(), 0600));
    std::vector<std::string> args = testsupport::noServiceOptions();
    args.insert(args.end(), {"--headless", "--documents", docs.path()});
    if (c.tablet) args.push_back("--tablet");
    Process velkor(args);
    ASSERT_TRUE(velkor.started());
    // Nothing is signalled before velkor reports it is running, so the signal lands after the
    // start and city selection.
    ASSERT_TRUE(velkor.waitFor("velkor: running", 20)) << velkor.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a few render ticks
    velkor.signal(c.sig);
    // Status 0 means the signal led to the normal end with its save. A death by the signal would
    // show as 128 plus its number.
    EXPECT_EQ(velkor.wait(20), 0) << velkor.output();

    // Saved again on the way out: the file now carries what validation read from the city.
    auto bytes = platform::readFile(docs.file("config.dat")).value_or("");
    auto saved = DecodeConfig(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->City, 8);
    ASSERT_TRUE(saved->CityArray);
    ASSERT_EQ(saved->CityArray->size(), 1u);
    EXPECT_EQ(saved->CityArray->at(0)->version, "1.0");
    EXPECT_EQ(saved->APIPass, kPassword);
    EXPECT_EQ(velkor.output().find(kPassword), std::string::npos) << "the password reached the log";
  }
}

TEST_F(VelkorBinaryTest, BadOptionsAreRefusedInOneLine) {
  // Nothing is made for a refused start: not the default Documents folder (under XDG_DATA_HOME,
  // here a folder of the test's), nor any folder named on the command line.
  platform::TempDir data;
  // The variable's old value is copied into savedData before it is overwritten, and it is restored
  // after the loop.
  const char* const kept = std::getenv("XDG_DATA_HOME");
  const std::string savedData = kept ? kept : "";
  setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  // `file` is a plain file given where a folder is expected, `script` is a readable script, and
  // `missing` is never written.
  const std::string file = docs.file("plain.txt"), script = docs.file("tour.txt"), missing = docs.file("none.txt");
  ASSERT_TRUE(platform::writeFileAtomic(file, "not a folder\n"));
  ASSERT_TRUE(platform::writeFileAtomic(script, "wait 0.1\n"));
  const std::string seeHelp = " (see velkor --help)\n";
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--bogus"}, "velkor: --bogus: unknown option (velkor --help lists them)\n"},
      {{"--documents"}, "velkor: --documents: needs a value" + seeHelp},
      {{"--scale", "3"}, "velkor: --scale: 1 or 2, not 3" + seeHelp},
      {{"--update-server", "ftp://127.0.0.1/"}, "velkor: --update-server: not an http or https address: ftp://127.0.0.1/" + seeHelp},
      {{"--update-server", "notaurl"}, "velkor: --update-server: not an http or https address: notaurl" + seeHelp},
      {{"--api-server", "127.0.0.1:80"}, "velkor: --api-server: not an http or https address: 127.0.0.1:80" + seeHelp},
      {{"--ca-file", "/nonexistent/authorities.pem"}, "velkor: --ca-file: no such file: /nonexistent/authorities.pem" + seeHelp},
      {{"--location", "fixed:north"}, "velkor: --location: "},
      {{"--headless", "--script", missing}, "velkor: --script: cannot read " + missing + ": No such file or directory" + seeHelp},
      {{"--headless", "--script", docs.path()}, "velkor: --script: a folder, not a file: " + docs.path() + seeHelp},
      {{"--headless", "--documents", file}, "velkor: --documents: not a folder: " + file + seeHelp},
      {{"--headless", "--documents", docs.file("d"), "--script", script, "--shots", file},
       "velkor: --shots: not a folder: " + file + seeHelp},
      {{"--headless", "--documents", docs.file("d"), "--shots", docs.file("shots")}, "velkor: --shots: goes with --script" + seeHelp}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    Process velkor(c.args);
    ASSERT_TRUE(velkor.started());
    // 2 is the status for a refused start.
    EXPECT_EQ(velkor.wait(10), 2) << velkor.output();
    // rfind at position 0 is a prefix test. The --location case checks only the prefix.
    EXPECT_EQ(velkor.output().rfind(c.line, 0), 0u) << velkor.output();
    // Exactly one newline means the refusal is a single line with nothing printed around it.
    EXPECT_EQ(std::count(velkor.output().begin(), velkor.output().end(), '\n'), 1) << velkor.output();
    EXPECT_TRUE(std::filesystem::is_empty(data.path())) << "a Documents folder was made";
    EXPECT_FALSE(platform::fileExists(docs.file("d")));
    EXPECT_FALSE(platform::fileExists(docs.file("shots")));
  }
  if (kept) setenv("XDG_DATA_HOME", savedData.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
  // The usage the line points at.
  auto help = testsupport::runTool("velkor", "--help", testsupport::StdErr::Capture);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: velkor [--tablet]", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("  --location SOURCE "), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");
}

TEST_F(VelkorBinaryTest, ADamagedConfigIsSaidInTheLineOfTheProgramThatFoundIt) {
  ASSERT_TRUE(platform::writeFileAtomic(docs.file("tour.txt"), "wait 0.1\n"));
  const std::string documents = testsupport::shellQuote(docs.path());
  const struct {
    const char* tool;
    std::string args;
    const char* prefix;
  } cases[] = {
      {"velkor",
       "--headless --documents " + documents + " --script " + testsupport::shellQuote(docs.file("tour.txt")) +
           testsupport::noServiceArgs(),
       "velkor: "},
      {"cityctl", "bookmarks list 1 --documents " + documents, "cityctl bookmarks: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    // Rewritten on each pass because the previous run moved the damaged file aside.
    ASSERT_TRUE(platform::writeFileAtomic(docs.file("config.dat"), "not a configuration", 0600));
    auto r = testsupport::runTool(c.tool, c.args, testsupport::StdErr::Capture);
    const std::string line = std::string(c.prefix) + "config.dat could not be read (";
    // The line may open standard error or start any later line, since other output may come first.
    EXPECT_TRUE(r.err.rfind(line, 0) == 0 || r.err.find("\n" + line) != std::string::npos) << r.err;
    // The damaged file is kept as config.dat.bad. It is removed so the next case must create its
    // own.
    EXPECT_TRUE(platform::fileExists(docs.file("config.dat.bad"))) << "the line said what was done";
    std::filesystem::remove(docs.file("config.dat.bad"));
  }
}

TEST_F(VelkorBinaryTest, ATrackThatCannotBeUsedStopsTheStartWithOneLine) {
  platform::TempDir dir;
  ASSERT_TRUE(platform::writeFileAtomic(dir.file("broken.gpx"), "<gpx><trk><trkpt lat="));
  // An NMEA file with only a text sentence and no position in it.
  ASSERT_TRUE(platform::writeFileAtomic(dir.file("empty.nmea"), "$GPTXT,01,01,02,hello*00\r\n"));
  const std::vector<std::string> cases[] = {{"--location", "gpx:" + dir.file("broken.gpx")},
                                            {"--location", "nmea:" + dir.file("empty.nmea")},
                                            {"--location", "nmea:" + dir.file("missing.nmea")},
                                            {"--location", "fixed:north"}};
  for (const auto& args : cases) {
    // dir/docs does not exist yet, so its absence afterwards shows the track was refused before
    // Documents was made.
    Process velkor({"--headless", "--documents", dir.file("docs"), args[0], args[1]});
    ASSERT_TRUE(velkor.started());
    EXPECT_EQ(velkor.wait(10), 2) << args[1] << ": " << velkor.output();
    const std::string out = velkor.output();
    EXPECT_EQ(out.rfind("velkor: --location: ", 0), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_FALSE(platform::isDirectory(dir.file("docs"))) << "it went on after refusing";
  }
}

}  // namespace

namespace {

// velkor with a script: the tour runs headless, on the virtual clock, and ends as on SIGTERM.
class VelkorScriptTest : public AppTest {
 protected:
  // EXPECT is used rather than ASSERT, because gtest's fatal assertions need a function returning
  // void.
  testsupport::ToolRun run(const std::string& script, const std::string& options) {
    EXPECT_TRUE(platform::writeFileAtomic(docs.file("tour.txt"), script));
    return testsupport::runTool("velkor", "--headless --documents " + testsupport::shellQuote(docs.path()) +
                                              " --script " + testsupport::shellQuote(docs.file("tour.txt")) +
                                              " --shots " + testsupport::shellQuote(docs.file("shots")) +
                                              testsupport::noServiceArgs() + " " + options,
                                testsupport::StdErr::Capture);
  }
};

TEST_F(VelkorScriptTest, ShotsHaveTheDeviceSizeAtEachScale) {
  struct Case {
    const char* options;
    int width, height;
  };
  // Device sizes in points times the scale: the phone is 320x480, so at --scale 2 it is 640x960.
  const Case cases[] = {{"", 320, 480}, {"--scale 2", 640, 960}, {"--tablet", 1024, 768}, {"--tablet --scale 2", 2048, 1536}};
  for (const Case& c : cases) {
    // Each case writes over the same shots/start.png, so the image read is always the one from
    // this run.
    auto r = run("# the launch frame\nwait 0.2\nshot start\n", c.options);
    ASSERT_EQ(r.status, 0) << c.options << ": " << r.err;
    auto img = platform::Image::load(docs.file("shots/start.png"));
    ASSERT_TRUE(img) << c.options;
    EXPECT_EQ(img->width, c.width) << c.options;
    EXPECT_EQ(img->height, c.height) << c.options;
  }
}

TEST_F(VelkorScriptTest, AFailingStepNamesItsLineAndEndsNormallyWithStatusOne) {
  makeCityFile({.id = 8, .dbName = "c8", .name = "Восьмой"});
  ASSERT_TRUE(platform::writeFileAtomic(docs.file("config.dat"), foreignConfig(), 0600));
  auto before = platform::readFile(docs.file("config.dat"));
  auto r = run("wait 0.1\n\n# nothing reads this\nexpect \"Нет такого текста\"\nshot never\n", "");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("script:4: nothing visible reads \"Нет такого текста\""), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(docs.file("shots/never.png")));
  // The normal end saved the configuration (now in the program's own form).
  EXPECT_NE(platform::readFile(docs.file("config.dat")), before);
}

TEST_F(VelkorScriptTest, AScriptThatCannotBeReadStopsBeforeTheApplicationStarts) {
  auto r = run("wait 1\nfly \"away\"\n", "");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("script:2: unknown step fly"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("velkor: running"), std::string::npos) << r.err;
}

TEST_F(VelkorScriptTest, WithoutADisplayTheWindowIsRefusedInOneLine) {
  // The child inherits the environment: take the display away for it, then put it back.
  std::vector<std::pair<std::string, std::string>> saved;
  // Only the variables that were set are saved, so the restore brings back exactly those and
  // leaves the others unset.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    if (const char* v = std::getenv(name)) saved.emplace_back(name, v);
    unsetenv(name);
  }
  // Without --headless, velkor tries to open a window, which is what must be refused.
  auto r = testsupport::runTool("velkor", "--documents " + testsupport::shellQuote(docs.path()),
                                testsupport::StdErr::Capture);
  for (auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace
