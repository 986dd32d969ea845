// The root's screen switch: the first start, the no-op on the current screen, touches only for the
// screen on show (also mid-slide), the single level of back, and what a switch without animation
// leaves out.

#include <gtest/gtest.h>

#include "PhoneShellFixture.h"
#include "application/Globals.h"
#include "ui_phone/About.h"
#include "ui_phone/Bookmarks.h"
#include "ui_phone/CameraViewer.h"
#include "ui_phone/CitySelector.h"
#include "ui_phone/Config.h"
#include "ui_phone/MapViewer.h"
#include "ui_phone/Menu.h"
#include "ui_phone/SearchViewController.h"

using namespace platform;

namespace {
float shownX(BaseViewController* s) { return s->view()->presentationFrame().origin.x; }
}  // namespace

TEST_F(PhoneShellTest, FirstStartWithEmptyDocumentsLandsOnTheCitySelectorAndBackLeadsToTheMenu) {
  startPhone();
  // The screens in their order; the transport panels exist but are not one of them.
  std::vector<BaseViewController*> expected{gMenu, gSearchViewController, gBookmarks, gMapViewer,
                                            gAbout, gCitySelector, gConfig, gCameraViewer};
  ASSERT_EQ(root->views.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(root->views[i].get(), expected[i]) << i;
  ASSERT_NE(gTransportViewController, nullptr);
  EXPECT_EQ(gMainVC, root.get());

  EXPECT_EQ(root->currentView, gCitySelector);
  EXPECT_TRUE(root->IsPrevView(gMenu));
  EXPECT_FALSE(gCitySelector->IsHidden);
  EXPECT_TRUE(gMenu->IsHidden);
  EXPECT_EQ(screensInTree(), (std::vector<BaseViewController*>{gMenu, gCitySelector}));
  // Nothing to choose from yet: the table ignores touches until the list has arrived.
  EXPECT_FALSE(gCitySelector->CityTable->userInteractionEnabled());
  settle();
  EXPECT_EQ(gCitySelector->view()->frame().origin.x, 0);

  gCitySelector->OnBackMenu();
  EXPECT_EQ(root->currentView, gMenu);
  EXPECT_TRUE(gMenu->view()->userInteractionEnabled());
  EXPECT_FALSE(gCitySelector->view()->userInteractionEnabled());
  settle();
  EXPECT_EQ(shownX(gMenu), 0);
  EXPECT_EQ(shownX(gCitySelector), 320);
}

TEST_F(PhoneShellTest, ShowingTheCurrentScreenChangesNothing) {
  openCity();
  startPhone();
  ASSERT_EQ(root->currentView, gMenu);
  root->ShowView(gBookmarks, true);
  settle();
  int reloads = gBookmarks->mView->reloadCount();
  auto tree = screensInTree();

  for (bool forward : {true, false}) {
    root->ShowView(gBookmarks, forward);
    root->ShowScreen(gBookmarks, forward, false);
    EXPECT_EQ(root->currentView, gBookmarks);
    EXPECT_TRUE(root->IsPrevView(gMenu)) << "back now leads elsewhere";
    EXPECT_FALSE(gBookmarks->view()->isAnimating());
    EXPECT_FALSE(gBookmarks->IsHidden);
    EXPECT_EQ(gBookmarks->mView->reloadCount(), reloads) << "the screen was shown again";
    EXPECT_EQ(screensInTree(), tree);
  }
}

TEST_F(PhoneShellTest, OnlyTheScreenOnShowTakesATapAlsoStraightAfterASwitch) {
  openCity();
  startPhone();
  UIButton* settings = button(gMenu, "Настройки");
  UIButton* map = button(gMenu, "Карта");
  ASSERT_TRUE(settings && map);
  CGPoint mapPlace = map->convertPointToView(CGPointMake(140, 22), nullptr);

  tap(*settings);
  ASSERT_EQ(root->currentView, gConfig);
  // The menu is still sliding out under the finger: the tap is the settings screen's.
  ASSERT_TRUE(gMenu->view()->isAnimating());
  UIView* hit = window->hitTest(mapPlace);
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit->isDescendantOfView(gConfig->view())) << hit->describe();
  tapAt(mapPlace);
  EXPECT_EQ(root->currentView, gConfig);

  // Halfway through the slide, and after it.
  platform::RunLoop::main().advance(0.15);
  tapAt(mapPlace);
  EXPECT_EQ(root->currentView, gConfig);
  settle();
  tapAt(mapPlace);
  EXPECT_EQ(root->currentView, gConfig);
  EXPECT_EQ(screensInTree().size(), 2u);
}

