#pragma once
// The city catalogue: the city list from the update server, full and incremental city downloads
// with their progress alert, and the installation of a finished archive.

#include <sqlite3.h>

#include <cstdint>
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
  // Told when a city list request ended (true: merged) and when a download ended (true: the city
  // was installed). The tools and tests listen; the screens need neither.
  std::function<void(bool merged)> ListFinished;
  std::function<void(bool installed)> DownloadFinished;

  // Starts the city list request.
  void LoadList();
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
    bool committed = false;
  };
  // Copies the rows of `tables` from the update database into the city database in one
  // transaction, then runs the update's deleting statements that pass the check.
  static MergeStats MergeUpdateDatabase(sqlite3* city, sqlite3* update, const std::vector<std::string>& tables);

  static const char* const kListFailedText;
  static const char* const kConnectionErrorText;
  static const char* const kDatabaseErrorText;
  static const char* const kInstallingText;

 private:
  void listFinished();
  void listFailed();
  void downloadFailedBeforeAlert();
  void resetDownload();
  bool install();
  bool installFull(const std::string& archive);
  bool installUpdate(const std::string& archive);
  void showAlert(const char* message);
  std::vector<CityPtr>* cities() const;

  platform::TimerRef unpackTimer_;
  bool lastInstallOk_ = false;
};
