// The settings screen (what it saves, where Return leads, what it never shows or logs), the camera
// screen's strip and way back, and the bar pictures.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "PhoneShellFixture.h"
#include "application/Globals.h"
#include "addition/API/ServerController.h"
#include "map/CameraController.h"
#include "platform/base/ServiceAddresses.h"
#include "platform/net/URLConnection.h"
#include "support/Loopback.h"
#include "platform/base/Log.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/UIImage.h"
#include "ui_phone/BarImages.h"
#include "ui_phone/CameraViewer.h"
#include "ui_phone/Config.h"
#include "ui_phone/MapViewer.h"
#include "ui_phone/Menu.h"
#include "support/WholeText.h"
#include "support/NoServices.h"

using namespace platform;

class SettingsTest : public PhoneShellTest {
 protected:
  void SetUp() override {
    PhoneShellTest::SetUp();
    openCity();
    startPhone();
    gConfig->LogIn = [this] { ++logins; };
    gMenu->ConfigClick();
    settle();
  }
  void type(UITextField& field, const std::string& text) {
    tap(field);
    ASSERT_TRUE(field.isFirstResponder());
    window->sendText(text);
  }
  int logins = 0;
};

TEST_F(SettingsTest, WhatIsTypedIsSavedOnTheWayBack) {
  type(*gConfig->LoginField, "ivan@example.ru");
  type(*gConfig->PassField, "тайна-42");
  // Still in the password field when back is tapped: that counts too.
  ASSERT_TRUE(gConfig->PassField->isFirstResponder());
  gConfig->BackToMenu();
  EXPECT_EQ(root->currentView, gMenu);
  EXPECT_FALSE(gConfig->PassField->isFirstResponder());
  struct stat st {};
  ASSERT_EQ(::stat(docs.file("config.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The next start reads them back and the screen shows them.
  root.reset();
  startPhone();
  EXPECT_EQ(app->APILogin, "ivan@example.ru");
  EXPECT_EQ(app->APIPass, "тайна-42");
  gMenu->ConfigClick();
  EXPECT_EQ(gConfig->LoginField->text(), "ivan@example.ru");
  EXPECT_EQ(gConfig->PassField->text(), "тайна-42");

  // Leaving without a change saves all the same.
  std::remove(docs.file("config.dat").c_str());
  gConfig->BackToMenu();
  EXPECT_EQ(::stat(docs.file("config.dat").c_str(), &st), 0);
}

TEST_F(SettingsTest, ReturnMovesToTheEmptyFieldAndLogsInOnlyWithBoth) {
  struct Case {
    const char* login;
    const char* pass;
    bool inPassword;  // Return in the password field, else in the login field
    const char* focus;
    int logins;
  } cases[] = {
      {"", "тайна", true, "login", 0},
      {"ivan", "", false, "password", 0},
      {"ivan", "тайна", true, "none", 1},
      {"ivan", "тайна", false, "none", 0},
      {"", "", true, "none", 0},
      {"", "", false, "none", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.login) + "/" + c.pass + (c.inPassword ? " in password" : " in login"));
    logins = 0;
    gConfig->LoginField->setText(c.login);
    gConfig->PassField->setText(c.pass);
    UITextField& field = c.inPassword ? *gConfig->PassField : *gConfig->LoginField;
    tap(field);
    window->sendKey(UIKey::Return);
    std::string focus = gConfig->LoginField->isFirstResponder()  ? "login"
                        : gConfig->PassField->isFirstResponder() ? "password"
                                                                 : "none";
    EXPECT_EQ(focus, c.focus);
    EXPECT_EQ(logins, c.logins);
    if (UIView::firstResponder()) UIView::firstResponder()->resignFirstResponder();
  }
}

TEST_F(SettingsTest, ThePasswordIsNeverShownNorLogged) {
  const std::string secret = "Пароль-Секрет-77";
  LogCapture log;
  // The real login, against an API server that is not there: its failure is logged too.
  ServiceAddresses services = testsupport::noServices();
  services.apiServer = "http://127.0.0.1:" + std::to_string(testsupport::closedLoopbackPort());
  setServiceAddresses(services);
  gConfig->LogIn = [this] {
    ++logins;
    gServerController->Login();
  };
  type(*gConfig->LoginField, "ivan");
  type(*gConfig->PassField, secret);
  window->sendKey(UIKey::Return);
  EXPECT_EQ(logins, 1);
  pump([] { return URLConnection::activeCount() == 0; });
  setServiceAddresses(testsupport::noServices());
  EXPECT_EQ(gConfig->PassField->visibleText().find("Секрет"), std::string::npos);
  EXPECT_EQ(window->dumpTree().find("Секрет"), std::string::npos);
  gConfig->BackToMenu();
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("Секрет"), std::string::npos) << line;
  EXPECT_EQ(app->APIPass, secret);
}

TEST_F(SettingsTest, ClearingTheCacheEmptiesItAndSaysSo) {
  auto item = std::make_shared<SearchCacheItem>();
  item->what = "кафе";
  app->SearchCache.push_back(item);
  UIButton* clear = button(gConfig, "Очистить кэш поиска");
  ASSERT_NE(clear, nullptr);
  tap(*clear);
  EXPECT_TRUE(app->SearchCache.empty());
  auto alerts = AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->title(), "VelKor");
  EXPECT_EQ(alerts[0]->message(), "Кэш поиска очищен");
  EXPECT_EQ(alerts[0]->buttons(), std::vector<std::string>{"OK"});
}

