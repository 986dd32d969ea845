#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "citykit/HttpServer.h"
#include "platform/base/Files.h"
#include "platform/net/URLConnection.h"
#include "platform/script/ScriptRunner.h"
#include "platform/script/UIDriver.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/OutletRegistry.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITextField.h"
#include "support/UiFixture.h"

using namespace platform;

namespace {

// A small screen: a menu button (outlet Menu/PathButton), two buttons with one title, a hidden
// button, a field, and a table (outlet Search/SearchTable) of three rows.
class ScriptRunnerTest : public uitest::UiFixture, public UITableViewDataSource, public UITableViewDelegate {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    auto screen = add(std::make_shared<UIView>(CGRectMake(0, 20, 320, 460)));
    screen->setBackgroundColor(UIColor::whiteColor());
    path = button(screen, "Поиск пути", CGRectMake(10, 10, 140, 40));
    OutletRegistry::registerOutlet("Menu", "PathButton", path);
    button(screen, "Дважды", CGRectMake(10, 60, 140, 40));
    button(screen, "Дважды", CGRectMake(170, 60, 140, 40));
    button(screen, "Спрятана", CGRectMake(170, 10, 140, 40))->setHidden(true);
    field = std::make_shared<UITextField>(CGRectMake(10, 110, 300, 31));
    field->setPlaceholder("Введите адрес");
    screen->addSubview(field);
    table = std::make_shared<UITableView>(CGRectMake(0, 150, 320, 300));
    table->setDataSource(this);
    table->setDelegate(this);
    screen->addSubview(table);
    OutletRegistry::registerOutlet("Search", "SearchTable", table);
  }
  void TearDown() override {
    OutletRegistry::clear();
    UiFixture::TearDown();
  }
  std::shared_ptr<UIButton> button(const UIViewPtr& in, const std::string& title, CGRect f) {
    auto b = std::make_shared<UIButton>(f, UIButtonTypeRoundedRect);
    b->setTitle(title);
    b->addTarget(this, [this, title](UIControl*) { log.push_back("tap " + title); }, UIControlEventTouchUpInside);
    in->addSubview(b);
    return b;
  }
  int numberOfRowsInSection(UITableView&, int) override { return 3; }
  UITableViewCellPtr cellForRowAtIndexPath(UITableView&, NSIndexPath p) override {
    if (cellMade) cellMade(p.row);
    auto c = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "");
    c->setText("Ряд " + std::to_string(p.row));
    if (p.row == 2) c->setAccessoryType(UITableViewCellAccessoryDetailDisclosureButton);
    return c;
  }
  void didSelectRowAtIndexPath(UITableView&, NSIndexPath p) override { log.push_back("row " + std::to_string(p.row)); }
  void accessoryButtonTappedForRowWithIndexPath(UITableView&, NSIndexPath p) override {
    log.push_back("accessory " + std::to_string(p.row));
  }

  std::optional<ScriptRunner::Failure> run(const std::string& script) {
    ScriptRunner runner(*window, shots.path(), [this] { return frame(); });
    return runner.runText(script);
  }

  // A request to a loopback server that answers "готово" after `answerAfter` real seconds (< 0: not
  // before the case is over), given up after `timeout`; a label at the bottom tells the outcome.
  struct LateAnswer {
    LateAnswer(ScriptRunnerTest& test, double answerAfter, double timeout)
        : server([this, answerAfter](const citykit::HttpRequest&) {
            auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(answerAfter < 0 ? 10 : answerAfter);
            while (!release && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return citykit::HttpReply::text(200, "готово");
          }) {
      started = server.start();
      label = test.add(std::make_shared<UILabel>(CGRectMake(0, 440, 320, 30)));
      callbacks.onResponse = [this](URLConnection&, const URLResponse& r) { status = r.statusCode; };
      callbacks.onData = [this](URLConnection&, const uint8_t* d, size_t n) { body.append(reinterpret_cast<const char*>(d), n); };
      callbacks.onFinish = [this](URLConnection&) { label->setText("Ответ " + std::to_string(status) + ": " + body); };
      callbacks.onFail = [this](URLConnection&, const URLError& e) {
        label->setText(e.kind == URLError::TimedOut ? "Время ожидания истекло" : "Ошибка");
      };
      connection = URLConnection::start(URLRequest::get(server.baseURL() + "/slow", timeout), &callbacks);
    }
    ~LateAnswer() {
      connection->cancel();
      release = true;
      label->removeFromSuperview();
    }
    std::atomic<bool> release{false};
    citykit::HttpServer server;
    bool started = false;
    std::shared_ptr<UILabel> label;
    URLCallbacks callbacks;
    long status = 0;
    std::string body;
    std::shared_ptr<URLConnection> connection;
  };

  std::vector<std::string> log;
  // Called as the table makes the cell of a row (rows that load what they show start it here).
  std::function<void(int row)> cellMade;
  std::shared_ptr<UIButton> path;
  std::shared_ptr<UITextField> field;
  std::shared_ptr<UITableView> table;
  TempDir shots;
};

