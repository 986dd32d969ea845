// The tablet's reviews sheet against the firm directory service on loopback: the header's stars,
// which rate only the review being written, and a review the service did not take, which stays in
// the sheet for another try. A hook answers the sending of a review in the service's place.

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "TabletFixture.h"
#include "addition/API/ServerController.h"
#include "application/Application.h"
#include "application/Globals.h"
#include "citykit/FirmService.h"
#include "citykit/HttpServer.h"
#include "platform/base/ServiceAddresses.h"
#include "platform/net/URLConnection.h"
#include "search/SearchController.h"
#include "ui_phone/LoadingTableCell.h"
#include "support/FirmServiceServer.h"
#include "support/SoapFault.h"
#include "support/TurningSpinner.h"
#include "support/NoServices.h"

using namespace platform;

namespace {

std::string letters(size_t n, const char* letter) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += letter;
  return s;
}

class TabletReviewSheetTest : public TabletTest {
 protected:
  void SetUp() override {
    TabletTest::SetUp();
    citykit::FirmServiceOptions options;
    options.root = serviceRoot.path();
    service = std::make_unique<citykit::FirmService>(options);
    ASSERT_TRUE(service->open());
    server = testsupport::serveFirmService(*service, mutex, answers);
    ASSERT_TRUE(server);
    openTown();
    {
      std::lock_guard lock(mutex);
      ASSERT_GT(service->addSiteUser("ivan", "секрет", "ivan@example.ru"), 0);
    }
    app->APILogin = "ivan";
    app->APIPass = "секрет";
    // Two firms in the result list.
    std::map<std::string, int> counts;
    for (const auto& f : town().firms) ++counts[f.name.substr(0, f.name.find(' '))];
    auto common = std::max_element(counts.begin(), counts.end(), [](auto& x, auto& y) { return x.second < y.second; });
    search(*s().WhatSearch, common->first);
    settle();
    ASSERT_GE(gSearchController->SearchDoneList.size(), 2u);
  }
  void TearDown() override {
    RunLoop::main().runUntil([] { return URLConnection::activeCount() == 0; }, 3);
    TabletTest::TearDown();
    server.reset();
    service.reset();
    setServiceAddresses(testsupport::noServices());
  }

  // Moves the virtual clock while the service on loopback answers in real time, until done() or ten
  // real seconds passed.
  bool pump(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      RunLoop::main().advance(0.02);
      window->layoutAll();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  bool alertShown() {
    return pump([] { return !AlertView::visibleAlerts().empty(); });
  }

  // The reviews sheet of result `row`'s firm, its first page come.
  void openReviews(int row) {
    if (s().FirmInfoPopover->isPopoverVisible()) s().FirmInfoPopover->dismissPopoverAnimated(false);
    ASSERT_TRUE(s().SearchTable->userSelectRow({0, row}));
    settle();
    s().SearchViewShowResponcesClick(nullptr);
    settle();
    ASSERT_EQ(s().modalViewController(), s().ResponsesAddController.get());
    ASSERT_TRUE(pump([] { return !gSearchController->ResponcesLoading; }));
  }
  void closeReviews() {
    s().HideResponcesAdd(nullptr);
    settle();
    ASSERT_FALSE(s().modalViewController());
  }

  std::vector<UIButton*> stars() {
    return {s().StarButton1.get(), s().StarButton2.get(), s().StarButton3.get(), s().StarButton4.get(),
            s().StarButton5.get()};
  }
  // Stars 1 to `lit` in the colour of that rating, the others grey.
  void expectStars(int lit) {
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(stars()[static_cast<size_t>(i)]->currentBackgroundImage(),
                UIImage::imageNamed(i < lit ? kStarImagesForTest[lit - 1] : "grey_star.png"))
          << "star " << i + 1;
  }
  // In list mode the stars show no rating, and a finger on them changes nothing.
  void expectUnratedStarsTakingNoTap() {
    const int rating = s().StarRating;
    expectStars(0);
    tap(*s().StarButton4);
    EXPECT_EQ(s().StarRating, rating);
    EXPECT_FALSE(s().inReviewEntry());
    expectStars(0);
  }

  static constexpr const char* kStarImagesForTest[5] = {"yellow_star.png", "green1_star.png", "green2_star.png",
                                                        "green3_star.png", "green4_star.png"};
  // What the server answers to the sending of a review in the service's place, when set.
  void answer(citykit::HttpReply reply) {
    std::lock_guard lock(mutex);
    answers.review = std::move(reply);
  }
  testsupport::ServiceAnswers answers;
  TempDir serviceRoot;
  std::mutex mutex;
  std::unique_ptr<citykit::FirmService> service;
  std::unique_ptr<citykit::HttpServer> server;
};

}  // namespace

