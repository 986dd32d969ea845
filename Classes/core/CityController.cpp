#include "core/CityController.h"

#include <strings.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>
#include <unordered_map>

#include "application/Application.h"
#include "application/Globals.h"
#include "core/SQDB.h"
#include "core/SearchIndexes.h"
#include "core/ZipArchive.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/ServiceAddresses.h"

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
const char* const kUpdateFolder = "update";
const char* const kInstallFolder = "install";
constexpr double kArchiveTimeout = 15;
constexpr double kUnpackDelay = 0.01;

std::string documents(std::string_view name) { return platform::joinPath(platform::documentsPath(), name); }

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

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// A whole decimal number within [lo, hi], nothing else.
std::optional<int> wholeNumber(std::string_view s, int lo, int hi) {
  if (s.empty() || s.size() > 9) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

std::string quoted(const std::string& identifier) {
  std::string q = "\"";
  for (char c : identifier) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

// A storage error that leaves the update unable to go on (as opposed to a statement that is wrong).
bool storageError(int code) {
  switch (code & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_NOMEM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PERM:
    case SQLITE_ABORT:
      return true;
    default:
      return false;
  }
}

// ---- the check of the deleting statements ----

struct AuthContext {
  const std::set<std::string, std::less<>>* tables = nullptr;
  bool sawWrite = false;
  std::string refused;
};

bool harmlessFunction(const char* name) {
  static const char* const kAllowed[] = {"abs",    "coalesce", "ifnull", "instr",  "length", "like",  "glob",
                                         "lower",  "upper",    "ltrim",  "rtrim",  "trim",   "max",   "min",
                                         "nullif", "replace",  "round",  "substr", "substring", "typeof"};
  for (const char* a : kAllowed)
    if (strcasecmp(a, name) == 0) return true;
  return false;
}

int authorize(void* user, int action, const char* a, const char* b, const char* dbName, const char*) {
  auto* ctx = static_cast<AuthContext*>(user);
  auto known = [&](const char* t) { return t && ctx->tables->count(std::string_view(t)) > 0; };
  bool mainDb = !dbName || std::strcmp(dbName, "main") == 0;
  switch (action) {
    case SQLITE_DELETE:
      if (known(a) && mainDb) {
        ctx->sawWrite = true;
        return SQLITE_OK;
      }
      break;
    case SQLITE_UPDATE:
      if (known(a) && mainDb) {
        ctx->sawWrite = true;
        return SQLITE_OK;
      }
      break;
    case SQLITE_READ:
      if (known(a) && mainDb) return SQLITE_OK;
      break;
    case SQLITE_SELECT: return SQLITE_OK;
    case SQLITE_FUNCTION:
      if (b && harmlessFunction(b)) return SQLITE_OK;
      break;
    default: break;
  }
  if (ctx->refused.empty()) ctx->refused = "action " + std::to_string(action) + (a ? std::string(" on ") + a : "") + (b ? std::string(" ") + b : "");
  return SQLITE_DENY;
}

bool startsWithWord(std::string_view sql, const char* word) {
  size_t n = std::strlen(word);
  return sql.size() > n && strncasecmp(sql.data(), word, n) == 0 && std::isspace(static_cast<unsigned char>(sql[n]));
}

// Prepares one deleting statement under the check. Null (and logged) when it is refused.
sqlite3_stmt* prepareDeleting(sqlite3* db, const std::string& sql, const std::set<std::string, std::less<>>& tables) {
  std::string_view text = trimmed(sql);
  if (!startsWithWord(text, "DELETE") && !startsWithWord(text, "UPDATE")) {
    Log("update: refused deleting statement (not a DELETE or UPDATE): %s", sql.c_str());
    return nullptr;
  }
  AuthContext ctx;
  ctx.tables = &tables;
  sqlite3_set_authorizer(db, authorize, &ctx);
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db, text.data(), static_cast<int>(text.size()), &stmt, &tail);
  // Off again before stepping: the full-text tables prepare their own statements while they run.
  sqlite3_set_authorizer(db, nullptr, nullptr);
  if (rc != SQLITE_OK || !stmt) {
    Log("update: refused deleting statement: %s (%s%s%s)", sql.c_str(), sqlite3_errmsg(db),
        ctx.refused.empty() ? "" : ", ", ctx.refused.c_str());
    sqlite3_finalize(stmt);
    return nullptr;
  }
  std::string_view rest = tail ? trimmed(std::string_view(tail, text.data() + text.size() - tail)) : std::string_view();
  while (!rest.empty() && rest.front() == ';') rest = trimmed(rest.substr(1));
  if (!rest.empty() || !ctx.sawWrite) {
    Log("update: refused deleting statement (%s): %s", rest.empty() ? "writes nothing" : "more than one statement",
        sql.c_str());
    sqlite3_finalize(stmt);
    return nullptr;
  }
  return stmt;
}

bool tableExists(sqlite3* db, const std::string& table) {
  sqlite3_stmt* stmt = nullptr;
  bool found = false;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", -1, &stmt, nullptr) ==
      SQLITE_OK) {
    sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    found = sqlite3_step(stmt) == SQLITE_ROW;
  }
  sqlite3_finalize(stmt);
  return found;
}

