// The screens while another process holds the saved city's file (a real second process holding its
// lock): the start waits once with the screen drawn and the wait's sign over it taking the taps, the
// person stays where the start puts them with the city chosen, each use while the file is still held
// waits once more and is told, and the first use after the writer is done opens the city and works.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/ConfigArchive.h"
#include "platform/graphics/Resources.h"
#include "platform/ui/FixedTextMetrics.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIToolbar.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/WaitSign.h"
#include "search/DirectoryFixture.h"
#include "support/CityWriter.h"
#include "core/SQLiteExtensions.h"
#include "ui_phone/Menu.h"
#include "ui_phone/SearchViewController.h"
#include "ui_phone/velkorViewController.h"
#include "ui_tablet/velkorViewController_iPad.h"

using namespace platform;

namespace {

const char* const kTold = "Файл города сейчас записывает другая программа. Попробуйте ещё раз, когда она закончит.";

class HeldCityScreens : public DirectoryTest {
 protected:
  void SetUp() override {
    DirectoryTest::SetUp();
    savedResources_ = resourceDirectory();
    setResourceDirectory(VELKOR_RESOURCE_DIR);
    UIImage::clearNamedCache();
    const CityFixture city{.name = "Велигорск"};
    makeCityFile(city);
    SQDB db;
    ASSERT_TRUE(db.openPath(docs.file("city1.db3")));
    ASSERT_TRUE(db.executeSimpleQuery("BEGIN"));
    directory::addFirm(db, 2, "Кафе Академия", 1, 0, 0);
    ASSERT_TRUE(db.executeSimpleQuery("COMMIT"));
    ConfigData config;
    config.City = city.id;
    config.CityArray = std::vector<CityPtr>{cityRecord(city)};
    ASSERT_TRUE(writeFileAtomic(docs.file("config.dat"), EncodeConfig(config), 0600));
    // Each wait runs out in real time: a short one will do here.
    wait_ = velkor::writerWaitMs();
    velkor::setWriterWaitMs(300);
  }
  void TearDown() override {
    if (UIView::firstResponder()) UIView::firstResponder()->resignFirstResponder();
    phone.reset();
    tablet.reset();
    window.reset();
    UIToolbar::setDrawHook({});
    UINavigationBar::setDrawHook({});
    UIScreen::setDevice(DeviceKind::Phone);
    velkor::setWriterWaitMs(wait_);
    DirectoryTest::TearDown();
    setResourceDirectory(savedResources_);
    UIImage::clearNamedCache();
  }

  void start(int device) {
    UIScreen::setDevice(device == kDeviceTablet ? DeviceKind::Tablet : DeviceKind::Phone);
    window = std::make_shared<UIWindow>(UIScreen::bounds());
    window->makeKeyAndVisible();
    newApp(device);
    if (device == kDeviceTablet) {
      tablet = std::make_unique<velkorViewController_iPad>();
      window->addSubview(tablet->viewPtr());
    } else {
      phone = std::make_unique<velkorViewController>();
      window->addSubview(phone->viewPtr());
    }
    window->layoutAll();
  }

  // Runs the clock until the wait for the city has ended (its real time passes meanwhile).
  void waitOut() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (app->WaitingForCity() && std::chrono::steady_clock::now() < until) RunLoop::main().advance(0.05);
    EXPECT_FALSE(app->WaitingForCity());
    settle();
  }
  void settle(double seconds = 0.5) {
    RunLoop::main().advance(seconds);
    window->layoutAll();
  }
  void dismissAlert() {
    auto up = AlertView::visibleAlerts();
    ASSERT_FALSE(up.empty());
    up.back()->clickButton(0);
    settle();
  }
  void tap(const UIView& view) {
    window->layoutAll();
    auto b = view.bounds();
    window->tap(view.convertPointToView(CGPointMake(b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2), nullptr));
    window->layoutAll();
  }
  static UIButton* button(UIView* v, const std::string& title) {
    if (auto* b = dynamic_cast<UIButton*>(v); b && b->currentTitle() == title) return b;
    for (const auto& s : v->subviews())
      if (auto* found = button(s.get(), title)) return found;
    return nullptr;
  }
  // The search "Академия" from its bar: a tap on it, the text typed, Return.
  void searchFrom(UISearchBar& bar) {
    tap(*bar.textField());
    ASSERT_TRUE(bar.isEditing()) << "the bar did not take the keyboard";
    window->sendText("Академия");
    window->sendKey(UIKey::Return);
    settle(1);
  }
  static std::vector<std::string> rows(UITableView& table) {
    std::vector<std::string> out;
    auto* ds = table.dataSource();
    for (int r = 0; r < ds->numberOfRowsInSection(table, 0); ++r) out.push_back(ds->cellForRowAtIndexPath(table, {0, r})->visibleText());
    return out;
  }
  static bool lists(UITableView& table, const std::string& text) {
    for (const auto& row : rows(table))
      if (row.find(text) != std::string::npos) return true;
    return false;
  }

