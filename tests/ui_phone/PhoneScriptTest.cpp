// The phone interface as a person meets it on a first start: the velkor program itself, headless,
// on an empty Documents folder against the devserver, driven by the script the main job runs.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "core/ConfigArchive.h"
#include "platform/base/Files.h"
#include "support/DevServerProcess.h"
#include "support/RunTool.h"


TEST(PhoneScript, FirstStartInstallsTheCityAndTheMenuShowsItsName) {
  platform::TempDir work;
  auto server = testsupport::serveSmallTown(work.path());
  ASSERT_TRUE(server);
  const std::string docs = work.file("Documents");
  const std::string shots = work.file("shots");

  auto run = testsupport::runTool(
      "velkor",
      testsupport::velkorScriptArgs(docs, server->url(), std::string(VELKOR_SOURCE_DIR) + "/scripts/phone-first-start.txt",
                                    shots),
      testsupport::StdErr::Merge);
  ASSERT_EQ(run.status, 0) << run.out;

  // The city the list named is installed and chosen, and the site login kept, in a file only its
  // owner reads.
  const std::string config = platform::joinPath(docs, "config.dat");
  struct stat st {};
  ASSERT_EQ(::stat(config.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(platform::fileExists(platform::joinPath(docs, "veligorsk.db3")));
  auto bytes = platform::readFile(config);
  ASSERT_TRUE(bytes);
  auto saved = DecodeConfig(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->City, 1);
  EXPECT_EQ(saved->APILogin, "ivan@example.ru");
  EXPECT_EQ(run.out.find("тайна"), std::string::npos) << "the password was printed";
  for (const char* name : {"first-start-selector", "first-start-installed", "first-start-menu", "first-start-settings",
                           "first-start-about"})
    EXPECT_TRUE(platform::fileExists(platform::joinPath(shots, std::string(name) + ".png"))) << name;
}
