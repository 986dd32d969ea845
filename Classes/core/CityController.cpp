// CityController's city list and download flow: the list request, the archive download, its alerts and progress.
// What happens once an archive is on disk (install, update merge, file checks) is in CityController*.cpp.

#include "core/CityController.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "application/Application.h"
#include "application/Globals.h"
#include "core/CityControllerInternal.h"
#include "core/SQDB.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/ServiceAddresses.h"

using citycontroller::documents;
using citycontroller::trimmed;
using platform::Log;

const char* const CityController::kListFailedText =
    "Не удалось загрузить список городов. Проверьте ваше подключение к интернету";
const char* const CityController::kEmptyListHint = "Нажмите, чтобы загрузить список городов снова";
const char* const CityController::kConnectionErrorText = "Ошибка соединения. Попробуйте позднее";
const char* const CityController::kDatabaseErrorText = "Не удалось загрузить базу данных. Попробуйте позднее";
const char* const CityController::kInstallingText = "Установка данных.\nПодождите...";
const char* const CityController::kDeviceFullText =
    "На устройстве недостаточно свободного места. Освободите место и попробуйте снова";

namespace {
const char* const kTitle = "VelKor";
const char* const kOkButton = "ОК";  // Cyrillic letters
const char* const kCancelButton = "Отмена";
const char* const kBasePath = "/upload/iphone/";
const char* const kListName = "update2.php?t=1";
constexpr double kArchiveTimeout = 15;

// Empty pieces are kept: "a||b" gives "a", "" and "b", and an empty input gives one empty piece.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  size_t pos = 0;
  for (;;) {
    size_t e = s.find(sep, pos);
    out.push_back(s.substr(pos, e == std::string_view::npos ? std::string_view::npos : e - pos));
    if (e == std::string_view::npos) return out;
    pos = e + 1;
  }
}

// A whole decimal number within [lo, hi], nothing else.
std::optional<int> wholeNumber(std::string_view s, int lo, int hi) {
  // At most nine digits keeps the value below 10^9, so the int never overflows.
  if (s.empty() || s.size() > 9) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

}  // namespace

CityController::CityController() : TablesArray(MergedTables()) {}

CityController::~CityController() {
  // Timer, connections and alert are stopped before the members go.
  if (unpackTimer_) unpackTimer_->invalidate();
  if (CityDownloader) CityDownloader->cancel();
  if (CityListLoader) CityListLoader->cancel();
  if (DownloadAlert) {
    // The alert loses its delegate before it is dismissed, so that dismissal does not call back
    // into this object.
    DownloadAlert->setDelegate(nullptr);
    DownloadAlert->dismissWithClickedButtonIndex(0, false);
  }
  if (FileWriter) {
    std::fclose(FileWriter);
    FileWriter = nullptr;
  }
  // A partial archive does not survive.
  if (FilePath && CurrentDownload > 0) platform::removeFile(*FilePath);
}

// This is null before the application object exists, and every caller checks for that.
std::vector<CityPtr>* CityController::cities() const { return gApp ? &gApp->CityArray : nullptr; }

std::string CityController::ServerURL(const std::string& name) {
  // Trailing slashes are stripped so that the slash kBasePath starts with is not doubled.
  std::string base = platform::serviceAddresses().updateServer;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + kBasePath + name;
}

bool CityController::IsSafeName(std::string_view name) {
  // A leading dot rules out ".", ".." and hidden names. Since no '/' is allowed either, a name
  // joined to a folder stays inside it.
  if (name.empty() || name.size() > 64 || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  });
}

std::vector<CityController::ListRecord> CityController::ParseCityList(std::string_view text) {
  std::vector<ListRecord> out;
  // Records are split on '!' and fields on '|'. Field 0 is the id and field 4 the zone, fields 2
  // and 3 must pass IsSafeName, field 1 must not be empty, and any fields past the fifth are
  // ignored.
  for (std::string_view record : split(text, '!')) {
    record = trimmed(record);
    if (record.empty()) continue;
    auto f = split(record, '|');
    // At most 200 bytes of a skipped record reach the log.
    std::string shown(record.substr(0, 200));
    if (f.size() < 5) {
      Log("city list: record with %zu fields skipped: %s", f.size(), shown.c_str());
      continue;
    }
    auto id = wholeNumber(f[0], 1, 999999999);
    if (!id || !IsSafeName(f[2]) || !IsSafeName(f[3]) || f[1].empty()) {
      Log("city list: record with a bad field skipped: %s", shown.c_str());
      continue;
    }
    // A zone that is none only costs the city its GPS position, never its place in the list.
    std::string zone = City::UsableGpsZone(f[4], "city list: city " + std::to_string(*id));
    out.push_back(ListRecord{*id, std::string(f[1]), std::string(f[2]), std::string(f[3]), std::move(zone)});
  }
  return out;
}

