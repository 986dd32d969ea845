#pragma once
// The city catalogue: the city list from the update server, full and incremental city downloads
// with their progress alert, and the installation of a finished archive.

#include <sqlite3.h>

#include <cstdint>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/City.h"
#include "platform/net/URLConnection.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Alert.h"

// What the catalogue needs of the screen that lists the cities (the phone city selector or the
// tablet options panel). That screen sets itself as CityController::Screen while it exists.
class CityListScreen {
 public:
  virtual ~CityListScreen() = default;
  virtual void reloadCityTable() = 0;
  virtual void setCityTableUserInteractionEnabled(bool enabled) = 0;
  // The selected row of the city table, or -1.
  virtual int selectedCityRow() const = 0;
  // The phone selector's back button; the tablet has none.
  virtual void setBackButtonHidden(bool /*hidden*/) {}
  // Leaves the selector once a city was chosen (phone: back to the previous screen; tablet: the
  // options panel closes).
  virtual void leaveCitySelector() = 0;
};

// A city cell as the selection reads and marks it.
class CityCell {
 public:
  virtual ~CityCell() = default;
  // Installed cities show their version; only those can be selected.
  virtual bool hasVersionText() const = 0;
  virtual void setCheckMarkHidden(bool hidden) = 0;
};

class CityController : public platform::URLConnectionDelegate, public platform::AlertViewDelegate {
 public:
  CityController();
  ~CityController() override;
  CityController(const CityController&) = delete;
  CityController& operator=(const CityController&) = delete;

  std::shared_ptr<platform::URLConnection> CityDownloader;
  std::shared_ptr<platform::URLConnection> CityListLoader;
  std::shared_ptr<platform::AlertView> DownloadAlert;
  CityPtr DownloadingCity;
  std::string Data;
  int64_t TotalDownload = 0;
  int64_t CurrentDownload = 0;
  bool Unpacking = false;
  FILE* FileWriter = nullptr;
  std::optional<std::string> FilePath;
  std::weak_ptr<CityCell> PrevSelectedCell;
  bool IsDownloadingUpdate = false;
  // The tables an incremental update copies, in order (MergedTables()).
  std::vector<std::string> TablesArray;
  static const std::vector<std::string>& MergedTables();

  CityListScreen* Screen = nullptr;
  // The last city list request failed; cleared when the next one starts.
  bool ListFailed = false;
  // Told when a city list request ended (true: merged) and when a download ended (true: the city
  // was installed). The tools and tests listen; the screens need neither.
  std::function<void(bool merged)> ListFinished;
  // Asked, when set, with the records of a city list that came in, before anything of it is merged,
  // checked or saved: false refuses the whole list (a tool was asked for a city it does not name),
  // which then ends as ListFinished(false) with nothing written and no alert.
  struct ListRecord;
  std::function<bool(const std::vector<ListRecord>& records)> AcceptList;
  std::function<void(bool installed)> DownloadFinished;
  // The name of the archive the last download installed (the update, or the full archive the
  // download went on with when the update did not install); empty until one installed.
  std::string InstalledArchive;
  // The last download was not installed because another process still held the city's file when
  // the wait for it ended (the log and the alert said so); the file was left as it was. Cleared when
  // a download starts.
  bool CityBeingWritten = false;
  // The slowest the city list and an archive may come: a server trickling bytes fails them as a
  // silent one does, so that it can neither keep an install going for days nor hold a first start
  // on an empty list.
  platform::RateFloor TransferFloor;

  // Starts the city list request.
  void LoadList();
  // With no city known and the last list request failed, a tap on the empty city list asks for the
  // list again (the screens have no other way back to it on a first start). True when it asked.
  bool RetryEmptyList();
  // What the empty city list says while such a tap would ask again; empty otherwise.
  std::string EmptyListHint() const;
  // The download button of the row's cell.
  void DownloadCity(int row);
  void StartDownloadRequest(bool tryUpdate);
  void startDownloadingURL(const std::string& name);
  void didSelectCityCell(const std::shared_ptr<CityCell>& cell, int row);
  void UpdateAlertMessage();
  void Unpack();
  void DoUnpack();

  void connectionDidReceiveResponse(platform::URLConnection& connection, const platform::URLResponse& response) override;
  void connectionDidReceiveData(platform::URLConnection& connection, const uint8_t* data, size_t length) override;
  void connectionDidFinishLoading(platform::URLConnection& connection) override;
  void connectionDidFailWithError(platform::URLConnection& connection, const platform::URLError& error) override;
  void alertViewDidDismissWithButtonIndex(platform::AlertView& alert, int buttonIndex) override;

