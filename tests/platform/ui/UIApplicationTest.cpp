/*
 * Checks that the network activity indicator is a single state, whether it is set and read through
 * the shared application or through the network layer's free functions, and that a running
 * URLConnection keeps it visible. Every test starts with a fresh main run loop and application.
 * Teardown resets the application, runs the main loop until no connection is active (within the
 * given limit), then resets the loop, so no transfer reaches the next test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "citykit/HttpServer.h"
#include "platform/net/URLConnection.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/UIApplication.h"

using namespace platform;

namespace {

class UIApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().reset();
    UIApplication::sharedApplication().reset();
  }
  void TearDown() override {
    UIApplication::sharedApplication().reset();
    // Connections still running are given time to finish before the loop they report to is reset.
    RunLoop::main().runUntil([] { return URLConnection::activeCount() == 0; }, 5);
    RunLoop::main().reset();
  }
};

// Screens turn the network indicator on and off through the application object or straight through
// the network layer; each must see what the other did.
TEST_F(UIApplicationTest, TheNetworkIndicatorIsOneSwitchWhicheverWayItIsSet) {
  auto& app = UIApplication::sharedApplication();
  using Set = std::function<void(bool)>;
  using Get = std::function<bool()>;
  const Set byApp = [&](bool on) { app.setNetworkActivityIndicatorVisible(on); };
  const Set byNet = [](bool on) { setNetworkActivityIndicatorVisible(on); };
  const Get readApp = [&] { return app.isNetworkActivityIndicatorVisible(); };
  const Get readNet = [] { return networkActivityIndicatorVisible(); };
  struct Case {
    const char* name;
    Set turnOn, turnOff;
    Get read;
  };
  // The four cases cover every pairing of setter for turning on and off; each is checked through
  // both readers.
  const Case cases[] = {
      {"on and off by the application, read by the network layer", byApp, byApp, readNet},
      {"on and off by the network layer, read by the application", byNet, byNet, readApp},
      {"on by the application, off by the network layer", byApp, byNet, readApp},
      {"on by the network layer, off by the application", byNet, byApp, readNet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case must find the indicator off, so the previous case's turnOff has to have cleared
    // it.
    ASSERT_FALSE(c.read());
    c.turnOn(true);
    EXPECT_TRUE(c.read());
    EXPECT_TRUE(readApp());
    EXPECT_TRUE(readNet());
    c.turnOff(false);
    EXPECT_FALSE(c.read());
    EXPECT_FALSE(readApp());
    EXPECT_FALSE(readNet());
  }
  // The application's log records the changes made through it, whatever the network layer did between.
  EXPECT_EQ(app.platformLog(), (std::vector<std::string>{"network on", "network off", "network on", "network off"}));
}

TEST_F(UIApplicationTest, TheApplicationSeesTheIndicatorOnWhileATransferRuns) {
  std::atomic<bool> release{false};
  // The handler holds its reply until release is set, or for at most 5 seconds, so the transfer
  // stays running while the indicator is checked.
  citykit::HttpServer server([&](const citykit::HttpRequest&) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!release && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return citykit::HttpReply::text(200, "ok");
  });
  ASSERT_TRUE(server.start());
  auto& app = UIApplication::sharedApplication();
  bool done = false;
  URLCallbacks callbacks;
  callbacks.onFinish = [&](URLConnection&) { done = true; };
  callbacks.onFail = [&](URLConnection&, const URLError&) { done = true; };
  auto connection = URLConnection::start(URLRequest::get(server.baseURL() + "/held", 10), &callbacks);
  // Starting the connection alone turns the indicator on; nothing set it by hand.
  EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());
  // Turning the switch off does not hide a transfer that is still running.
  app.setNetworkActivityIndicatorVisible(true);
  // The switch is off, but the active transfer still keeps the indicator visible.
  app.setNetworkActivityIndicatorVisible(false);
  EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());
  release = true;
  // runUntil returns true once done is set by either onFinish or onFail; after that no transfer is
  // running and the indicator goes off.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 10));
  EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());
}

}  // namespace
