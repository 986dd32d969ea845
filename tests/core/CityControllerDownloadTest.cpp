/*
 * Drives the controller's city download end to end against the fixture's loopback server. Each
 * test serves replies for the list, the incremental update archive and the full archive, calls
 * download on the city's row, and then checks four things: the requested paths, the alert texts,
 * the files left in Documents and what the reopened current city returns. newCityFile builds a
 * full city at version 13 with firm 77 and a large tile blob. installOldCity makes current a city
 * at version 12 with firms 1 and 2 and one rubric. Failing cases check that the old city's bytes,
 * version and configuration stay as they were.
 */
#include "core/CityControllerFixture.h"
#include "core/SQLiteExtensions.h"
#include "support/CityWriter.h"

namespace {

// The catalogue reply served for update2.php?t=1: one city with id 5, which rowOf(5) then finds;
// the other fields are passed to the controller as given.
const char* const kList = "5|Город|city5|13|37!";

class DownloadTest : public CatalogTest {
 protected:
  // The new city file: version 13 and a firm that only it has.
  std::string newCityFile() {
    // Built in the work folder, not Documents, so only the served archive can bring it into the
    // city folder that docsFiles lists.
    std::string path = work.file("city5.db3");
    auto db = cityDatabase(path, "13");
    EXPECT_TRUE(db->executeQuery("INSERT INTO db_branch VALUES (77, 'Новая фирма', 1)"));
    // Some bulk so that the transfer comes in several pieces.
    std::string blob(600000, '\0');
    // Varying bytes rather than zeros, so the 600000 bytes stay large after zip compression and
    // the transfer spans several reads.
    for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>((i * 2654435761u) >> 13);
    EXPECT_TRUE(db->executeQuery("INSERT INTO MapTiles VALUES (1, 1, ?1, NULL, NULL)",
                                 {Value(Value::Bytes(blob.begin(), blob.end()))}));
    return path;
  }
  // The installed city, version 12, made current.
  void installOldCity() {
    auto db = cityDatabase(docs.file("city5.db3"), "12");
    ASSERT_TRUE(db->executeQuery("INSERT INTO db_branch VALUES (1, 'Старая фирма', 1)"));
    ASSERT_TRUE(db->executeQuery("INSERT INTO db_branch VALUES (2, 'Удаляемая', 1)"));
    ASSERT_TRUE(db->executeQuery("INSERT INTO db_rub VALUES (1, 'Кафе', NULL)"));
    // The writing connection is closed before the city is made current, so nothing in the test
    // holds the file when SetCity opens it.
    db.reset();
    ASSERT_TRUE(loadList(kList));
    app->SetCity(app->GetCityById(5));
    ASSERT_TRUE(app->CurrentCity);
  }
  std::string currentFirm(int id) {
    // With no open city connection this yields "", the same as for a missing row, so a "" result
    // covers both.
    return gCityDB ? gCityDB->getStringEntry("SELECT name FROM db_branch WHERE id_branch = ?1", {Value(id)}) : "";
  }
};

TEST_F(DownloadTest, FullDownloadShowsProgressAndInstalls) {
  ASSERT_TRUE(loadList(kList));
  serveFile("city5.zip", zip("city5.zip", {{"city5.db3", newCityFile()}}));
  // The archive's size on disk is both the expected SizeDownloaded and the total in the last
  // progress text.
  int64_t size = platform::fileSize(work.file("city5.zip"));
  ASSERT_TRUE(download(rowOf(5)));
  EXPECT_EQ(requested(), (std::vector<std::string>{"update2.php?t=1", "city5.zip"}));
  ASSERT_GE(alertTexts.size(), 2u);
  EXPECT_EQ(alertTexts.front().rfind("Загрузка данных города Город\n\n", 0), 0u) << alertTexts.front();
  // Builds the completed progress text: bytes over 1048576 in float, printed to one decimal, done
  // and total alike; for example 1200000 bytes gives "1.1 / 1.1 Мбайт".
  char last[64];
  std::snprintf(last, sizeof last, "%.1f / %.1f Мбайт", static_cast<double>(static_cast<float>(size) / 1048576.0f),
                static_cast<double>(static_cast<float>(size) / 1048576.0f));
  bool sawComplete = false;
  // Searched in every recorded text rather than at a fixed position, since the number of progress
  // updates depends on how the transfer is split.
  for (auto& t : alertTexts) sawComplete |= t.find(last) != std::string::npos;
  EXPECT_TRUE(sawComplete) << last;
  EXPECT_EQ(alertTexts.back(), CityController::kInstallingText);
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
  CityPtr city = app->GetCityById(5);
  EXPECT_EQ(city->version, "13");
  EXPECT_FALSE(city->NeedUpate);
  EXPECT_EQ(city->SizeDownloaded, size);
  EXPECT_EQ(docsFiles(), std::vector<std::string>{"city5.db3"});
  SQDB db;
  ASSERT_TRUE(db.open("city5"));
  EXPECT_EQ(db.getStringEntry("SELECT name FROM db_branch WHERE id_branch = 77"), "Новая фирма");
  // After the install, all of the controller's transfer state is cleared: path, city, byte count
  // and unpacking flag.
  EXPECT_FALSE(controller()->FilePath);
  EXPECT_FALSE(controller()->DownloadingCity);
  EXPECT_EQ(controller()->TotalDownload, 0);
  EXPECT_FALSE(controller()->Unpacking);
}

TEST_F(DownloadTest, EmptyIncrementalReplyFallsBackToTheFullArchiveAndReopensTheCity) {
  installOldCity();
  EXPECT_EQ(currentFirm(1), "Старая фирма");
  citykit::HttpReply empty;  // 200 with Content-Length: 0
  serve("city5.update12.zip", empty);
  serveFile("city5.zip", zip("city5.zip", {{"city5.db3", newCityFile()}}));
  platform::LogCapture log;
  ASSERT_TRUE(download(rowOf(5)));
  EXPECT_TRUE(log.contains("update unavalible!"));
  EXPECT_EQ(requested(), (std::vector<std::string>{"update2.php?t=1", "city5.update12.zip", "city5.zip"}));
  // The current city was opened again and shows the new data.
  EXPECT_EQ(currentFirm(77), "Новая фирма");
  // Firm 1 is gone because the full archive replaces the file rather than merging into it.
  EXPECT_EQ(currentFirm(1), "");
  EXPECT_EQ(app->CurrentCity->version, "13");
  // config.dat appears only now; installOldCity never saved one, so the install wrote it.
  EXPECT_EQ(docsFiles(), (std::vector<std::string>{"city5.db3", "config.dat"}));
}

// A download that comes in while another process holds the city's file waits for that process on the
// loop, which goes on turning (the screens keep drawing under the wait's sign): once the writer lets
// go the city installs; a file still held when the wait ends is left to its writer, said in the alert.
TEST_F(DownloadTest, AnInstallWaitsForAHeldCityFileWithTheLoopTurning) {
  installOldCity();
  citykit::HttpReply empty;  // no update: the full archive comes
  serve("city5.update12.zip", empty);
  serveFile("city5.zip", zip("city5.zip", {{"city5.db3", newCityFile()}}));
  const std::string cityFile = docs.file("city5.db3");
  // Saved so the product's wait can be put back after both cases.
  const int wait = velkor::writerWaitMs();
  // 1500 ms: the second writer lets go after 0.6 s, well inside it; the first is still holding
  // when it ends.
  velkor::setWriterWaitMs(1500);
  struct Case {
    const char* name;
    double holds;  // seconds the writer holds the file before it commits; 0: past the wait
    bool installs;
  } cases[] = {
      {"held past the wait", 0, false},
      {"let go within the wait", 0.6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::AlertView::resetAll();
    // A separate writer takes an exclusive lock, inserts a row and keeps it uncommitted,
    // committing after c.holds seconds; with 0 the file is still held when the wait ends, and
    // finish() commits it.
    testsupport::CityWriter writer(cityFile, "BEGIN EXCLUSIVE; INSERT INTO db_interval_type VALUES (9, 'перерыв');",
                                   "COMMIT", c.holds);
    ASSERT_TRUE(writer.started());
    // The file's bytes while the writer holds it; a refused install must leave exactly these.
    const auto held = platform::readFile(cityFile);
    int turnsWhileWaiting = 0;
    // A repeating 20 ms timer on the main loop counts the ticks during which the app reports
    // waiting for the city; more than five shows the loop kept turning instead of blocking.
    auto beat = platform::RunLoop::main().scheduleTimer(0.02, true, [&] {
      if (app->WaitingForCity()) ++turnsWhileWaiting;
    });
    const bool installed = download(rowOf(5));
    // Stopped before the next case so the timer no longer fires into this iteration's counter.
    beat->invalidate();
    EXPECT_GT(turnsWhileWaiting, 5) << "the loop stood still while the install waited";
    EXPECT_EQ(installed, c.installs);
    if (c.installs) {
      EXPECT_TRUE(writer.finish()) << "the writer could not commit";
      EXPECT_EQ(app->CurrentCity->version, "13");
      EXPECT_EQ(currentFirm(77), "Новая фирма");
    } else {
      EXPECT_EQ(visibleAlertTexts(), std::vector<std::string>{
                                         "Файл города сейчас записывает другая программа. Попробуйте ещё раз, когда она закончит."});
      EXPECT_EQ(app->CurrentCity->version, "12");
      EXPECT_EQ(platform::readFile(cityFile), held) << "the file changed under its writer";
      ASSERT_TRUE(writer.finish()) << "the writer could not commit";
      EXPECT_EQ(docsFiles(), std::vector<std::string>{"city5.db3"}) << "the download left files behind";
      SQDB db;
      ASSERT_TRUE(db.openPath(cityFile));
      // The writer's row survives, so the install did not replace the file once the writer let go.
      EXPECT_EQ(db.getStringEntry("SELECT name FROM db_interval_type WHERE id_interval_type = 9"), "перерыв")
          << "the writer's change is gone";
      EXPECT_EQ(currentFirm(1), "Старая фирма");
    }
  }
  velkor::setWriterWaitMs(wait);
}

TEST_F(DownloadTest, IncrementalUpdateMergesTheNumberedDatabasesInOrder) {
  installOldCity();
  {
    auto u = updateDatabase(work.file("1.db3"));
    // Quotes, a semicolon and a comment marker inside a value; it must come out of the merge
    // unchanged, as plain text.
    ASSERT_TRUE(u->executeQuery("INSERT INTO db_branch VALUES (10, ?1, NULL)", {Value("O'Reilly \"и\" ';DROP TABLE x;--")}));
    // 5000000000 does not fit in 32 bits; the merged row must keep the full 64-bit id.
    ASSERT_TRUE(u->executeQuery("INSERT INTO db_branch VALUES (?1, 'Большой', 3)", {Value(int64_t{5000000000})}));
    // 0.1 + 0.2 is not exactly 0.3, and 1e-300 is tiny; both are later compared for exact
    // equality, so doubles must pass through bit for bit.
    ASSERT_TRUE(u->executeQuery("INSERT INTO HouseInfo VALUES (1, ?1, ?2)", {Value(0.1 + 0.2), Value(1e-300)}));
    // Bytes 0..255 repeated four times, so the byte at index 255 is 255.
    std::string kb(1024, '\0');
    for (size_t i = 0; i < kb.size(); ++i) kb[i] = static_cast<char>(i);
    // HouseData gets an empty blob, which the merge turns into NULL; StaticData gets the 1024
    // bytes.
    ASSERT_TRUE(u->executeQuery("INSERT INTO MapTiles VALUES (2, 3, ?1, ?2, NULL)",
                                {Value(Value::Bytes{}), Value(Value::Bytes(kb.begin(), kb.end()))}));
    // A full-text table row, later found with MATCH on the lowercase word, so the merged row must
    // reach the index.
    ASSERT_TRUE(u->executeQuery("INSERT INTO dv_stops (id, name, x, y, type, uuoid, routes, near_stops) "
                                "VALUES (7, 'Площадь Ленина', 1.5, 2.5, 29, '700', '', '')"));
    ASSERT_TRUE(u->executeQuery("INSERT INTO version VALUES ('13', 1)"));
    // Four deleting rows: a delete and an update that must run, then an ATTACH and a statement
    // naming a missing column. A refusal is logged, no evil.db3 appears, and the install still
    // succeeds.
    for (const char* sql : {"DELETE FROM db_branch WHERE id_branch = 2", "UPDATE db_rub SET name = 'Кофейни' WHERE idr = 1",
                            "ATTACH DATABASE 'evil.db3' AS evil", "DELETE FROM db_branch WHERE no_such_column = 1"})
      ASSERT_TRUE(u->executeQuery("INSERT INTO deleting VALUES (?1)", {Value(sql)}));
  }
  {
    // A 3.db3 with no 2.db3: numbered databases are merged in order, and one after a gap is not
    // applied, so firm 99 never arrives.
    auto u3 = updateDatabase(work.file("3.db3"));
    ASSERT_TRUE(u3->executeQuery("INSERT INTO db_branch VALUES (99, 'Из третьего', 1)"));
  }
  serveFile("city5.update12.zip", zip("city5.update12.zip", {{"1.db3", work.file("1.db3")}, {"3.db3", work.file("3.db3")}}));
  platform::LogCapture log;
  ASSERT_TRUE(download(rowOf(5)));
  EXPECT_EQ(requested(), (std::vector<std::string>{"update2.php?t=1", "city5.update12.zip"}));
  // The city was reopened: the current connection sees the merged rows.
  ASSERT_TRUE(gCityDB);
  EXPECT_EQ(currentFirm(10), "O'Reilly \"и\" ';DROP TABLE x;--");
  EXPECT_EQ(currentFirm(1), "Старая фирма");
  EXPECT_EQ(currentFirm(2), "");                 // the deleting row ran
  EXPECT_EQ(currentFirm(99), "");                // update 3 is never reached without 2
  // Found by name so that both the 64-bit id and its priority are read back.
  auto rows = gCityDB->resultsOfQueryArray("SELECT id_branch, priority FROM db_branch WHERE name = 'Большой'");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].asInt64(), 5000000000);
  rows = gCityDB->resultsOfQueryArray("SELECT priority FROM db_branch WHERE id_branch = 10");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0][0].isNull());
  rows = gCityDB->resultsOfQueryArray("SELECT x, y FROM HouseInfo WHERE id = 1");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].asDouble(), 0.1 + 0.2);
  EXPECT_EQ(rows[0][1].asDouble(), 1e-300);
  rows = gCityDB->resultsOfQueryArray("SELECT HouseData, StaticData FROM MapTiles WHERE zoom = 2");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0][0].isNull());  // an empty blob arrives as NULL
  ASSERT_EQ(rows[0][1].bytes().size(), 1024u);
  EXPECT_EQ(rows[0][1].bytes()[255], 255);
  EXPECT_EQ(gCityDB->getStringEntry("SELECT name FROM db_rub WHERE idr = 1"), "Кофейни");
  EXPECT_EQ(gCityDB->getStringEntry("SELECT name FROM dv_stops WHERE dv_stops MATCH 'ленина'"), "Площадь Ленина");
  rows = gCityDB->resultsOfQueryArray("SELECT ver, rev FROM version");
  ASSERT_EQ(rows.size(), 1u);  // exactly the update's row
  EXPECT_EQ(rows[0][0].asText(), "13");
  EXPECT_TRUE(log.contains("refused deleting statement"));
  EXPECT_FALSE(platform::fileExists(docs.file("evil.db3")));
  // No "update" file or folder is left in Documents once the merge ends.
  EXPECT_FALSE(platform::fileExists(docs.file("update")));
  EXPECT_EQ(docsFiles(), (std::vector<std::string>{"city5.db3", "config.dat"}));
  EXPECT_EQ(app->CurrentCity->version, "13");
  EXPECT_FALSE(app->CurrentCity->NeedUpate);
}

