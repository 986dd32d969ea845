// What an install or a save that did not finish leaves in the Documents folder goes at the next
// start and before the next install; nothing else there is touched.

#include "core/CityControllerFixture.h"

namespace {

class LeftoversTest : public CatalogTest {
 protected:
  void leaveLeftovers() {
    for (const char* name : {"config.dat.tmp-Q1w2E3", "city5.zip", "city5.update12.zip", "update/1.db3",
                             "update/.2.db3.part-abc123", "install/.city5.db3.part-xyz789",
                             // not ours to remove
                             "notes.txt", "other.zip", "city6.update3.zip.keep", "city55.zip"}) {
      std::string path = docs.file(name);
      ASSERT_TRUE(platform::makeDirectories(std::filesystem::path(path).parent_path().string()));
      ASSERT_TRUE(platform::writeFileAtomic(path, "left"));
    }
  }
  static std::vector<std::string> untouched() {
    return {"city5.db3", "city55.zip", "city6.update3.zip.keep", "config.dat", "notes.txt", "other.zip"};
  }
};

TEST_F(LeftoversTest, TheNextStartRemovesOnlyWhatAnEarlierRunLeft) {
  cityDatabase(docs.file("city5.db3"), "12");
  ASSERT_TRUE(loadList("5|Город|city5|12|37!6|Село|city6|3|38!"));
  app->SetCity(app->GetCityById(5));
  app->SaveConfig();
  leaveLeftovers();
  newApp();
  platform::LogCapture log;
  app->LoadConfig();
  EXPECT_EQ(docsFiles(), untouched());
  EXPECT_TRUE(log.contains("removing city5.update12.zip"));
  ASSERT_TRUE(app->CurrentCity);
  EXPECT_EQ(app->CurrentCity->version, "12");
}

TEST_F(LeftoversTest, AnInstallFirstRemovesWhatAnEarlierInstallLeft) {
  cityDatabase(docs.file("city5.db3"), "12");
  ASSERT_TRUE(loadList("5|Город|city5|12|37!6|Село|city6|3|38!"));
  app->SetCity(app->GetCityById(5));
  app->SaveConfig();
  leaveLeftovers();
  // The update archive is not there (404), nor the full one: the install fails, and still the
  // leftovers went before it began.
  EXPECT_FALSE(download(rowOf(5)));
  EXPECT_EQ(requested(), (std::vector<std::string>{"update2.php?t=1", "city5.update12.zip", "city5.zip"}));
  EXPECT_EQ(docsFiles(), untouched());
}

// A first install stopped before config.dat was ever written: the start cannot tell the archive is
// ours, the first list can.
TEST_F(LeftoversTest, TheListClearsTheArchiveOfAStoppedFirstInstall) {
  leaveLeftovers();
  app->LoadConfig();
  EXPECT_TRUE(platform::fileExists(docs.file("city5.zip")));
  EXPECT_FALSE(platform::fileExists(docs.file("config.dat.tmp-Q1w2E3")));
  ASSERT_TRUE(loadList("5|Город|city5|12|37!"));
  auto left = docsFiles();
  EXPECT_EQ(left, (std::vector<std::string>{"city55.zip", "city6.update3.zip.keep", "notes.txt", "other.zip"}));
}

}  // namespace
