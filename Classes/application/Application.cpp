#include "application/Application.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "addition/API/ServerController.h"
#include "application/AppScreen.h"
#include "application/Globals.h"
#include "core/CheckPointItem.h"
#include "core/CityController.h"
#include "core/ConfigArchive.h"
#include "core/SQDB.h"
#include "core/SQLiteExtensions.h"
#include "core/SearchClass.h"
#include "core/SearchIndexes.h"
#include "core/Timer.h"
#include "map/CameraController.h"
#include "map/EAGLView.h"
#include "map/MapController.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/script/ScriptRunner.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ViewRegistry.h"
#include "platform/ui/WaitSign.h"
#include "search/BookmarkController.h"
#include "search/SearchController.h"
#include "transport/PathFinding.h"
#include "transport/TransportController.h"

using platform::Log;

namespace {
const char* const kConfigFile = "config.dat";
// How often a held city file is tried again while the person waits for it: the writer's end is
// noticed within a tenth of a second, at the cost of opening the file ten times a second.
constexpr double kCityWaitStep = 0.1;
}  // namespace

struct Application::CityWait {
  std::string path;
  double deadline = 0;  // real time
  platform::TimerRef retry;
  std::function<void(bool free)> done;
};

Application::Application(int deviceType) {
  gApp = this;
  gDeviceType = deviceType;

  // The queries run on whichever city database is current at the time.
  searchClass_ = std::make_unique<SearchClass>([] { return gCityDB; }, [this] { return CurrentCity; });
  gSearchClass = searchClass_.get();
  cameraController_ = std::make_unique<CameraController>();
  gCameraController = cameraController_.get();
  mapController_ = std::make_unique<MapController>();
  gMapController = mapController_.get();
  bookmarkController_ = std::make_unique<BookmarkController>();
  gBookmarkController = bookmarkController_.get();
  searchController_ = std::make_unique<SearchController>();
  gSearchController = searchController_.get();
  transportController_ = std::make_unique<TransportController>();
  gTransportController = transportController_.get();
  cityController_ = std::make_unique<CityController>();
  gCityController = cityController_.get();
  serverController_ = std::make_unique<ServerController>();
  gServerController = serverController_.get();
  // The firm card's reviews and photos come back to the search controller, which outlives the client.
  SearchController* search = searchController_.get();
  serverController_->onResponces = [search](const auto* list) { search->ResponcesLoaded(list); };
  serverController_->onPhotos = [search](const auto* list) { search->PhotosLoaded(list); };
  serverController_->onResponceAnswered = [search](bool taken) { search->ResponceAnswered(taken); };

  DefaultZoom = -1;
  DefaultPositionX = DefaultPositionY = -1.0f;

  frameTimer_ = std::make_unique<Timer>();
  frameTimer_->Start();
  gFrameTimer = frameTimer_.get();

  // The screens place the map view later.
  const auto device = deviceType == kDeviceTablet ? EAGLView::Device::Tablet : EAGLView::Device::Phone;
  mapView_ = std::make_unique<EAGLView>(0.0f, 0.0f, 100.0f, 100.0f, device);
  gMapView = mapView_.get();
  mapView_->setObserver(mapController_.get());
  mapView_->canDrawCameras = [] { return gCameraController && gCameraController->CanDrawCameras; };

  mapView_->wakeTicks = [this] { WakeRender(); };
  scheduleRenderTimer(kRenderInterval);
  // A script's idle waits for the map to draw the tiles of its view (ticks rest only once it has).
  mapDrawPending_ = platform::ScriptRunner::addPendingWork([this] {
    return RenderTimer && RenderTimer->isValid() && MapOnShow() && !gMapView->ViewDrawn();
  });
  // A screen switched to the map, or a view over it changed: resting ticks look at the map again.
  viewsChanged_ = platform::ViewRegistry::addChangeListener([this] {
    if (tick_ != Tick::Resting) return;
    if (MapOnShow()) WakeRender();
    else restedOnShow_ = false;
  });
}