void CityController::MergeCityList(std::vector<CityPtr>& cities, const std::vector<ListRecord>& records) {
  // By id, the first city of each id, as GetCityById finds it.
  std::unordered_map<int, CityPtr> byId;
  byId.reserve(cities.size() + records.size());
  // emplace keeps the first city of a repeated id, so later duplicates in the list are left
  // unchanged.
  for (const auto& city : cities)
    if (city) byId.emplace(city->idnum, city);
  for (const auto& r : records) {
    // operator[] adds an empty pointer for an id not seen before; it is filled in and appended. If
    // records repeat an id, the same city is updated again and the last record wins.
    CityPtr& city = byId[r.id];
    if (!city) {
      city = std::make_shared<City>();
      city->idnum = r.id;
      cities.push_back(city);
    }
    city->NewVersion = r.NewVersion;
    city->Name = r.Name;
    city->DBName = r.DBName;
    city->GpsZone = r.GpsZone;
  }
}

std::string CityController::ProgressMessage(const std::string& cityName, int64_t current, int64_t total) {
  // Sizes are shown in units of 1048576 bytes with one decimal: 3670016 of 10485760 bytes reads
  // "3.5 / 10.0".
  float cur = static_cast<float>(current) / 1048576.0f;
  float tot = static_cast<float>(total) / 1048576.0f;
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, "%.1f / %.1f Мбайт", static_cast<double>(cur), static_cast<double>(tot));
  return "Загрузка данных города " + cityName + "\n\n" + numbers;
}

void CityController::showAlert(const char* message) {
  platform::AlertView::create(kTitle, message, nullptr, {kOkButton})->show();
}

// ---- the city list ----

void CityController::LoadList() {
  ListFailed = false;
  Data.clear();
  // A list request still running is cancelled before the new one replaces it.
  if (CityListLoader) CityListLoader->cancel();
  platform::URLRequest request = platform::URLRequest::get(ServerURL(kListName));
  request.setRateFloor(TransferFloor);
  CityListLoader = platform::URLConnection::start(std::move(request), this);
  auto* list = cities();
  // Without a list or a chosen city there is nothing to return to, so the back button stays hidden
  // until listFinished shows it again.
  if ((!list || list->empty() || !gApp->ChosenCity()) && Screen) Screen->setBackButtonHidden(true);
}

bool CityController::RetryEmptyList() {
  // A retry happens only when the hint would show: the last list failed, no request is running and
  // there are no cities.
  if (EmptyListHint().empty()) return false;
  platform::setNetworkActivityIndicatorVisible(true);
  LoadList();
  if (Screen) {
    // As when the screen came up: no touches until the answer, and the hint gives way.
    Screen->setCityTableUserInteractionEnabled(false);
    Screen->reloadCityTable();
  }
  return true;
}

std::string CityController::EmptyListHint() const {
  const auto* list = cities();
  if (!ListFailed || CityListLoader || (list && !list->empty())) return {};
  return kEmptyListHint;
}

void CityController::listFinished() {
  // The loader is cleared first, so EmptyListHint and any callback below see no request running.
  CityListLoader.reset();
  if (Screen && gApp && gApp->ChosenCity()) Screen->setBackButtonHidden(false);
  auto records = ParseCityList(Data);
  // AcceptList, when set, can refuse the whole list; a refused list changes no city and saves
  // nothing.
  const bool accepted = !AcceptList || AcceptList(records);
  auto* list = accepted ? cities() : nullptr;
  if (list) {
    MergeCityList(*list, records);
    // The list may name a city whose first install was stopped before config.dat knew of it.
    if (!CityDownloader && !FilePath && !Unpacking && !unpackTimer_) RemoveLeftovers(platform::documentsPath(), *list);
    for (const auto& city : *list)
      if (city) ValidateCity(*city, platform::documentsPath());
    gApp->SaveConfig();
  }
  if (Screen) Screen->reloadCityTable();
  std::string().swap(Data);  // dropped, not only emptied: a list may have been megabytes
  platform::setNetworkActivityIndicatorVisible(false);
  if (Screen) Screen->setCityTableUserInteractionEnabled(true);
  if (ListFinished) ListFinished(accepted);
}

