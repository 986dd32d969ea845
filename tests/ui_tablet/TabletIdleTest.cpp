// A script's `idle` on the tablet waits for the map to draw the view it stands at: the first shot of
// a tour shows the town, not an empty map.

#include <gtest/gtest.h>

#include "TabletFixture.h"
#include "platform/script/ScriptRunner.h"
#include "platform/window/HeadlessScreen.h"
#include "support/UiFixture.h"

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
  EXPECT_GT(uitest::varied(img, 400, 100, 1000, 700), 50);
}
