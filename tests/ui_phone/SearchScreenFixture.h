#pragma once
// The directory screen on a whole phone application: drivers that type into its bars through the
// window, and readers of what its tables show, asked of its data source row by row.

#include <string>
#include <vector>

#include "PhoneShellFixture.h"
#include "application/Globals.h"
#include "platform/runloop/RunLoop.h"
#include "ui_phone/Menu.h"
#include "ui_phone/SearchViewController.h"

class SearchScreenTest : public PhoneShellTest {
 protected:
  void TearDown() override {
    platform::AlertView::setObserver({});
    PhoneShellTest::TearDown();
  }

  SearchViewController& screen() { return *gSearchViewController; }

  // Opens the search screen from the menu, as the menu's button does.
  void openSearch() {
    root->ShowView(gSearchViewController, true);
    settle();
  }

  // Focus on the bar (a tap on it), its text replaced by typing.
  void typeInto(platform::UISearchBar& bar, const std::string& text) {
    tap(*bar.textField());
    ASSERT_TRUE(bar.isEditing()) << bar.describe();
    while (!bar.text().empty()) window->sendKey(platform::UIKey::Backspace);
    if (!text.empty()) window->sendText(text);
  }
  void pressSearch() { window->sendKey(platform::UIKey::Return); }

  // Every row's text as the table shows it, one string per row, sections joined in order with their
  // titles as "[title]" lines.
  static std::vector<std::string> rows(platform::UITableView& table, bool titles = false) {
    std::vector<std::string> out;
    auto* ds = table.dataSource();
    const int sections = ds->numberOfSectionsInTableView(table);
    for (int s = 0; s < sections; ++s) {
      if (titles) out.push_back("[" + ds->titleForHeaderInSection(table, s) + "]");
      const int n = ds->numberOfRowsInSection(table, s);
      for (int r = 0; r < n; ++r) {
        auto cell = ds->cellForRowAtIndexPath(table, {s, r});
        out.push_back(cell->visibleText());
      }
    }
    return out;
  }
  // The cell the data source makes for a row.
  static platform::UITableViewCellPtr cell(platform::UITableView& table, int section, int row) {
    return table.dataSource()->cellForRowAtIndexPath(table, {section, row});
  }

  std::vector<std::string> shownAlerts() {
    std::vector<std::string> out;
    for (const auto& a : platform::AlertView::visibleAlerts()) out.push_back(a->title() + ": " + a->message());
    return out;
  }
  void dismissAlerts() {
    for (const auto& a : platform::AlertView::visibleAlerts()) a->clickButton(0);
    settle(0.01);
  }
};