void CityController::listFailed() {
  CityListLoader.reset();
  ListFailed = true;
  auto* list = cities();
  if (list && !list->empty()) {
    if (Screen) Screen->setBackButtonHidden(false);
  } else {
    showAlert(kListFailedText);
  }
  std::string().swap(Data);  // dropped, not only emptied: a list may have been megabytes
  platform::setNetworkActivityIndicatorVisible(false);
  if (Screen) {
    Screen->reloadCityTable();  // an empty list now says how to ask again
    Screen->setCityTableUserInteractionEnabled(true);
  }
  if (ListFinished) ListFinished(false);
}

// ---- downloads ----

void CityController::DownloadCity(int row) {
  auto* list = cities();
  if (!list || row < 0 || static_cast<size_t>(row) >= list->size()) return;
  // Only one download or install runs at a time: a running connection, an unpack or a pending
  // unpack timer each refuses a new one.
  if (CityDownloader || Unpacking || unpackTimer_) {
    Log("a city download is already running");
    return;
  }
  DownloadingCity = (*list)[static_cast<size_t>(row)];
  StartDownloadRequest(true);
}

void CityController::StartDownloadRequest(bool tryUpdate) {
  InstalledArchive.clear();
  CityBeingWritten = false;
  if (!DownloadingCity) return;
  const City& city = *DownloadingCity;
  // The name is joined to both the Documents path and the server path, so an unusable name stops
  // here, before any file or request.
  if (!IsSafeName(city.DBName)) {
    Log("city %d: its database name is not usable", city.idnum);
    showAlert(kDatabaseErrorText);
    downloadFailedBeforeAlert();
    return;
  }
  std::string dbFile = documents(city.DBName + ".db3");
  IsDownloadingUpdate = false;
  std::string name = city.DBName + ".zip";
  // When an installed database exists, the archive requested is the update from its version,
  // DBName.update<ver>.zip. A missing or unsafe version keeps the full archive.
  if (tryUpdate && platform::fileExists(dbFile)) {
    std::string ver;
    bool found = false;
    {
      SQDB db;
      if (db.openPath(dbFile)) ver = db.getStringEntry("SELECT ver FROM version", {}, &found);
    }
    if (found && IsSafeName(ver)) {
      name = city.DBName + ".update" + ver + ".zip";
      IsDownloadingUpdate = true;
    }
  }
  // Nothing else is being installed now: what an earlier install left goes first.
  if (auto* list = cities()) RemoveLeftovers(platform::documentsPath(), *list);
  // The archive is kept under its server name while it downloads.
  FilePath = documents(name);
  platform::removeFile(*FilePath);
  FileWriter = std::fopen(FilePath->c_str(), "wb");
  if (!FileWriter) {
    Log("cannot write %s: %s", FilePath->c_str(), std::strerror(errno));
    // Out-of-space and over-quota errors get the device-full text; any other error gets the
    // database text.
    showAlert(errno == ENOSPC || errno == EDQUOT ? kDeviceFullText : kDatabaseErrorText);
    downloadFailedBeforeAlert();
    return;
  }
  startDownloadingURL(name);
}

void CityController::startDownloadingURL(const std::string& name) {
  // Unlike the list request, the archive request carries an explicit 15-second timeout.
  platform::URLRequest request = platform::URLRequest::get(ServerURL(name), kArchiveTimeout);
  request.setRateFloor(TransferFloor);
  CityDownloader = platform::URLConnection::start(std::move(request), this);
}

void CityController::UpdateAlertMessage() {
  if (!DownloadAlert) return;
  if (Unpacking) DownloadAlert->setMessage(kInstallingText);
  else DownloadAlert->setMessage(ProgressMessage(DownloadingCity ? DownloadingCity->Name : "", CurrentDownload, TotalDownload));
}

