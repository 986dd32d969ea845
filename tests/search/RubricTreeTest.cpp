// The rubric tree: loading it after the spinner, the rows a table shows, and the filter.

#include <gtest/gtest.h>

#include <limits>

#include "DirectoryFixture.h"
#include "platform/base/Log.h"

using platform::Value;

namespace {

//  Еда                  1
//    Кафе и рестораны   11
//      Пиццерии         111
//      Суши-бары        112
//    Магазины продуктов 12
//  Здоровье             2
//    Аптеки             21
//  Банки                3   (no sub-rubrics)
void fillTree(SQDB& db, int) {
  struct R {
    int id;
    const char* name;
    int parent;
  } rows[] = {{1, "Еда", 0},        {11, "Кафе и рестораны", 1}, {111, "Пиццерии", 11}, {112, "Суши-бары", 11},
              {12, "Магазины продуктов", 1}, {2, "Здоровье", 0}, {21, "Аптеки", 2},        {3, "Банки", 0}};
  // A parent of 0 is stored as a null parent, so Еда, Здоровье and Банки become the top-level
  // rubrics.
  for (const auto& r : rows) directory::insert(db, "db_rub", {r.id, r.name, r.parent ? Value(r.parent) : Value()});
}

// Visible rows as the table shows them: the name, "+" when open, "*" when highlighted.
std::vector<std::string> shown(SearchController& s) {
  std::vector<std::string> out;
  // Asks only for as many rows as GetRubricCount reports and resolves each row number through
  // FindRubric from offset 0; a row it cannot resolve becomes "?" so a mismatch between the count
  // and the lookup shows up in the comparison.
  const int n = s.GetRubricCount(s.RubricArray);
  for (int row = 0; row < n; ++row) {
    RubricItemPtr item;
    s.FindRubric(s.RubricArray, 0, row, item);
    if (!item) {
      out.push_back("?");
      continue;
    }
    // Two spaces per level: Пиццерии at level 2 prints as four spaces and its name.
    out.push_back(std::string(static_cast<size_t>(item->Level) * 2, ' ') + item->Name + (item->Open ? "+" : "") +
                  (item->Highlight ? "*" : ""));
  }
  return out;
}

}  // namespace

class RubricTreeTest : public DirectoryTest {
 protected:
  // ShowRubrics only schedules the load; advancing the run loop by kRubricLoadDelay lets it run.
  // The ASSERT ends this helper only, not the calling test.
  void load() {
    search().ShowRubrics();
    platform::RunLoop::main().advance(SearchController::kRubricLoadDelay);
    ASSERT_FALSE(search().RubricArray.empty());
  }
  // The filter reads the text from the screen field, so the field is set first; the result tells
  // whether a new filter was applied.
  bool filter(const std::string& text) {
    searchScreen.rubric = text;
    return search().RubricBeginSearch(search().RubricArray, false);
  }
};

TEST_F(RubricTreeTest, LoadsOnceAfterTheSpinnerIsDrawn) {
  openCity(fillTree);
  search().ShowRubrics();
  EXPECT_TRUE(searchScreen.rubricSpinner);
  EXPECT_EQ(searchScreen.count("show rubrics"), 1u);
  // At 0.29 s the tree is still unread; by 0.31 s it is loaded and the spinner gone.
  platform::RunLoop::main().advance(0.29);
  EXPECT_TRUE(search().RubricArray.empty());
  platform::RunLoop::main().advance(0.02);
  EXPECT_FALSE(searchScreen.rubricSpinner);
  // Top-level rubrics come sorted by name, not by id, which is why Банки (id 3) is row 0.
  EXPECT_EQ(shown(search()), (std::vector<std::string>{"Банки", "Еда", "Здоровье"}));
  const auto& banks = search().RubricArray[0];
  EXPECT_FALSE(banks->HasSubRubric);
  EXPECT_FALSE(banks->Subrubrics) << "a rubric without sub-rubrics gets no list";
  ASSERT_TRUE(search().RubricArray[1]->Subrubrics);
  EXPECT_EQ((*search().RubricArray[1]->Subrubrics)[0]->Level, 1);

  search().ShowRubrics();
  // After the tree is loaded no new load timer is scheduled.
  EXPECT_EQ(platform::RunLoop::main().nextOneShotTimerIn(), std::numeric_limits<double>::infinity())
      << "a loaded tree is read again";
}

