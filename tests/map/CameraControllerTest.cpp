// Live camera pictures against a map web server on loopback: a picture shown, an error page that
// shows nothing, failures with the alert, a camera opened while another's picture is on its way, a
// reply too large to be a picture.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "InteractionFixture.h"
#include "RecordingScreens.h"
#include "citykit/HttpServer.h"
#include "citykit/JpegEncoder.h"
#include "platform/base/ServiceAddresses.h"
#include "platform/graphics/Canvas.h"
#include "platform/net/URLConnection.h"
#include "platform/ui/Alert.h"
#include "support/Loopback.h"
#include "support/NoServices.h"

namespace mapview {
namespace {

std::string jpeg(int w, int h) {
  platform::Canvas c(w, h);
  c.clear({0.2, 0.5, 0.8, 1});
  return citykit::encodeJpeg(c.toImage());
}

CameraItemPtr camera(int id, const std::string& name) {
  auto c = std::make_shared<CameraItem>();
  c->idnum = id;
  c->name = name;
  c->rectX = 100;
  c->rectY = 200;
  return c;
}

class CameraTest : public InteractionTest {
 protected:
  void SetUp() override {
    InteractionTest::SetUp();
    // The transfers run on real sockets: the loop waits on them in real time.
    platform::RunLoop::main().setVirtualClock(false);
    platform::AlertView::resetAll();
    gCameraController->RequestTimeout = 0.5;
  }
  void TearDown() override {
    platform::AlertView::resetAll();
    platform::setServiceAddresses(testsupport::noServices());
    InteractionTest::TearDown();
  }

  void serve(citykit::HttpHandler handler) {
    server = std::make_unique<citykit::HttpServer>(std::move(handler), 0, 20);
    ASSERT_TRUE(server->start());
    platform::ServiceAddresses a = testsupport::noServices();
    a.mapServer = server->baseURL();
    platform::setServiceAddresses(a);
  }

  // Runs the loop until the request is over (or 5 s passed).
  bool settle() {
    return platform::RunLoop::main().runUntil([] { return !gCameraController->CameraData; }, 5);
  }

  std::vector<std::string> alertTexts() const {
    std::vector<std::string> out;
    for (const auto& a : platform::AlertView::visibleAlerts())
      out.push_back(a->title() + " / " + a->message() + " / " + (a->buttons().empty() ? "" : a->buttons()[0]));
    return out;
  }

