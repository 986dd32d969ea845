// Opening URLs: only web, mail and phone addresses; headless they are recorded, with a window a fake
// xdg-open on PATH receives the URL as its one argument, no shell reading it, and is reaped.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "platform/base/Files.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/URLOpener.h"

using platform::URLOpener;

// With spawning off, openURL only records each accepted URL. The cases show that the scheme is
// matched regardless of case, that javascript and file are refused, and that a space, a tab, no
// scheme or empty text is refused.
TEST(URLOpener, OnlyWebMailAndPhoneAddressesAreOpened) {
  URLOpener::setSpawning(false);
  URLOpener::resetOpened();
  struct Case {
    const char* url;
    bool opened;
  } cases[] = {
      {"http://apteka.ru", true},     {"HTTPS://apteka.ru/a?b=c", true}, {"mailto:?to=a@b.ru", true},
      {"tel:+73452123456", true},     {"javascript:alert(1)", false},    {"file:///etc/passwd", false},
      {"http://a b", false},          {"http://a\tb", false},            {"apteka.ru", false},
      {"", false},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    EXPECT_EQ(URLOpener::openURL(c.url), c.opened) << c.url;
    if (c.opened) expected.push_back(c.url);
  }
  // The record holds exactly the accepted URLs, in the order they were opened.
  EXPECT_EQ(URLOpener::openedURLs(), expected);
}

// The fake handler writes the argument count and then each argument in brackets to a temporary
// file, and renames it once done, so the record appears complete or not at all.
TEST(URLOpener, TheHandlerGetsTheURLAsItsOnlyArgument) {
  platform::TempDir dir;
  const std::string script = dir.file("xdg-open");
  const std::string record = dir.file("args");
  ASSERT_TRUE(platform::writeFileAtomic(script,
                                        "#!/bin/sh\n"
                                        "printf '%s\\n' \"$#\" > '" + record + ".tmp'\n"
                                        "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '" + record + ".tmp'; done\n"
                                        "mv '" + record + ".tmp' '" + record + "'\n",
                                        0755));
  const char* oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  // The test directory goes first on PATH, so the fake xdg-open is found before any real one.
  setenv("PATH", (dir.path() + ":" + savedPath).c_str(), 1);
  platform::RunLoop::main().reset();
  platform::RunLoop::main().setVirtualClock(false);
  URLOpener::setSpawning(true);

  // The URL is full of shell syntax. If any shell parsed it, touch would create the pwned file.
  const std::string url = "http://x.ru/$(touch${IFS}" + dir.file("pwned") + ");touch${IFS}" + dir.file("pwned") + "|&>";
  EXPECT_TRUE(URLOpener::openURL(url));
  // The virtual clock is off, so this waits in real time, up to 10 s, until the child has been
  // reaped.
  EXPECT_TRUE(platform::RunLoop::main().runUntil([] { return URLOpener::runningChildren() == 0; }, 10));
  URLOpener::setSpawning(false);
  setenv("PATH", savedPath.c_str(), 1);
  platform::RunLoop::main().reset();

  // The count is 1 and the single argument is the URL byte for byte.
  EXPECT_EQ(platform::readFile(record), "1\n[" + url + "]\n");
  EXPECT_FALSE(platform::fileExists(dir.file("pwned")));
}
