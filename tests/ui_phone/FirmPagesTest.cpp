// The firm card's reviews and photos pages on a phone, against the firm directory service on
// loopback: reviews paged from the server with their load row, a review written and found on the
// server, photo rows and previews, the viewer's pages, and a picked picture sent upright.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <mutex>

#include "SearchScreenFixture.h"
#include "addition/API/APIGetRequest.h"
#include "addition/API/APITypes.h"
#include "addition/API/ServerController.h"
#include "citykit/FirmService.h"
#include "citykit/HttpServer.h"
#include "platform/base/ServiceAddresses.h"
#include "platform/base/Strings.h"
#include "platform/script/ScriptRunner.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/net/URLConnection.h"
#include "platform/window/HeadlessScreen.h"
#include "search/SearchController.h"
#include "ui_phone/ImageView.h"
#include "ui_phone/ImageViewer.h"
#include "ui_phone/LoadingTableCell.h"
#include "ui_phone/PhotoTableCell.h"
#include "ui_phone/ProgressBar.h"
#include "ui_phone/ResponceTableCell.h"
#include "support/FailedPing.h"
#include "support/FailedRegistration.h"
#include "support/FirmServiceServer.h"
#include "support/SoapFault.h"
#include "support/TurningSpinner.h"
#include "support/WholeText.h"
#include "support/NoServices.h"

using namespace platform;

namespace {

constexpr int kCafe = 101, kQuiet = 102;

void fillCity(SQDB& db, int) {
  directory::addFirm(db, kCafe, "Кафе Уют", 1, 0, directory::kLenina9);
  directory::addFirm(db, kQuiet, "Кафе Тихое", 1, 0, 0);
}

std::string letters(size_t n, const char* letter = "я") {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += letter;
  return s;
}

// A w x h PNG of one colour.
std::string png(int w, int h, uint8_t red) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.pixel(x, y);
      p[0] = red, p[1] = 90, p[2] = 40, p[3] = 255;
    }
  return img.encodePNG();
}

}  // namespace