// The header's stars rate the review being written, nothing else: over a list they show no rating
// and take no tap, after a three-star review was sent too, and the next review starts from five.
TEST_F(TabletReviewSheetTest, TheStarsRateOnlyTheReviewBeingWritten) {
  openReviews(0);
  expectUnratedStarsTakingNoTap();

  s().WriteResponse(nullptr);
  ASSERT_TRUE(s().inReviewEntry());
  expectStars(5);
  tap(*s().StarButton3);
  EXPECT_EQ(s().StarRating, 3);
  expectStars(3);
  s().ResponceTextView->setText(letters(70, "ж"));
  s().WriteResponse(nullptr);
  settle();
  ASSERT_FALSE(s().inReviewEntry());
  expectUnratedStarsTakingNoTap();
  ASSERT_TRUE(alertShown());
  EXPECT_EQ(alerts.back(), "Отзыв добавлен");
  dismissAlerts();
  closeReviews();

  openReviews(1);
  expectUnratedStarsTakingNoTap();
  s().WriteResponse(nullptr);
  ASSERT_TRUE(s().inReviewEntry());
  EXPECT_EQ(s().ResponceTextView->text(), "") << "the review taken left the field";
  EXPECT_EQ(s().StarRating, 5);
  expectStars(5);
}

// Sending takes a review out of the sheet: while it is on its way "Добавить" says so and opens
// nothing, so it cannot go twice, however slow the service. One the service did not take comes back
// with its rating, whether the service answered an error or a fault or is not there; the reviews of
// another firm open without it.
TEST_F(TabletReviewSheetTest, AReviewThatWasNotTakenStaysWithItsRating) {
  openReviews(0);
  const std::string review = letters(86, "ю");
  const int64_t firm = gSearchController->CurrentSearchItem->idnum.asInt();
  const struct {
    const char* name;
    std::function<void()> fail;
    bool taken;  // the service takes it, in its own time
  } cases[] = {
      {"service slow", [this] { std::lock_guard lock(mutex); answers.reviewDelay = 4; }, true},
      {"HTTP error", [this] {
         answer(citykit::HttpReply::text(500, "Internal Server Error\n"));
         std::lock_guard lock(mutex);
         answers.reviewDelay = 0;
       }, false},
      {"SOAP fault", [this] { answer(testsupport::soapFaultReply("soap:Server", "База недоступна")); }, false},
      {"service down", [this] { server->stop(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.fail();
    s().WriteResponse(nullptr);
    ASSERT_TRUE(s().inReviewEntry());
    tap(*s().StarButton2);
    s().ResponceTextView->setText(review);
    s().WriteResponse(nullptr);
    EXPECT_EQ(s().ResponceTextView->text(), "") << "sent, it left the sheet";
    EXPECT_FALSE(s().inReviewEntry());

    // "Добавить" again, and again where "Отправить" would be, while it is on its way: said so, and
    // nothing to send.
    for (int attempt = 0; attempt < 2; ++attempt) {
      tap(*s().ResponceAddButton);
      EXPECT_FALSE(s().inReviewEntry());
      ASSERT_EQ(AlertView::visibleAlerts().size(), 1u);
      EXPECT_EQ(alerts.back(), "Ваш отзыв еще отправляется. Дождитесь ответа сервера.");
      AlertView::visibleAlerts().front()->clickButton(0);
    }

    ASSERT_TRUE(alertShown());
    if (c.taken) EXPECT_EQ(alerts.back(), "Отзыв добавлен");
    else EXPECT_NE(alerts.back(), "Отзыв добавлен");
    dismissAlerts();
    EXPECT_EQ(s().ResponceTextView->text(), c.taken ? "" : review);

    // Written on: a review not taken is there with its two stars; after one taken a new one starts
    // at five.
    s().WriteResponse(nullptr);
    ASSERT_TRUE(s().inReviewEntry());
    EXPECT_EQ(s().ResponceTextView->text(), c.taken ? "" : review);
    EXPECT_EQ(s().StarRating, c.taken ? 5 : 2);
    expectStars(c.taken ? 5 : 2);
    s().HideResponcesAdd(nullptr);
    settle();
  }
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(service->reviewCount(firm), 1) << "the slow service's, once";
  }

  closeReviews();
  openReviews(1);
  dismissAlerts();
  s().WriteResponse(nullptr);
  ASSERT_TRUE(s().inReviewEntry());
  EXPECT_EQ(s().ResponceTextView->text(), "") << "another firm's review is not carried over";
  EXPECT_EQ(s().StarRating, 5);
}

// A review the controller does not take (here there is no API client to send it with) went nowhere:
// it stays in the sheet with its stars for the next try, and goes once the client is back.
TEST_F(TabletReviewSheetTest, AReviewTheControllerDoesNotTakeStaysInTheSheet) {
  openReviews(0);
  const std::string review = letters(75, "щ");
  const int64_t firm = gSearchController->CurrentSearchItem->idnum.asInt();
  s().WriteResponse(nullptr);
  ASSERT_TRUE(s().inReviewEntry());
  tap(*s().StarButton4);
  s().ResponceTextView->setText(review);
  {
    struct NoClient {
      ServerController* kept = gServerController;
      NoClient() { gServerController = nullptr; }
      ~NoClient() { gServerController = kept; }
    } noClient;
    s().WriteResponse(nullptr);
  }
  EXPECT_FALSE(gSearchController->ResponceSending);
  EXPECT_FALSE(s().inReviewEntry());
  EXPECT_EQ(s().ResponceTextView->text(), review);

  s().WriteResponse(nullptr);
  ASSERT_TRUE(s().inReviewEntry());
  EXPECT_EQ(s().ResponceTextView->text(), review);
  EXPECT_EQ(s().StarRating, 4);
  s().WriteResponse(nullptr);
  EXPECT_EQ(s().ResponceTextView->text(), "") << "sent, it left the sheet";
  ASSERT_TRUE(alertShown());
  EXPECT_EQ(alerts.back(), "Отзыв добавлен");
  std::lock_guard lock(mutex);
  EXPECT_EQ(service->reviewCount(firm), 1);
}

// The reviews sheet closed while its answer is still coming: its spinner may turn on (the sheet can
// come back before any answer) but, off the screen, nothing turns it: no beat wakes the process at
// rest. The sheet opened again, it turns again a spoke a step.
TEST_F(TabletReviewSheetTest, ASpinnerOfASheetClosedWhileItsAnswerComesRestsUntilTheSheetIsBack) {
  ASSERT_TRUE(s().SearchTable->userSelectRow({0, 0}));
  settle();
  std::unique_lock held(mutex);  // the service answers nothing meanwhile
  auto loadRowSpinner = [&] {
    auto* row = dynamic_cast<LoadingTableCell*>(s().ResponsesTable->cellForRowAtIndexPath({0, 0}));
    return row ? row->Spinner : nullptr;
  };
  auto turnsAStepAStep = [&](UIActivityIndicatorView& spinner) {
    return testsupport::turnsAStepAStep(spinner, [&](double seconds) { settle(seconds); });
  };
  s().SearchViewShowResponcesClick(nullptr);
  settle();
  ASSERT_EQ(s().modalViewController(), s().ResponsesAddController.get());
  auto spinner = loadRowSpinner();
  ASSERT_TRUE(spinner && spinner->isAnimating());
  EXPECT_TRUE(turnsAStepAStep(*spinner));

  s().HideResponcesAdd(nullptr);
  settle();
  ASSERT_FALSE(s().modalViewController());
  const int spoke = spinner->brightSpoke();
  settle(1.5);
  EXPECT_EQ(spinner->brightSpoke(), spoke) << "turned off the screen";

  s().SearchViewShowResponcesClick(nullptr);
  settle();
  spinner = loadRowSpinner();
  ASSERT_TRUE(spinner && spinner->isAnimating());
  EXPECT_TRUE(turnsAStepAStep(*spinner));
}