  std::string writerFile() const { return docs.file("city1.db3"); }
  static constexpr const char* kChange = "BEGIN EXCLUSIVE; INSERT INTO db_interval_type VALUES (9, 'перерыв');";

  ScopedFixedTextMetrics font;
  std::shared_ptr<UIWindow> window;
  std::unique_ptr<velkorViewController> phone;
  std::unique_ptr<velkorViewController_iPad> tablet;
  std::string savedResources_;
  int wait_ = 0;
};

TEST_F(HeldCityScreens, ThePhoneStaysOnItsMenuWithTheCityAndOpensItAtTheFirstUseAfterTheWriter) {
  testsupport::CityWriter writer(writerFile(), kChange, "COMMIT");
  ASSERT_TRUE(writer.started());
  start(kDevicePhone);
  EXPECT_TRUE(app->WaitingForCity());
  EXPECT_TRUE(WaitSign::isShowing());
  EXPECT_EQ(phone->currentView, gMenu);
  EXPECT_EQ(gMenu->CityName->currentTitle(), "Велигорск");
  // The sign takes the tap: not even the city's choice starts while the start waits.
  tap(*gMenu->CityName);
  EXPECT_TRUE(app->WaitingForCity());
  EXPECT_EQ(phone->currentView, gMenu);

  waitOut();
  EXPECT_EQ(alerts, std::vector<std::string>{kTold});
  EXPECT_FALSE(WaitSign::isShowing());
  EXPECT_FALSE(app->CurrentCity);
  EXPECT_EQ(phone->currentView, gMenu) << "the person must not choose the city again";
  EXPECT_EQ(gMenu->CityName->currentTitle(), "Велигорск");
  dismissAlert();

  // Still held: the search waits once more, is told, and the menu stays.
  tap(*button(gMenu->view(), "Поиск организаций"));
  EXPECT_TRUE(app->WaitingForCity());
  waitOut();
  EXPECT_EQ(alerts.size(), 2u);
  EXPECT_EQ(phone->currentView, gMenu);
  dismissAlert();

  ASSERT_TRUE(writer.finish()) << "the writer could not commit";
  tap(*button(gMenu->view(), "Поиск организаций"));
  EXPECT_FALSE(app->WaitingForCity()) << "a file nobody holds is not waited for";
  ASSERT_TRUE(app->CurrentCity);
  settle();
  EXPECT_EQ(phone->currentView, gSearchViewController);
  searchFrom(*gSearchViewController->WhatSearch);
  EXPECT_TRUE(lists(*gSearchViewController->SearchTable, "Кафе Академия")) << testing::PrintToString(rows(*gSearchViewController->SearchTable));
  EXPECT_EQ(alerts.size(), 2u);
}

TEST_F(HeldCityScreens, TheTabletStaysOnItsMapScreenAndOpensTheCityAtTheFirstUseAfterTheWriter) {
  testsupport::CityWriter writer(writerFile(), kChange, "COMMIT");
  ASSERT_TRUE(writer.started());
  start(kDeviceTablet);
  velkorViewController_iPad& s = *tablet;
  EXPECT_TRUE(app->WaitingForCity());
  EXPECT_TRUE(WaitSign::isShowing());
  waitOut();
  EXPECT_EQ(alerts, std::vector<std::string>{kTold});
  EXPECT_FALSE(s.OptionsView->superview()) << "the person must not choose the city again";
  dismissAlert();

  // Still held: a search field waits once more, is told, and does not begin.
  tap(*s.WhatSearch->textField());
  EXPECT_TRUE(app->WaitingForCity());
  waitOut();
  EXPECT_EQ(alerts.size(), 2u);
  EXPECT_FALSE(s.WhatSearch->isEditing());
  dismissAlert();
  // So does the switch to the stops: the firm search stays on show.
  s.ChangeSearchControl->setselectedSegmentIndex(1);
  EXPECT_TRUE(app->WaitingForCity());
  waitOut();
  EXPECT_EQ(alerts.size(), 3u);
  EXPECT_EQ(s.ChangeSearchControl->selectedSegmentIndex(), 0);
  EXPECT_FALSE(s.WhatSearch->isHidden());
  EXPECT_TRUE(s.BusWhatSearch->isHidden());
  dismissAlert();

  ASSERT_TRUE(writer.finish()) << "the writer could not commit";
  searchFrom(*s.WhatSearch);
  ASSERT_TRUE(app->CurrentCity);
  EXPECT_TRUE(lists(*s.SearchTable, "Кафе Академия")) << testing::PrintToString(rows(*s.SearchTable));
  EXPECT_EQ(alerts.size(), 3u);
}

}  // namespace
