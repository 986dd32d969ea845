// The tablet as a person drives it: the velkor program itself, headless, on a city installed from the
// devserver, walked by a script. A firm's reviews sheet opened from its card takes touches at once
// (the card no longer stays up over the sheet's bar), and closing the sheet brings the card back.

#include <gtest/gtest.h>

#include <string>

#include "platform/base/Files.h"
#include "support/DevServerProcess.h"
#include "support/RunTool.h"

using testsupport::shellQuote;

TEST(TabletScript, TheReviewsSheetTakesTouchesAndGivesTheCardBack) {
  platform::TempDir work;
  auto server = testsupport::serveSmallTown(work.path());
  ASSERT_TRUE(server);
  const std::string docs = work.file("Documents");
  auto fetched = testsupport::runTool(
      "cityctl", "fetch --server " + shellQuote(server->url()) + " --documents " + shellQuote(docs) + " --city 1",
      testsupport::StdErr::Merge);
  ASSERT_EQ(fetched.status, 0) << fetched.out;

  const std::string script =
      "idle 5\n"
      "tap velkorViewController_iPad/WhatSearch\n"
      "type \"кафе\"\n"
      "key Return\n"
      "wait 1\n"
      "row velkorViewController_iPad/SearchTable 0 0\n"
      "wait 1\n"
      "expect \"Адрес\"\n"
      "tap \"Отзывы\"\n"
      "idle 10\n"
      "expect-not \"Адрес\"\n"
      "tap \"Добавить\"\n"
      "expect \"Вы не можете добавлять отзывы, т.к. не указали свой логин и пароль в Настройках\"\n"
      "alert 0\n"
      "tap \"Закрыть\"\n"
      "wait 1\n"
      "expect \"Адрес\"\n"
      "shot card-back\n";
  ASSERT_TRUE(platform::writeFileAtomic(work.file("reviews.txt"), script));
  auto run = testsupport::runTool(
      "velkor", "--tablet " + testsupport::velkorScriptArgs(docs, server->url(), work.file("reviews.txt"), work.file("shots")),
      testsupport::StdErr::Merge);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.find("script:"), std::string::npos) << run.out;
  EXPECT_TRUE(platform::fileExists(work.file("shots/card-back.png")));
}
