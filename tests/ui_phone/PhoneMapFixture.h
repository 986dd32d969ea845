#pragma once
// The phone's map screen on the synthetic town (made once per run and copied for each test), with
// drivers for the search bar and the text fields that go through the first responder, as typing
// does.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PhoneShellFixture.h"
#include "citykit/CitySchema.h"
#include "citykit/SynthCity.h"
#include "core/SearchClass.h"
#include "map/EAGLView.h"
#include "map/MapController.h"
#include "platform/ui/UITextField.h"
#include "ui_phone/MapViewer.h"
#include "ui_phone/TransportViewController.h"

class PhoneMapTest : public PhoneShellTest {
 protected:
  static const citykit::SynthCity& town() {
    static const citykit::SynthCity model = citykit::makeSynthCity(1, 1);
    return model;
  }
  static const std::string& townFile() {
    static platform::TempDir folder;
    static const std::string path = [] {
      std::string p = folder.file("town.db3");
      auto db = citykit::createCityDatabase(p);
      EXPECT_TRUE(db && citykit::writeSynthCity(*db, town())) << "citykit could not write the town";
      return p;
    }();
    return path;
  }

  // The town as the current city, the phone started and its map screen on show.
  void openTown() {
    app.reset();
    std::error_code ec;
    std::filesystem::copy_file(townFile(), platform::joinPath(docs.path(), "town.db3"),
                               std::filesystem::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << ec.message();
    newApp();
    app->DocPath = docs.path();
    auto city = std::make_shared<City>();
    city->idnum = 1;
    city->Name = town().name;
    city->DBName = "town";
    app->CityArray.push_back(city);
    app->SetCity(city);
    ASSERT_TRUE(app->CurrentCity);
    startPhone();
    root->ShowView(gMapViewer, true);
    settle();
    ASSERT_EQ(root->currentView, gMapViewer);
  }

  MapViewer& map() { return *gMapViewer; }
  TransportViewController& panel() { return *gTransportViewController; }

  // Types into a field as the keyboard does: a tap gives it the keyboard, then the text.
  void type(platform::UITextField& field, const std::string& text) {
    tap(field);
    ASSERT_TRUE(field.isFirstResponder()) << "the field did not take the keyboard";
    field.insertText(text);
    window->layoutAll();
  }
  void pressReturn() {
    ASSERT_TRUE(platform::UIView::firstResponder());
    platform::UIView::firstResponder()->handleKey(platform::UIKey::Return);
    window->layoutAll();
  }
  void searchAddress(const std::string& text) {
    map().AdressSearch->setText("");
    type(*map().AdressSearch->textField(), text);
    pressReturn();
  }

  // The person's OK on the alert that is up.
  void dismissAlert() {
    auto up = platform::AlertView::visibleAlerts();
    ASSERT_FALSE(up.empty());
    up.back()->clickButton(0);
    settle(0.05);
  }

  // The texts of a table's rows, section titles as "# title".
  static std::vector<std::string> rows(platform::UITableView& table) {
    std::vector<std::string> out;
    auto* source = table.dataSource();
    const int sections = source->numberOfSectionsInTableView(table);
    for (int s = 0; s < sections; ++s) {
      if (auto title = source->titleForHeaderInSection(table, s); !title.empty()) out.push_back("# " + title);
      const int n = source->numberOfRowsInSection(table, s);
      for (int r = 0; r < n; ++r)
        out.push_back(source->cellForRowAtIndexPath(table, platform::NSIndexPath::indexPathForRow(r, s))->text());
    }
    return out;
  }

  static float y(const platform::UIView& v) { return v.frame().origin.y; }
};
