// A script's `idle` on the tablet waits for the map to draw the view it stands at: the first shot of
// a tour shows the town, not an empty map.

#include <gtest/gtest.h>

#include "TabletFixture.h"
#include "platform/ui/HeadlessScreen.h"
#include "platform/ui/ScriptRunner.h"

using namespace platform;

TEST_F(TabletTest, IdleWaitsUntilTheMapHasDrawnTheTilesOfItsView) {
  openTown();
  if (HasFatalFailure()) return;
  auto screen = HeadlessScreen::create(1024, 768);
  ASSERT_TRUE(screen);
  ScriptRunner runner(*window, "", [&] { return screen->frame(*window); });
  const double before = RunLoop::main().now();
  auto failure = runner.runText("idle 5");
  ASSERT_FALSE(failure) << failure->message();
  EXPECT_LT(RunLoop::main().now() - before, 5) << "idle ran to its bound";

  // The map's part of the frame, right of the panel: streets and blocks, not one flat colour.
  Image img = screen->frame(*window);
  ASSERT_FALSE(img.empty());
  const uint8_t* first = img.pixel(400, 100);
  int varied = 0;
  for (int y = 100; y < 700; y += 4)
    for (int x = 400; x < 1000; x += 4) {
      const uint8_t* p = img.pixel(x, y);
      varied += std::abs(p[0] - first[0]) + std::abs(p[1] - first[1]) + std::abs(p[2] - first[2]) > 24;
    }
  EXPECT_GT(varied, 50);
}