bool exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
  Log("error at %s", sql);
  if (err) {
    Log("%s", err);
    sqlite3_free(err);
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

CityController::CityFileState CityController::CheckCityDatabase(sqlite3* db, std::string* ver) {
  if (!db) return CityFileState::Unreadable;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT ver, rev FROM version", -1, &stmt, nullptr) != SQLITE_OK) {
    int code = sqlite3_errcode(db);
    sqlite3_finalize(stmt);
    if (code != SQLITE_ERROR) return CityFileState::Unreadable;
    // A plain error: the file answered with a schema that has no such table or column, unless the
    // schema itself could not be read.
    sqlite3_stmt* probe = nullptr;
    bool answered = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr) == SQLITE_OK &&
                    sqlite3_step(probe) == SQLITE_ROW;
    sqlite3_finalize(probe);
    return answered ? CityFileState::Unusable : CityFileState::Unreadable;
  }
  CityFileState state;
  switch (sqlite3_step(stmt)) {
    case SQLITE_ROW:
      if (sqlite3_column_type(stmt, 0) == SQLITE_NULL || sqlite3_column_type(stmt, 1) == SQLITE_NULL ||
          sqlite3_column_int64(stmt, 1) != 1) {
        state = CityFileState::Unusable;
      } else {
        state = CityFileState::Usable;
        if (ver) *ver = SQColumn(stmt, 0).asText();
      }
      break;
    case SQLITE_DONE: state = CityFileState::Unusable; break;
    default: state = CityFileState::Unreadable; break;
  }
  sqlite3_finalize(stmt);
  return state;
}

CityController::CityFileState CityController::CheckCityFile(const std::string& path, std::string* ver) {
  if (path.empty() || !platform::fileExists(path)) return CityFileState::Missing;
  SQDB db;
  if (!db.openPath(path)) return CityFileState::Unreadable;
  return CheckCityDatabase(db.db(), ver);
}

void CityController::RemoveLeftovers(const std::string& folder, const std::vector<CityPtr>& cities) {
  std::vector<std::string> archivePrefixes;
  for (const auto& city : cities)
    if (city && IsSafeName(city->DBName)) archivePrefixes.push_back(city->DBName);
  std::error_code ec;
  std::vector<std::string> gone;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    bool ours = name.rfind("config.dat.tmp-", 0) == 0 || name == kUpdateFolder || name == kInstallFolder;
    for (const auto& db : archivePrefixes) {
      if (name == db + ".zip") ours = true;
      if (name.size() > db.size() + 11 && name.rfind(db + ".update", 0) == 0 && name.ends_with(".zip")) ours = true;
    }
    if (ours) gone.push_back(name);
  }
  for (const auto& name : gone) {
    Log("removing %s, left by an install or save that did not finish", name.c_str());
    platform::removeTree(platform::joinPath(folder, name));
  }
}