void CityController::connectionDidReceiveResponse(platform::URLConnection& connection,
                                                  const platform::URLResponse& response) {
  // Only a status in the 2xx range counts as success.
  bool success = response.statusCode >= 200 && response.statusCode < 300;
  if (&connection == CityListLoader.get()) {
    if (!success) {
      Log("city list: the server answered %ld", response.statusCode);
      connection.cancel();
      listFailed();
    } else if (response.expectedContentLength > static_cast<int64_t>(kMaxListBytes)) {
      Log("city list: the server announces %lld bytes, more than a city list can be",
          static_cast<long long>(response.expectedContentLength));
      connection.cancel();
      listFailed();
    }
    return;
  }
  // Answers from a connection that is neither current request are ignored, such as one already
  // replaced or cancelled.
  if (&connection != CityDownloader.get()) return;
  TotalDownload = response.expectedContentLength;
  // When roomForDownload refuses, it has already ended the download and reported it, so nothing
  // more is done here.
  if (TotalDownload > 0 && success && !roomForDownload()) return;
  if (TotalDownload > 0 && success) {
    DownloadAlert = platform::AlertView::create(kTitle, "", this, {kCancelButton});
    UpdateAlertMessage();
    DownloadAlert->show();
    return;
  }
  // No length announced, or an error page: nothing of this answer is kept.
  if (!success) Log("city download: the server answered %ld", response.statusCode);
  bool wasUpdate = IsDownloadingUpdate;
  resetDownload();
  // A missing update archive is not treated as an error: the full archive is requested instead,
  // into a fresh file.
  if (wasUpdate) {
    Log("update unavalible!");
    StartDownloadRequest(false);
  } else {
    showAlert(kDatabaseErrorText);
    DownloadingCity.reset();
    if (Screen) Screen->reloadCityTable();
    if (DownloadFinished) DownloadFinished(false);
  }
}

// Refuses (and ends) a download whose announced size is beyond any city or beyond the room left in
// the Documents folder: an update needs room for the archive and for the copy the merge writes.
bool CityController::roomForDownload() {
  const char* refusal = nullptr;
  if (TotalDownload > kMaxArchiveSize) {
    Log("city download: %lld bytes announced, more than any city has", static_cast<long long>(TotalDownload));
    refusal = kDatabaseErrorText;
  } else {
    // An update needs room for twice its announced size: a 50000000-byte update needs 100000000
    // bytes free.
    int64_t needed = TotalDownload * (IsDownloadingUpdate ? 2 : 1);
    struct statvfs fs;
    // If statvfs fails, the free-space check is skipped and the download goes ahead.
    if (::statvfs(platform::documentsPath().c_str(), &fs) == 0) {
      // f_bavail counts the blocks free to unprivileged users and f_frsize gives their size, so
      // the product is in bytes.
      int64_t available = static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
      if (available < needed) {
        Log("city download: %lld bytes needed, %lld free", static_cast<long long>(needed),
            static_cast<long long>(available));
        refusal = kDeviceFullText;
      }
    }
  }
  if (!refusal) return true;
  resetDownload();
  showAlert(refusal);
  DownloadingCity.reset();
  if (Screen) Screen->reloadCityTable();
  if (DownloadFinished) DownloadFinished(false);
  return false;
}

void CityController::connectionDidReceiveData(platform::URLConnection& connection, const uint8_t* data, size_t length) {
  if (&connection == CityListLoader.get()) {
    // Said or not in advance, a list past the cap is not kept growing in memory.
    if (length > kMaxListBytes - Data.size()) {
      Log("city list: more than %zu bytes, more than a city list can be", kMaxListBytes);
      connection.cancel();
      listFailed();
      return;
    }
    Data.append(reinterpret_cast<const char*>(data), length);
    return;
  }
  if (&connection != CityDownloader.get() || !FileWriter) return;
  // Progress counts the bytes received, even when writing them below fails.
  CurrentDownload += static_cast<int64_t>(length);
  UpdateAlertMessage();
  size_t written = std::fwrite(data, 1, length, FileWriter);
  if (written < length) {
    Log("cannot write %s: %s; the download is discarded", FilePath ? FilePath->c_str() : "", std::strerror(errno));
    diskFull_ = true;
    Unpack();
  }
}

