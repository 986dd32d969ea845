// The rubric tree of SearchController: loading it once per city, the rows a table shows for the
// current open and visible state, and the filter by the rubric field's text.

#include <algorithm>

#include "application/CityLockWatch.h"
#include "application/Globals.h"
#include "core/SearchClass.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "search/SearchController.h"

using platform::Log;

namespace {
constexpr size_t kLongFilter = 3;  // characters
}

void SearchController::ShowRubrics() {
  if (Screen) Screen->showRubricsView();
  if (!RubricArray.empty()) return;
  if (Screen) Screen->setRubricIndicator(true);
  // Later, so that the spinner is drawn before the database work.
  rubricTimer_ = platform::RunLoop::main().scheduleTimer(kRubricLoadDelay, false, [this] { loadRubric(); });
}

void SearchController::loadRubric() {
  const bool wasEmpty = RubricArray.empty();
  CityLockWatch watch;
  FillRubrics(RubricArray, 0, -1, kDeepestRubricLevel);
  if (watch.Refused()) {
    // A tree read in part would pass for the whole one for good: the next showing reads it again.
    if (wasEmpty) RubricArray.clear();
    if (Screen) {
      Screen->reloadRubricTable();
      Screen->setRubricIndicator(false);
    }
    return;
  }
  if (wasEmpty && !RubricArray.empty()) {
    // A new tree: the filter in the field applies to it, also when it is the text applied to the
    // previous city's tree.
    LastSearchRubric.reset();
    RubricBeginSearch(RubricArray, false);
  }
  if (Screen) Screen->setRubricIndicator(false);
}

void SearchController::FillRubrics(std::vector<RubricItemPtr>& array, int parent, int level, int deepest) {
  std::vector<int> path;
  if (parent != 0) path.push_back(parent);
  int budget = RubricNodeBudget;
  if (!fillRubricLevel(array, parent, level, deepest, path, budget))
    Log("the rubric tree holds more than %d rubrics; the rest is not read", RubricNodeBudget);
}

// False once the budget ran out.
bool SearchController::fillRubricLevel(std::vector<RubricItemPtr>& array, int parent, int level, int deepest,
                                       std::vector<int>& path, int& budget) {
  if (!array.empty() || !gSearchClass) return true;
  bool whole = true;
  for (const SQRow& row : gSearchClass->get_rubs(parent)) {
    if (budget <= 0) return false;
    --budget;
    auto item = std::make_shared<RubricItem>();
    item->Level = level + 1;
    item->idnum = platform::lookup(row, "idf").asInt();
    item->Name = platform::lookup(row, "name").asText();
    item->HasSubRubric = platform::lookup(row, "count").asInt64() > 0;
    array.push_back(item);
    if (item->HasSubRubric && item->Level < deepest) {
      // A rubric that is its own ancestor would be read again and again.
      if (std::find(path.begin(), path.end(), item->idnum) != path.end()) {
        Log("rubric %d lies under itself; its sub-rubrics are not read again", item->idnum);
        continue;
      }
      item->Subrubrics.emplace();
      path.push_back(item->idnum);
      whole = fillRubricLevel(*item->Subrubrics, item->idnum, item->Level, deepest, path, budget);
      path.pop_back();
      if (!whole) break;
    }
  }
  if (Screen) Screen->reloadRubricTable();
  return whole;
}

int SearchController::GetRubricCount(const std::vector<RubricItemPtr>& array) const {
  int count = 0;
  for (const auto& item : array) {
    if (!item->Visible) continue;
    count += 1;
    if (item->Open && item->Subrubrics) count += GetRubricCount(*item->Subrubrics);
  }
  return count;
}

int SearchController::FindRubric(const std::vector<RubricItemPtr>& array, int row, int wanted,
                                 RubricItemPtr& out) const {
  for (const auto& item : array) {
    if (!item->Visible) continue;
    if (row == wanted) {
      out = item;
      return row;
    }
    row += 1;
    if (item->Open && item->Subrubrics) {
      RubricItemPtr found;
      row = FindRubric(*item->Subrubrics, row, wanted, found);
      if (found) {
        out = found;
        return row;
      }
    }
  }
  return row;
}

bool SearchController::RubricBeginSearch(std::vector<RubricItemPtr>& array, bool parentVisible) {
  const std::string text = Screen ? Screen->rubricText() : std::string();
  const bool longText = platform::charLength(text) >= kLongFilter;
  const bool wholeTree = &array == &RubricArray;
  if (wholeTree) {
    if (!longText && (!LastSearchRubric || platform::charLength(*LastSearchRubric) < kLongFilter)) return false;
    if (LastSearchRubric && *LastSearchRubric == text) return false;
    LastSearchRubric = text;
  }
  const std::string folded = longText ? platform::foldCase(text) : std::string();
  bool found = false;
  for (const auto& item : array) {
    item->Open = false;
    item->Highlight = false;
    if (!longText) {
      item->Visible = true;
    } else {
      item->Visible = parentVisible;
      if (platform::foldCase(item->Name).find(folded) != std::string::npos) {
        item->Visible = true;
        item->Highlight = true;
        found = true;
      }
    }
    if (item->Subrubrics) {
      if (RubricBeginSearch(*item->Subrubrics, item->Visible)) {
        found = true;
        item->Visible = true;
      }
      item->Open = longText ? item->Visible : false;
    }
  }
  if (wholeTree && Screen) Screen->reloadRubricTable();
  return found;
}