TEST_F(DownloadTest, CancelDuringTheDownloadLeavesNoFile) {
  ASSERT_TRUE(loadList(kList));
  // A 3 MiB body that is cut and stalled part-way, so the transfer is still open when the cancel
  // button is pressed.
  citykit::HttpReply slow = citykit::HttpReply::text(200, std::string(3 << 20, 'z'));
  slow.dropAfter = 100000;
  slow.stallSeconds = 5;
  serve("city5.zip", slow);
  controller()->DownloadCity(rowOf(5));
  // Waits until some bytes have arrived, so the partial archive exists before cancelling.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return controller()->CurrentDownload > 0; }, 10));
  EXPECT_TRUE(platform::fileExists(docs.file("city5.zip")));
  int reloads = screen.reloads;
  auto alerts = platform::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  // The progress alert offers only the cancel button, which is clicked next.
  EXPECT_EQ(alerts[0]->buttons(), std::vector<std::string>{"Отмена"});
  alerts[0]->clickButton(0);
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !downloadResults.empty(); }, 10));
  EXPECT_FALSE(downloadResults.back());
  // The city list is reloaded after the cancel.
  EXPECT_GT(screen.reloads, reloads);
  // The partial city5.zip is removed.
  EXPECT_TRUE(docsFiles().empty());
  EXPECT_FALSE(app->GetCityById(5)->version);
  EXPECT_FALSE(controller()->CityDownloader);
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
}

