// CityController's install: the downloaded archive closed and checked, and a full city put in place. Apart from
// the download flow because it starts only once the archive is whole on disk, with no connection left.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "application/Application.h"
#include "application/Globals.h"
#include "core/CityController.h"
#include "core/CityControllerInternal.h"
#include "core/SQDB.h"
#include "core/SQLiteExtensions.h"
#include "core/SearchIndexes.h"
#include "core/ZipArchive.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"

using citycontroller::documents;
using citycontroller::kInstallFolder;
using citycontroller::unzipInto;
using platform::Log;

namespace {
constexpr double kUnpackDelay = 0.01;

// Takes the exclusive lock of the city file at `path`, when there is one, with a reader's wait for a
// writer (which also plays back the journal of a writer that was killed). SQLITE_BUSY when another
// process still held the file when the wait ended; any other failure (a file that is no database)
// means that no process is writing it through SQLite either.
int lockForReplacement(SQDB& db, const std::string& path) {
  if (!platform::fileExists(path)) return SQLITE_OK;
  if (!db.openPath(path)) return SQLITE_CANTOPEN;
  sqlite3_busy_timeout(db.db(), velkor::writerWaitMs());
  return sqlite3_exec(db.db(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
}

}  // namespace

bool citycontroller::unzipInto(const std::string& archive, const std::string& folder,
                               std::function<bool(const std::string& name)> accept, bool* noSpace) {
  ZipArchive zip;
  zip.acceptEntry = std::move(accept);
  bool ok = false;
  if (zip.UnzipOpenFile(archive)) {
    ok = zip.UnzipFileTo(folder, true);
    zip.UnzipCloseFile();
  } else {
    Log("%s is not a readable archive", archive.c_str());
  }
  if (zip.noSpace()) *noSpace = true;
  return ok;
}

void CityController::Unpack() {
  if (Unpacking || unpackTimer_) return;  // once per download
  Unpacking = true;
  if (CityDownloader) CityDownloader->cancel();
  CityDownloader.reset();
  bool written = true;
  if (FileWriter) {
    // A full disk may show only when the buffered rest goes out.
    if (std::fflush(FileWriter) != 0) written = false;
    if (std::fclose(FileWriter) != 0) written = false;
    if (!written) {
      Log("cannot write %s: %s", FilePath ? FilePath->c_str() : "", std::strerror(errno));
      diskFull_ = true;
    }
    FileWriter = nullptr;
  }
  if (written && CurrentDownload == TotalDownload && CurrentDownload != 0) {
    UpdateAlertMessage();
  } else {
    if (FilePath) platform::removeFile(*FilePath);
    Unpacking = false;
  }
  // A moment for the alert to show its new text before the work blocks the loop.
  unpackTimer_ = platform::RunLoop::main().scheduleTimer(kUnpackDelay, false, [this] {
    unpackTimer_.reset();
    DoUnpack();
  });
}

void CityController::DoUnpack() {
  // The file an install replaces or merges into may be held by another process: it is waited for on
  // the loop, as a person's choice of a city is, so that the screens keep drawing meanwhile and the
  // install's own lock is then had at once.
  if (Unpacking && DownloadingCity && gApp && !gApp->WaitingForCity()) {
    gApp->WaitForCityFile(DownloadingCity, [this](bool free) { finishUnpack(free); });
    return;
  }
  finishUnpack(true);
}

void CityController::finishUnpack(bool cityFileFree) {
  bool installed = false;
  if (Unpacking && !cityFileFree) {
    // The wait said so in the log; the archive is not unpacked over the held file.
    CityBeingWritten = true;
    if (FilePath) platform::removeFile(*FilePath);
  }
  if (Unpacking) {
    if (cityFileFree) installed = install();
    // An update that arrived whole but cannot go in would fail the same way on every try while the
    // server offers it: the city is brought up to date by its full archive instead, as when no
    // update is offered. A full disk is the exception: the full archive needs room too.
    // Nor does a city file that another process was writing get the full archive over it.
    if (!installed && IsDownloadingUpdate && !diskFull_ && !CityBeingWritten && DownloadingCity) {
      Log("city %d: the update did not install; the full archive is downloaded instead", DownloadingCity->idnum);
      resetDownload();
      StartDownloadRequest(false);
      return;
    }
    if (CityBeingWritten) Application::TellCityBeingWritten();
    else if (!installed && !diskFull_) showAlert(kDatabaseErrorText);
  }
  if (diskFull_) showAlert(kDeviceFullText);
  diskFull_ = false;
  if (DownloadAlert) {
    // Its dismissal needs no answer any more (and this object may be gone when it would arrive).
    DownloadAlert->setDelegate(nullptr);
    DownloadAlert->dismissWithClickedButtonIndex(0, true);
    DownloadAlert.reset();
  }
  FilePath.reset();
  DownloadingCity.reset();
  TotalDownload = CurrentDownload = 0;
  CityDownloader.reset();
  Unpacking = false;
  if (Screen) Screen->reloadCityTable();
  if (DownloadFinished) DownloadFinished(installed);
}

bool CityController::install() {
  if (!FilePath || !DownloadingCity) return false;
  std::string archive = *FilePath;
  std::string ver;
  bool ok = IsDownloadingUpdate ? installUpdate(archive, &ver) : installFull(archive, &ver);
  platform::removeFile(archive);
  if (!ok) {
    Log("city %d: the archive could not be installed; the city stays as it was", DownloadingCity->idnum);
    return false;
  }
  // The search indexes are the application's own: made once on a new copy, kept through its updates.
  if (!IsDownloadingUpdate) SearchIndexes::ensureFile(documents(DownloadingCity->DBName + ".db3"));
  // The version is the one the file now holds, which is what the next start will read from it.
  DownloadingCity->version = ver;
  DownloadingCity->NeedUpate = DownloadingCity->OffersOtherVersion(ver);
  DownloadingCity->SizeDownloaded = static_cast<int>(std::min<int64_t>(CurrentDownload, INT32_MAX));
  InstalledArchive = std::filesystem::path(archive).filename().string();
  // The current city is opened again so that it shows the new data.
  // So is the chosen city still waiting for its file: the install has just had it.
  const CityPtr chosen = gApp ? gApp->ChosenCity() : nullptr;
  if (chosen && chosen->idnum == DownloadingCity->idnum) gApp->SetCity(DownloadingCity);
  if (gApp) gApp->SaveConfig();
  return true;
}

bool CityController::installFull(const std::string& archive, std::string* ver) {
  const std::string fileName = DownloadingCity->DBName + ".db3";
  const std::string staging = documents(kInstallFolder);
  platform::removeTree(staging);
  if (!platform::makeDirectories(staging)) return false;
  // Whatever else the archive brings (a read-me, folders of the packing tool) is not ours to keep.
  bool ok = unzipInto(
      archive, staging, [&](const std::string& name) { return name == fileName; }, &diskFull_);
  std::string staged = platform::joinPath(staging, fileName);
  if (ok && !platform::fileExists(staged)) {
    Log("the archive holds no %s", fileName.c_str());
    ok = false;
  }
  if (ok) {
    // Only a city file that answers with its version replaces the installed one.
    ok = CheckCityFile(staged, ver) == CityFileState::Usable;
    if (!ok) Log("the downloaded %s is not a usable city database", fileName.c_str());
  }
  if (ok) {
    // A process writing the installed file would be told its commit succeeded while the commit went
    // into the file the rename let go of: the file is replaced only while this process holds its
    // exclusive lock, across the rename.
    const std::string target = documents(fileName);
    SQDB current;
    if ((lockForReplacement(current, target) & 0xff) == SQLITE_BUSY) {
      CityBeingWritten = true;
      Log("%s", velkor::beingWrittenText(target).c_str());
      ok = false;
    } else {
      // Under the lock no journal beside the file is anyone's, and it must never be played into the new file.
      platform::removeFile(target + "-journal");
      ok = std::rename(staged.c_str(), target.c_str()) == 0;
    }
  }  // the lock goes with the connection, from the file the rename let go of
  platform::removeTree(staging);
  return ok;
}
