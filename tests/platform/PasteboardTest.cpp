// The pasteboard keeps plain text in memory without a window and uses SDL's clipboard with one.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/ui/Pasteboard.h"

using platform::Pasteboard;

TEST(Pasteboard, InMemoryWithoutAWindow) {
  // The video subsystem must be down, so the pasteboard uses its in-memory store.
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  Pasteboard::reset();
  EXPECT_EQ(Pasteboard::string(), std::nullopt);
  // Only the plain-text type is accepted; any other type leaves the store unchanged.
  EXPECT_FALSE(Pasteboard::setValue("+73452123456", "public.png"));
  EXPECT_EQ(Pasteboard::string(), std::nullopt);
  EXPECT_TRUE(Pasteboard::setValue("+73452123456", Pasteboard::kPlainText));
  EXPECT_EQ(Pasteboard::string(), "+73452123456");
}

TEST(Pasteboard, SDLsClipboardUnderItsDummyVideoDriver) {
  const char* old = std::getenv("SDL_VIDEODRIVER");
  const std::string saved = old ? old : "";
  // SDL's dummy driver provides a clipboard without a display; the previous value is kept so it
  // can be restored afterwards.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  Pasteboard::reset();
  EXPECT_TRUE(Pasteboard::usesWindowClipboard());
  EXPECT_TRUE(Pasteboard::setValue("Аптека +7 (3452)", Pasteboard::kPlainText));
  char* raw = SDL_GetClipboardText();
  EXPECT_STREQ(raw, "Аптека +7 (3452)");
  SDL_free(raw);
  EXPECT_EQ(Pasteboard::string(), "Аптека +7 (3452)");
  // Quitting video before the checks below shows that the pasteboard notices the window clipboard
  // is gone rather than keeping its text.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (old) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else unsetenv("SDL_VIDEODRIVER");
  EXPECT_FALSE(Pasteboard::usesWindowClipboard());
  EXPECT_EQ(Pasteboard::string(), std::nullopt) << "the window's text went with it";
}
