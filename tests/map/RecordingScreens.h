/*
 * Records every screen call as one text line in `calls`, so a test can check which screens the
 * controllers asked for and in what order. The recorder makes itself the current screens when it
 * is built and sets the current screens to null when it is destroyed, whichever object is current
 * by then. Tests read `calls` directly, filter it by the start of a line with `with`, or look at
 * `lastImage`.
 */
#pragma once
// The screens as a list of the calls the map's controllers made, one line each ("ShowMapInfo Ост.
// \"Рынок\""), made current for the life of the object.

#include <string>
#include <vector>

#include "map/MapScreenCalls.h"

namespace mapview {

class RecordingScreens : public MapScreenCalls {
 public:
  // Controllers reach the recorder through the current slot, so only calls made while it is alive
  // are recorded.
  RecordingScreens() { MapScreenCalls::setCurrent(this); }
  ~RecordingScreens() override { MapScreenCalls::setCurrent(nullptr); }

  void ShowMapScreen() override { add("ShowMapScreen"); }
  // A null item still records a line, "PresentAddress " with a trailing space and an empty name.
  void PresentAddress(const SearchItemPtr& item) override { add("PresentAddress " + (item ? item->Name : "")); }
  void ShowMapInfo(const std::string& text) override { add("ShowMapInfo " + text); }
  void HideMapInfo() override { add("HideMapInfo"); }
  void ReloadAddressResults() override { add("ReloadAddressResults"); }
  void ShowAddressTable() override { add("ShowAddressTable"); }
  void HideAddressTable() override { add("HideAddressTable"); }
  void SetBackTitle(const std::string& title) override { add("SetBackTitle " + title); }
  void ResignAddressSearch() override { add("ResignAddressSearch"); }
  void SetGpsButtonImage(const std::string& image) override { add("SetGpsButtonImage " + image); }
  void ShowCameraScreen(const std::string& name, platform::Point at) override {
    // The coordinates are cut to int, so a point at 12.7, 3.2 records "12,3".
    add("ShowCameraScreen " + name + " " + std::to_string(int(at.x)) + "," + std::to_string(int(at.y)));
  }
  void StopCameraLoading() override { add("StopCameraLoading"); }
  void ShowCameraImage(const platform::Image& image) override {
    add("ShowCameraImage " + std::to_string(image.width) + "x" + std::to_string(image.height));
    // Only the latest image is kept; each call overwrites the one before, so a test can check its
    // pixels after the fact.
    lastImage = image;
  }

  // The calls whose line starts with `prefix`.
  std::vector<std::string> with(const std::string& prefix) const {
    std::vector<std::string> out;
    // rfind with a start position of 0 can only match at the front, so this is a starts-with test;
    // an empty prefix returns every call.
    for (const auto& c : calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }

  std::vector<std::string> calls;
  platform::Image lastImage;

 private:
  void add(std::string line) { calls.push_back(std::move(line)); }
};

}  // namespace mapview
