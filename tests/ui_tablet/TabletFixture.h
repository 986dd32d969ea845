#pragma once
// The tablet screen on a whole application: the synthetic town (made once per run and copied for
// each test) in a temporary Documents folder, the run loop on its virtual clock, a 1024 x 768 window
// with the screen in it, and drivers that go through the window and the first responder.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "citykit/CitySchema.h"
#include "citykit/SynthCity.h"
#include "core/SearchClass.h"
#include "map/EAGLView.h"
#include "map/MapController.h"
#include "platform/graphics/Resources.h"
#include "platform/ui/FixedTextMetrics.h"
#include "platform/ui/PopoverLayer.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "search/DirectoryFixture.h"
#include "ui_tablet/velkorViewController_iPad.h"

class TabletTest : public DirectoryTest {
 protected:
  void SetUp() override {
    DirectoryTest::SetUp();
    savedResources_ = platform::resourceDirectory();
    platform::setResourceDirectory(VELKOR_RESOURCE_DIR);
    platform::UIImage::clearNamedCache();
    platform::UIScreen::setDevice(platform::DeviceKind::Tablet);
    window = std::make_shared<platform::UIWindow>(platform::UIScreen::bounds());
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    if (platform::UIView::firstResponder()) platform::UIView::firstResponder()->resignFirstResponder();
    if (root) {
      for (auto* p : {root->FirmInfoPopover.get(), root->BookmarksPopover.get(), root->CheckPointsPopover.get(),
                      root->CameraPopover.get()})
        if (p && p->isPopoverVisible()) p->dismissPopoverAnimated(false);
    }
    root.reset();
    window.reset();
    platform::UIScreen::setDevice(platform::DeviceKind::Phone);
    DirectoryTest::TearDown();
    platform::setResourceDirectory(savedResources_);
    platform::UIImage::clearNamedCache();
  }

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

  // The town installed and current, then the tablet screen started on it.
  void openTown() {
    app.reset();
    std::error_code ec;
    std::filesystem::copy_file(townFile(), platform::joinPath(docs.path(), "town.db3"),
                               std::filesystem::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << ec.message();
    newApp(kDeviceTablet);
    app->DocPath = docs.path();
    auto city = std::make_shared<City>();
    city->idnum = 1;
    city->Name = town().name;
    city->DBName = "town";
    city->version = "2";
    app->CityArray.push_back(city);
    app->SetCity(city);
    ASSERT_TRUE(app->CurrentCity);
    app->SaveConfig();
    startTablet();
  }

  // The screen on the application made so far (a new one when there is none).
  void startTablet() {
    if (!app) newApp(kDeviceTablet);
    root = std::make_unique<velkorViewController_iPad>();
    // Taking the view loads it, as the window's showing does.
    window->addSubview(root->viewPtr());
    window->layoutAll();
  }

  velkorViewController_iPad& s() { return *root; }

  void settle(double seconds = 0.35) {
    platform::RunLoop::main().advance(seconds);
    window->layoutAll();
  }

  // A finger on the middle of the view, through the window's hit testing.
  void tap(const platform::UIView& view) {
    window->layoutAll();
    auto b = view.bounds();
    window->tap(view.convertPointToView(platform::CGPointMake(b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2),
                                        nullptr));
    window->layoutAll();
  }

  // Focus on the bar (a tap on it), its text replaced by typing, then the search key.
  void typeInto(platform::UISearchBar& bar, const std::string& text) {
    tap(*bar.textField());
    ASSERT_TRUE(bar.isEditing()) << "the bar did not take the keyboard";
    while (!bar.text().empty()) window->sendKey(platform::UIKey::Backspace);
    if (!text.empty()) window->sendText(text);
  }
  void search(platform::UISearchBar& bar, const std::string& text) {
    typeInto(bar, text);
    window->sendKey(platform::UIKey::Return);
    window->layoutAll();
  }

  // Every row's text as the table shows it; section titles as "# title".
  static std::vector<std::string> rows(platform::UITableView& table) {
    std::vector<std::string> out;
    auto* ds = table.dataSource();
    const int sections = ds->numberOfSectionsInTableView(table);
    for (int sec = 0; sec < sections; ++sec) {
      if (auto t = ds->titleForHeaderInSection(table, sec); !t.empty()) out.push_back("# " + t);
      const int n = ds->numberOfRowsInSection(table, sec);
      for (int r = 0; r < n; ++r) out.push_back(ds->cellForRowAtIndexPath(table, {sec, r})->visibleText());
    }
    return out;
  }

  void dismissAlerts() {
    for (const auto& a : platform::AlertView::visibleAlerts()) a->clickButton(0);
    settle(0.01);
  }

  std::optional<platform::ScopedFixedTextMetrics> font{std::in_place};
  std::shared_ptr<platform::UIWindow> window;
  std::unique_ptr<velkorViewController_iPad> root;
  std::string savedResources_;
};