TEST_F(DownloadTest, ConnectionDroppedMidBodyShowsTheErrorAndLeavesNoFile) {
  ASSERT_TRUE(loadList(kList));
  // 1 MiB body dropped after 300000 bytes: a connection error, not a database error, and no
  // partial file may remain.
  citykit::HttpReply broken = citykit::HttpReply::text(200, std::string(1 << 20, 'z'));
  broken.dropAfter = 300000;
  serve("city5.zip", broken);
  EXPECT_FALSE(download(rowOf(5)));
  EXPECT_EQ(visibleAlertTexts(), std::vector<std::string>{CityController::kConnectionErrorText});
  EXPECT_TRUE(docsFiles().empty());
  EXPECT_FALSE(app->GetCityById(5)->version);
}

TEST_F(DownloadTest, AnErrorPageIsNeverInstalled) {
  installOldCity();
  // The update answers 404 (falls back to the full archive), the full archive 404 too.
  EXPECT_FALSE(download(rowOf(5)));
  EXPECT_EQ(requested(), (std::vector<std::string>{"update2.php?t=1", "city5.update12.zip", "city5.zip"}));
  EXPECT_EQ(visibleAlertTexts(), std::vector<std::string>{CityController::kDatabaseErrorText});
  EXPECT_EQ(docsFiles(), std::vector<std::string>{"city5.db3"});
  EXPECT_EQ(currentFirm(1), "Старая фирма");
  EXPECT_EQ(app->CurrentCity->version, "12");
}