TEST_F(ScriptRunnerTest, EveryStepKindActsThroughTheViews) {
  auto alertLog = std::make_shared<std::vector<int>>();
  struct D : AlertViewDelegate {
    std::shared_ptr<std::vector<int>> log;
    void alertViewDidDismissWithButtonIndex(AlertView&, int i) override { log->push_back(i); }
  } d;
  d.log = alertLog;
  // A timer the script's wait must fire; it puts up an alert.
  RunLoop::main().scheduleTimer(0.3, false, [&] { AlertView::create("VelKor", "Путь не найден", &d, {"OK", "Ещё"})->show(); });
  auto failure = run(R"(# each kind of step once
tap "Поиск пути"
tap Menu/PathButton
tap 80 160          # the field, by its place
type "Ленина 5"
key Backspace
expect "Ленина "
expect-not "Ленина 5"
row Search/SearchTable 0 1
accessory Search/SearchTable 0 2
wait 0.5
expect "Путь не найден"
alert 1
idle 2
expect-not "Путь не найден"
shot screen
)");
  ASSERT_FALSE(failure) << failure->message();
  EXPECT_EQ(log, (std::vector<std::string>{"tap Поиск пути", "tap Поиск пути", "row 1", "accessory 2"}));
  EXPECT_EQ(field->text(), "Ленина ");
  EXPECT_EQ(*alertLog, std::vector<int>{1});
  EXPECT_GE(RunLoop::main().now(), 0.5);
  auto img = Image::load(shots.file("screen.png"));
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 320);
  EXPECT_EQ(img->height, 480);
}

TEST_F(ScriptRunnerTest, AStepThatCannotBeDoneStopsTheScriptAtItsLine) {
  struct Case {
    const char* script;
    int line;
    const char* why;
  };
  const Case cases[] = {
      {"tap \"Нет такой\"", 1, "no visible view reads \"Нет такой\""},
      {"\n\ntap \"Спрятана\"", 3, "no visible view reads \"Спрятана\""},
      {"tap \"Дважды\"", 1, "2 views read \"Дважды\""},
      {"tap Menu/Nothing", 1, "no outlet Menu/Nothing"},
      {"type \"текст\"", 1, "nothing takes typed text (no first responder)"},
      {"row Search/SearchTable 0 7", 1, "Search/SearchTable has no row 7 in section 0"},
      {"row Menu/PathButton 0 0", 1, "Menu/PathButton is not a table"},
      {"alert 0", 1, "no alert is up"},
      {"expect \"Ленина\"", 1, "nothing visible reads \"Ленина\""},
      {"expect-not \"Поиск\"", 1, "\"Поиск\" is visible in UIButton"},
      {"shot ../escape", 1, "a shot is named by a plain file name: ../escape"},
      {"wait soon", 1, "not a number of seconds: soon"},
      {"tap \"Поиск пути\"\nfly away", 2, "unknown step fly"},
      {"type \"незакрыто", 1, "the quoted text is not closed"},
      {"row Search/SearchTable 0", 1, "row: usage row PATH SECTION ROW"},
      {"drag 10 10 20", 1, "drag: usage drag X1 Y1 X2 Y2 [SECONDS]"},
      {"drag 10 10 20 20 0", 1, "drag: the seconds are more than 0 and at most 60"},
      {"drag 10 10 400 20", 1, "a finger at 400 20 would be outside the screen"},
      {"pinch 160 240", 1, "pinch: usage pinch X Y SCALE [SECONDS]"},
      {"pinch 160 240 twice", 1, "pinch: not a number: twice"},
      {"pinch 160 240 0", 1, "pinch: SCALE is from 0.1 to 10"},
      {"pinch 160 240 8", 1, "a finger at 400 240 would be outside the screen"},
      {"double-tap 10 20 30", 1, "double-tap: usage double-tap \"TEXT\" | double-tap PATH | double-tap X Y"},
      {"double-tap \"Дважды\"", 1, "2 views read \"Дважды\""},
      {"double-tap 400 10", 1, "400 10 is outside the screen"},
  };
  for (const Case& c : cases) {
    log.clear();
    auto failure = run(c.script);
    ASSERT_TRUE(failure) << c.script;
    EXPECT_EQ(failure->line, c.line) << c.script;
    EXPECT_EQ(failure->why.rfind(c.why, 0), 0u) << c.script << " -> " << failure->why;
    EXPECT_EQ(failure->message().rfind("script:" + std::to_string(c.line) + ": ", 0), 0u);
  }
  // A script that cannot be read runs nothing, not even its good first steps.
  EXPECT_TRUE(log.empty());
}

