#include <gtest/gtest.h>

#include "platform/ui/AlertBoxView.h"
#include "platform/ui/AlertLayer.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"
#include "support/UiFixture.h"

using namespace platform;
using uitest::at;
using uitest::near;
using uitest::RGBA;

namespace {

class CompositorTest : public uitest::UiFixture {
 protected:
  // A white screen under the status bar, as the screens have.
  std::shared_ptr<UIView> whiteScreen() {
    auto v = add(std::make_shared<UIView>(CGRectMake(0, 20, 320, 460)));
    v->setBackgroundColor(UIColor::whiteColor());
    return v;
  }
  // How many pixels of the rectangle are darker than mid grey.
  static int darkPixels(const Image& img, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) n += at(img, x, y).r < 128;
    return n;
  }
};

TEST_F(CompositorTest, LabelTextIsDrawnWhereItIsLaidOutAndNowhereElse) {
  auto screen = whiteScreen();
  auto label = std::make_shared<UILabel>(CGRectMake(40, 100, 200, 30));
  label->setText("Поиск фирм");
  label->setFont(UIFont::boldSystemFontOfSize(20));
  screen->addSubview(label);
  Image f = frame();
  if (f.empty()) GTEST_SKIP() << "no GL";
  ASSERT_EQ(f.width, 320);
  ASSERT_EQ(f.height, 480);
  EXPECT_GT(darkPixels(f, 40, 120, 200, 30), 60);
  EXPECT_EQ(darkPixels(f, 0, 20, 320, 95), 0);
  EXPECT_EQ(darkPixels(f, 0, 155, 320, 300), 0);
  EXPECT_TRUE(near(at(f, 5, 5), 0, 0, 0));  // the status bar
  // Centred text starts further right than left-aligned text.
  auto firstDarkColumn = [](const Image& img) {
    for (int x = 40; x < 240; ++x)
      for (int y = 120; y < 150; ++y)
        if (at(img, x, y).r < 128) return x;
    return -1;
  };
  int leftStart = firstDarkColumn(f);
  label->setTextAlignment(UITextAlignmentCenter);
  int centredStart = firstDarkColumn(frame());
  EXPECT_GT(centredStart, leftStart + 20);
}

TEST_F(CompositorTest, AlphaBlendsAndAClippingViewCutsItsChildren) {
  auto screen = whiteScreen();
  auto half = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
  half->setBackgroundColor(UIColor::blackColor());
  half->setAlpha(0.5);
  screen->addSubview(half);
  auto clip = std::make_shared<UIView>(CGRectMake(150, 0, 100, 100));
  clip->setClipsToBounds(true);
  auto red = std::make_shared<UIView>(CGRectMake(50, 50, 100, 100));  // half of it outside
  red->setBackgroundColor(UIColor::redColor());
  clip->addSubview(red);
  screen->addSubview(clip);
  // A half-transparent parent fades its subtree as one: the opaque child covers the parent's black.
  auto inner = std::make_shared<UIView>(CGRectMake(10, 10, 20, 20));
  inner->setBackgroundColor(UIColor::blueColor());
  half->addSubview(inner);
  Image f = frame();
  if (f.empty()) GTEST_SKIP() << "no GL";
  EXPECT_TRUE(near(at(f, 50, 80), 128, 128, 128)) << at(f, 50, 80).r;
  EXPECT_TRUE(near(at(f, 15, 35), 128, 128, 255)) << at(f, 15, 35).r;
  EXPECT_TRUE(near(at(f, 220, 90), 255, 0, 0));   // inside the clip
  EXPECT_TRUE(near(at(f, 270, 90), 255, 255, 255));  // the red view goes on there, but is clipped
  EXPECT_TRUE(near(at(f, 220, 140), 255, 255, 255));
}