TEST_F(DownloadTest, HostileArchiveWritesNothingOutsideAndInstallsNothing) {
  installOldCity();
  std::string evil = work.file("evil.zip");
  {
    // Entries that climb out with "..", name an absolute path in the work folder, or name
    // config.dat, next to a valid city file.
    ZipArchive z;
    ASSERT_TRUE(z.CreateZipFile2(evil));
    ASSERT_TRUE(z.addDataToZip("x", "../outside.db3"));
    ASSERT_TRUE(z.addDataToZip("x", work.file("absolute.db3")));
    ASSERT_TRUE(z.addDataToZip("x", "config.dat"));
    ASSERT_TRUE(z.addFileToZip(newCityFile(), "city5.db3"));
  }
  // The same archive answers both requests, so neither the update path nor the fallback can
  // install it.
  serveFile("city5.update12.zip", evil);
  serveFile("city5.zip", evil);
  // Refused as a whole even though it holds a valid city5.db3.
  EXPECT_FALSE(download(rowOf(5)));
  EXPECT_FALSE(platform::fileExists(docs.file("../outside.db3")));
  EXPECT_FALSE(platform::fileExists(work.file("absolute.db3")));
  EXPECT_EQ(docsFiles(), (std::vector<std::string>{"city5.db3"}));
  EXPECT_EQ(currentFirm(1), "Старая фирма");
  EXPECT_EQ(app->CurrentCity->version, "12");
  // The city still needs its update, since none was applied.
  EXPECT_TRUE(app->CurrentCity->NeedUpate);
}