Application::~Application() {
  // A wait still running hears nothing more: what it would open is going.
  if (cityWait_) {
    if (cityWait_->retry) cityWait_->retry->invalidate();
    cityWait_.reset();
    platform::WaitSign::hide();
  }
  platform::ViewRegistry::removeChangeListener(viewsChanged_);
  platform::ScriptRunner::removePendingWork(mapDrawPending_);
  if (mapView_) mapView_->wakeTicks = nullptr;
  PauseRender();
  // Controllers may reach each other through the globals while they go, so the globals are cleared
  // only after everything they point at is gone.
  mapView_.reset();
  cityDB_.reset();
  serverController_.reset();
  cityController_.reset();
  transportController_.reset();
  searchController_.reset();
  bookmarkController_.reset();
  mapController_.reset();
  cameraController_.reset();
  searchClass_.reset();
  frameTimer_.reset();
  if (gApp == this) {
    gApp = nullptr;
    gSearchClass = nullptr;
    gCityDB = nullptr;
    gFrameTimer = nullptr;
    gMapView = nullptr;
    gCameraController = nullptr;
    gMapController = nullptr;
    gBookmarkController = nullptr;
    gSearchController = nullptr;
    gTransportController = nullptr;
    gCityController = nullptr;
    gServerController = nullptr;
  }
}

void Application::scheduleRenderTimer(double first) {
  RenderTimer = platform::RunLoop::main().scheduleRepeatingTimer(kRenderInterval, first, [this] { update(); });
  tick_ = Tick::Running;
}

bool Application::MapOnShow() const {
  if (!gMapView) return false;
  // On the phone the map is drawn only while its screen is on show, so never without the screens.
  if (const AppScreen* screen = AppScreen::current()) return screen->mapOnShow();
  return gDeviceType != kDevicePhone;
}

void Application::update() {
  const bool onShow = MapOnShow() && gFrameTimer;
  // The frame timer keeps running while the map is not drawn; the map view caps the long first step back.
  if (onShow) gMapView->update(gFrameTimer->GetElapsedSeconds());
  if (onShow && gMapView->NeedsTicks()) {
    // A pulsing mark alone needs a tick at its next step, not a hundred a second.
    const double sleep = gMapView->TicksMaySleepFor();
    if (sleep > kRenderInterval) {
      if (RenderTimer) RenderTimer->invalidate();
      scheduleRenderTimer(sleep);
      tick_ = Tick::Sleeping;
    } else {
      // The timer repeats at the tick's pace after its first, later tick.
      tick_ = Tick::Running;
    }
    return;
  }
  // Nothing moves, animates or waits: no tick until something changes (WakeRender).
  if (RenderTimer) RenderTimer->invalidate();
  RenderTimer.reset();
  tick_ = Tick::Resting;
  restedOnShow_ = onShow;
}

void Application::PauseRender() {
  if (RenderTimer) RenderTimer->invalidate();
  RenderTimer.reset();
  tick_ = Tick::Paused;
}

void Application::ResumeRender() {
  if (!RenderTimer || !RenderTimer->isValid()) scheduleRenderTimer(kRenderInterval);
  // The GPS extrapolation must not count the time spent inactive.
  if (gMapController) gMapController->GpsTimer.GetElapsedSeconds();
}

void Application::WakeRender() {
  if (tick_ == Tick::Sleeping) {
    // The time slept is the pulse's; whatever woke the ticks steps by the tick from now on, as after
    // a rest.
    if (MapOnShow() && gFrameTimer) gMapView->AdvancePulse(static_cast<float>(gFrameTimer->GetElapsedSeconds()));
    if (RenderTimer) RenderTimer->invalidate();
    scheduleRenderTimer(0);
    return;
  }
  if (tick_ != Tick::Resting) return;
  // Had the map stood on show all along, every tick would have read the frame timer: the first step
  // after the rest is then one tick, as it was, not the whole rest.
  if (restedOnShow_ && MapOnShow() && gFrameTimer) gFrameTimer->GetElapsedSeconds();
  // The change is drawn on the next pass of the loop; the interval paces what follows. The GPS timer
  // is left alone: its extrapolation kept running meanwhile.
  scheduleRenderTimer(0);
}

