#pragma once
// What the directory search needs of the screen that shows it (the phone's search screen or the
// tablet's main screen). That screen sets itself as SearchController::Screen while it exists;
// without one the searches still run and fill their lists.

#include <cstdint>
#include <string>

class SearchScreen {
 public:
  virtual ~SearchScreen() = default;

  // ---- The three search fields ----
  virtual std::string whatText() const = 0;
  virtual std::string whereText() const = 0;
  virtual std::string rubricText() const = 0;
  virtual void setWhatText(const std::string& text) = 0;
  virtual void setWhereText(const std::string& text) = 0;
  virtual void resignWhatKeyboard() = 0;
  virtual void resignWhereKeyboard() = 0;

  // ---- Bringing the search forward ----
  // The phone's root screen shows the search screen; the tablet selects its search segment and
  // shows its left panel when it is hidden.
  virtual void showSearchView() = 0;
  // The tablet shows its left panel when it is hidden; the phone has nothing to do.
  virtual void showSearchPanel() {}
  // The phone's search screen shows its rubric list; the tablet shows it already.
  virtual void showRubricsView() {}

  // ---- Tables and spinners ----
  virtual void reloadSearchTable() = 0;
  // Row 0 of the result table at the top, animated.
  virtual void scrollSearchTableToTop() = 0;
  // The result table's content offset back to (0, 0).
  virtual void resetSearchTableOffset() = 0;
  virtual void reloadRubricTable() = 0;
  virtual void setNextPageIndicator(bool running) = 0;
  virtual void setRubricIndicator(bool running) = 0;

  // ---- The firm card ----
  // Brings the card of the firm `name` forward: the phone's root screen shows the search screen and
  // its card slides in (or appears at once); the tablet shows its left panel when hidden and the
  // firm information. The card's table scrolls to the top on a status-bar tap, the result and
  // rubric tables no longer do.
  virtual void showFirmCard(const std::string& name, bool slide) = 0;
  // The line under the firm's name: its rubrics.
  virtual void setFirmRubrics(const std::string& rubrics) = 0;
  virtual void reloadInformationTable() = 0;

  // ---- The firm card's reviews and photos ----
  virtual void reloadResponsesTable() {}
  virtual void reloadPhotosTable() {}
  // The review sent for firm `firm` was not taken: its text and rating come back to the writer's
  // field, for another try.
  virtual void reviewReturned(const std::string& text, int rating, int64_t firm) {
    (void)text, (void)rating, (void)firm;
  }
};