class FirmPagesTest : public SearchScreenTest {
 protected:
  void SetUp() override {
    SearchScreenTest::SetUp();
    const char* tz = std::getenv("TZ");
    savedTZ = tz ? std::optional<std::string>(tz) : std::nullopt;
    setenv("TZ", "UTC", 1);
    tzset();
    citykit::FirmServiceOptions options;
    options.root = serviceRoot.path();
    service = std::make_unique<citykit::FirmService>(options);
    ASSERT_TRUE(service->open());
    server = testsupport::serveFirmService(*service, mutex, answers);
    ASSERT_TRUE(server);
    openCity(fillCity);
    startPhone();
    settle();
  }
  void TearDown() override {
    RunLoop::main().runUntil([] { return URLConnection::activeCount() == 0; }, 3);
    SearchScreenTest::TearDown();
    server.reset();
    service.reset();
    setServiceAddresses(testsupport::noServices());
    if (savedTZ) setenv("TZ", savedTZ->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

  // The card of a firm, shown at once.
  void showCard(int id, const std::string& name) {
    auto item = std::make_shared<SearchItem>();
    item->idnum = Value(id);
    item->Name = name;
    item->Type = "f";
    gSearchController->ShowInformation(item, false, 1, false);
    settle();
    ASSERT_EQ(screen().currentView, screen().InformationView);
  }
  void logIn() {
    std::lock_guard lock(mutex);
    ASSERT_GT(service->addSiteUser("ivan", "секрет", "ivan@example.ru"), 0);
    gApp->APILogin = "ivan";
    gApp->APIPass = "секрет";
  }
  // Logged in, the cafe's photos page, "Выбрать из альбома".
  void openAlbum() {
    logIn();
    showCard(kCafe, "Кафе Уют");
    screen().SearchViewShowPhotosClick();
    ASSERT_TRUE(pump([] { return !gSearchController->PhotosLoading; }));
    screen().WritePhoto();
    settle();
    tap(*screen().PhotoAddFromAlbumButton);
  }
  int64_t reviewsStored(int firm) {
    std::lock_guard lock(mutex);
    return service->reviewCount(firm);
  }
  bool reviewsLoaded() {
    return pump([] { return !gSearchController->ResponcesLoading; });
  }

  // What the server answers to the sending of a review in the service's place, when set.
  void answer(citykit::HttpReply reply) {
    std::lock_guard lock(mutex);
    answers.review = std::move(reply);
  }
  // What the server answers in the service's place (a registration: from the start, when set
  // before SetUp).
  testsupport::ServiceAnswers answers;
  std::optional<std::string> savedTZ;
  TempDir serviceRoot;
  std::mutex mutex;
  std::unique_ptr<citykit::FirmService> service;
  std::unique_ptr<citykit::HttpServer> server;
};

TEST_F(FirmPagesTest, ReviewsComeFivePerPageWithALoadRowUntilTheLastPage) {
  {
    std::lock_guard lock(mutex);
    for (int k = 1; k <= 12; ++k) {
      std::string text = "Отзыв номер " + std::to_string(k) + (k == 3 ? ". " + letters(300, "очень долго ") : "");
      ASSERT_GT(service->addReview(kCafe, 1700000000 + k * 86400, text, k % 6, "гость<br/>" + std::to_string(k),
                                   k == 2 ? "ул. Ленина, 9" : ""),
                0);
    }
  }
  showCard(kCafe, "Кафе Уют");
  screen().SearchViewShowResponcesClick();
  UITableView& table = *screen().ResponsesTable;
  EXPECT_EQ(screen().currentView, screen().ResponsesView);
  // While the first page is on its way: one row, spinning, no text.
  ASSERT_EQ(rows(table), std::vector<std::string>{""});
  EXPECT_TRUE(std::dynamic_pointer_cast<LoadingTableCell>(cell(table, 0, 0))->Spinner->isAnimating());

  for (size_t expected : {5u, 10u}) {
    ASSERT_TRUE(reviewsLoaded());
    auto shown = rows(table);
    ASSERT_EQ(shown.size(), expected + 1);
    EXPECT_EQ(shown.back(), "Загрузить еще");
    EXPECT_FALSE(std::dynamic_pointer_cast<LoadingTableCell>(cell(table, 0, static_cast<int>(expected)))->Spinner->isAnimating());
    table.scrollToRowAtIndexPath({0, static_cast<int>(expected)}, UITableViewScrollPositionBottom, false);
    window->layoutAll();
    ASSERT_TRUE(table.userSelectRow({0, static_cast<int>(expected)}));
    auto* load = dynamic_cast<LoadingTableCell*>(table.cellForRowAtIndexPath({0, static_cast<int>(expected)}));
    ASSERT_NE(load, nullptr);
    EXPECT_TRUE(load->Spinner->isAnimating());
    EXPECT_EQ(load->text(), "");
  }
  ASSERT_TRUE(reviewsLoaded());
  auto shown = rows(table);
  ASSERT_EQ(shown.size(), 12u) << "the last page of 2 completes the list: no load row";
  EXPECT_EQ(shown[0], "гость 1: Отзыв номер 1") << "the nick's markup flattened";

  // A review's parts, and the height its text and address line take.
  auto second = std::dynamic_pointer_cast<ResponceTableCell>(cell(table, 0, 1));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Address->text(), "Кафе Уют по адресу ул. Ленина, 9");
  EXPECT_FALSE(second->Address->isHidden());
  EXPECT_EQ(second->Date->text(), "16.11.2023");
  EXPECT_FLOAT_EQ(second->Rating->Value, ProgressBar::ValueForRating(2));
  EXPECT_EQ(second->Rating->imageName, "green1_star_line.png");
  EXPECT_EQ(second->Rating->frame(), CGRectMake(320 - 15 - 83, 3, 83, 15));
  auto first = std::dynamic_pointer_cast<ResponceTableCell>(cell(table, 0, 0));
  EXPECT_TRUE(first->Address->isHidden()) << "a reused row shows no address it does not have";
  auto* d = table.tableDelegate();
  const float plain = d->heightForRowAtIndexPath(table, {0, 0});
  EXPECT_GT(d->heightForRowAtIndexPath(table, {0, 1}), plain) << "the address line adds its height";
  EXPECT_GT(d->heightForRowAtIndexPath(table, {0, 2}), plain + 100) << "a long text wraps";
  EXPECT_FLOAT_EQ(plain, ResponceTableCell::Height(*gSearchController->ResponcesArray[0], "Кафе Уют", 320));

  // A firm without reviews says so in its one row.
  screen().HideResponses();
  showCard(kQuiet, "Кафе Тихое");
  screen().SearchViewShowResponcesClick();
  ASSERT_TRUE(reviewsLoaded());
  EXPECT_EQ(rows(table), std::vector<std::string>{"Нет отзывов"});
  EXPECT_FLOAT_EQ(d->heightForRowAtIndexPath(table, {0, 0}), 44);
}

// A list opened for another firm starts at its top, wherever the last firm's list was scrolled; a
// further page of the same firm's reviews keeps the place it was read at.
TEST_F(FirmPagesTest, AListOpenedForAnotherFirmStartsAtItsTop) {
  {
    std::lock_guard lock(mutex);
    for (int k = 1; k <= 12; ++k)
      ASSERT_GT(service->addReview(kCafe, 1700000000 + k * 86400, "Отзыв " + letters(40, "долго "), 4, "гость", ""), 0);
    for (int k = 0; k < 10; ++k) ASSERT_GT(service->addPhoto(kCafe, 1700000000 + k, "фото", png(60, 40, 90), "гость"), 0);
  }
  SearchViewController& s = screen();
  const struct {
    const char* page;
    std::function<void()> open, close;
    UITableView& table;
    std::function<bool()> loaded;
    const char* emptyRow;
    bool paged;  // its last row loads a further page
  } cases[] = {
      {"reviews", [&] { s.SearchViewShowResponcesClick(); }, [&] { s.HideResponses(); }, *s.ResponsesTable,
       [this] { return reviewsLoaded(); }, "Нет отзывов", true},
      {"photos", [&] { s.SearchViewShowPhotosClick(); }, [&] { s.HidePhotos(); }, *s.PhotosTable,
       [this] { return pump([] { return !gSearchController->PhotosLoading; }); }, "Нет фотографий", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    showCard(kCafe, "Кафе Уют");
    c.open();
    ASSERT_TRUE(c.loaded());
    window->layoutAll();
    const int last = c.table.numberOfRowsInSection(0) - 1;
    c.table.scrollToRowAtIndexPath({0, last}, UITableViewScrollPositionBottom, false);
    window->layoutAll();
    const CGPoint read = c.table.contentOffset();
    ASSERT_GT(read.y, 0) << "the firm's list is longer than the page";
    if (c.paged) {
      ASSERT_TRUE(dynamic_cast<LoadingTableCell*>(c.table.cellForRowAtIndexPath({0, last})));
      ASSERT_TRUE(c.table.userSelectRow({0, last}));
      ASSERT_TRUE(c.loaded());
      window->layoutAll();
      EXPECT_GT(c.table.numberOfRowsInSection(0), last + 1);
      EXPECT_EQ(c.table.contentOffset(), read) << "a further page keeps the place";
    }
    c.close();
    showCard(kQuiet, "Кафе Тихое");
    c.open();
    ASSERT_TRUE(c.loaded());
    window->layoutAll();
    EXPECT_EQ(rows(c.table), std::vector<std::string>{c.emptyRow});
    EXPECT_EQ(c.table.contentOffset(), CGPointMake(0, 0)) << "the other firm's list starts at its top";
    c.close();
  }
}

TEST_F(FirmPagesTest, AReviewIsWrittenRatedCheckedForLengthSentAndFoundOnTheServer) {
  showCard(kCafe, "Кафе Уют");
  screen().SearchViewShowResponcesClick();
  ASSERT_TRUE(reviewsLoaded());
  SearchViewController& s = screen();

  // Without a login the panel does not open.
  s.WriteResponse(s.ResponceAddButton.get());
  EXPECT_EQ(shownAlerts(), std::vector<std::string>{"VelKor: Вы не можете добавлять отзывы, т.к. не указали свой логин и "
                                                    "пароль в Настройках"});
  EXPECT_FALSE(s.entryPanelShown());
  dismissAlerts();

  logIn();
  tap(*s.ResponceAddButton);
  ASSERT_TRUE(s.entryPanelShown());
  EXPECT_EQ(s.ResponceBackButton->currentTitle(), " Отмена");
  EXPECT_EQ(s.ResponceAddButton->currentTitle(), "Отправить");
  EXPECT_TRUE(s.ResponceTextView->isFirstResponder());
  EXPECT_EQ(s.StarRating, 5);
  EXPECT_EQ(s.StarButtons[0]->currentBackgroundImage(), UIImage::imageNamed("green4_star.png"));

  // Three stars: the first three in their colour, the rest grey.
  tap(*s.StarButtons[2]);
  EXPECT_EQ(s.StarRating, 3);
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(s.StarButtons[i]->currentBackgroundImage(), UIImage::imageNamed(i < 3 ? "green2_star.png" : "grey_star.png"))
        << i;

  // 69 letters are too few (138 bytes notwithstanding); the panel stays as it was.
  s.ResponceTextView->becomeFirstResponder();
  window->sendText(letters(69));
  tap(*s.ResponceAddButton);
  EXPECT_EQ(shownAlerts(), std::vector<std::string>{"VelKor: Ваш отзыв слишком короткий. Напишите еще"});
  EXPECT_TRUE(s.entryPanelShown());
  EXPECT_EQ(s.ResponceTextView->text(), letters(69));
  dismissAlerts();
  EXPECT_EQ(reviewsStored(kCafe), 0);

  // 70 are sent.
  s.ResponceTextView->becomeFirstResponder();
  window->sendText("!");
  tap(*s.ResponceAddButton);
  EXPECT_TRUE(shownAlerts().empty());
  EXPECT_FALSE(s.entryPanelShown());
  EXPECT_EQ(s.ResponceTextView->text(), "") << "sent, it left the field";
  EXPECT_FALSE(s.ResponceTextView->isFirstResponder());
  EXPECT_EQ(s.ResponceBackButton->currentTitle(), "  Инфо");
  EXPECT_EQ(s.ResponceAddButton->currentTitle(), "Добавить");
  ASSERT_TRUE(pump([&] { return reviewsStored(kCafe) == 1 && !AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(shownAlerts(), std::vector<std::string>{"VelKor: Отзыв добавлен"}) << "the server's answer";
  EXPECT_EQ(s.ResponceTextView->text(), "");
  dismissAlerts();

  // Reopened, the list has it.
  s.HideResponses();
  EXPECT_EQ(s.currentView, s.InformationView);
  s.SearchViewShowResponcesClick();
  ASSERT_TRUE(reviewsLoaded());
  ASSERT_EQ(gSearchController->ResponcesArray.size(), 1u);
  EXPECT_EQ(gSearchController->ResponcesArray[0]->text(), letters(69) + "!");
  EXPECT_EQ(gSearchController->ResponcesArray[0]->rating(), 3);

  // Back while writing only closes the panel, sending nothing. The next review starts afresh.
  tap(*s.ResponceAddButton);
  ASSERT_TRUE(s.entryPanelShown());
  EXPECT_EQ(s.ResponceTextView->text(), "");
  EXPECT_EQ(s.StarRating, 5);
  window->sendText(letters(80));
  s.HideResponses();
  EXPECT_FALSE(s.entryPanelShown());
  EXPECT_EQ(s.currentView, s.ResponsesView);
  settle(0.5);
  EXPECT_EQ(reviewsStored(kCafe), 1);
}

// Sending takes a review out of the field: while it is on its way "Добавить" says so and opens
// nothing, so it cannot go twice, however slow the service. One the service did not take comes back
// with its rating for another try, whether the service said no, answered an error or a fault, or is
// not there; a firm opened next starts afresh.
TEST_F(FirmPagesTest, AReviewThatWasNotTakenStaysWithItsRating) {
  logIn();
  showCard(kCafe, "Кафе Уют");
  screen().SearchViewShowResponcesClick();
  ASSERT_TRUE(reviewsLoaded());
  SearchViewController& s = screen();
  const std::string review = letters(86, "ю");
  const struct {
    const char* name;
    std::function<void()> fail;
    bool taken;  // the service takes it, in its own time
  } cases[] = {
      {"service slow", [this] { std::lock_guard lock(mutex); answers.reviewDelay = 4; }, true},
      {"a wrong password", [this] {
         std::lock_guard lock(mutex);
         answers.reviewDelay = 0;
         gApp->APIPass = "не тот";
       }, false},
      {"HTTP error", [this] { answer(citykit::HttpReply::text(500, "Internal Server Error\n")); }, false},
      {"SOAP fault", [this] { answer(testsupport::soapFaultReply("soap:Server", "База недоступна")); }, false},
      {"service down", [this] { server->stop(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.fail();
    tap(*s.ResponceAddButton);
    ASSERT_TRUE(s.entryPanelShown());
    tap(*s.StarButtons[1]);
    s.ResponceTextView->setText(review);
    tap(*s.ResponceAddButton);
    EXPECT_FALSE(s.entryPanelShown());
    EXPECT_EQ(s.ResponceTextView->text(), "") << "sent, it left the field";

    // "Добавить" again, and again where "Отправить" would be, while it is on its way: said so, and
    // nothing to send.
    for (int attempt = 0; attempt < 2; ++attempt) {
      tap(*s.ResponceAddButton);
      EXPECT_FALSE(s.entryPanelShown());
      EXPECT_EQ(shownAlerts(), std::vector<std::string>{"VelKor: Ваш отзыв еще отправляется. Дождитесь ответа сервера."});
      for (const auto& a : AlertView::visibleAlerts()) a->clickButton(0);
    }

    ASSERT_TRUE(pump([] { return !AlertView::visibleAlerts().empty(); }));
    if (c.taken) EXPECT_EQ(shownAlerts(), std::vector<std::string>{"VelKor: Отзыв добавлен"});
    else EXPECT_NE(shownAlerts(), std::vector<std::string>{"VelKor: Отзыв добавлен"});
    dismissAlerts();
    EXPECT_EQ(s.ResponceTextView->text(), c.taken ? "" : review);

    // Opened again, the panel has a review not taken with its two stars; after one taken it starts
    // afresh.
    tap(*s.ResponceAddButton);
    ASSERT_TRUE(s.entryPanelShown());
    EXPECT_EQ(s.ResponceTextView->text(), c.taken ? "" : review);
    const size_t lit = c.taken ? 5 : 2;
    EXPECT_EQ(s.StarRating, static_cast<int>(lit));
    for (size_t i = 0; i < 5; ++i)
      EXPECT_EQ(s.StarButtons[i]->currentBackgroundImage(),
                UIImage::imageNamed(i < lit ? (c.taken ? "green4_star.png" : "green1_star.png") : "grey_star.png"))
          << i;
    s.HideResponses();
  }
  EXPECT_EQ(reviewsStored(kCafe), 1) << "the slow service's, once";

  // Not carried over to another firm's reviews.
  tap(*s.ResponceAddButton);
  s.ResponceTextView->setText(review);
  tap(*s.ResponceAddButton);
  ASSERT_TRUE(pump([] { return !AlertView::visibleAlerts().empty(); }));
  dismissAlerts();
  s.HideResponses();
  showCard(kQuiet, "Кафе Тихое");
  s.SearchViewShowResponcesClick();
  ASSERT_TRUE(pump([] { return !gSearchController->ResponcesLoading; }));
  dismissAlerts();
  tap(*s.ResponceAddButton);
  ASSERT_TRUE(s.entryPanelShown());
  EXPECT_EQ(s.ResponceTextView->text(), "");
  EXPECT_EQ(s.StarRating, 5);
}

// A review the controller does not take (here there is no API client to send it with) went nowhere:
// it stays in the field with its stars for the next try, and goes once the client is back.
TEST_F(FirmPagesTest, AReviewTheControllerDoesNotTakeStaysInTheField) {
  logIn();
  showCard(kCafe, "Кафе Уют");
  screen().SearchViewShowResponcesClick();
  ASSERT_TRUE(reviewsLoaded());
  SearchViewController& s = screen();
  const std::string review = letters(75, "щ");
  tap(*s.ResponceAddButton);
  ASSERT_TRUE(s.entryPanelShown());
  tap(*s.StarButtons[3]);
  s.ResponceTextView->setText(review);
  {
    struct NoClient {
      ServerController* kept = gServerController;
      NoClient() { gServerController = nullptr; }
      ~NoClient() { gServerController = kept; }
    } noClient;
    tap(*s.ResponceAddButton);
  }
  EXPECT_FALSE(gSearchController->ResponceSending);
  EXPECT_FALSE(s.entryPanelShown());
  EXPECT_EQ(s.ResponceTextView->text(), review);

  tap(*s.ResponceAddButton);
  ASSERT_TRUE(s.entryPanelShown());
  EXPECT_EQ(s.ResponceTextView->text(), review);
  EXPECT_EQ(s.StarRating, 4);
  tap(*s.ResponceAddButton);
  EXPECT_EQ(s.ResponceTextView->text(), "") << "sent, it left the field";
  ASSERT_TRUE(pump([&] { return reviewsStored(kCafe) == 1 && !AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(shownAlerts(), std::vector<std::string>{"VelKor: Отзыв добавлен"});
}

// The reviews page left ("Инфо") while its answer is still coming: its spinner may turn on (the page
// can come back before any answer) but, off the screen, nothing turns it: no beat wakes the process at
// rest. The page shown again, it turns again a spoke a step.
TEST_F(FirmPagesTest, ASpinnerOfAReviewsPageLeftWhileItsAnswerComesRestsUntilThePageIsBack) {
  showCard(kCafe, "Кафе Уют");
  SearchViewController& s = screen();
  std::unique_lock held(mutex);  // the service answers nothing meanwhile
  auto loadRowSpinner = [&] {
    auto* row = dynamic_cast<LoadingTableCell*>(s.ResponsesTable->cellForRowAtIndexPath({0, 0}));
    return row ? row->Spinner : nullptr;
  };
  auto turnsAStepAStep = [&](UIActivityIndicatorView& spinner) {
    return testsupport::turnsAStepAStep(spinner, [&](double seconds) { settle(seconds); });
  };
  s.SearchViewShowResponcesClick();
  settle();
  auto spinner = loadRowSpinner();
  ASSERT_TRUE(spinner && spinner->isAnimating());
  EXPECT_TRUE(turnsAStepAStep(*spinner));

  s.HideResponses();
  settle();
  ASSERT_EQ(s.currentView, s.InformationView);
  const int spoke = spinner->brightSpoke();
  settle(1.5);
  EXPECT_EQ(spinner->brightSpoke(), spoke) << "turned off the screen";

  s.SearchViewShowResponcesClick();
  settle();
  spinner = loadRowSpinner();
  ASSERT_TRUE(spinner && spinner->isAnimating());
  EXPECT_TRUE(turnsAStepAStep(*spinner));
}

TEST_F(FirmPagesTest, TypingStopsAtTheCapAndAPastedLongerTextIsCutWhenSent) {
  logIn();
  showCard(kCafe, "Кафе Уют");
  screen().SearchViewShowResponcesClick();
  ASSERT_TRUE(reviewsLoaded());
  SearchViewController& s = screen();
  s.WriteResponse(s.ResponceAddButton.get());
  UITextView& text = *s.ResponceTextView;

  // Counted in UTF-16 units: a letter outside the basic plane takes two.
  text.setText(letters(3988, "ж"));
  window->sendText("😀");
  EXPECT_EQ(toUtf16(text.text()).size(), 3990u);
  window->sendText("ж");
  EXPECT_EQ(toUtf16(text.text()).size(), 3990u) << "typing stops";
  window->sendKey(UIKey::Backspace);
  EXPECT_EQ(toUtf16(text.text()).size(), 3988u) << "deleting goes on";
  EXPECT_TRUE(text.replaceRange({0, 4}, "абв")) << "replacing goes on";

  // A paste below the cap is not cut; the longer review is cut at the cap when sent.
  text.setText(letters(3980, "ж"));
  window->sendText(letters(30, "ы"));
  EXPECT_EQ(charLength(text.text()), 4010u);
  tap(*s.ResponceAddButton);
  ASSERT_TRUE(pump([&] { return reviewsStored(kCafe) == 1; }));
  s.HideResponses();
  s.SearchViewShowResponcesClick();
  ASSERT_TRUE(reviewsLoaded());
  ASSERT_EQ(gSearchController->ResponcesArray.size(), 1u);
  EXPECT_EQ(*gSearchController->ResponcesArray[0]->text(), letters(3980, "ж") + letters(10, "ы"));
}

TEST_F(FirmPagesTest, PhotoRowsPreviewsAndTheViewersPages) {
  showCard(kQuiet, "Кафе Тихое");
  screen().SearchViewShowPhotosClick();
  UITableView& table = *screen().PhotosTable;
  ASSERT_TRUE(pump([] { return !gSearchController->PhotosLoading; }));
  EXPECT_EQ(rows(table), std::vector<std::string>{"Нет фотографий"});
  EXPECT_FLOAT_EQ(table.tableDelegate()->heightForRowAtIndexPath(table, {0, 0}), 44);

  {
    std::lock_guard lock(mutex);
    for (int k = 0; k < 3; ++k) ASSERT_GT(service->addPhoto(kCafe, 1700000000 + k, "фото", png(200 + k, 150, 50 * k), "гость"), 0);
  }
  screen().HidePhotos();
  showCard(kCafe, "Кафе Уют");
  screen().SearchViewShowPhotosClick();
  ASSERT_TRUE(pump([] { return gSearchController->PhotosArray.size() == 3; }));
  ASSERT_EQ(table.numberOfRowsInSection(0), 2);
  EXPECT_FLOAT_EQ(table.tableDelegate()->heightForRowAtIndexPath(table, {0, 1}), 132);
  auto last = std::dynamic_pointer_cast<PhotoTableCell>(cell(table, 0, 1));
  ASSERT_TRUE(last);
  EXPECT_FALSE(last->Buttons[0]->isHidden());
  EXPECT_EQ(last->Buttons[0]->tag(), 2);
  EXPECT_TRUE(last->Buttons[1]->isHidden()) << "three photos: the second row has one";
  EXPECT_EQ(last->Buttons[0]->frame(), CGRectMake(5, 5, 152, 122));

  // The previews arrive and fill their buttons, each asked for once.
  ASSERT_TRUE(pump([] {
    for (const auto& p : gSearchController->PhotosArray)
      if (!p->previewImage) return false;
    return true;
  }));
  auto first = std::dynamic_pointer_cast<PhotoTableCell>(cell(table, 0, 0));
  ASSERT_TRUE(first->Buttons[1]->currentBackgroundImage());
  EXPECT_FALSE(first->Spinners[1]->isAnimating());
  EXPECT_EQ(first->Buttons[1]->tag(), 1);

  // The viewer on the last photo: a left page and the centre, nothing to the right.
  window->layoutAll();
  UIButton* lastButton = last.get() == table.cellForRowAtIndexPath({0, 1}) ? last->Buttons[0].get() : nullptr;
  if (!lastButton) lastButton = dynamic_cast<PhotoTableCell*>(table.cellForRowAtIndexPath({0, 1}))->Buttons[0].get();
  tap(*lastButton);
  ImageViewer& viewer = *screen().PhotoViewer;
  EXPECT_EQ(screen().currentView, viewer.viewPtr());
  EXPECT_EQ(viewer.currentIndex, 2);
  ASSERT_TRUE(viewer.LImage && viewer.CImage);
  EXPECT_FALSE(viewer.RImage);
  EXPECT_EQ(viewer.CImage->frame().origin.x, 2 * 340 + 10);
  EXPECT_EQ(viewer.PageScroll->contentOffset().x, 2 * 340);
  EXPECT_TRUE(viewer.CImage->ImageLoading);
  EXPECT_FALSE(viewer.LImage->ImageLoading) << "only the centre page fetches its full picture";
  ASSERT_TRUE(pump([&] { return viewer.CImage->Attach->fullImage != nullptr; }));
  ASSERT_TRUE(viewer.CImage->Image->image());
  EXPECT_EQ(viewer.CImage->Image->image()->pixelWidth(), 202);

  // Emptying the list (the page opened again) leaves the viewer's photos alive; a page back moves
  // the pages by one.
  auto shownPhoto = viewer.Attach;
  screen().SearchViewShowPhotosClick();
  EXPECT_TRUE(gSearchController->PhotosArray.empty() || gSearchController->PhotosLoading);
  EXPECT_EQ(viewer.Fotos.size(), 3u);
  viewer.PageScroll->setContentOffset(CGPointMake(340, 0));
  EXPECT_EQ(viewer.currentIndex, 1);
  EXPECT_TRUE(viewer.LImage && viewer.CImage && viewer.RImage);
  EXPECT_EQ(viewer.RImage->Attach, shownPhoto);
  ASSERT_TRUE(pump([] { return !gSearchController->PhotosLoading; }));
}

// A tour's photos page: opened, `idle`, scrolled down to rows not yet drawn, `idle`, a shot. Those rows
// are made only as a frame is, and ask for their previews then; `idle` makes the frame and waits for
// what it asks for, and for the answers handed on, so every shot has every preview in place and no
// spinner, and is the same picture each time.
TEST_F(FirmPagesTest, APhotosPageShotAfterIdleHasEveryPreviewInPlaceEveryTime) {
  {
    std::lock_guard lock(mutex);
    for (int k = 0; k < 12; ++k) ASSERT_GT(service->addPhoto(kCafe, 1700000000 + k, "фото", png(160, 120, 20 * k), "гость"), 0);
  }
  auto screenShot = HeadlessScreen::create(320, 480);
  if (!screenShot) GTEST_SKIP() << "no GL";
  ScriptRunner runner(*window, "", [&] { return screenShot->frame(*window); });
  showCard(kCafe, "Кафе Уют");
  UITableView& table = *screen().PhotosTable;
  std::string first;
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    screen().SearchViewShowPhotosClick();
    auto failure = runner.runText("idle 5");
    ASSERT_FALSE(failure) << failure->message();
    ASSERT_EQ(gSearchController->PhotosArray.size(), 12u);
    table.setContentOffset(CGPointMake(0, table.contentSize().height - table.bounds().size.height));
    failure = runner.runText("idle 5");
    ASSERT_FALSE(failure) << failure->message();
    const std::string shot = screenShot->frame(*window).encodePNG();
    for (UITableViewCell* row : table.visibleCells()) {
      auto* photos = dynamic_cast<PhotoTableCell*>(row);
      ASSERT_TRUE(photos);
      for (size_t column = 0; column < 2; ++column) {
        SCOPED_TRACE(photos->Buttons[column]->tag());
        EXPECT_TRUE(photos->Buttons[column]->currentBackgroundImage());
        EXPECT_FALSE(photos->Spinners[column]->isAnimating());
      }
    }
    for (const auto& photo : gSearchController->PhotosArray) EXPECT_TRUE(photo->previewImage);
    if (run == 0) first = shot;
    else EXPECT_TRUE(shot == first) << "another picture than the first run's";
    screen().HidePhotos();
    settle();
  }
}

TEST_F(FirmPagesTest, AFullPictureThatCannotComeLeavesThePreviewWithoutTheSpinner) {
  {
    std::lock_guard lock(mutex);
    ASSERT_GT(service->addPhoto(kCafe, 1700000000, "фото", png(480, 360, 90), "гость"), 0);
  }
  showCard(kCafe, "Кафе Уют");
  screen().SearchViewShowPhotosClick();
  ASSERT_TRUE(pump([] { return gSearchController->PhotosArray.size() == 1; }));
  rows(*screen().PhotosTable);
  ASSERT_TRUE(pump([] { return gSearchController->PhotosArray[0]->previewImage != nullptr; }));
  // The service goes away before the person opens the photo.
  server->stop();
  window->layoutAll();
  tap(*dynamic_cast<PhotoTableCell*>(screen().PhotosTable->cellForRowAtIndexPath({0, 0}))->Buttons[0]);
  ImageViewer& viewer = *screen().PhotoViewer;
  ASSERT_TRUE(viewer.CImage);
  EXPECT_TRUE(viewer.CImage->Loading->isAnimating()) << "while the full picture is on the way";
  EXPECT_TRUE(pump([&] { return !viewer.CImage->Loading->isAnimating(); }));
  EXPECT_TRUE(viewer.CImage->Loading->isHidden());
  EXPECT_TRUE(viewer.CImage->Image->image()) << "the preview stays drawn";
  EXPECT_FALSE(viewer.CImage->Attach->fullImage);
}

// A preview that will not come, whether what is served for it is no picture or its fetch fails,
// leaves its place empty without a spinner turning for good; the place still opens the viewer. The
// other photo of the row shows its preview.
TEST_F(FirmPagesTest, APreviewThatWillNotComeLeavesItsPlaceWithoutTheSpinner) {
  {
    std::lock_guard lock(mutex);
    ASSERT_GT(service->addPhoto(kCafe, 1700000000, "не картинка", "GIF89a это не картинка", "гость"), 0);
    ASSERT_GT(service->addPhoto(kCafe, 1700000001, "двор", png(60, 40, 90), "гость"), 0);
  }
  const struct {
    const char* name;
    bool fetchFails;  // the service goes before the previews are asked for
  } cases[] = {{"bytes that are no picture", false}, {"the fetch failed", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    showCard(kCafe, "Кафе Уют");
    screen().SearchViewShowPhotosClick();
    ASSERT_TRUE(pump([] { return gSearchController->PhotosArray.size() == 2; }));
    if (c.fetchFails) server->stop();
    const auto photos = gSearchController->PhotosArray;
    rows(*screen().PhotosTable);  // the row asks for its previews
    ASSERT_TRUE(photos[0]->loading && photos[1]->loading);
    ASSERT_TRUE(pump([] { return URLConnection::activeCount() == 0 && APIGetRequest::liveRequests() == 0; }));
    settle(1);
    rows(*screen().PhotosTable);
    window->layoutAll();
    auto* cell = dynamic_cast<PhotoTableCell*>(screen().PhotosTable->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    for (size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(*photos[i]->title());
      const bool comes = !c.fetchFails && photos[i]->title() == "двор";
      EXPECT_FALSE(cell->Spinners[i]->isAnimating());
      EXPECT_EQ(cell->Buttons[i]->currentBackgroundImage() != nullptr, comes);
      EXPECT_FALSE(cell->Buttons[i]->isHidden());
    }
    // The empty place opens the viewer on its photo.
    const size_t broken = photos[0]->title() == "двор" ? 1 : 0;
    tap(*cell->Buttons[broken]);
    EXPECT_EQ(screen().currentView, screen().PhotoViewer->viewPtr());
    EXPECT_EQ(screen().PhotoViewer->Attach, photos[broken]);
    screen().PhotoViewer->backToAlbum(nullptr);
    screen().HidePhotos();
    settle();
  }
}

TEST_F(FirmPagesTest, APreviewArrivingForAListNoLongerShownChangesNothing) {
  {
    std::lock_guard lock(mutex);
    for (int k = 0; k < 2; ++k) ASSERT_GT(service->addPhoto(kCafe, 1700000000 + k, "фото", png(60, 40, 90), "гость"), 0);
  }
  showCard(kCafe, "Кафе Уют");
  screen().SearchViewShowPhotosClick();
  ASSERT_TRUE(pump([] { return gSearchController->PhotosArray.size() == 2; }));
  // The rows ask for the previews; before they come the page is opened again.
  rows(*screen().PhotosTable);
  auto old = gSearchController->PhotosArray;
  ASSERT_TRUE(old[0]->loading && old[1]->loading);
  screen().SearchViewShowPhotosClick();
  ASSERT_TRUE(pump([] {
    const auto& now = gSearchController->PhotosArray;
    return now.size() == 2 && now[0]->previewImage && now[1]->previewImage;
  }));
  ASSERT_TRUE(pump([] { return URLConnection::activeCount() == 0; }));
  EXPECT_FALSE(old[0]->previewImage || old[1]->previewImage) << "the records dropped from the list stay as they were";
  EXPECT_NE(old[0], gSearchController->PhotosArray[0]);
}

TEST_F(FirmPagesTest, AnEmptyViewerShowsNothing) {
  ImageViewer& viewer = *screen().PhotoViewer;
  viewer.Fotos.clear();
  viewer.SetAttach(nullptr);
  viewer.PostInit();
  EXPECT_FALSE(viewer.LImage || viewer.CImage || viewer.RImage);
  viewer.PageScroll->setContentOffset(CGPointMake(500, 0));
  EXPECT_EQ(viewer.currentIndex, 0);
}

TEST_F(FirmPagesTest, APhotoNeedsALoginAndAPickedPictureIsSentUpright) {
  showCard(kCafe, "Кафе Уют");
  screen().SearchViewShowPhotosClick();
  ASSERT_TRUE(pump([] { return !gSearchController->PhotosLoading; }));
  SearchViewController& s = screen();
  s.WritePhoto();
  EXPECT_EQ(shownAlerts(), std::vector<std::string>{"VelKor: Вы не можете добавлять фото, т.к. не указали свой логин и "
                                                    "пароль в Настройках"});
  EXPECT_EQ(s.SelectionView->frame().origin.y, 460);
  dismissAlerts();

  logIn();
  s.WritePhoto();
  EXPECT_EQ(s.SelectionView->frame(), CGRectMake(0, 0, 320, 460));
  settle();
  tap(*s.PhotoCreateSnapshotButton);
  EXPECT_EQ(shownAlerts(), std::vector<std::string>{"VelKor: Камера не найдена"});
  EXPECT_EQ(s.SelectionView->frame(), CGRectMake(0, 460, 320, 460));
  dismissAlerts();
  s.WritePhoto();
  settle();
  tap(*s.PhotoCancelButton);
  EXPECT_TRUE(shownAlerts().empty());
  EXPECT_EQ(s.SelectionView->frame().origin.y, 460);

  // A picture from a camera held upright: stored 40 x 30, shown 30 x 40.
  Image stored(40, 30);
  for (auto& byte : stored.pixels) byte = 200;
  s.imagePickerDidFinishPickingImage(UIImage::imageWithImage(stored, UIImageOrientationRight));
  ASSERT_TRUE(pump([&] {
    std::lock_guard lock(mutex);
    return service->photoPNGs(kCafe).size() == 1;
  }));
  std::string sent;
  {
    std::lock_guard lock(mutex);
    sent = service->photoPNGs(kCafe)[0];
  }
  auto picture = Image::decode(sent);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 30);
  EXPECT_EQ(picture->height, 40);
}

// A chosen file that is no picture (a text named .jpg, an empty file) is said so; the chooser stays
// for another choice and nothing is sent.
TEST_F(FirmPagesTest, AChosenFileThatIsNoPictureIsSaidSoAndTheChooserStays) {
  TempDir album;
  ASSERT_TRUE(writeFileAtomic(album.file("заметка.jpg"), "это не картинка\n"));
  ASSERT_TRUE(writeFileAtomic(album.file("пусто.png"), ""));
  UIImagePickerController::setLibraryFolder(album.path());
  openAlbum();
  SearchViewController& s = screen();
  ASSERT_TRUE(s.ImagePicker);
  ASSERT_EQ(s.ImagePicker->files().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(s.ImagePicker->files()[i]);
    EXPECT_FALSE(s.ImagePicker->pickFile(i));
    EXPECT_EQ(shownAlerts(),
              std::vector<std::string>{"VelKor: Не удалось прочитать изображение. Выберите другую фотографию."});
    EXPECT_TRUE(s.ImagePicker->view()->window()) << "the chooser stays up";
    dismissAlerts();
  }
  settle(1);
  std::lock_guard lock(mutex);
  EXPECT_TRUE(service->photoPNGs(kCafe).empty());
  UIImagePickerController::setLibraryFolder("");
}

// The entry panel's hint reads whole, on the two lines its place has.
TEST_F(FirmPagesTest, TheReviewHintReadsWhole) {
  UILabel* hint = nullptr;
  for (const auto& v : screen().ResponsesEnterView->subviews())
    if (auto* l = dynamic_cast<UILabel*>(v.get()); l && l->text().rfind("Не короче 70 знаков", 0) == 0) hint = l;
  ASSERT_TRUE(hint);
  EXPECT_TRUE(uitest::showsWhole(*hint));
}

TEST_F(FirmPagesTest, TheAlbumsPickerSendsTheChosenPictureAndACameraOpensItsOwn) {
  TempDir album;
  ASSERT_TRUE(writeFileAtomic(album.file("двор.png"), png(48, 32, 120)));
  UIImagePickerController::setLibraryFolder(album.path());
  openAlbum();
  SearchViewController& s = screen();
  ASSERT_TRUE(s.ImagePicker);
  EXPECT_EQ(s.ImagePicker->sourceType(), UIImagePickerControllerSourceTypePhotoLibrary);
  EXPECT_TRUE(s.ImagePicker->view()->window()) << "presented over the screen";
  ASSERT_EQ(s.ImagePicker->files(), std::vector<std::string>{"двор.png"});
  ASSERT_TRUE(s.ImagePicker->pickFile(0));
  EXPECT_FALSE(s.ImagePicker->view()->window()) << "dismissed once the picture is chosen";
  ASSERT_TRUE(pump([&] {
    std::lock_guard lock(mutex);
    return service->photoPNGs(kCafe).size() == 1;
  }));
  {
    std::lock_guard lock(mutex);
    auto sent = Image::decode(service->photoPNGs(kCafe)[0]);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->width, 48);
  }
  ASSERT_TRUE(pump([] { return !AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(shownAlerts(), std::vector<std::string>{"VelKor: Фотография добавлена"}) << "the server's answer";
  dismissAlerts();

  UIImagePickerController::setCameraAvailable(true);
  s.WritePhoto();
  settle();
  tap(*s.PhotoCreateSnapshotButton);
  UIImagePickerController::setCameraAvailable(false);
  EXPECT_TRUE(shownAlerts().empty()) << "no alert: the camera is there";
  ASSERT_TRUE(s.ImagePicker);
  EXPECT_EQ(s.ImagePicker->sourceType(), UIImagePickerControllerSourceTypeCamera);
  s.ImagePicker->cancel();
  EXPECT_FALSE(s.ImagePicker->view()->window());
  UIImagePickerController::setLibraryFolder("");
}

// A service that fails every registration from the start, so that the one at start-up, which nobody
// waits on, has failed (silently) before a test opens a page.
class FirmPagesWithoutAKeyTest : public FirmPagesTest {
 protected:
  const testsupport::FailedRegistration failure = testsupport::failedRegistrations().front();
  void SetUp() override {
    answers.registration = failure.reply;
    FirmPagesTest::SetUp();
    ASSERT_TRUE(pump([] { return URLConnection::activeCount() == 0 && !gServerController->RsaRequest; }));
    ASSERT_TRUE(shownAlerts().empty()) << shownAlerts().front();
  }
};

// A list waits on the handshake only while its page is up. Left before the registration fails, it
// tells that failure to nobody, over the card or whatever the person went on to.
TEST_F(FirmPagesWithoutAKeyTest, AFailedRegistrationIsToldOnlyWhileTheListThatWaitsOnItIsUp) {
  SearchViewController& s = screen();
  using Page = void (SearchViewController::*)(UIControl*);
  const Page reviews = &SearchViewController::SearchViewShowResponcesClick, photos = &SearchViewController::SearchViewShowPhotosClick;
  enum class Then { Stay, Back, AnotherCard };
  struct Case {
    const char* name;
    Page open, back;
    Then then;
  } cases[] = {
      {"the reviews still up", reviews, &SearchViewController::HideResponses, Then::Stay},
      {"the photos still up", photos, &SearchViewController::HidePhotos, Then::Stay},
      {"back from the reviews", reviews, &SearchViewController::HideResponses, Then::Back},
      {"back from the photos", photos, &SearchViewController::HidePhotos, Then::Back},
      {"the reviews left for another card", reviews, &SearchViewController::HideResponses, Then::AnotherCard},
      {"the photos left for another card", photos, &SearchViewController::HidePhotos, Then::AnotherCard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    showCard(kCafe, "Кафе Уют");
    gServerController->RegistrationFailure.reset();
    (s.*c.open)(nullptr);
    if (c.then != Then::Stay) (s.*c.back)(nullptr);
    if (c.then == Then::AnotherCard) showCard(kQuiet, "Кафе Тихое");
    ASSERT_TRUE(pump([] {
      return URLConnection::activeCount() == 0 && !gServerController->pingRequest && !gServerController->RsaRequest;
    }));
    settle(0.5);
    EXPECT_EQ(gServerController->RegistrationFailure.value_or("none"), failure.alert) << "the registration ran and failed";
    if (c.then == Then::Stay) {
      EXPECT_EQ(shownAlerts(), std::vector<std::string>{"VelKor: " + failure.alert});
      dismissAlerts();
      (s.*c.back)(nullptr);
    } else {
      EXPECT_TRUE(shownAlerts().empty()) << shownAlerts().front();
      dismissAlerts();
    }
  }
}

// So does a failed ping, however it fails: told over the page that waits on it, to nobody once the
// person went back or on to another firm's card.
TEST_F(FirmPagesTest, AFailedPingIsToldOnlyWhileThePageThatWaitsOnItIsUp) {
  ASSERT_TRUE(pump([] { return URLConnection::activeCount() == 0 && !gServerController->RsaRequest; }));
  ASSERT_TRUE(gServerController->RSAKey) << "registered at start-up: only the ping is left to fail";
  gServerController->TimeZoneOk = false;  // the clock offset unknown, as before a first ping
  SearchViewController& s = screen();
  using Page = void (SearchViewController::*)(UIControl*);
  enum class Then { Stay, Back, AnotherCard };
  const struct {
    const char* name;
    Page open, back;
    Then then;
  } situations[] = {
      {"the reviews still up", &SearchViewController::SearchViewShowResponcesClick, &SearchViewController::HideResponses,
       Then::Stay},
      {"back from the photos", &SearchViewController::SearchViewShowPhotosClick, &SearchViewController::HidePhotos, Then::Back},
      {"the reviews left for another card", &SearchViewController::SearchViewShowResponcesClick,
       &SearchViewController::HideResponses, Then::AnotherCard},
  };
  const double timeout = gServerController->service->defaultTimeout;
  for (const auto& failure : testsupport::failedPings()) {
    SCOPED_TRACE(failure.name);
    {
      std::lock_guard lock(mutex);
      answers.ping = failure.reply;
    }
    gServerController->service->defaultTimeout = failure.clientTimeout > 0 ? failure.clientTimeout : timeout;
    for (const auto& c : situations) {
      SCOPED_TRACE(c.name);
      showCard(kCafe, "Кафе Уют");
      (s.*c.open)(nullptr);
      ASSERT_TRUE(gServerController->pingRequest);
      if (c.then != Then::Stay) (s.*c.back)(nullptr);
      if (c.then == Then::AnotherCard) showCard(kQuiet, "Кафе Тихое");
      ASSERT_TRUE(pump([] { return URLConnection::activeCount() == 0 && !gServerController->pingRequest; }));
      settle(0.5);
      EXPECT_FALSE(gServerController->TimeZoneOk) << "the ping failed";
      if (c.then == Then::Stay) {
        EXPECT_EQ(shownAlerts(), std::vector<std::string>{"VelKor: " + failure.alert});
        dismissAlerts();
        (s.*c.back)(nullptr);
      } else {
        EXPECT_TRUE(shownAlerts().empty()) << shownAlerts().front();
        dismissAlerts();
      }
    }
  }
  gServerController->service->defaultTimeout = timeout;
}