CityController::CityFileState CityController::ValidateCity(City& city, const std::string& folder) {
  std::string fileName = CityDatabaseFileName(city);
  std::string path = fileName.empty() ? std::string() : platform::joinPath(folder, fileName);
  std::string ver;
  CityFileState state = CheckCityFile(path, &ver);  // closed before the file may go
  switch (state) {
    case CityFileState::Missing:
      // Not installed (any more): the selector offers the download.
      city.version.reset();
      break;
    case CityFileState::Usable:
      city.version = ver;
      city.NeedUpate = !(city.NewVersion && *city.NewVersion == ver);
      // Reading the file played back any journal that held a change to undo; one still there
      // after that is a stale piece of an install that was stopped before it wrote anything.
      if (platform::fileExists(path + "-journal")) {
        Log("removing %s-journal, left by an install that did not finish", fileName.c_str());
        platform::removeFile(path + "-journal");
      }
      break;
    case CityFileState::Unusable:
      Log("city %d: its database has no usable version; it is removed", city.idnum);
      city.version.reset();
      city.NeedUpate = true;
      platform::removeFile(path);
      // A journal left beside it belongs to that file and must never be played into a new one.
      platform::removeFile(path + "-journal");
      break;
    case CityFileState::Unreadable:
      // Perhaps only for now: the user's file is kept, but the city cannot be used as it is.
      Log("city %d: its database could not be read; it is kept", city.idnum);
      city.version.reset();
      city.NeedUpate = true;
      break;
  }
  return state;
}

const std::vector<std::string>& CityController::MergedTables() {
  static const std::vector<std::string> tables{
      "db_branch",     "db_email",        "db_http",     "db_interval_type", "db_office",    "db_phones",
      "db_rejime",     "db_rub",          "db_service",  "db_vchars_adr",    "db_vchars_tsv", "dbl_office",
      "map_adress",    "map_building",    "map_city",    "map_district",     "map_guids",    "map_house",
      "map_house_type", "map_street",     "map_subdistrict", "dv_routes",    "dv_stops",     "dv_graph",
      "MapInfo",       "MapTiles",        "HouseInfo",   "RoadInfo",         "version"};
  return tables;
}

CityController::CityController() : TablesArray(MergedTables()) {}

CityController::~CityController() {
  if (unpackTimer_) unpackTimer_->invalidate();
  if (CityDownloader) CityDownloader->cancel();
  if (CityListLoader) CityListLoader->cancel();
  if (DownloadAlert) {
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

std::vector<CityPtr>* CityController::cities() const { return gApp ? &gApp->CityArray : nullptr; }

std::string CityController::ServerURL(const std::string& name) {
  std::string base = platform::serviceAddresses().updateServer;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + kBasePath + name;
}

bool CityController::IsSafeName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  });
}