TEST_F(DownloadTest, AFullArchiveInstallsItsDatabaseAndSkipsEverythingElse) {
  installOldCity();
  app->SaveConfig();
  auto config = platform::readFile(docs.file("config.dat"));
  std::string archive = work.file("extra.zip");
  {
    ZipArchive z;
    ASSERT_TRUE(z.CreateZipFile2(archive));
    ASSERT_TRUE(z.addDataToZip("Прочтите меня", "readme.txt"));
    // A directory entry, with mode 040755, among the entries to skip.
    ASSERT_TRUE(z.addDataToZip("", "docs/", 040755));
    ASSERT_TRUE(z.addDataToZip("junk", "__MACOSX/._city5.db3"));
    ASSERT_TRUE(z.addFileToZip(newCityFile(), "city5.db3"));
    // A config.dat entry in the archive must not replace the real configuration; the file still
    // changes, but only because the install records itself.
    ASSERT_TRUE(z.addDataToZip("<plist/>", "config.dat"));
    ASSERT_TRUE(z.CloseZipFile2());
  }
  // An empty 200 reply means no update, so the download goes on to the full archive.
  serve("city5.update12.zip", citykit::HttpReply{});
  serveFile("city5.zip", archive);
  platform::LogCapture log;
  ASSERT_TRUE(download(rowOf(5)));
  EXPECT_TRUE(log.contains("skipped entry \"readme.txt\""));
  EXPECT_TRUE(log.contains("skipped entry \"__MACOSX/._city5.db3\""));
  EXPECT_EQ(currentFirm(77), "Новая фирма");
  EXPECT_EQ(app->CurrentCity->version, "13");
  EXPECT_EQ(docsFiles(), (std::vector<std::string>{"city5.db3", "config.dat"}));
  EXPECT_NE(platform::readFile(docs.file("config.dat")), config) << "the configuration records the install";
}