TEST_F(CompositorTest, AFrameWithNothingChangedDrawsNothingThroughTheCanvas) {
  auto screen = whiteScreen();
  std::vector<std::shared_ptr<UILabel>> labels;
  for (int i = 0; i < 5; ++i) {
    auto l = std::make_shared<UILabel>(CGRectMake(10, 10 + 40.0f * i, 200, 30));
    l->setText("строка " + std::to_string(i));
    screen->addSubview(l);
    labels.push_back(l);
  }
  Image first = frame();
  if (first.empty()) GTEST_SKIP() << "no GL";
  const Compositor& c = this->screen->compositor();
  EXPECT_GE(c.lastFrame().canvasDraws, 5);
  Image second = frame();
  EXPECT_EQ(c.lastFrame().canvasDraws, 0);
  EXPECT_EQ(c.lastFrame().textureUploads, 0);
  EXPECT_EQ(first.pixels, second.pixels);
  // Moving a view or fading it redraws nothing either; new text or a new size redraws that view only.
  labels[0]->setFrame(CGRectMake(20, 10, 200, 30));
  labels[1]->setAlpha(0.5);
  frame();
  EXPECT_EQ(c.lastFrame().canvasDraws, 0);
  labels[2]->setText("другая");
  labels[3]->setFrame(CGRectMake(10, 130, 250, 30));
  frame();
  EXPECT_EQ(c.lastFrame().canvasDraws, 2);
  // A view that goes away takes its texture with it.
  size_t before = c.cachedTextures();
  labels[4]->removeFromSuperview();
  labels[4].reset();
  frame();
  EXPECT_EQ(c.cachedTextures(), before - 1);
}

TEST_F(CompositorTest, AHalfwaySlideIsDrawnHalfway) {
  auto screen = whiteScreen();
  auto panel = std::make_shared<UIView>(CGRectMake(320, 0, 320, 460));
  panel->setBackgroundColor(UIColor::blueColor());
  screen->addSubview(panel);
  UIView::beginAnimations();
  UIView::setAnimationDuration(0.3);
  panel->setFrame(CGRectMake(0, 0, 320, 460));
  UIView::commitAnimations();
  RunLoop::main().advance(0.15);
  Image f = frame();
  if (f.empty()) GTEST_SKIP() << "no GL";
  // Eased, the middle of the time is the middle of the way.
  EXPECT_TRUE(near(at(f, 150, 200), 255, 255, 255));
  EXPECT_TRUE(near(at(f, 170, 200), 0, 0, 255));
  RunLoop::main().advance(0.2);
  EXPECT_TRUE(near(at(frame(), 5, 200), 0, 0, 255));
}

TEST_F(CompositorTest, AnAlertIsAboveASheetAboveTheScreen) {
  UIScreen::setDevice(DeviceKind::Tablet);
  window = std::make_shared<UIWindow>(UIScreen::bounds());
  window->makeKeyAndVisible();
  auto screenView = add(std::make_shared<UIView>(UIScreen::applicationFrame()));
  screenView->setBackgroundColor(UIColor::colorWithRed(0, 1, 0));
  UIViewController root, sheet;
  root.setView(screenView);
  sheet.setModalPresentationStyle(UIModalPresentationFormSheet);
  sheet.view()->setBackgroundColor(UIColor::colorWithRed(0, 0, 1));
  root.presentModalViewController(&sheet, true);
  auto alert = AlertView::create("VelKor", "Пункт не найден", nullptr, {"OK"});
  alert->show();
  Image f = frame();
  if (f.empty()) GTEST_SKIP() << "no GL";
  ASSERT_EQ(f.width, 1024);
  // Outside the sheet: green under two dims; the sheet blue under the alert's dim; the alert box over all.
  RGBA corner = at(f, 20, 600);
  EXPECT_LT(corner.g, 255 / 2 + 10);
  EXPECT_GT(corner.g, 40);
  EXPECT_EQ(corner.b, 0);
  RGBA sheetPixel = at(f, 512 - 250, 384 + 290);
  EXPECT_GT(sheetPixel.b, 100);
  EXPECT_LT(sheetPixel.b, 200);
  EXPECT_EQ(sheetPixel.g, 0);
  auto* box = window->alertLayer()->topBox();
  ASSERT_NE(box, nullptr);
  CGRect r = box->frame();
  RGBA inBox = at(f, static_cast<int>(r.origin.x + 20), static_cast<int>(r.origin.y + 20));
  EXPECT_GT(inBox.b, inBox.r + 30) << inBox.r << "," << inBox.g << "," << inBox.b;
  EXPECT_GT(inBox.b, inBox.g + 20);
  // Only the alert takes touches while it is up.
  window->tap(CGPointMake(20, 600));
  EXPECT_TRUE(alert->isVisible());
  CGRect ok = box->buttonRects()[0];
  window->tap(CGPointMake(r.origin.x + ok.origin.x + 5, r.origin.y + ok.origin.y + 5));
  EXPECT_FALSE(alert->isVisible());
}

}  // namespace