TEST_F(PhoneShellTest, CameraScreenSlidesItsStripAndGoesBackToTheMapAsItWas) {
  openCity();
  startPhone();
  UIView& strip = *gCameraViewer->CameraView;
  EXPECT_EQ(strip.frame().origin.y, -CameraViewer::kStripHeight);
  EXPECT_EQ(strip.superview(), gCameraViewer->view());

  // As the camera controller opens a picture: the map keeps its state while the camera is on show.
  gMainVC->ShowView(gMapViewer, true);
  gMapViewer->DontProcessHideFunction = true;
  gMainVC->ShowView(gCameraViewer, true);
  gCameraViewer->CameraProgressIndicator->startAnimating();
  settle();

  gCameraViewer->ShowCameraView();
  EXPECT_EQ(strip.frame(), CGRectMake(0, 0, 320, CameraViewer::kStripHeight));
  EXPECT_TRUE(gCameraController->CanDrawCameras);
  EXPECT_FALSE(gCameraViewer->CameraProgressIndicator->isAnimating());
  EXPECT_FALSE(gCameraViewer->CameraBar->isHidden());
  EXPECT_TRUE(gCameraViewer->CameraBar2->isHidden());

  gCameraViewer->ShowCamerasListClick();
  EXPECT_EQ(strip.frame().size.height, CameraViewer::kListHeight);
  EXPECT_TRUE(gCameraViewer->CameraBar->isHidden());
  EXPECT_FALSE(gCameraViewer->CamerasTable->isHidden());
  EXPECT_TRUE(gCameraViewer->CameraContainerView->isHidden());
  EXPECT_EQ(gCameraViewer->CamerasTable->numberOfRowsInSection(0), 0);

  gCameraViewer->HideCameraView();
  EXPECT_EQ(strip.frame().origin.y, -CameraViewer::kStripHeight);
  EXPECT_FALSE(gCameraController->CanDrawCameras);

  gCameraViewer->HideCamera();
  EXPECT_EQ(root->currentView, gMapViewer);
  EXPECT_FALSE(gMapViewer->DontProcessHideFunction);
  RunLoop::main().advance(0.15);
  EXPECT_LT(gMapViewer->view()->presentationFrame().origin.x, 0) << "the map comes back from the left";
}

// A camera is named by its crossing; the longest names of the demo town read whole in the title's room
// between the bar's buttons, in the font they are drawn in, and a short one keeps the bar's own size.
TEST_F(PhoneShellTest, TheCameraScreensTitleReadsWhole) {
  font.reset();
  TextMetrics::setCurrent(nullptr);
  openCity();
  startPhone();
  gMenu->MapClick();
  settle();
  for (const std::string name : {"пр-т Мира / пер. Новый", "пр-т Мира / пер. Карла Маркса", "пр-т Мира / Комсомольская ул.",
                                 "ул. Розы Люксембург / пр-т Менделеева"}) {
    SCOPED_TRACE(name);
    gMapViewer->ShowCameraScreen(name, {});
    settle();
    UILabel& title = *gCameraViewer->CameraBar->titleLabel();
    window->layoutAll();
    EXPECT_EQ(title.text(), name);
    EXPECT_TRUE(uitest::showsWhole(title));
    EXPECT_GE(title.fittedFont().pointSize(), 10) << "still a size to read";
    gCameraViewer->HideCamera();
    settle();
  }
  gMapViewer->ShowCameraScreen("Вокзал", {});
  settle();
  EXPECT_EQ(gCameraViewer->CameraBar->titleLabel()->fittedFont().pointSize(), 20);
}

