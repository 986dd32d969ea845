#pragma once
// What the bookmarks and directory sub-commands share: the application run on a Documents folder
// with its saved city selected, a search screen without a window, and alerts printed as they appear.

#include <memory>
#include <string>

#include "application/Application.h"
#include "platform/base/FolderLock.h"
#include "search/SearchScreen.h"

namespace cityctl::directory {

// The fields a person would type into; the rest of a screen has nothing to show without a window.
class FieldsOnlyScreen : public SearchScreen {
 public:
  std::string what, where, rubric;
  std::string whatText() const override { return what; }
  std::string whereText() const override { return where; }
  std::string rubricText() const override { return rubric; }
  void setWhatText(const std::string& t) override { what = t; }
  void setWhereText(const std::string& t) override { where = t; }
  void resignWhatKeyboard() override {}
  void resignWhereKeyboard() override {}
  void showSearchView() override {}
  void reloadSearchTable() override {}
  void scrollSearchTableToTop() override {}
  void resetSearchTableOffset() override {}
  void reloadRubricTable() override {}
  void setNextPageIndicator(bool) override {}
  void setRubricIndicator(bool) override {}
  void showFirmCard(const std::string&, bool) override {}
  void setFirmRubrics(const std::string& text) override { rubrics = text; }
  void reloadInformationTable() override {}
  std::string rubrics;
};

// The application on `documents` with config.dat read and its city selected, the folder held for
// `command` while the session lives (starting reads, clears and may write the folder). Time runs on
// the run loop's virtual clock, so the delays the screens wait for (the next page, the rubric load)
// pass at once.
class Session {
 public:
  Session(const std::string& command, const std::string& documents);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // False, with the reason printed, when another process holds the folder, no city is selected, its
  // database did not open or another process was still writing it when the wait for it ended.
  bool ready() const;
  // Lets `seconds` pass, firing what falls due.
  void wait(double seconds);
  // Writes config.dat as the application does when it goes to the background.
  void save();

  Application& app() { return *app_; }
  FieldsOnlyScreen screen;

 private:
  std::string command_;
  std::unique_ptr<platform::FolderLock> lock_;
  std::unique_ptr<Application> app_;
};

}  // namespace cityctl::directory