  RecordingScreens screens;
  std::unique_ptr<citykit::HttpServer> server;
};

const char* const kFailureAlert = "VelKor / Ошибка соединения. Попробуйте позднее / ОК";

TEST_F(CameraTest, APictureIsAskedForByNumberAndShown) {
  serve([](const citykit::HttpRequest& r) {
    citykit::HttpReply reply;
    reply.body = r.query == "c=17" ? jpeg(32, 24) : "";
    return reply;
  });
  map->pos = {40, 60};
  gCameraController->ShowCamera(camera(17, "Ленина / Мира"));
  // The form stands beside the icon's centre on the screen (tablet); the phone's screen takes the title.
  ASSERT_EQ(screens.with("ShowCameraScreen"), std::vector<std::string>{"ShowCameraScreen Ленина / Мира 74,151"});
  EXPECT_TRUE(platform::networkActivityIndicatorVisible());
  ASSERT_TRUE(settle());
  EXPECT_EQ(server->targets(), std::vector<std::string>{"/live/?c=17"});
  EXPECT_EQ(screens.with("ShowCameraImage"), std::vector<std::string>{"ShowCameraImage 32x24"});
  EXPECT_EQ(screens.with("StopCameraLoading").size(), 1u);
  EXPECT_FALSE(platform::networkActivityIndicatorVisible());
  EXPECT_TRUE(alertTexts().empty());
}

TEST_F(CameraTest, AnErrorPageOrAnOversizedPictureShowsNothingWithoutAnAlert) {
  // An error page arrives as a body: it is no failure, and it does not decode. Nor does a picture
  // wider than the decoder takes.
  const std::string wide = citykit::encodeJpeg(platform::Image(platform::Image::kMaxSide + 8, 4));
  for (const citykit::HttpReply& reply :
       {citykit::HttpReply::text(500, "<html><body>Internal error</body></html>"), citykit::HttpReply::text(200, wide)}) {
    screens.calls.clear();
    serve([reply](const citykit::HttpRequest&) { return reply; });
    gCameraController->ShowCamera(camera(3, "Третья"));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(screens.with("ShowCameraImage").empty()) << screens.with("ShowCameraImage")[0];
    EXPECT_EQ(screens.with("StopCameraLoading").size(), 1u);
    EXPECT_TRUE(alertTexts().empty());
    server.reset();
  }
}

TEST_F(CameraTest, BrokenTransfersGiveTheAlertAndStopTheSpinner) {
  struct Row {
    const char* what;
    citykit::HttpReply reply;
  };
  citykit::HttpReply dropped;
  dropped.body = jpeg(32, 24);
  dropped.dropAfter = 100;  // the connection closes mid-picture
  citykit::HttpReply silent;
  silent.body = jpeg(32, 24);
  silent.dropAfter = 0;
  silent.stallSeconds = 3;  // nothing comes: the time-out
  citykit::HttpReply huge;
  huge.body.assign(CameraController::kMaxPictureBytes + 1, 'x');
  const Row rows[] = {{"closed mid-body", dropped}, {"time-out", silent}, {"too large", huge}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    screens.calls.clear();
    platform::AlertView::resetAll();
    serve([reply = r.reply](const citykit::HttpRequest&) { return reply; });
    const auto t0 = std::chrono::steady_clock::now();
    gCameraController->ShowCamera(camera(5, "Пятая"));
    ASSERT_TRUE(settle());
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
    EXPECT_EQ(alertTexts(), std::vector<std::string>{kFailureAlert});
    EXPECT_TRUE(screens.with("ShowCameraImage").empty());
    EXPECT_EQ(screens.with("StopCameraLoading").size(), 1u);
    EXPECT_FALSE(platform::networkActivityIndicatorVisible());
    server.reset();
  }
  // Nobody listening at all.
  platform::AlertView::resetAll();
  platform::ServiceAddresses a = testsupport::noServices();
  a.mapServer = "http://127.0.0.1:" + std::to_string(testsupport::closedLoopbackPort());
  platform::setServiceAddresses(a);
  gCameraController->ShowCamera(camera(5, "Пятая"));
  ASSERT_TRUE(settle());
  EXPECT_EQ(alertTexts(), std::vector<std::string>{kFailureAlert});
}

// A picture comes as slowly as a working link brings it, over many times the silence time-out; a
// reply trickling below the floor on the rate (its window shortened here from the minute), never
// silent for the time-out, is given up with the alert.
TEST_F(CameraTest, APictureTakesAsLongAsItNeedsAboveTheRateFloor) {
  EXPECT_EQ(gCameraController->PictureFloor.bytesPerSecond, 1024);
  EXPECT_EQ(gCameraController->PictureFloor.window, 60);
  gCameraController->PictureFloor.window = 0.5;
  // A comment segment after the start marker makes the picture some kilobytes long.
  std::string picture = jpeg(32, 24);
  const std::string comment(4000, 'c');
  picture.insert(2, std::string("\xFF\xFE") + static_cast<char>((comment.size() + 2) >> 8) +
                        static_cast<char>((comment.size() + 2) & 0xFF) + comment);
  const struct {
    size_t bytesPerSecond;
    bool shown;
  } cases[] = {
      {20, false},   // a byte every 50 ms: the picture would take minutes
      {3000, true},  // about three times the floor, over a few windows and time-outs
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytesPerSecond);
    screens.calls.clear();
    platform::AlertView::resetAll();
    citykit::HttpReply reply = citykit::HttpReply::text(200, picture);
    reply.bytesPerSecond = c.bytesPerSecond;
    serve([reply](const citykit::HttpRequest&) { return reply; });
    gCameraController->ShowCamera(camera(5, "Пятая"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(screens.with("ShowCameraImage"),
              c.shown ? std::vector<std::string>{"ShowCameraImage 32x24"} : std::vector<std::string>{});
    EXPECT_EQ(alertTexts(), c.shown ? std::vector<std::string>{} : std::vector<std::string>{kFailureAlert});
    EXPECT_EQ(screens.with("StopCameraLoading").size(), 1u);
    EXPECT_FALSE(platform::networkActivityIndicatorVisible());
    server.reset();
  }
}

TEST_F(CameraTest, ASecondCameraReplacesThePictureOnItsWay) {
  serve([](const citykit::HttpRequest& r) {
    citykit::HttpReply reply;
    if (r.query == "c=1") {
      // The first camera's picture comes slowly.
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      reply.body = jpeg(16, 16);
    } else {
      reply.body = jpeg(32, 24);
    }
    return reply;
  });
  gCameraController->ShowCamera(camera(1, "Первая"));
  platform::RunLoop::main().runUntil([&] { return false; }, 0.1);
  gCameraController->ShowCamera(camera(2, "Вторая"));
  ASSERT_TRUE(settle());
  // Long enough for the first picture to have come, had it not been given up.
  platform::RunLoop::main().runUntil([&] { return false; }, 0.6);
  EXPECT_EQ(screens.with("ShowCameraImage"), std::vector<std::string>{"ShowCameraImage 32x24"});
  EXPECT_EQ(screens.lastImage.width, 32);
  EXPECT_TRUE(alertTexts().empty());
  EXPECT_EQ(platform::URLConnection::activeCount(), 0);
}

TEST_F(CameraTest, TheListLoadsOnceACityAndAgainAfterASwitch) {
  gCameraController->SetDrawCameras(true);
  ASSERT_TRUE(gCameraController->CameraArray);
  EXPECT_EQ(gCameraController->CameraArray->size(), 3u);
  EXPECT_TRUE(map->RecreateCameraBuffers);
  map->RecreateCameraBuffers = false;
  const CameraItem* first = (*gCameraController->CameraArray)[0].get();
  gCameraController->SetDrawCameras(false);
  EXPECT_FALSE(gCameraController->CanDrawCameras);
  gCameraController->SetDrawCameras(true);
  EXPECT_EQ((*gCameraController->CameraArray)[0].get(), first);  // not loaded again
  EXPECT_TRUE(map->UpdateCameraBuffers);
  EXPECT_FALSE(map->RecreateCameraBuffers);
  gCameraController->Clear();
  EXPECT_FALSE(gCameraController->CameraArray);
  EXPECT_FALSE(gCameraController->CanDrawCameras);
  gCameraController->SetDrawCameras(true);
  EXPECT_NE((*gCameraController->CameraArray)[0].get(), first);
  EXPECT_TRUE(map->RecreateCameraBuffers);
}

}  // namespace
}  // namespace mapview