void Application::SetCity(const CityPtr& city) {
  if (!city) return;
  // sqlite would create a missing file, and the map would then find no zoom levels in it.
  std::string fileName = CityDatabaseFileName(*city);
  if (fileName.empty() || !platform::fileExists(platform::joinPath(platform::documentsPath(), fileName))) {
    Log("city %d has no database file; it is not opened", city->idnum);
    return;
  }
  // The new connection replaces the current one only once it is open, so a failure leaves the
  // previous city working.
  auto db = std::make_unique<SQDB>();
  if (!db->open(city->DBName)) {
    Log("city %d: its database could not be opened; the current city stays", city->idnum);
    return;
  }
  // SQLite opens any file lazily: only one that reads as a city of ours may replace the current one.
  // Not waited for here: who asks for a city waits for its file first (WaitForCityFile), on the loop.
  switch (CityController::CheckCityDatabase(db->db(), nullptr, false)) {
    case CityController::CityFileState::Usable: break;
    case CityController::CityFileState::Busy:
      // Taken again since the wait: the current city stays, as for any city that cannot be opened now.
      Log("%s", velkor::beingWrittenText(db->dbpath()).c_str());
      TellCityBeingWritten();
      return;
    default:
      Log("city %d: its file is not a usable city database; the current city stays", city->idnum);
      return;
  }
  SearchIndexes::ensure(*db);  // a copy installed before they existed gets them now
  // The map view still holds the previous connection until it gets this city below: that one stays
  // open until then.
  const std::unique_ptr<SQDB> previous = std::exchange(cityDB_, std::move(db));
  gCityDB = cityDB_.get();

  city->Load(*cityDB_);
  CurrentCity = city;
  PendingCity.reset();
  // The new city starts with its cameras off; the screen shows that once told of the city.
  gCameraController->Clear();

  if (AppScreen* screen = AppScreen::current()) screen->cityDidChange(*city);

  gMapController->HideAddress();
  gMapController->Clear();
  gSearchController->Clear();
  // A planner load or path search asked for in the previous city must not run on this one.
  gTransportController->CancelPending();
  gTransportController->Clear();
  // The start field reads the current position again, so the start is it, even when a swap with an
  // empty end had left no start.
  auto here = std::make_shared<CheckPointItem>();
  here->type = CheckPointItem::kCurrentPosition;
  gTransportController->FirstPointItem = here;
  gTransportController->SecondPointItem.reset();
  gTransportController->pathFinding->ClearData();
  gMapView->SetCity(city, cityDB_.get(), DefaultZoom, DefaultPositionX, DefaultPositionY);
  gMapController->UpdateGpsZone(city->GpsZone);
}

CityPtr Application::GetCityById(int id) const {
  for (const auto& city : CityArray)
    if (city && city->idnum == id) return city;
  return nullptr;
}

void Application::WaitForCityFile(const CityPtr& city, std::function<void(bool free)> done) {
  if (!city || !done) return;
  if (cityWait_) {
    Log("city %d: another city file is being waited for; not asked again", city->idnum);
    return;
  }
  const std::string file = CityDatabaseFileName(*city);
  std::string path = file.empty() ? std::string() : platform::joinPath(DocPath.empty() ? platform::documentsPath() : DocPath, file);
  // A free file costs no wait and no sign; whatever else it says is for the caller to find.
  if (CityController::CheckCityFile(path, nullptr, false) != CityController::CityFileState::Busy) {
    done(true);
    return;
  }
  cityWait_ = std::make_unique<CityWait>();
  cityWait_->path = std::move(path);
  cityWait_->deadline = platform::RunLoop::realNow() + velkor::writerWaitMs() / 1000.0;
  cityWait_->done = std::move(done);
  platform::WaitSign::show();
  // Real time, also on a script's virtual clock: the writer works in real time.
  cityWait_->retry = platform::RunLoop::main().scheduleRealTimer(
      std::min(kCityWaitStep, velkor::writerWaitMs() / 1000.0), [this] { checkWaitedCity(); });
}

void Application::checkWaitedCity() {
  if (!cityWait_) return;
  if (CityController::CheckCityFile(cityWait_->path, nullptr, false) != CityController::CityFileState::Busy) {
    endCityWait(true);
    return;
  }
  const double left = cityWait_->deadline - platform::RunLoop::realNow();
  if (left <= 0) {
    endCityWait(false);
    return;
  }
  cityWait_->retry = platform::RunLoop::main().scheduleRealTimer(std::min(kCityWaitStep, left), [this] { checkWaitedCity(); });
}