// Every way an incremental archive can fail: the city file, its recorded version, its size and the
// configuration stay as they were, and the failure alert shows.
TEST_F(DownloadTest, AFailedUpdateLeavesTheCityItsVersionAndTheConfigurationAsTheyWere) {
  installOldCity();
  CityPtr city = app->GetCityById(5);
  // A marker size; a refused update must leave it, and the saved configuration, untouched.
  city->SizeDownloaded = 4242;
  app->SaveConfig();
  const std::string cityFile = docs.file("city5.db3");
  const auto config = platform::readFile(docs.file("config.dat"));
  const auto bytes = platform::readFile(cityFile);
  ASSERT_TRUE(config && bytes);

  std::string garbage = work.file("garbage");
  ASSERT_TRUE(platform::writeFileAtomic(garbage, std::string(3000, 'x')));
  std::string wrongVersion = work.file("wide.db3");
  {
    auto u = updateDatabase(wrongVersion);
    ASSERT_TRUE(u->executeQuery("INSERT INTO db_branch VALUES (10, 'Новая', 1)"));
    // The update's version table gets a third column, x, so its shape no longer matches.
    ASSERT_TRUE(u->executeSimpleQuery("DROP TABLE version; CREATE TABLE version (ver TEXT, rev INTEGER, x TEXT);"
                                      "INSERT INTO version VALUES ('13', 1, 'x');"));
  }
  std::string noVersion = work.file("noversion.db3");
  {
    auto u = updateDatabase(noVersion);
    ASSERT_TRUE(u->executeQuery("INSERT INTO db_branch VALUES (10, 'Новая', 1)"));
    // Also carries a deleting row, so a merge that ran before the missing version was noticed
    // would change the city file's bytes.
    ASSERT_TRUE(u->executeQuery("INSERT INTO deleting VALUES ('DELETE FROM db_branch WHERE id_branch = 2')"));
  }
  std::string otherRevision = work.file("rev2.db3");
  {
    auto u = updateDatabase(otherRevision);
    ASSERT_TRUE(u->executeQuery("INSERT INTO db_branch VALUES (10, 'Новая', 1)"));
    // Revision 2 against the city's revision 1, which cityDatabase writes.
    ASSERT_TRUE(u->executeQuery("INSERT INTO version VALUES ('13', 2)"));
  }
  std::string good = work.file("good.db3");
  {
    auto u = updateDatabase(good);
    ASSERT_TRUE(u->executeQuery("INSERT INTO db_branch VALUES (10, 'Новая', 1)"));
    ASSERT_TRUE(u->executeQuery("INSERT INTO version VALUES ('13', 1)"));
  }
  // Each case holds why the archive must be refused and its zip entries. "update.db3" carries no
  // number, so that case has no numbered database. In the last case a good 1.db3 merges before
  // 2.db3 fails, and even that first merge must not stay.
  struct Case {
    const char* why;
    std::vector<std::pair<std::string, std::string>> entries;
  } cases[] = {
      {"1.db3 is not a database", {{"1.db3", garbage}}},
      {"no numbered database", {{"readme.txt", garbage}, {"update.db3", good}}},
      {"the version table has a column too many", {{"1.db3", wrongVersion}}},
      {"the update brings no version", {{"1.db3", noVersion}}},
      {"the update is of another revision", {{"1.db3", otherRevision}}},
      {"the second database is not one", {{"1.db3", good}, {"2.db3", garbage}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The archive is rebuilt under the same name for each case, and alerts are cleared so only
    // this case's alert is compared.
    serveFile("city5.update12.zip", zip("update.zip", c.entries));
    platform::AlertView::resetAll();
    EXPECT_FALSE(download(rowOf(5)));
    EXPECT_EQ(visibleAlertTexts(), std::vector<std::string>{CityController::kDatabaseErrorText});
    EXPECT_EQ(platform::readFile(cityFile), bytes);
    EXPECT_EQ(platform::readFile(docs.file("config.dat")), config);
    EXPECT_EQ(city->version, "12");
    EXPECT_EQ(city->SizeDownloaded, 4242);
    EXPECT_EQ(docsFiles(), (std::vector<std::string>{"city5.db3", "config.dat"}));
    EXPECT_EQ(currentFirm(1), "Старая фирма");
    EXPECT_EQ(currentFirm(10), "");
  }
}

TEST_F(DownloadTest, CorruptArchiveLeavesTheOldCityWorking) {
  installOldCity();
  std::string good = zip("good.zip", {{"city5.db3", newCityFile()}});
  auto bytes = *platform::readFile(good);
  // XOR with 0x33 changes 64 bytes starting a third of the way into the archive.
  for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 64; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x33);
  ASSERT_TRUE(platform::writeFileAtomic(work.file("bad.zip"), bytes));
  // No update, so the corrupted full archive is fetched and must fail to install.
  serve("city5.update12.zip", citykit::HttpReply{});
  serveFile("city5.zip", work.file("bad.zip"));
  EXPECT_FALSE(download(rowOf(5)));
  EXPECT_EQ(visibleAlertTexts(), std::vector<std::string>{CityController::kDatabaseErrorText});
  EXPECT_EQ(currentFirm(1), "Старая фирма");
  EXPECT_EQ(app->CurrentCity->version, "12");
  EXPECT_EQ(docsFiles(), (std::vector<std::string>{"city5.db3"}));
  SQDB db;
  // Opened afresh from disk: the stored version is still 12.
  ASSERT_TRUE(db.open("city5"));
  EXPECT_EQ(db.getStringEntry("SELECT ver FROM version"), "12");
}

// A server that trickles an archive, a byte now and then, is never silent for the 15 s time-out;
// the floor on the rate gives it up (its window shortened here from the product's minute), whether
// it sends the update or the full archive the download goes on with when there is no update.
TEST_F(DownloadTest, AnArchiveTricklingBelowTheRateFloorIsGivenUpAndTheCityStaysAsItWas) {
  installOldCity();
  // The product's floor: 1024 bytes per second over a 60 s window.
  EXPECT_EQ(controller()->TransferFloor.bytesPerSecond, 1024);
  EXPECT_EQ(controller()->TransferFloor.window, 60);
  // A 0.5 s window makes the give-up come within the test's time.
  controller()->TransferFloor.window = 0.5;
  const std::string cityFile = docs.file("city5.db3");
  const auto bytes = platform::readFile(cityFile);
  ASSERT_TRUE(bytes);
  const auto filesBefore = docsFiles();
  citykit::HttpReply trickle = citykit::HttpReply::text(200, std::string(300000, 'z'));
  // 100 bytes per second, a tenth of the floor.
  trickle.bytesPerSecond = 100;
  for (const char* trickled : {"city5.update12.zip", "city5.zip"}) {
    SCOPED_TRACE(trickled);
    {
      // Both replies are cleared each pass. In the second pass the update request gets the
      // fixture's 404 and the download goes on to the trickled full archive.
      std::lock_guard<std::mutex> lock(mutex);
      replies.erase("city5.update12.zip");
      replies.erase("city5.zip");
    }
    serve(trickled, trickle);
    platform::AlertView::resetAll();
    alertTexts.clear();
    // Ten seconds at most; the shortened window must end it well before.
    EXPECT_FALSE(download(rowOf(5), 10));
    // The trickled request is the last one made: after a transfer is given up for slowness, the
    // download ends there without falling back to the full archive.
    EXPECT_EQ(requested().back(), trickled);
    EXPECT_EQ(visibleAlertTexts(), std::vector<std::string>{CityController::kConnectionErrorText});
    EXPECT_FALSE(controller()->CityDownloader);
    EXPECT_EQ(platform::readFile(cityFile), bytes);
    EXPECT_EQ(docsFiles(), filesBefore);
    EXPECT_EQ(app->CurrentCity->version, "12");
    EXPECT_EQ(currentFirm(1), "Старая фирма");
  }
}

}  // namespace