TEST_F(PhoneShellTest, BackGoesOneLevelAndSlidesInFromTheLeft) {
  openCity();
  startPhone();
  root->ShowView(gBookmarks, true);
  root->ShowView(gConfig, true);
  // The new screen comes in from the right going forward...
  platform::RunLoop::main().advance(0.15);
  EXPECT_GT(shownX(gConfig), 0);
  EXPECT_LT(shownX(gBookmarks), 0);
  settle();
  EXPECT_EQ(screensInTree(), (std::vector<BaseViewController*>{gBookmarks, gConfig}));

  // ...and from the left going back.
  gConfig->BackToMenu();
  EXPECT_EQ(root->currentView, gBookmarks);
  platform::RunLoop::main().advance(0.15);
  EXPECT_LT(shownX(gBookmarks), 0);
  EXPECT_GT(shownX(gConfig), 0);
  settle();
  // One level only: back from here returns to the screen just left.
  EXPECT_TRUE(root->IsPrevView(gConfig));
  gBookmarks->close();
  EXPECT_EQ(root->currentView, gConfig);

  // A screen may send back elsewhere.
  root->SetPrevView(gMenu);
  gConfig->BackToMenu();
  EXPECT_EQ(root->currentView, gMenu);
  EXPECT_EQ(screensInTree(), (std::vector<BaseViewController*>{gMenu, gConfig}));
}

TEST_F(PhoneShellTest, ASwitchWithoutAnimationSendsNeitherShowNorHide) {
  openCity();
  startPhone();
  auto& loop = platform::RunLoop::main();
  // The map screen is not told that it came up, and the menu not that it went: whatever they do in
  // Show and Hide is left undone. The map's bus and camera buttons follow the city only in Show, so
  // on a city without transport or cameras they stay as they were.
  ASSERT_FALSE(app->CurrentCity->TransportExist);
  ASSERT_FALSE(app->CurrentCity->CameraExist);
  gMapViewer->BusButton->setHidden(false);
  gMapViewer->CameraButton->setHidden(false);
  root->ShowScreen(gMapViewer, true, false);
  EXPECT_EQ(root->currentView, gMapViewer);
  EXPECT_TRUE(gMapViewer->IsHidden);
  EXPECT_FALSE(gMenu->IsHidden);
  EXPECT_FALSE(gMapViewer->BusButton->isHidden());
  EXPECT_FALSE(gMapViewer->CameraButton->isHidden());
  EXPECT_EQ(shownX(gMapViewer), 0) << "placed at once";
  EXPECT_FALSE(gMapViewer->view()->isAnimating());
  // The animated way back and forth brings them in line.
  root->ShowView(gMenu, false);
  root->ShowView(gMapViewer, true);
  EXPECT_FALSE(gMapViewer->IsHidden);
  EXPECT_TRUE(gMapViewer->BusButton->isHidden());
  EXPECT_TRUE(gMapViewer->CameraButton->isHidden());

  // The city selector fetches its list from Show: without it, no fetch is scheduled.
  size_t timers = loop.pendingTimers();
  root->ShowScreen(gCitySelector, true, false);
  EXPECT_EQ(loop.pendingTimers(), timers);
  EXPECT_TRUE(gCitySelector->IsHidden);
  root->ShowView(gMenu, false);
  EXPECT_FALSE(gMenu->IsHidden);
}

TEST_F(PhoneShellTest, MenuActionsSwitchForwardToTheirScreens) {
  openCity();
  startPhone();
  struct Case {
    const char* title;
    BaseViewController* screen;
  } cases[] = {
      {"Поиск организаций", gSearchViewController}, {"Карта", gMapViewer}, {"Закладки", gBookmarks},
      {"Настройки", gConfig},  {"О программе", gAbout}, {"Город", gCitySelector},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    UIButton* b = button(gMenu, c.title);
    ASSERT_NE(b, nullptr);
    tap(*b);
    EXPECT_EQ(root->currentView, c.screen);
    platform::RunLoop::main().advance(0.15);
    EXPECT_GT(shownX(c.screen), 0) << "not coming in from the right";
    settle();
    root->ShowPrevView(false);
    settle();
    ASSERT_EQ(root->currentView, gMenu);
  }
}