// A person on a camera picture opens the list and must find a way out of it, each time.
TEST_F(PhoneShellTest, TheCameraListOpensWithItsBarOnScreenAndEveryWayOutLeadsSomewhere) {
  openCity();
  startPhone();
  gMenu->MapClick();
  settle();
  // What finds a view as a finger would: the window's hit test at its middle lands on it.
  auto touchable = [this](UIView& v) {
    window->layoutAll();
    const CGRect b = v.bounds();
    UIView* hit = window->hitTest(v.convertPointToView(CGPointMake(b.size.width / 2, b.size.height / 2), nullptr));
    return hit && hit->isDescendantOfView(&v);
  };
  auto openPicture = [&] {
    gMapViewer->ShowCameraScreen("Камера 3", {});
    settle();
    ASSERT_EQ(root->currentView, gCameraViewer);
    EXPECT_FALSE(gCameraViewer->CameraContainerView->isHidden()) << "the picture shows";
  };
  // "Камеры", then "Назад": the list's bar is on the screen, and back leads to the map.
  openPicture();
  window->layoutAll();
  UIButton* list = find(gCameraViewer->CameraBar.get(), "Камеры");
  UIButton* back = find(gCameraViewer->CameraBar2.get(), "Назад");
  UIButton* fold = find(gCameraViewer->CameraBar2.get(), "Скрыть");
  UIButton* map = find(gCameraViewer->CameraBar.get(), "  Карта");
  ASSERT_TRUE(list && back && fold && map);
  ASSERT_TRUE(touchable(*list));
  tap(*list);
  settle();
  EXPECT_EQ(gCameraViewer->CameraView->frame(), CGRectMake(0, 0, 320, CameraViewer::kListHeight));
  ASSERT_TRUE(touchable(*back)) << "the list's bar stays above the screen";
  tap(*back);
  settle();
  EXPECT_EQ(root->currentView, gMapViewer);
  EXPECT_FALSE(gMapViewer->DontProcessHideFunction);

  // The next camera opens on its picture, and "Скрыть" folds the list back to it; its bar leads on.
  openPicture();
  EXPECT_TRUE(gCameraViewer->CamerasTable->isHidden());
  ASSERT_TRUE(touchable(*list)) << "nothing left over lies on the picture's bar";
  tap(*list);
  settle();
  ASSERT_TRUE(touchable(*fold));
  tap(*fold);
  settle();
  EXPECT_EQ(gCameraViewer->CameraView->frame(), CGRectMake(0, -44, 320, CameraViewer::kStripHeight));
  EXPECT_FALSE(gCameraViewer->CameraContainerView->isHidden());
  ASSERT_TRUE(touchable(*map));
  tap(*map);
  settle();
  EXPECT_EQ(root->currentView, gMapViewer);
  // "Скрыть" turned the cameras off: the map's button says so.
  EXPECT_FALSE(gCameraController->CanDrawCameras);
  EXPECT_FALSE(gMapViewer->CameraButton->isSelected());
}

TEST_F(PhoneShellTest, BarsTaggedTenShowTheNavigationPictureAndToolbarsTheirs) {
  InstallBarImages();
  auto colourAt = [](UIView& v, int x, int y) {
    Canvas canvas(static_cast<int>(v.frame().size.width), static_cast<int>(v.frame().size.height));
    v.drawRect(canvas, v.bounds());
    Image img = canvas.toImage();
    const uint8_t* p = img.pixel(x, y);
    return std::vector<int>{p[0], p[1], p[2]};
  };
  auto pictureAt = [](const char* name, int x, int y) {
    const uint8_t* p = UIImage::imageNamed(name)->pixels().pixel(x, y);
    return std::vector<int>{p[0], p[1], p[2]};
  };
  auto near = [](std::vector<int> a, std::vector<int> b) {
    for (size_t i = 0; i < 3; ++i)
      if (std::abs(a[i] - b[i]) > 8) return false;
    return true;
  };
  ASSERT_TRUE(UIImage::imageNamed("NavigationBar.png") && UIImage::imageNamed("BarBack.png"));
  // The pictures are 64 wide: a bar of 64 shows them pixel for pixel.
  UINavigationBar tagged(CGRectMake(0, 0, 64, 44)), plain(CGRectMake(0, 0, 64, 44));
  tagged.setTag(kNavigationBarImageTag);
  UIToolbar toolbar(CGRectMake(0, 0, 64, 44));
  for (int y : {2, 22, 40}) {
    SCOPED_TRACE(y);
    EXPECT_TRUE(near(colourAt(tagged, 10, y), pictureAt("NavigationBar.png", 10, y)));
    EXPECT_FALSE(near(colourAt(plain, 10, y), pictureAt("NavigationBar.png", 10, y)));
    EXPECT_TRUE(near(colourAt(toolbar, 10, y), pictureAt("BarBack.png", 10, y)));
  }
}