namespace {

// Clears its rectangle to a colour with GL, as the map draws its frame.
class GLPainter : public platform::UIView {
 public:
  using UIView::UIView;
  bool drawsWithGL() const override { return true; }
  void drawGL(int, int, int w, int h) override {
    viewport = {w, h};
    glClearColor(1, 0.5f, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  std::pair<int, int> viewport{0, 0};
};

TEST_F(CompositorTest, AGLViewDrawsIntoItsOwnVisibleRectangleOnly) {
  auto screen = whiteScreen();
  auto clip = std::make_shared<UIView>(CGRectMake(0, 44, 320, 200));
  clip->setClipsToBounds(true);
  screen->addSubview(clip);
  auto map = std::make_shared<GLPainter>(CGRectMake(20, 100, 200, 200));  // its lower half clipped
  clip->addSubview(map);
  auto above = std::make_shared<UIView>(CGRectMake(40, 150, 20, 20));  // a button over the map
  above->setBackgroundColor(UIColor::blueColor());
  screen->addSubview(above);
  Image f = frame();
  if (f.empty()) GTEST_SKIP() << "no GL";
  EXPECT_EQ(map->viewport, (std::pair<int, int>{200, 200}));
  EXPECT_TRUE(near(at(f, 100, 20 + 44 + 150), 255, 128, 0));   // inside the map and the clip
  EXPECT_TRUE(near(at(f, 100, 20 + 44 + 210), 255, 255, 255));  // the map's clipped part
  EXPECT_TRUE(near(at(f, 10, 20 + 44 + 150), 255, 255, 255));   // left of the map
  EXPECT_TRUE(near(at(f, 50, 20 + 160), 0, 0, 255));            // drawn after the map, on top
  // The compositor's own state is back after the view: later views and frames draw as before.
  EXPECT_TRUE(near(at(frame(), 50, 20 + 160), 0, 0, 255));
}

// Two opaque children overlapping inside a faded parent: the top one hides the one under it, and the
// parent's alpha is applied once to the whole; a faded view with no children keeps blending alone.
TEST_F(CompositorTest, AFadedParentFadesItsOverlappingChildrenAsOne) {
  auto screen = whiteScreen();
  struct Case {
    float parentAlpha;
    int faded;  // 255 x alpha: how much of the white underneath the group takes away
  };
  const Case cases[] = {{0.5f, 128}, {0.25f, 64}};
  auto parent = std::make_shared<UIView>(CGRectMake(20, 20, 200, 100));
  auto under = std::make_shared<UIView>(CGRectMake(0, 0, 120, 100));
  under->setBackgroundColor(UIColor::redColor());
  auto top = std::make_shared<UIView>(CGRectMake(80, 0, 120, 100));
  top->setBackgroundColor(UIColor::blueColor());
  parent->addSubview(under);
  parent->addSubview(top);
  screen->addSubview(parent);
  auto lone = std::make_shared<UIView>(CGRectMake(20, 200, 50, 50));
  lone->setBackgroundColor(UIColor::blackColor());
  screen->addSubview(lone);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parentAlpha);
    parent->setAlpha(c.parentAlpha);
    lone->setAlpha(c.parentAlpha);
    Image f = frame();
    if (f.empty()) GTEST_SKIP() << "no GL";
    // Screen points: the parent starts at (20, 40); the overlap is x 100..140, the top alone 140..220.
    const RGBA overlap = at(f, 120, 90), topAlone = at(f, 180, 90), underAlone = at(f, 60, 90);
    const int white = 255 - c.faded;
    EXPECT_TRUE(near(overlap, topAlone.r, topAlone.g, topAlone.b, 2)) << int(overlap.r) << " " << int(topAlone.r);
    EXPECT_TRUE(near(topAlone, 255 - c.faded, 255 - c.faded, 255)) << int(topAlone.r);
    EXPECT_TRUE(near(underAlone, 255, white, white)) << int(underAlone.g);
    EXPECT_TRUE(near(at(f, 45, 265), white, white, white)) << int(at(f, 45, 265).r);
    EXPECT_TRUE(near(at(f, 230, 90), 255, 255, 255));  // beside the group, untouched
  }
}

}  // namespace