TEST_F(RubricTreeTest, FilterByLengthAndMatches) {
  openCity(fillTree);
  load();
  // Five letters match Пиццерии: its ancestors are opened, it is highlighted, and its non-matching
  // siblings are hidden, so only three rows remain and row 3 resolves to nothing.
  EXPECT_TRUE(filter("пицце"));
  EXPECT_EQ(shown(search()), (std::vector<std::string>{"Еда+", "  Кафе и рестораны+", "    Пиццерии*"}));
  RubricItemPtr past;
  search().FindRubric(search().RubricArray, 0, 3, past);
  EXPECT_EQ(past, nullptr);

  // Two letters are too short to filter: the full, closed tree comes back.
  EXPECT_FALSE(filter("пи"));
  EXPECT_EQ(shown(search()), (std::vector<std::string>{"Банки", "Еда", "Здоровье"}));
  search().RubricArray[1]->Open = true;  // the user opens one
  EXPECT_FALSE(filter("п"));
  EXPECT_TRUE(search().RubricArray[1]->Open) << "a short text after a short text does nothing";

  // Matching ignores case, and a matched rubric shows its whole subtree.
  EXPECT_TRUE(filter("ЕДА"));
  EXPECT_EQ(shown(search()), (std::vector<std::string>{"Еда+*", "  Кафе и рестораны+", "    Пиццерии", "    Суши-бары",
                                                       "  Магазины продуктов"}));
  const size_t reloads = searchScreen.count("reload rubrics");
  EXPECT_FALSE(filter("ЕДА"));
  EXPECT_EQ(searchScreen.count("reload rubrics"), reloads) << "the same text is not applied twice";

  // A text that matches nothing leaves no visible rows.
  EXPECT_FALSE(filter("почта"));
  EXPECT_TRUE(shown(search()).empty());
}

TEST_F(RubricTreeTest, ANewCitysTreeTakesTheFilterInTheField) {
  openCities({{.id = 1, .dbName = "c1"}, {.id = 2, .dbName = "c2"}}, fillTree);
  load();
  EXPECT_TRUE(filter("апте"));
  // Switching city empties the tree; the next load applies the text still in the field ("апте") to
  // the new tree.
  selectCity(2);
  EXPECT_TRUE(search().RubricArray.empty());
  load();
  EXPECT_EQ(shown(search()), (std::vector<std::string>{"Здоровье+", "  Аптеки*"}));
}

TEST_F(RubricTreeTest, ALoopingTreeEnds) {
  // Rubric 50 appears twice, once at the top and once under 51, while 51 sits under 50, so the
  // parent links form a cycle.
  openCity([](SQDB& db, int) {
    directory::insert(db, "db_rub", {50, "Петля", Value()});
    directory::insert(db, "db_rub", {51, "Кольцо", 50});
    directory::insert(db, "db_rub", {50, "Петля", 51});
  });
  platform::LogCapture log;
  load();
  EXPECT_TRUE(log.contains("lies under itself"));
  search().RubricArray[0]->Open = true;
  (*search().RubricArray[0]->Subrubrics)[0]->Open = true;
  EXPECT_EQ(shown(search()), (std::vector<std::string>{"Петля+", "  Кольцо+", "    Петля"}));
}

TEST_F(RubricTreeTest, AWideTreeStopsAtItsBudget) {
  // Two rubrics at each of 12 levels, each under both of the level above: 2^13 paths.
  openCity([](SQDB& db, int) {
    // Each level above 0 inserts every rubric once per parent, so the number of paths doubles at
    // each level.
    for (int level = 0; level < 12; ++level)
      for (int k = 0; k < 2; ++k) {
        const int id = 100 * (level + 1) + k;
        if (level == 0) {
          directory::insert(db, "db_rub", {id, "Р" + std::to_string(id), Value()});
        } else {
          for (int p = 0; p < 2; ++p) directory::insert(db, "db_rub", {id, "Р" + std::to_string(id), 100 * level + p});
        }
      }
  });
  // Set before loading because the budget is read while the tree is built.
  search().RubricNodeBudget = 500;
  platform::LogCapture log;
  load();
  EXPECT_TRUE(log.contains("more than 500 rubrics"));
  // std::function lets the lambda call itself to count the nodes of every nested list.
  std::function<int(const std::vector<RubricItemPtr>&)> total = [&](const std::vector<RubricItemPtr>& a) {
    int n = 0;
    for (const auto& i : a) n += 1 + (i->Subrubrics ? total(*i->Subrubrics) : 0);
    return n;
  };
  EXPECT_EQ(total(search().RubricArray), 500);
}