  // ---- pieces with no state, public for the tools and tests ----

  struct ListRecord {
    int id = 0;
    std::string Name;
    std::string DBName;
    std::string NewVersion;
    std::string GpsZone;
  };
  // The records of a city list text; malformed records are skipped and logged.
  static std::vector<ListRecord> ParseCityList(std::string_view text);
  // Merges list records into `cities`: a record updates the first city of its id, or appends a new
  // one; cities the list does not name stay as they are. Linear in both sizes.
  static void MergeCityList(std::vector<CityPtr>& cities, const std::vector<ListRecord>& records);
  // A city list is a few hundred bytes a city; one longer than this is refused whole.
  static constexpr size_t kMaxListBytes = 4u << 20;
  // A name that may become part of a file name or an address: letters, digits, "_", "-", ".",
  // at most 64, not starting with ".".
  static bool IsSafeName(std::string_view name);
  // The progress text of the alert.
  static std::string ProgressMessage(const std::string& cityName, int64_t current, int64_t total);
  // The address of a name on the update server.
  static std::string ServerURL(const std::string& name);

  struct MergeStats {
    int64_t rowsCopied = 0;
    int64_t rowsFailed = 0;
    int deletesRun = 0;
    int deletesRefused = 0;
    int deletesFailed = 0;
    // Every row copied and the transaction still open at the end.
    bool merged = false;
    bool committed = false;
    // The storage refused a write for lack of space.
    bool diskFull = false;
  };
  // Copies the rows of `tables` from the update database into the city database and runs the
  // update's deleting statements that pass the check, all in one transaction that commits only when
  // every row was copied; otherwise the city database is left as it was.
  static MergeStats MergeUpdateDatabase(sqlite3* city, sqlite3* update, const std::vector<std::string>& tables);
  // The same inside a transaction the caller opened on `city` (several update databases form one
  // update). Stops at the first row that fails or once SQLite has ended the transaction by itself.
  static void MergeInto(sqlite3* city, sqlite3* update, const std::vector<std::string>& tables, MergeStats& stats);

  // What a city's database file says of itself. The city list, the start-up and the switch of the
  // current city all judge a file by this one rule.
  enum class CityFileState {
    Missing,     // no file
    Usable,      // a version row of revision 1
    Unusable,    // it answered, and it is plainly no city of ours: no version row, or another revision
    Unreadable,  // it could not answer (I/O, not openable, not a database): kept
    Busy,        // another process held it for writing (still, when the check waited): kept as it is
  };
  // With `waitForWriter` both wait for a writer that holds the file as a reader would
  // (velkor::writerWaitMs) before they judge it: a commit of a few seconds is no broken city.
  // Without, a held file is Busy at once: the wait is then the caller's, on the run loop.
  static CityFileState CheckCityDatabase(sqlite3* db, std::string* ver, bool waitForWriter = true);
  static CityFileState CheckCityFile(const std::string& path, std::string* ver, bool waitForWriter = true);
  // Checks the city's file in `folder` and records the answer in the city: its version (none unless
  // usable) and NeedUpate. A file that is plainly unusable is deleted; any other is kept. A file
  // another process is writing is not waited for (nobody asked for the city now): it changes
  // nothing in the city, what the last look found stays.
  static CityFileState ValidateCity(City& city, const std::string& folder);

  // Removes what an install or a save that did not finish left in `folder`: temporary copies of
  // config.dat, the install and update folders, and the archives of `cities`. Only while no install
  // runs (one process at a time works in the folder).
  static void RemoveLeftovers(const std::string& folder, const std::vector<CityPtr>& cities);

  static const char* const kListFailedText;
  static const char* const kEmptyListHint;
  static const char* const kConnectionErrorText;
  static const char* const kDatabaseErrorText;
  static const char* const kInstallingText;
  static const char* const kDeviceFullText;
  // The largest archive accepted: its size is kept as a 32-bit count.
  static constexpr int64_t kMaxArchiveSize = INT32_MAX;

 private:
  void listFinished();
  void listFailed();
  void downloadFailedBeforeAlert();
  void resetDownload();
  bool roomForDownload();
  // The rest of DoUnpack once the city's file was waited for: installs only when it is free.
  void finishUnpack(bool cityFileFree);
  bool install();
  // Each puts the archive in place and hands back the version the city file then holds.
  bool installFull(const std::string& archive, std::string* ver);
  bool installUpdate(const std::string& archive, std::string* ver);
  void showAlert(const char* message);
  std::vector<CityPtr>* cities() const;

  platform::TimerRef unpackTimer_;
  // The download or the install failed for lack of space (the alert says so).
  bool diskFull_ = false;
};