void CityController::connectionDidFinishLoading(platform::URLConnection& connection) {
  if (&connection == CityListLoader.get()) {
    listFinished();
    return;
  }
  if (&connection != CityDownloader.get()) return;
  // The downloader is cleared before Unpack, so the guards in DownloadCity and elsewhere see no
  // connection running.
  CityDownloader.reset();
  Unpack();
}

void CityController::connectionDidFailWithError(platform::URLConnection& connection, const platform::URLError& error) {
  if (&connection == CityListLoader.get()) {
    Log("city list: %s", error.message.c_str());
    listFailed();
    return;
  }
  if (&connection != CityDownloader.get()) return;
  Log("city download: %s", error.message.c_str());
  CityDownloader.reset();
  // With the progress alert up, its dismissal callback ends the download; before the alert exists,
  // the failure is cleaned up directly. In both cases a connection-error alert follows.
  if (DownloadAlert) {
    // The alert's dismissal leads to Unpack, which discards the partial file.
    DownloadAlert->dismissWithClickedButtonIndex(0, true);
  } else {
    downloadFailedBeforeAlert();
  }
  showAlert(kConnectionErrorText);
}

void CityController::downloadFailedBeforeAlert() {
  // This is the failure path used before any progress alert exists: the download is reset, the
  // city forgotten, the table refreshed and failure reported.
  resetDownload();
  DownloadingCity.reset();
  if (Screen) Screen->reloadCityTable();
  if (DownloadFinished) DownloadFinished(false);
}

void CityController::alertViewDidDismissWithButtonIndex(platform::AlertView& alert, int) {
  // Only the progress alert that is still ours counts; the reset's own dismissal arrives later.
  if (&alert != DownloadAlert.get() || !FilePath) return;
  DownloadAlert.reset();
  Unpack();
}

// Closes and deletes the file and forgets the download, at once.
void CityController::resetDownload() {
  if (CityDownloader) CityDownloader->cancel();
  CityDownloader.reset();
  if (FileWriter) {
    std::fclose(FileWriter);
    FileWriter = nullptr;
  }
  if (FilePath) platform::removeFile(*FilePath);
  if (DownloadAlert) {
    DownloadAlert->setDelegate(nullptr);
    // The delegate is removed first, so this dismissal does not come back through
    // alertViewDidDismissWithButtonIndex.
    DownloadAlert->dismissWithClickedButtonIndex(0, true);
    DownloadAlert.reset();
  }
  FilePath.reset();
  TotalDownload = CurrentDownload = 0;
  // Unpacking is cleared as well, so DownloadCity will accept a new download afterwards.
  Unpacking = false;
}

void CityController::didSelectCityCell(const std::shared_ptr<CityCell>& cell, int row) {
  // Only cells that show a version text can be chosen.
  if (!cell || !cell->hasVersionText()) return;
  auto* list = cities();
  if (!list || row < 0 || static_cast<size_t>(row) >= list->size()) return;
  // The city is held by a shared pointer, so the callback keeps it even if the list changes; the
  // cell is held weakly and may be gone by the time the callback runs.
  const CityPtr city = (*list)[static_cast<size_t>(row)];
  // The choice is the person's ask for the city: a file another process holds is waited for once.
  gApp->WaitForCityFile(city, [this, city, chosen = std::weak_ptr<CityCell>(cell)](bool free) {
    if (!free) {
      // Nothing was chosen: the selector stays as it was, the previous city with it.
      Application::TellCityBeingWritten();
      return;
    }
    // Only the checkmark moves: the earlier cell's is hidden and the chosen cell's is shown, each
    // only if that cell still exists.
    if (auto prev = PrevSelectedCell.lock()) prev->setCheckMarkHidden(true);
    if (auto cell = chosen.lock()) cell->setCheckMarkHidden(false);
    PrevSelectedCell = chosen;
    gApp->DefaultZoom = -1;
    gApp->DefaultPositionX = gApp->DefaultPositionY = -1.0f;
    gApp->SetCity(city);
    if (Screen) Screen->leaveCitySelector();
  });
}
