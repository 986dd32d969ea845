// The script steps that move fingers, run on the phone as a script would (on the virtual clock,
// through the window's hit testing): a favourite moved by its grip, a swipe between photos in the
// viewer, the map panned, pinched in to the next level and out again. And `idle`, which waits for
// the map to draw its view.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "PhoneMapFixture.h"
#include "addition/API/APITypes.h"
#include "platform/base/Strings.h"
#include "platform/script/ScriptRunner.h"
#include "search/BookmarkController.h"
#include "ui_phone/Bookmarks.h"
#include "ui_phone/ImageViewer.h"
#include "ui_phone/Menu.h"

using namespace platform;

namespace {

class ScriptGesturesTest : public PhoneMapTest {
 public:
  // The cases below set the screens up through these.
  using PhoneShellTest::settle;
  using PhoneShellTest::tap;
  using PhoneShellTest::window;

  void TearDown() override {
    viewer.reset();
    PhoneMapTest::TearDown();
  }
  std::optional<ScriptRunner::Failure> run(const std::string& script) {
    ScriptRunner runner(*window, "", {});
    auto failure = runner.runText(script);
    window->layoutAll();
    return failure;
  }
  // The middle of a favourite's grip, in window points.
  CGPoint grip(int row) {
    window->layoutAll();
    UITableViewCell* c = gBookmarks->mView->cellForRowAtIndexPath({0, row});
    if (!c) return {};
    const CGRect r = c->reorderControlRect();
    return c->convertPointToView(CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r)), nullptr);
  }
  std::vector<std::string> favourites() {
    std::vector<std::string> out;
    for (const auto& b : gBookmarkController->mList) out.push_back(b->Name);
    return out;
  }

  std::unique_ptr<ImageViewer> viewer;
};

struct Case {
  const char* name;
  // Brings the screen up and returns the script's lines.
  std::function<std::string(ScriptGesturesTest&)> setUp;
  std::function<void(ScriptGesturesTest&)> check;
};
// Named, not dumped as bytes, in the test list and in failures.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string draggedByGrip(ScriptGesturesTest& t) {
  // Three favourites, the newest on top: Кофейня 3, 2, 1.
  for (int k = 1; k <= 3; ++k) {
    SearchItem item;
    item.idnum = Value(100 + k);
    item.Name = "Кофейня " + std::to_string(k);
    item.Type = "f";
    EXPECT_TRUE(gBookmarkController->AddFavorite(item));
  }
  gMenu->ShowBookmarks();
  t.settle();
  t.tap(*gBookmarks->ChangeButton);
  EXPECT_TRUE(gBookmarks->mView->isEditing());
  const CGPoint from = t.grip(0), to = t.grip(2);
  return format("drag %g %g %g %g", from.x, from.y, to.x, to.y);
}

std::string swipedInTheViewer(ScriptGesturesTest& t) {
  t.viewer = std::make_unique<ImageViewer>();
  for (int k = 0; k < 3; ++k) {
    auto photo = std::make_shared<VelkorAPISvc_firmPhoto>();
    photo->fullImage = std::make_shared<Image>(200, 150);
    t.viewer->Fotos.push_back(photo);
  }
  t.viewer->SetAttach(t.viewer->Fotos[0]);
  t.viewer->view()->setFrame(CGRectMake(0, 20, 320, 460));
  t.window->addSubview(t.viewer->viewPtr());
  t.viewer->PostInit();
  t.window->layoutAll();
  // Right to left, twice: the next photo, then the last.
  return "drag 280 250 40 250\nwait 1\ndrag 280 250 40 250 0.5\nwait 1";
}

int startZoom = 0;

std::string pinchedIn(ScriptGesturesTest& t) {
  t.settle();
  startZoom = gMapView->zoom;
  return "pinch 160 240 3\nidle 2";
}

std::string pinchedOut(ScriptGesturesTest& t) {
  gMapView->SetZoom(gMapView->zoom + 1);
  t.settle();
  startZoom = gMapView->zoom;
  return "pinch 160 240 0.3\nidle 2";
}

platform::Point startPos;

std::string panned(ScriptGesturesTest& t) {
  // A level where the town is larger than the screen, in its middle.
  gMapView->SetZoom(gMapView->TopZoom());
  gMapView->SetPosition({gMapView->CurrentZoomRect->width / 2, gMapView->CurrentZoomRect->height / 2});
  t.settle();
  startPos = gMapView->pos;
  return "drag 200 300 100 200 0.5\nidle 2";
}

const Case kCases[] = {
    {"AFavouriteMovedByItsGrip", draggedByGrip,
     [](ScriptGesturesTest& t) {
       EXPECT_EQ(t.favourites(), (std::vector<std::string>{"Кофейня 2", "Кофейня 1", "Кофейня 3"}));
     }},
    {"ASwipeBetweenPhotos", swipedInTheViewer,
     [](ScriptGesturesTest& t) {
       EXPECT_EQ(t.viewer->currentIndex, 2);
       EXPECT_FLOAT_EQ(t.viewer->PageScroll->contentOffset().x, 2 * 340);
     }},
    {"TheMapPinchedInToTheNextLevel", pinchedIn, [](ScriptGesturesTest&) { EXPECT_EQ(gMapView->zoom, startZoom + 1); }},
    {"TheMapPinchedOutToTheLevelBefore", pinchedOut,
     [](ScriptGesturesTest&) { EXPECT_EQ(gMapView->zoom, startZoom - 1); }},
    {"TheMapPanned", panned,
     [](ScriptGesturesTest&) {
       // The content follows the finger: it went left and up, so the view's place went right and down.
       EXPECT_GT(gMapView->pos.x, startPos.x + 90);
       EXPECT_GT(gMapView->pos.y, startPos.y + 90);
       EXPECT_FALSE(gMapView->NeedDecelerate) << "idle waits for the fling to end";
     }},
};

class ScriptGestureCases : public ScriptGesturesTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ScriptGestureCases, TheStepMovesTheFingersThroughTheViews) {
  openTown();
  if (HasFatalFailure()) return;
  const std::string script = GetParam().setUp(*this);
  if (HasFailure()) return;
  auto failure = run(script);
  ASSERT_FALSE(failure) << failure->message();
  GetParam().check(*this);
}

INSTANTIATE_TEST_SUITE_P(Gestures, ScriptGestureCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