void Application::endCityWait(bool free) {
  const std::unique_ptr<CityWait> wait = std::move(cityWait_);
  platform::WaitSign::hide();
  if (!free) Log("%s", velkor::beingWrittenText(wait->path).c_str());
  wait->done(free);
}

void Application::WithCity(std::function<void()> use) {
  if (!use) return;
  if (CurrentCity || !PendingCity) {
    use();
    return;
  }
  const CityPtr city = PendingCity;
  WaitForCityFile(city, [this, city, use = std::move(use)](bool free) {
    openPendingCity(city, free);
    if (CurrentCity == city) use();
  });
}

bool Application::ValidateAuthentification() const {
  return APILogin && !APILogin->empty() && APIPass && !APIPass->empty();
}

void Application::SaveConfig() {
  // A city that waits for another process to finish writing its file is no less the chosen one.
  const CityPtr chosen = ChosenCity();
  if (!chosen) return;
  // Before LoadConfig there is no folder to write to (and a relative name would land anywhere).
  if (DocPath.empty()) {
    Log("%s is not written: the Documents folder is not known yet", kConfigFile);
    return;
  }
  if (!configWritable_) return;  // said once, when the file was found
  ConfigData config;
  config.City = chosen->idnum;
  config.Zoom = DefaultZoom;
  config.PosX = DefaultPositionX;
  config.PosY = DefaultPositionY;
  config.SearchCache = SearchCache;
  config.CityArray = CityArray;
  config.Bookmarks = gBookmarkController ? gBookmarkController->SaveConfig() : platform::Value::Array{};
  config.APILogin = APILogin;
  config.APIPass = APIPass;
  config.RSAKey = RSAKey;
  config.RSAAPILogin = RSAAPILogin;
  std::string bytes = EncodeConfig(config);
  // Never a file the next start would have to set aside.
  BinaryPlistShape shape = CheckConfigShape(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (shape != BinaryPlistShape::Fits) {
    Log("%s is not written: it would be %s; the previous file stays", kConfigFile, DescribeBinaryPlistShape(shape));
    return;
  }
  // It holds the site password and the API key: only the owner may read it.
  platform::writeFileAtomic(platform::joinPath(DocPath, kConfigFile), bytes, 0600);
}

namespace {

// Moves an unreadable config.dat aside under the first free name of config.dat.bad, config.dat.bad.1,
// config.dat.bad.2, ..., so that files kept from earlier starts stay. The name it got, or none.
std::optional<std::string> keepAside(const std::string& path) {
  constexpr int kMostKept = 1000;
  // What is kept may hold the password and the key, whatever mode the damaged file had: private
  // before it is moved, so that no moment shows it under the new name to others.
  if (::chmod(path.c_str(), 0600) != 0) platform::Log("config.dat: cannot make it private: %s", std::strerror(errno));
  for (int n = 0; n < kMostKept; ++n) {
    std::string name = path + ".bad" + (n == 0 ? std::string() : "." + std::to_string(n));
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return name;
    if (errno == EEXIST) continue;
    // A file system without the no-replace form: look first, then move.
    if (errno == EINVAL) {
      struct stat st {};
      if (::lstat(name.c_str(), &st) == 0) continue;
      if (::rename(path.c_str(), name.c_str()) == 0) return name;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

void Application::openPendingCity(const CityPtr& city, bool free) {
  // The one rule the city list uses too: only a file that answered and is plainly unusable goes.
  const auto state = free ? CityController::ValidateCity(*city, DocPath) : CityController::CityFileState::Busy;
  if (state == CityController::CityFileState::Usable) {
    SetCity(city);
    return;
  }
  if (state != CityController::CityFileState::Busy) {
    // No city to open any more: the person chooses again.
    const bool wasPending = PendingCity == city;
    if (wasPending) PendingCity.reset();
    if (AppScreen* screen = AppScreen::current(); screen && wasPending) screen->chosenCityDropped();
    return;
  }
  // Not opened now, but it stays the chosen city, and the next use asks for it again.
  PendingCity = city;
  SavedCityBeingWritten = true;
  if (AppScreen::current()) TellCityBeingWritten();
}

void Application::TellCityBeingWritten() {
  // The catalogue's own title and button ("ОК" in Cyrillic letters).
  platform::AlertView::create("VelKor",
                              "Файл города сейчас записывает другая программа. Попробуйте ещё раз, когда она закончит.",
                              nullptr, {"ОК"})
      ->show();
}

void Application::LoadConfig() {
  DocPath = platform::documentsPath();
  std::string path = platform::joinPath(DocPath, kConfigFile);
  std::optional<ConfigData> config;
  configWritable_ = true;
  SavedCityBeingWritten = false;
  if (platform::fileExists(path)) {
    const char* problem = nullptr;
    // Far too big to be ours: not even read into memory.
    if (platform::fileSize(path) > static_cast<int64_t>(kConfigLimits.maxBytes)) {
      problem = DescribeBinaryPlistShape(BinaryPlistShape::TooLarge);
    } else {
      int error = 0;
      auto bytes = platform::readFile(path, &error);
      if (!bytes) {
        // Not a damaged file but one this run may not read (permission, I/O): it is the user's
        // configuration all the same, so it is neither moved nor written over.
        configWritable_ = false;
        Log("%s cannot be opened (%s); it is left as it is, and this run will not save its settings", kConfigFile,
            std::strerror(error));
      } else {
        const auto* data = reinterpret_cast<const uint8_t*>(bytes->data());
        config = DecodeConfig(data, bytes->size());
        if (!config) {
          BinaryPlistShape shape = CheckConfigShape(data, bytes->size());
          problem = shape == BinaryPlistShape::Fits ? "not a configuration" : DescribeBinaryPlistShape(shape);
        }
      }
    }
    if (problem) {
      // Keep what could not be read for a person to look at, and start as on a first run.
      if (auto kept = keepAside(path)) {
        Log("%s could not be read (%s); it is kept as %s", kConfigFile, problem,
            kept->substr(kept->find_last_of('/') + 1).c_str());
      } else {
        configWritable_ = false;
        Log("%s could not be read (%s) nor moved aside (%s); it is left as it is, and this run will not save its settings",
            kConfigFile, problem, std::strerror(errno));
      }
    }
  }
  if (config) {
    CityArray = config->CityArray.value_or(std::vector<CityPtr>{});
    int saved = static_cast<int>(config->City);
    DefaultZoom = static_cast<int>(config->Zoom);
    DefaultPositionX = static_cast<float>(config->PosX);
    DefaultPositionY = static_cast<float>(config->PosY);
    SearchCache = config->SearchCache.value_or(std::vector<SearchCacheItemPtr>{});
    gBookmarkController->LoadConfig(std::move(config->Bookmarks));
    APILogin = config->APILogin;
    APIPass = config->APIPass;
    RSAKey = config->RSAKey;
    RSAAPILogin = config->RSAAPILogin;
    // Only this process works in the folder: whatever an earlier run left half done goes now.
    CityController::RemoveLeftovers(DocPath, CityArray);
    // -1 is "no selection", never a city.
    const CityPtr savedCity = saved == -1 ? nullptr : GetCityById(saved);
    for (auto& city : CityArray)
      if (city && city != savedCity) CityController::ValidateCity(*city, DocPath);
    // The start is the person's first ask for the city: its file is waited for once, with the city
    // chosen meanwhile (the menu names it, config.dat keeps it).
    if (savedCity && WaitsForSavedCity) {
      WaitForCityFile(savedCity, [this, savedCity](bool free) { openPendingCity(savedCity, free); });
      if (WaitingForCity()) PendingCity = savedCity;
    } else if (savedCity) {
      // Judged without a wait, as the other cities are: a held file leaves the city pending.
      openPendingCity(savedCity, true);
    }
    // The tools have no screen to draw during the wait and nothing to do before its end.
    if (WaitingForCity() && !AppScreen::current())
      platform::RunLoop::main().runUntil([this] { return !WaitingForCity(); }, velkor::writerWaitMs() / 1000.0 + 60);
  } else {
    CityController::RemoveLeftovers(DocPath, {});
    SearchCache.clear();
    CityArray.clear();
  }
  gServerController->GetMyRsaKey();
}