TEST_F(ScriptRunnerTest, AViewUnderAnotherOrFadedOutCannotBeTapped) {
  auto cover = std::make_shared<UIView>(CGRectMake(0, 0, 320, 60));
  window->subviews().front()->addSubview(cover);  // over the path button
  auto failure = run("tap \"Поиск пути\"");
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->why, "\"Поиск пути\" does not take touches");
  cover->removeFromSuperview();
  path->setAlpha(0.005);
  failure = run("tap Menu/PathButton");
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->why.rfind("the view is not visible", 0), 0u);
  EXPECT_TRUE(log.empty());
}

// A request to a loopback server that answers late: `idle` waits for the answer, unless its bound
// comes first, in which case the step after it runs with the request still in flight.
TEST_F(ScriptRunnerTest, IdleWaitsForARequestInFlightUpToItsBound) {
  struct Case {
    double answerAfter;  // seconds; < 0: not before the case is over
    const char* script;
    int stillInFlight;
  };
  const Case cases[] = {
      {0.4, "idle 5\nexpect \"Ответ 200: готово\"", 0},
      {-1, "idle 0.3\nexpect-not \"Ответ\"", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    LateAnswer request(*this, c.answerAfter, 10);
    ASSERT_TRUE(request.started);
    auto failure = run(c.script);
    EXPECT_FALSE(failure) << failure->message();
    EXPECT_EQ(URLConnection::activeCount(), c.stillInFlight);
  }
}

// The clocks and the network: a request's time-out counts real time, and the virtual clock of a
// `wait` stops at a time-out it would pass until the answer or the time-out comes in real time; an
// `idle` keeps the clock still and sees a silent peer time out in real time.
TEST_F(ScriptRunnerTest, NetworkTimeOutsCountRealTimeOnTheVirtualClock) {
  struct Case {
    const char* what;
    double answerAfter;  // real seconds; < 0: never (the peer stays silent)
    double timeout;
    const char* script;
  };
  const Case cases[] = {
      {"a wait longer than the time-out, the answer well within it", 0.3, 1.0, "wait 2\nexpect \"Ответ 200: готово\""},
      {"a wait longer than the time-out, the answer after it", 3, 0.5, "wait 2\nexpect \"Время ожидания истекло\""},
      {"an idle while the peer stays silent", -1, 0.5, "idle 4\nexpect \"Время ожидания истекло\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double start = RunLoop::main().now();
    LateAnswer request(*this, c.answerAfter, c.timeout);
    ASSERT_TRUE(request.started);
    auto failure = run(c.script);
    EXPECT_FALSE(failure) << failure->message();
    EXPECT_EQ(URLConnection::activeCount(), 0);
    // Waiting for the network does not change how far a wait moves the clock.
    if (c.script[0] == 'w') {
      EXPECT_NEAR(RunLoop::main().now() - start, 2.0, 1e-6);
    }
  }
}

// A tap that slides a panel in, at once or after a delay as a map tap's bubble comes: `idle` returns
// only once the panel has arrived, so a shot after it shows the panel where it stays.
TEST_F(ScriptRunnerTest, IdleWaitsForViewAnimationsToEnd) {
  auto panel = add(std::make_shared<UIView>(CGRectMake(320, 300, 320, 100)));
  panel->setBackgroundColor(UIColor::redColor());
  auto show = button(window->subviews().front(), "Показать", CGRectMake(170, 10, 140, 40));
  double delay = 0;
  show->addTarget(this, [&](UIControl*) {
    RunLoop::main().scheduleTimer(delay, false, [&] {
      UIView::beginAnimations();
      UIView::setAnimationDuration(0.3);
      panel->setFrame(CGRectMake(0, 300, 320, 100));
      UIView::commitAnimations();
    });
  }, UIControlEventTouchUpInside);
  for (double d : {0.0, 0.15}) {
    SCOPED_TRACE(d);
    delay = d;
    panel->setFrame(CGRectMake(320, 300, 320, 100));
    const double start = RunLoop::main().now();
    auto failure = run("tap \"Показать\"\nidle 2");
    ASSERT_FALSE(failure) << failure->message();
    EXPECT_FALSE(panel->isAnimating());
    EXPECT_FALSE(UIView::animationsRunning());
    EXPECT_EQ(panel->presentationFrame().origin.x, 0);
    EXPECT_GE(RunLoop::main().now() - start, d + 0.3);
  }
}

// What the next frame shows asks for more as it is made: rows made for drawing start their loads, and
// an answer is handed on to a later pass of the loop than the one its transfer ended in. `idle` makes
// the frame as a shot would and waits for both, so the step after it sees the loads done.
TEST_F(ScriptRunnerTest, IdleWaitsForWhatTheRowsMadeForDrawingAskForAndForAnswersHandedOn) {
  auto label = add(std::make_shared<UILabel>(CGRectMake(0, 440, 320, 30)));
  const struct {
    const char* what;
    std::function<void()> start;
  } cases[] = {
      {"a load started by the row made for drawing",
       [&] {
         cellMade = [&](int row) {
           if (row == 0) RunLoop::main().scheduleTimer(0.3, false, [&] { label->setText("Загружено"); });
         };
         table->reloadData();
       }},
      {"an answer handed on to the pass after next",
       [&] {
         RunLoop::main().post([&] { RunLoop::main().post([&] { label->setText("Загружено"); }); });
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.start();
    auto failure = run("idle 2\nexpect \"Загружено\"");
    EXPECT_FALSE(failure) << failure->message();
    cellMade = nullptr;
    // Whatever a case left running ends before the next one looks.
    RunLoop::main().advance(1);
    label->setText("");
  }
}

// A spinner turns for as long as a screen waits, on a beat of its own: `idle` waits for the load it
// stands for, not for the spinner, which would never end.
TEST_F(ScriptRunnerTest, IdleIsNotHeldByATurningSpinner) {
  auto label = add(std::make_shared<UILabel>(CGRectMake(0, 440, 320, 30)));
  auto spinner = add(std::make_shared<UIActivityIndicatorView>(CGRectMake(150, 400, 20, 20), UIActivityIndicatorViewStyleGray));
  spinner->startAnimating();
  const int firstSpoke = spinner->brightSpoke();
  const double start = RunLoop::main().now();
  TimerRef load = RunLoop::main().scheduleTimer(0.4, false, [&] { label->setText("Загружено"); });
  auto failure = run("idle 5\nexpect \"Загружено\"\nidle 5");
  ASSERT_FALSE(failure) << failure->message();
  EXPECT_NEAR(RunLoop::main().now() - start, 0.4, 1e-6);
  EXPECT_TRUE(spinner->isAnimating());
  EXPECT_NE(spinner->brightSpoke(), firstSpoke) << "it turned meanwhile";
  spinner->stopAnimating();
}

// A screen whose frames cost real time (as under a profiler) while a load timer runs on the clock:
// `idle` bounds the clock, not the machine's time, so it waits for a load due within its bound on
// any machine, and a load that never ends holds it for exactly its bound.
TEST_F(ScriptRunnerTest, IdleCountsItsBoundOnTheClockWhileNoTransferRuns) {
  auto label = add(std::make_shared<UILabel>(CGRectMake(0, 440, 320, 30)));
  bool loading = false;
  struct Pending {
    explicit Pending(std::function<bool()> f) : handle(ScriptRunner::addPendingWork(std::move(f))) {}
    ~Pending() { ScriptRunner::removePendingWork(handle); }
    int handle;
  } pending([&] { return loading; });
  // The clock goes on in 0.02 s steps while work is pending; each frame takes 40 ms of real time,
  // so real time passes the bound well before the clock reaches the load.
  RunLoop::main().scheduleTimer(0.02, true, [] { std::this_thread::sleep_for(std::chrono::milliseconds(40)); });
  struct Case {
    double loadAfter;  // seconds of the clock; < 0: never
    const char* script;
    double clockMoved;
  };
  const Case cases[] = {
      {0.25, "idle 0.3\nexpect \"Загружено\"", 0.25},
      {-1, "idle 0.3\nexpect-not \"Загружено\"", 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    label->setText("");
    loading = true;
    TimerRef load;
    if (c.loadAfter >= 0)
      load = RunLoop::main().scheduleTimer(c.loadAfter, false, [&] {
        loading = false;
        label->setText("Загружено");
      });
    const double start = RunLoop::main().now();
    auto failure = run(c.script);
    EXPECT_FALSE(failure) << failure->message();
    EXPECT_NEAR(RunLoop::main().now() - start, c.clockMoved, 1e-6);
    if (load) load->invalidate();
  }
}

// Bar buttons carry spaces before their titles ("  Карта"): a quoted text that no view reads exactly
// finds the view whose text, trimmed of white space, it is; a view that reads it exactly comes first,
// and two trimmed ones are as ambiguous as two exact ones.
TEST_F(ScriptRunnerTest, AQuotedTextFindsAViewByItsTrimmedText) {
  struct Case {
    std::vector<std::string> titles;
    const char* script;
    std::vector<std::string> taps;
    const char* why;  // empty: the script runs
  };
  const Case cases[] = {
      {{"  Карта"}, "tap \"Карта\"", {"tap   Карта"}, ""},
      {{"  Карта"}, "tap \"  Карта\"", {"tap   Карта"}, ""},
      {{"Вид\n"}, "double-tap \"Вид\"", {"tap Вид\n", "tap Вид\n"}, ""},
      {{"  Назад", "Назад"}, "tap \"Назад\"", {"tap Назад"}, ""},
      {{" Слои", "Слои  "}, "tap \"Слои\"", {}, "2 views read \"Слои\""},
      {{"  Карта"}, "tap \"Кар\"", {}, "no visible view reads \"Кар\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    log.clear();
    std::vector<std::shared_ptr<UIButton>> added;
    for (size_t i = 0; i < c.titles.size(); ++i)
      added.push_back(button(window, c.titles[i], CGRectMake(10 + 150 * static_cast<float>(i), 400, 140, 40)));
    auto failure = run(c.script);
    if (*c.why) {
      ASSERT_TRUE(failure);
      EXPECT_EQ(failure->why, c.why);
    } else {
      EXPECT_FALSE(failure) << failure->message();
    }
    EXPECT_EQ(log, c.taps);
    for (auto& b : added) b->removeFromSuperview();
  }
}

// `dump` names each registered outlet beside its view, as `tap` takes it; a view that is no outlet,
// or an outlet whose view is gone, shows no name.
TEST_F(ScriptRunnerTest, DumpNamesTheOutletsBesideTheirViews) {
  {
    auto gone = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
    OutletRegistry::registerOutlet("Gone", "View", gone);
  }
  OutletRegistry::registerOutlet("Menu", "Path", path);  // a second name for one view
  const std::string dump = UIDriver(*window).dump();
  EXPECT_NE(dump.find("    [Menu/Path] [Menu/PathButton] UIButton (10,10,140,40) \"Поиск пути\"\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("    [Search/SearchTable] UITableView (0,150,320,300)"), std::string::npos) << dump;
  EXPECT_NE(dump.find("    UIButton (10,60,140,40) \"Дважды\"\n"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("Gone/View"), std::string::npos) << dump;
}

// Two taps at one place, the second of tap count 2, soon enough for the map's single-tap wait
// (0.15 s) not to run out between them; at a point, on an outlet and on a text, as `tap` takes them.
TEST_F(ScriptRunnerTest, DoubleTapTapsTwiceAtOnePlace) {
  struct Pad : UIView {
    using UIView::UIView;
    std::vector<std::string> taps;
    void touchesEnded(const std::vector<UITouch>& t, const UIEvent&) override {
      taps.push_back(std::to_string(t.front().tapCount) + " at " + std::to_string(static_cast<int>(t.front().location.x)) +
                     "," + std::to_string(static_cast<int>(t.front().location.y)) + " @" +
                     std::to_string(RunLoop::main().now()));
    }
  };
  auto pad = add(std::make_shared<Pad>(CGRectMake(0, 400, 320, 80)));
  OutletRegistry::registerOutlet("Map", "Pad", pad);
  struct Case {
    const char* script;
    const char* first;   // where the pad sees the taps, in its own points
  };
  for (const Case& c : {Case{"double-tap 100 410", "at 100,10"}, Case{"double-tap Map/Pad", "at 160,40"}}) {
    SCOPED_TRACE(c.script);
    pad->taps.clear();
    const double start = RunLoop::main().now();
    auto failure = run(c.script);
    ASSERT_FALSE(failure) << failure->message();
    EXPECT_EQ(pad->taps, (std::vector<std::string>{"1 " + std::string(c.first) + " @" + std::to_string(start),
                                                   "2 " + std::string(c.first) + " @" + std::to_string(start + 0.1)}));
  }
  auto failure = run("double-tap \"Поиск пути\"");
  ASSERT_FALSE(failure) << failure->message();
  EXPECT_EQ(log, (std::vector<std::string>{"tap Поиск пути", "tap Поиск пути"}));
}

}  // namespace
