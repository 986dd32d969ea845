// Walking every page of a search whose firms share names and priorities meets each firm once.

#include <gtest/gtest.h>

#include <map>

#include "DirectoryFixture.h"

using platform::Value;

namespace {

constexpr int kFirms = 297;

// Firms in a scrambled id order with a handful of names and two priorities, all at one address and
// in one rubric.
void fillCity(SQDB& db, int) {
  directory::addAddress(db);
  directory::insert(db, "db_rub", {1, "Аптеки", Value()});
  const char* names[] = {"Аптека", "Аптека Плюс", "Аптека"};
  for (int k = 0; k < kFirms; ++k) {
    const int id = 1000 + (k * 37) % 301;
    directory::addFirm(db, id, names[k % 3], k % 2, 1, directory::kLenina9);
  }
}

}  // namespace

class PagingOrderTest : public DirectoryTest {};

TEST_F(PagingOrderTest, EveryFirmOnceOverAllPages) {
  openCity(fillCity);
  struct Mode {
    const char* what;
    std::function<void()> start;
  } modes[] = {
      {"what", [] { gSearchController->ShowSearchWhatWhere("аптека", ""); }},
      {"what and where", [] { gSearchController->ShowSearchWhatWhere("аптека", "ленина 9"); }},
      {"where", [] { gSearchController->ShowSearchWhatWhere("", "ленина 9"); }},
      {"rubric", [] { gSearchController->ShowSearchRub(1); }},
      {"address",
       [] {
         SearchItem a;
         a.idnum = Value(directory::kLenina9);
         gSearchController->ShowSearchForAddress(a);
       }},
  };
  for (const auto& m : modes) {
    SCOPED_TRACE(m.what);
    m.start();
    int pages = 1;
    while (search().NextPageAvalible && pages < 30) {
      search().GoToNextPage();
      platform::RunLoop::main().advance(SearchController::kNextPageDelay);
      ++pages;
    }
    EXPECT_EQ(pages, 15);
    std::map<int64_t, int> seen;
    for (const auto& item : search().SearchDoneList) ++seen[item->idnum.asInt64()];
    EXPECT_EQ(seen.size(), static_cast<size_t>(kFirms));
    for (const auto& [id, n] : seen) EXPECT_EQ(n, 1) << "firm " << id;
  }
}