namespace {

// A picture of a dot that a state moves, telling only the dot's old and new squares, as the map tells
// the box of its position mark.
class DotView : public UIView {
 public:
  using UIView::UIView;
  CGPoint dot{40, 40};
  static CGRect square(CGPoint p) { return CGRectMake(p.x - 6, p.y - 6, 12, 12); }
  void moveDot(CGPoint to) {
    const CGRect before = square(dot);
    dot = to;
    setNeedsDisplayInRect(CGRectUnion(before, square(dot)));
  }
  void drawRect(Canvas& canvas, CGRect) override {
    // Stripes, so that a part drawn at the wrong place would show.
    for (int x = 0; x < 200; x += 8) canvas.fillRect(x, 0, 4, 200, {0.2, 0.6, 0.2, 1});
    canvas.fillEllipse(dot.x - 5, dot.y - 5, 10, 10, {0.9, 0.1, 0.1, 1});
  }
};

// A frame where only part of a picture changed is composed over that part alone, with the views over
// it, and gives the pixels a whole frame gives; anything else changed with it composes the whole window.
TEST_F(CompositorTest, APartOfAPictureChangedIsComposedAloneWithTheSamePixelsAsAWholeFrame) {
  auto screen = whiteScreen();
  // Scrolled, so that the part's place counts the bounds' origin too.
  auto scroller = std::make_shared<UIView>(CGRectMake(40, 60, 240, 300));
  scroller->setBounds(CGRectMake(0, 10, 240, 300));
  screen->addSubview(scroller);
  auto dots = std::make_shared<DotView>(CGRectMake(10, 20, 200, 200));
  scroller->addSubview(dots);
  // A bubble over part of where the dot goes.
  auto bubble = std::make_shared<UIView>(CGRectMake(60, 90, 60, 30));
  bubble->setBackgroundColor(UIColor::blueColor());
  screen->addSubview(bubble);
  auto label = std::make_shared<UILabel>(CGRectMake(10, 400, 200, 30));
  label->setText("Площадь");
  screen->addSubview(label);
  if (frame().empty()) GTEST_SKIP() << "no GL";
  const Compositor& c = this->screen->compositor();
  EXPECT_FALSE(c.lastFrame().part) << "the first frame of a framebuffer is whole";

  // Window point of a dot point: the screen at (0, 20), the scroller at (40, 60) scrolled by 10, the
  // view at (10, 20).
  auto inWindow = [](CGRect r) { return CGRectMake(r.origin.x + 50, r.origin.y + 90, r.size.width, r.size.height); };
  struct Case {
    const char* what;
    std::function<void()> change;
    bool part;
  };
  const Case cases[] = {
      {"the dot moved", [&] { dots->moveDot({50, 30}); }, true},
      {"the dot moved under the bubble", [&] { dots->moveDot({30, 15}); }, true},
      {"the dot moved twice before a frame", [&] { dots->moveDot({100, 100}), dots->moveDot({104, 100}); }, true},
      {"the dot moved and a text changed", [&] { dots->moveDot({40, 40}), label->setText("Вокзал"); }, false},
      {"the dot moved and the bubble moved", [&] { dots->moveDot({30, 15}), bubble->setFrame(CGRectMake(62, 90, 60, 30)); }, false},
      {"the dot moved and an alert shown",
       [&] { dots->moveDot({50, 30}), AlertView::create("VelKor", "Нет связи", nullptr, {"OK"})->show(); }, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const CGPoint from = dots->dot;
    k.change();
    const Image partly = frame();
    EXPECT_EQ(c.lastFrame().part, k.part);
    if (k.part) {
      const CGRect expected = inWindow(CGRectUnion(DotView::square(from), DotView::square(dots->dot)));
      EXPECT_TRUE(c.lastFrame().area == CGRectIntersection(expected, CGRectMake(0, 0, 320, 480)))
          << c.lastFrame().area.origin.x << "," << c.lastFrame().area.origin.y << " "
          << c.lastFrame().area.size.width << "x" << c.lastFrame().area.size.height;
      EXPECT_EQ(c.lastFrame().textureUploads, 1);
    }
    // The same moment composed whole, on a framebuffer of its own.
    auto fresh = HeadlessScreen::create(320, 480);
    ASSERT_TRUE(fresh);
    const Image whole = fresh->frame(*window);
    EXPECT_TRUE(partly.pixels == whole.pixels) << "a part composed alone differs from the whole frame";
  }
  AlertView::resetAll();
}

}  // namespace
