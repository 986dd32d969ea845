#pragma once
// What the transport controller needs of the screen that shows the transport function (the phone's
// transport panels over the map, or the tablet's transport panel). That screen sets itself as
// TransportController::Screen while it exists; without one the searches and the planner still run.

#include <string>

class TransportScreen {
 public:
  virtual ~TransportScreen() = default;

  // Brings the transport search forward: the phone's root screen shows the map screen; the tablet
  // shows its left panel when hidden and selects its transport segment.
  virtual void showTransportPanel() = 0;
  // The tablet selects its transport segment; the phone shows it already.
  virtual void selectTransportSegment() {}
  // The stop (0) or route (1) segment and the text of the search field.
  virtual void setSearchKind(int kind) = 0;
  virtual void setSearchText(const std::string& text) = 0;
  virtual void resignSearchKeyboard() = 0;
  // The phone's panel states (0 closed, 1 entry, 2 results, 3 details) and its bottom bar's button;
  // the tablet has neither.
  virtual void setWindowState(int /*state*/) {}
  virtual void setDoneButtonTitle(const std::string& /*title*/) {}
  // The mode: 0 stop and route search, 1 route planner (titles, which panel shows).
  virtual void showMode(int type) = 0;
  // The planner's controls disabled at alpha 0.2 with the message and the spinner, or enabled again.
  virtual void setPlannerControlsWaiting(bool waiting, const std::string& message) = 0;
  // The planner's data are loaded.
  virtual void LoadPathfinding() = 0;
  virtual void reloadResultTable() = 0;
  // The text of the start (0) or end (1) point field.
  virtual void setPointText(int field, const std::string& text) = 0;
  // The list of candidate points slides in (reloaded, at its first row) or out.
  virtual void showPointCandidates(bool shown) = 0;
  // Asked by the map controller when a stop is tapped on the map: whether it may take the map's
  // selection, or is only named. The phone's panels, once open, cover the map and keep what it
  // shows; the tablet's never do.
  virtual bool tappedStopSelectsOnMap() const { return true; }
};