std::vector<CityController::ListRecord> CityController::ParseCityList(std::string_view text) {
  std::vector<ListRecord> out;
  for (std::string_view record : split(text, '!')) {
    record = trimmed(record);
    if (record.empty()) continue;
    auto f = split(record, '|');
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
  for (const auto& city : cities)
    if (city) byId.emplace(city->idnum, city);
  for (const auto& r : records) {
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
  if (CityListLoader) CityListLoader->cancel();
  CityListLoader = platform::URLConnection::start(platform::URLRequest::get(ServerURL(kListName)), this);
  auto* list = cities();
  if ((!list || list->empty() || !gApp->CurrentCity) && Screen) Screen->setBackButtonHidden(true);
}

bool CityController::RetryEmptyList() {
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
  CityListLoader.reset();
  if (Screen && gApp && gApp->CurrentCity) Screen->setBackButtonHidden(false);
  auto records = ParseCityList(Data);
  if (auto* list = cities()) {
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
  if (ListFinished) ListFinished(true);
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
  if (CityDownloader || Unpacking || unpackTimer_) {
    Log("a city download is already running");
    return;
  }
  DownloadingCity = (*list)[static_cast<size_t>(row)];
  StartDownloadRequest(true);
}

void CityController::StartDownloadRequest(bool tryUpdate) {
  InstalledArchive.clear();
  if (!DownloadingCity) return;
  const City& city = *DownloadingCity;
  if (!IsSafeName(city.DBName)) {
    Log("city %d: its database name is not usable", city.idnum);
    showAlert(kDatabaseErrorText);
    downloadFailedBeforeAlert();
    return;
  }
  std::string dbFile = documents(city.DBName + ".db3");
  IsDownloadingUpdate = false;
  std::string name = city.DBName + ".zip";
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
    showAlert(errno == ENOSPC || errno == EDQUOT ? kDeviceFullText : kDatabaseErrorText);
    downloadFailedBeforeAlert();
    return;
  }
  startDownloadingURL(name);
}

void CityController::startDownloadingURL(const std::string& name) {
  CityDownloader = platform::URLConnection::start(platform::URLRequest::get(ServerURL(name), kArchiveTimeout), this);
}

void CityController::UpdateAlertMessage() {
  if (!DownloadAlert) return;
  if (Unpacking) DownloadAlert->setMessage(kInstallingText);
  else DownloadAlert->setMessage(ProgressMessage(DownloadingCity ? DownloadingCity->Name : "", CurrentDownload, TotalDownload));
}

void CityController::connectionDidReceiveResponse(platform::URLConnection& connection,
                                                  const platform::URLResponse& response) {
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
  if (&connection != CityDownloader.get()) return;
  TotalDownload = response.expectedContentLength;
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
    int64_t needed = TotalDownload * (IsDownloadingUpdate ? 2 : 1);
    struct statvfs fs;
    if (::statvfs(platform::documentsPath().c_str(), &fs) == 0) {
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
  if (DownloadAlert) {
    // The alert's dismissal leads to Unpack, which discards the partial file.
    DownloadAlert->dismissWithClickedButtonIndex(0, true);
  } else {
    downloadFailedBeforeAlert();
  }
  showAlert(kConnectionErrorText);
}

void CityController::downloadFailedBeforeAlert() {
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
    DownloadAlert->dismissWithClickedButtonIndex(0, true);
    DownloadAlert.reset();
  }
  FilePath.reset();
  TotalDownload = CurrentDownload = 0;
  Unpacking = false;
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
  bool installed = false;
  if (Unpacking) {
    installed = install();
    // An update that arrived whole but cannot go in would fail the same way on every try while the
    // server offers it: the city is brought up to date by its full archive instead, as when no
    // update is offered. A full disk is the exception: the full archive needs room too.
    if (!installed && IsDownloadingUpdate && !diskFull_ && DownloadingCity) {
      Log("city %d: the update did not install; the full archive is downloaded instead", DownloadingCity->idnum);
      resetDownload();
      StartDownloadRequest(false);
      return;
    }
    if (!installed && !diskFull_) showAlert(kDatabaseErrorText);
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
  DownloadingCity->NeedUpate = !(DownloadingCity->NewVersion && *DownloadingCity->NewVersion == ver);
  DownloadingCity->SizeDownloaded = static_cast<int>(std::min<int64_t>(CurrentDownload, INT32_MAX));
  InstalledArchive = std::filesystem::path(archive).filename().string();
  // The current city is opened again so that it shows the new data.
  if (gApp && gApp->CurrentCity && gApp->CurrentCity->idnum == DownloadingCity->idnum) gApp->SetCity(DownloadingCity);
  if (gApp) gApp->SaveConfig();
  return true;
}

bool CityController::installFull(const std::string& archive, std::string* ver) {
  const std::string fileName = DownloadingCity->DBName + ".db3";
  const std::string staging = documents(kInstallFolder);
  platform::removeTree(staging);
  if (!platform::makeDirectories(staging)) return false;
  bool ok = false;
  {
    ZipArchive zip;
    // Whatever else the archive brings (a read-me, folders of the packing tool) is not ours to keep.
    zip.acceptEntry = [&](const std::string& name) { return name == fileName; };
    if (zip.UnzipOpenFile(archive)) {
      ok = zip.UnzipFileTo(staging, true);
      zip.UnzipCloseFile();
    } else {
      Log("%s is not a readable archive", archive.c_str());
    }
    if (zip.noSpace()) diskFull_ = true;
  }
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
    platform::removeFile(documents(fileName + "-journal"));
    ok = std::rename(staged.c_str(), documents(fileName).c_str()) == 0;
  }
  platform::removeTree(staging);
  return ok;
}

namespace {
// An update database is one that a schema can be read from.
bool readableDatabase(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  bool ok = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW;
  sqlite3_finalize(stmt);
  return ok;
}

bool isUpdateDatabaseName(const std::string& name) {
  if (name.size() < 5 || name.compare(name.size() - 4, 4, ".db3") != 0 || name[0] < '1' || name[0] > '9') return false;
  return std::all_of(name.begin(), name.end() - 4, [](char c) { return c >= '0' && c <= '9'; });
}

// Ends the transaction: COMMIT when `ok`, else ROLLBACK unless SQLite already ended it.
bool endTransaction(sqlite3* db, bool ok, bool* diskFull) {
  if (sqlite3_get_autocommit(db)) {
    if (ok) Log("update: the transaction was ended by the database; nothing is kept");
    return false;
  }
  if (ok) {
    if (exec(db, "COMMIT")) return true;
    if ((sqlite3_errcode(db) & 0xff) == SQLITE_FULL && diskFull) *diskFull = true;
  }
  if (!sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
  return false;
}
}  // namespace

bool CityController::installUpdate(const std::string& archive, std::string* ver) {
  const std::string folder = documents(kUpdateFolder);
  platform::removeTree(folder);
  if (!platform::makeDirectories(folder)) return false;
  bool ok = false;
  {
    ZipArchive zip;
    // Only the numbered databases are of use; anything else is skipped.
    zip.acceptEntry = isUpdateDatabaseName;
    if (zip.UnzipOpenFile(archive)) {
      ok = zip.UnzipFileTo(folder, true);
      zip.UnzipCloseFile();
    } else {
      Log("%s is not a readable archive", archive.c_str());
    }
    if (zip.noSpace()) diskFull_ = true;
  }
  std::string cityFile = documents(DownloadingCity->DBName + ".db3");
  if (ok && !platform::fileExists(cityFile)) {
    Log("city %d: no installed database to update", DownloadingCity->idnum);
    ok = false;
  }
  if (ok && !platform::fileExists(platform::joinPath(folder, "1.db3"))) {
    Log("city %d: the update holds no numbered database", DownloadingCity->idnum);
    ok = false;
  }
  if (ok) {
    SQDB city;
    std::string oldVer;
    ok = city.openPath(cityFile) && CheckCityDatabase(city.db(), &oldVer) == CityFileState::Usable;
    if (!ok) Log("city %d: the installed database cannot take an update", DownloadingCity->idnum);
    // All numbered databases form one update: the city moves to the new version whole, or not at all.
    ok = ok && exec(city.db(), "BEGIN IMMEDIATE");
    if (!ok && (sqlite3_errcode(city.db()) & 0xff) == SQLITE_FULL) diskFull_ = true;
    bool began = ok;
    for (int n = 1; ok; ++n) {
      std::string path = platform::joinPath(folder, std::to_string(n) + ".db3");
      if (!platform::fileExists(path)) break;
      SQDB update;
      if (!update.openPath(path) || !readableDatabase(update.db())) {
        Log("update %d is not a database", n);
        ok = false;
        break;
      }
      MergeStats stats;
      MergeInto(city.db(), update.db(), TablesArray, stats);
      Log("update %d: %lld rows copied, %lld failed, %d deleting statements run, %d refused, %d failed", n,
          static_cast<long long>(stats.rowsCopied), static_cast<long long>(stats.rowsFailed), stats.deletesRun,
          stats.deletesRefused, stats.deletesFailed);
      if (stats.diskFull) diskFull_ = true;
      if (!stats.merged) ok = false;
    }
    if (ok) {
      // The update must leave a city of ours at a version it did not have before.
      CityFileState state = CheckCityDatabase(city.db(), ver);
      if (state != CityFileState::Usable || *ver == oldVer) {
        Log("city %d: the update leaves no new version; it is not kept", DownloadingCity->idnum);
        ok = false;
      }
    }
    if (began) ok = endTransaction(city.db(), ok, &diskFull_) && ok;
  }
  platform::removeTree(folder);
  return ok;
}

CityController::MergeStats CityController::MergeUpdateDatabase(sqlite3* city, sqlite3* update,
                                                               const std::vector<std::string>& tables) {
  MergeStats stats;
  if (!city || !update || !exec(city, "BEGIN")) return stats;
  MergeInto(city, update, tables, stats);
  stats.committed = endTransaction(city, stats.merged, &stats.diskFull);
  return stats;
}

void CityController::MergeInto(sqlite3* city, sqlite3* update, const std::vector<std::string>& tables,
                               MergeStats& stats) {
  stats.merged = false;
  if (!city || !update || sqlite3_get_autocommit(city)) return;
  // After any error: is it one the update cannot go on from? SQLite may have rolled the whole
  // transaction back by itself (a full disk), and anything run after that would be saved alone.
  auto fatal = [&](int code) {
    if ((code & 0xff) == SQLITE_FULL) stats.diskFull = true;
    if (sqlite3_get_autocommit(city)) {
      Log("update: the database ended the transaction (%s)", sqlite3_errstr(code));
      return true;
    }
    return storageError(code);
  };
  // The deleting statements may touch any merged table the city has, whether or not this update
  // ships rows for it: an update that only deletes carries no copy of the table.
  std::set<std::string, std::less<>> known;
  for (const auto& table : tables)
    if (tableExists(city, table)) known.insert(table);
  for (const auto& table : tables) {
    if (!tableExists(update, table)) continue;
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(update, ("SELECT * FROM " + quoted(table)).c_str(), -1, &select, nullptr) != SQLITE_OK) {
      Log("%s: %s", table.c_str(), sqlite3_errmsg(update));
      sqlite3_finalize(select);
      return;
    }
    int columns = sqlite3_column_count(select);
    std::string sql = "REPLACE INTO " + quoted(table) + " VALUES(";
    for (int c = 0; c < columns; ++c) sql += c ? ", ?" : "?";
    sql += ")";
    sqlite3_stmt* insert = nullptr;
    bool prepared = sqlite3_prepare_v2(city, sql.c_str(), -1, &insert, nullptr) == SQLITE_OK;
    std::string prepareError = prepared ? "" : sqlite3_errmsg(city);
    int prepareCode = prepared ? SQLITE_OK : sqlite3_errcode(city);
    // The rows the version table holds after the copy: the update's own.
    std::vector<sqlite3_int64> copiedRows;
    bool failed = false;
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
      if (!prepared) {
        Log("%s: %s", table.c_str(), prepareError.c_str());
        fatal(prepareCode);
        ++stats.rowsFailed;
        failed = true;
        break;
      }
      for (int c = 0; c < columns; ++c) {
        Value v = SQColumn(select, c);
        if (v.isBytes() && v.bytes().empty()) v = Value();  // an empty blob is copied as NULL
        SQBind(insert, c + 1, v);
      }
      int step = sqlite3_step(insert);
      if (step == SQLITE_DONE || step == SQLITE_ROW) {
        ++stats.rowsCopied;
        copiedRows.push_back(sqlite3_last_insert_rowid(city));
      } else {
        Log("%s: %s", table.c_str(), sqlite3_errmsg(city));
        fatal(sqlite3_extended_errcode(city));
        ++stats.rowsFailed;
        failed = true;
        break;
      }
      sqlite3_reset(insert);
      sqlite3_clear_bindings(insert);
    }
    if (!failed && rc != SQLITE_DONE) {
      Log("%s: %s", table.c_str(), sqlite3_errmsg(update));
      failed = true;
    }
    sqlite3_finalize(insert);
    sqlite3_finalize(select);
    if (failed) return;
    if (table == "version" && !copiedRows.empty()) {
      // Only now that the update's version row is in does the old one go, so that no moment of the
      // transaction has a city without a version.
      std::vector<sqlite3_int64> old;
      sqlite3_stmt* rows = nullptr;
      if (sqlite3_prepare_v2(city, "SELECT rowid FROM version", -1, &rows, nullptr) == SQLITE_OK)
        while (sqlite3_step(rows) == SQLITE_ROW) {
          sqlite3_int64 id = sqlite3_column_int64(rows, 0);
          if (std::find(copiedRows.begin(), copiedRows.end(), id) == copiedRows.end()) old.push_back(id);
        }
      sqlite3_finalize(rows);
      sqlite3_stmt* del = nullptr;
      bool removed = sqlite3_prepare_v2(city, "DELETE FROM version WHERE rowid = ?1", -1, &del, nullptr) == SQLITE_OK;
      for (size_t i = 0; removed && i < old.size(); ++i) {
        sqlite3_bind_int64(del, 1, old[i]);
        removed = sqlite3_step(del) == SQLITE_DONE;
        sqlite3_reset(del);
      }
      if (!removed) {
        Log("version: %s", sqlite3_errmsg(city));
        fatal(sqlite3_extended_errcode(city));
      }
      sqlite3_finalize(del);
      if (!removed) return;
    }
  }

  if (tableExists(update, "deleting")) {
    // Open every known full-text table now: opening one runs statements the check would refuse.
    for (const auto& table : known) {
      sqlite3_stmt* touch = nullptr;
      sqlite3_prepare_v2(city, ("SELECT * FROM " + quoted(table) + " LIMIT 0").c_str(), -1, &touch, nullptr);
      sqlite3_finalize(touch);
    }
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(update, "SELECT str FROM deleting", -1, &rows, nullptr) != SQLITE_OK) {
      Log("deleting: %s", sqlite3_errmsg(update));
      sqlite3_finalize(rows);
      return;
    }
    int rc;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
      const auto* t = sqlite3_column_text(rows, 0);
      if (!t) continue;
      std::string text(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(rows, 0)));
      sqlite3_stmt* stmt = prepareDeleting(city, text, known);
      if (!stmt) {
        ++stats.deletesRefused;
        continue;
      }
      int step = sqlite3_step(stmt);
      int code = sqlite3_extended_errcode(city);
      sqlite3_finalize(stmt);
      if (step == SQLITE_DONE || step == SQLITE_ROW) {
        ++stats.deletesRun;
        continue;
      }
      Log("%s", sqlite3_errmsg(city));
      ++stats.deletesFailed;
      // A statement that is merely wrong is skipped; one the storage refused ends the update.
      if (fatal(code)) {
        sqlite3_finalize(rows);
        return;
      }
    }
    sqlite3_finalize(rows);
    if (rc != SQLITE_DONE) {
      Log("deleting: %s", sqlite3_errmsg(update));
      return;
    }
  }
  stats.merged = !sqlite3_get_autocommit(city);
}

void CityController::didSelectCityCell(const std::shared_ptr<CityCell>& cell, int row) {
  if (!cell || !cell->hasVersionText()) return;
  auto* list = cities();
  if (!list || row < 0 || static_cast<size_t>(row) >= list->size()) return;
  if (auto prev = PrevSelectedCell.lock()) prev->setCheckMarkHidden(true);
  cell->setCheckMarkHidden(false);
  PrevSelectedCell = cell;
  gApp->DefaultZoom = -1;
  gApp->DefaultPositionX = gApp->DefaultPositionY = -1.0f;
  gApp->SetCity((*list)[static_cast<size_t>(row)]);
  if (Screen) Screen->leaveCitySelector();
}
