#pragma once
// The application object: the hub every subsystem reaches through gApp. It creates the controllers,
// drives the map's render tick, switches the current city and keeps what config.dat persists.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/City.h"
#include "core/SearchCacheItem.h"
#include "application/Globals.h"
#include "platform/runloop/RunLoop.h"

class Application {
 public:
  // Publishes itself and the device type, creates the controllers, the frame timer and the map view,
  // and starts the render tick.
  explicit Application(int deviceType);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  std::vector<CityPtr> CityArray;
  std::string DocPath;
  CityPtr CurrentCity;
  // The view to show when a city opens; -1 means none saved. The map view writes changes back.
  int DefaultZoom = -1;
  float DefaultPositionX = -1.0f;
  float DefaultPositionY = -1.0f;
  // The repeating render tick, or none while paused.
  platform::TimerRef RenderTimer;
  std::vector<SearchCacheItemPtr> SearchCache;
  std::optional<std::string> APILogin;
  std::optional<std::string> APIPass;
  std::optional<std::string> RSAKey;
  std::optional<std::string> RSAAPILogin;
  bool IsValidAuthentification = false;
  // Set by LoadConfig when the saved city was not opened because another process still held its
  // file for writing when the start's wait for it ended: it stays the saved city (PendingCity, and
  // is said in the log), and is opened on request.
  bool SavedCityBeingWritten = false;
  // The chosen city while it is not open because another process holds its file: the start waits
  // for it, and when that wait ends with the file still held, it stays chosen (config.dat keeps it)
  // and the next use that needs it opens it (WithCity). None once a city is current.
  CityPtr PendingCity;
  // Whether LoadConfig waits for the saved city's file when another process holds it (the start is
  // the person's first ask for the city). A tool that has no use for the saved city clears it: the
  // city is then left pending at once, and only what the tool asks for later waits.
  bool WaitsForSavedCity = true;

  // One render tick. A tick that finds the map still (or not on show) lets the ticks rest until
  // something changes: a change of the map or of a view on its screen, a touch, a new position.
  void update();
  // Whether render ticks draw the map now (on the phone, only while its screen is on show).
  bool MapOnShow() const;
  void PauseRender();
  void ResumeRender();
  // Starts resting ticks again at once; ticks paused by PauseRender stay paused.
  void WakeRender();
  // Ticks rest: the map stood still at the last one (RenderTimer is none meanwhile).
  bool RenderResting() const { return tick_ == Tick::Resting; }
  // Ticks sleep until the position mark's next pulse step, the only thing due on the map.
  bool RenderSleeping() const { return tick_ == Tick::Sleeping; }
  // Makes `city` current: opens its database, loads its details and resets every controller and
  // screen to it. When its database cannot be opened nothing changes.
  void SetCity(const CityPtr& city);
  CityPtr GetCityById(int id) const;
  // The city the person has chosen: the current one, or else the pending one.
  CityPtr ChosenCity() const { return CurrentCity ? CurrentCity : PendingCity; }

  // Calls `done` once nothing holds `city`'s file for writing (true), or, while another process
  // still holds it, after one wait for it (velkor::writerWaitMs of real time; false when it still
  // held the file then, which the log says). The wait is on the run loop: the screens keep drawing,
  // with the wait's sign over them taking the taps meanwhile. A free file is answered at once,
  // before this returns. While another wait runs nothing is asked and `done` is not called (the
  // sign keeps the person from asking twice; this is for a caller that asks anyway).
  void WaitForCityFile(const CityPtr& city, std::function<void(bool free)> done);
  // Whether such a wait runs now.
  bool WaitingForCity() const { return cityWait_ != nullptr; }
  // Runs `use`, something the person asked for that needs the city, once the chosen city is open:
  // at once unless it is pending; a pending city is opened first, after one wait for its file at
  // most. A file still held then is told in the alert, and `use` does not run.
  void WithCity(std::function<void()> use);

  // True when both the site login and password are non-empty.
  bool ValidateAuthentification() const;

  // Reads config.dat from the Documents folder, validates the known cities and selects the saved one.
  // Another process holding the saved city's file is waited for (WaitForCityFile), the city pending
  // meanwhile: with a root screen LoadConfig returns at once and the wait ends on the run loop (the
  // city opened, still pending and told in the alert, or dropped as no usable city, which the
  // screen hears); without one (the tools) it runs the loop until the wait has ended.
  void LoadConfig();
  // Tells the person, in an alert, that another program still held the city's file for writing when
  // the wait for it ended, so the city is not opened now (it stays the chosen one).
  static void TellCityBeingWritten();
  // Writes config.dat; nothing is written before a city has been selected, nor while an existing
  // config.dat could not be opened or moved aside (it stays the user's, untouched).
  void SaveConfig();

  // The render tick's interval in seconds.
  static constexpr double kRenderInterval = 0.01;

 private:
  void scheduleRenderTimer(double first);
  int mapDrawPending_ = 0;
  int viewsChanged_ = 0;
  // Running; sleeping until the pulse's next step while nothing else on the map is due (woken early
  // by a change); resting while the map stands still (woken by a change); paused by the life cycle.
  enum class Tick { Running, Sleeping, Resting, Paused };
  Tick tick_ = Tick::Running;
  // The map stayed on show since the ticks began to rest, so that ticks would have read the frame
  // timer all along.
  bool restedOnShow_ = false;
  // Opens the chosen city that is not open yet once the wait for its file has ended (at the start,
  // or at its first use); still held, it stays pending and the person is told.
  void openPendingCity(const CityPtr& city, bool free);
  struct CityWait;
  void checkWaitedCity();
  void endCityWait(bool free);
  std::unique_ptr<CityWait> cityWait_;

  std::unique_ptr<SearchClass> searchClass_;
  std::unique_ptr<CameraController> cameraController_;
  std::unique_ptr<MapController> mapController_;
  std::unique_ptr<BookmarkController> bookmarkController_;
  std::unique_ptr<SearchController> searchController_;
  std::unique_ptr<TransportController> transportController_;
  std::unique_ptr<CityController> cityController_;
  std::unique_ptr<ServerController> serverController_;
  std::unique_ptr<Timer> frameTimer_;
  std::unique_ptr<EAGLView> mapView_;
  std::unique_ptr<SQDB> cityDB_;
  // False while config.dat is there but this run could neither read it nor move it aside.
  bool configWritable_ = true;
};
