/*
 * Drives the application delegate through the platform's main entry point on the real run-loop
 * clock, and checks how the root screen it is given decides the device type. The lifecycle test
 * writes a config.dat and a city database before launch. All its steps then run inside one short
 * timer, so they happen only once the loop is running. A second, five-second timer stops the loop
 * if termination never comes. The device test calls the launch handler directly for each
 * combination of root screens.
 */
#include <gtest/gtest.h>

#include "core/AppFixture.h"
#include "core/ConfigArchive.h"
#include "application/velkorAppDelegate.h"
#include "ui_phone/velkorViewController.h"
#include "ui_tablet/velkorViewController_iPad.h"

namespace {

// Adds nothing to AppTest; it only gives these tests their own name while reusing the temporary
// Documents folder and the run-loop reset.
class AppDelegateTest : public AppTest {};

// The whole life of the application: launch restores the saved city, background saves and pauses,
// foreground resumes, termination saves again.
TEST_F(AppDelegateTest, TheLifeCycleSavesPausesAndResumes) {
  makeCityFile({.id = 4, .dbName = "c4", .name = "Четвёртый"});
  ConfigData config;
  config.City = 4;
  config.Zoom = 2;
  config.CityArray = std::vector<CityPtr>{cityRecord({.id = 4, .dbName = "c4"})};
  // The saved configuration names city 4 with zoom 2, and city 4's database exists, so a launch
  // that restores it can select that city by name and zoom.
  ASSERT_TRUE(platform::writeFileAtomic(docs.file("config.dat"), EncodeConfig(config), 0600));

  auto& loop = platform::RunLoop::main();
  // Turns off the virtual clock that the fixture's SetUp enables, so the loop ApplicationMain runs
  // fires the timers below in real time.
  loop.setVirtualClock(false);
  const std::string saved = docs.file("config.dat");
  bool selected = false, savedInBackground = false, pausedInBackground = false, resumed = false;
  velkorAppDelegate delegate;
  delegate.viewController = std::make_unique<velkorViewController>();
  loop.scheduleTimer(0.02, false, [&] {
    selected = gApp && gApp->CurrentCity && gApp->CurrentCity->Name == "Четвёртый" && gApp->DefaultZoom == 2;
    // Removing the file first means its presence after enterBackground proves the background step
    // wrote it; the same is done before termination.
    platform::removeFile(saved);
    platform::enterBackground();
    savedInBackground = platform::fileExists(saved);
    // Pausing shows as the render timer being released, resuming as a new valid one.
    pausedInBackground = !gApp->RenderTimer;
    platform::enterForeground();
    resumed = gApp->RenderTimer && gApp->RenderTimer->isValid();
    platform::removeFile(saved);
    platform::requestTerminate();
  });
  bool timedOut = false;
  loop.scheduleTimer(5.0, false, [&] {
    timedOut = true;
    loop.stop();
  });
  EXPECT_EQ(platform::ApplicationMain(delegate, loop), 0);
  // Termination, not the five-second guard, must have ended the loop.
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(gDeviceType, kDevicePhone);
  EXPECT_TRUE(selected);
  EXPECT_TRUE(savedInBackground);
  EXPECT_TRUE(pausedInBackground);
  EXPECT_TRUE(resumed);
  EXPECT_TRUE(platform::fileExists(saved)) << "terminating did not save";
  EXPECT_TRUE(platform::idleTimerDisabled());
}

TEST_F(AppDelegateTest, TheRootScreenDecidesTheDevice) {
  struct Case {
    bool phone, tablet;
    int device;
    bool created;
  } cases[] = {{true, false, kDevicePhone, true}, {false, true, kDeviceTablet, true}, {false, false, -1, false}};
  for (const auto& c : cases) {
    velkorAppDelegate delegate;
    if (c.phone) delegate.viewController = std::make_unique<velkorViewController>();
    if (c.tablet) delegate.viewController_iPad = std::make_unique<velkorViewController_iPad>();
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(gApp != nullptr, c.created);
    if (c.created) {
      EXPECT_EQ(gDeviceType, c.device);
      EXPECT_EQ(gApp->DocPath, docs.path()) << "the root screen's loading restores the configuration";
    }
  }
  // The delegate of each iteration goes out of scope at its end, and afterwards the application
  // and both root-screen globals must be cleared.
  EXPECT_EQ(gApp, nullptr);
  EXPECT_EQ(gMainVC, nullptr);
  EXPECT_EQ(gMainVC_iPad, nullptr);
}

}  // namespace
