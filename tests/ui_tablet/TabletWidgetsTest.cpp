#include <gtest/gtest.h>

#include "platform/base/Files.h"
#include "platform/graphics/Resources.h"
#include "platform/ui/UIImage.h"
#include "support/UiFixture.h"
#include "ui_shared/SegmentedControl.h"
#include "ui_tablet/ModalController.h"
#include "ui_tablet/UnderlineButton.h"

using namespace platform;

namespace {

class TabletWidgetsTest : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    saved_ = resourceDirectory();
    setResourceDirectory(dir_.path());
    UIImage::clearNamedCache();
    // Two segment pictures of one flat colour each.
    for (auto [name, r, g] : {std::tuple{"SegA.png", 255, 0}, std::tuple{"SegB.png", 0, 255}}) {
      Image img(20, 10);
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
          uint8_t* p = img.pixel(x, y);
          p[0] = static_cast<uint8_t>(r), p[1] = static_cast<uint8_t>(g), p[2] = 0, p[3] = 255;
        }
      img.premultiplied = false;
      ASSERT_TRUE(img.writePNG(dir_.file(name)));
    }
  }
  void TearDown() override {
    setResourceDirectory(saved_);
    UIImage::clearNamedCache();
    UiFixture::TearDown();
  }
  // The control's own drawing: the colour of its middle pixel, alpha 0 when nothing is drawn.
  static uitest::RGBA drawn(SegmentedControl& c) {
    Canvas canvas(static_cast<int>(c.bounds().size.width), static_cast<int>(c.bounds().size.height));
    c.renderContent(canvas);
    Image img = canvas.toImage();
    return uitest::at(img, img.width / 2, img.height / 2);
  }
  TempDir dir_;
  std::string saved_;
};

TEST_F(TabletWidgetsTest, SegmentIsFoundByEqualWidthsAndTheSameSegmentSendsNothing) {
  struct Case {
    float x;
    int32_t selected;  // afterwards
    int events;
  };
  // Width 200, two segments; the control starts on segment 0.
  const Case cases[] = {{99, 0, 0}, {101, 1, 1}, {250, 0, 0}};
  for (const Case& c : cases) {
    auto seg = add(std::make_shared<SegmentedControl>(CGRectMake(0, 20, 200, 30)));
    seg->addSegmentItem("SegA.png");
    seg->addSegmentItem("SegB.png");
    int events = 0;
    seg->addTarget(this, [&](UIControl*) { ++events; }, UIControlEventValueChanged);
    // The touch reaches the control through its own method, as the 250 lies outside its bounds.
    UITouch t;
    t.location = CGPointMake(c.x, 15);
    seg->touchesBegan({t}, UIEvent{{t}, 0});
    EXPECT_EQ(seg->selectedSegmentIndex(), c.selected) << c.x;
    EXPECT_EQ(events, c.events) << c.x;
    seg->removeFromSuperview();
  }
}

TEST_F(TabletWidgetsTest, SelectingFromCodeSendsEvenWhenUnchangedAndThePlainSetterSendsNothing) {
  auto seg = add(std::make_shared<SegmentedControl>(CGRectMake(0, 20, 200, 30)));
  seg->addSegmentItem("SegA.png");
  seg->addSegmentItem("SegB.png");
  std::vector<int> seen;
  seg->addTarget(this, [&](UIControl* s) { seen.push_back(static_cast<SegmentedControl*>(s)->selectedSegmentIndex()); },
                 UIControlEventValueChanged);
  seg->setselectedSegmentIndex(0);
  seg->setselectedSegmentIndex(0);
  seg->setSelectedSegmentIndex(1);
  EXPECT_EQ(seen, (std::vector<int>{0, 0}));
  EXPECT_EQ(seg->selectedSegmentIndex(), 1);
}

TEST_F(TabletWidgetsTest, OnlyTheSelectedPictureIsDrawnAndABadIndexDrawsNothing) {
  auto seg = std::make_shared<SegmentedControl>(CGRectMake(0, 0, 200, 30));
  EXPECT_EQ(drawn(*seg).a, 0);  // no names yet
  seg->addSegmentItem("SegA.png");
  seg->addSegmentItem("SegB.png");
  struct Case {
    int32_t index;
    int r, g, a;
  };
  const Case cases[] = {{0, 255, 0, 255}, {1, 0, 255, 255}, {2, 0, 0, 0}, {-1, 0, 0, 0}, {1 << 30, 0, 0, 0}};
  for (const Case& c : cases) {
    seg->setSelectedSegmentIndex(c.index);
    uitest::RGBA p = drawn(*seg);
    EXPECT_EQ(p.a, c.a) << c.index;
    EXPECT_EQ(p.r, c.r) << c.index;
    EXPECT_EQ(p.g, c.g) << c.index;
  }
  // The owner swaps a picture name: the next drawing shows it.
  seg->setSelectedSegmentIndex(0);
  (*seg->Images)[0] = "SegB.png";
  EXPECT_EQ(drawn(*seg).g, 255);
  (*seg->Images)[0] = "Missing.png";
  EXPECT_EQ(drawn(*seg).a, 0);
}

TEST_F(TabletWidgetsTest, AControlFromALayoutStartsWithoutNamesAndIgnoresTouches) {
  auto seg = SegmentedControl::loadedFromLayout(CGRectMake(0, 20, 200, 30));
  EXPECT_FALSE(seg->Images.has_value());
  add(seg);
  int events = 0;
  seg->addTarget(this, [&](UIControl*) { ++events; }, UIControlEventValueChanged);
  window->tap(CGPointMake(150, 30));
  EXPECT_EQ(events, 0);
  seg->addSegmentItem("SegA.png");
  seg->addSegmentItem("SegB.png");
  window->tap(CGPointMake(150, 30));
  EXPECT_EQ(events, 1);
  EXPECT_EQ(seg->selectedSegmentIndex(), 1);
}

TEST_F(TabletWidgetsTest, UnderlineSpansTheLaidOutTitleOnePointAboveTheBottom) {
  // The fixed font: 0.5 x 15 points per character.
  struct Case {
    const char* title;
    float width;
    bool image;  // a 20-point picture left of the title pushes the label right
    float from, to;
  };
  const Case cases[] = {
      {"Отзывы", 200, false, 77, 122},  // 6 characters, 45 points, the label at x 77
      {"Отзывы", 200, true, 87, 132},   // the label at 20 + floor(67.5): under it, not the button's middle
      {"", 200, false, 100, 100},       // a zero-length rule at the label's centre
      {"Очень длинное название фирмы на два ряда", 100, false, 0, 100},  // cut to the button's width
  };
  for (const Case& c : cases) {
    auto b = add(std::make_shared<UnderlineButton>(CGRectMake(0, 20, c.width, 30)));
    b->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    if (c.image) b->setImage(UIImage::imageNamed("SegA.png"));
    b->setTitle(c.title);
    b->setTitleColor(UIColor::colorWithWhite(0.4));
    window->layoutAll();
    auto [from, to] = b->underline();
    EXPECT_FLOAT_EQ(from.x, c.from) << c.title;
    EXPECT_FLOAT_EQ(to.x, c.to) << c.title;
    EXPECT_FLOAT_EQ(from.y, 29);
    EXPECT_FLOAT_EQ(to.y, 29);
    // The rule is drawn in the title's grey, fully opaque.
    Canvas canvas(static_cast<int>(c.width), 30);
    b->renderContent(canvas);
    Image img = canvas.toImage();
    if (to.x - from.x > 4) {
      uitest::RGBA p = uitest::at(img, static_cast<int>((from.x + to.x) / 2), 28);
      // The 1-point rule on y 29 covers half of pixel rows 28 and 29; colours are premultiplied.
      EXPECT_EQ(p.a, 128) << c.title;
      EXPECT_NEAR(p.r * 255 / std::max(1, p.a), 102, 3) << c.title;
    }
    b->removeFromSuperview();
  }
}

TEST_F(TabletWidgetsTest, ModalControllersTurnWithAnyOrientationAndKeepTheirPanels) {
  ModalController m;
  auto panel = std::make_shared<UIView>(CGRectMake(0, 0, 540, 620));
  m.view()->addSubview(panel);
  for (auto o : {UIInterfaceOrientationPortrait, UIInterfaceOrientationLandscapeLeft,
                 UIInterfaceOrientationLandscapeRight, UIInterfaceOrientationPortraitUpsideDown})
    EXPECT_TRUE(m.shouldAutorotateToInterfaceOrientation(o));
  m.didReceiveMemoryWarning();
  EXPECT_TRUE(m.isViewLoaded());
  EXPECT_EQ(panel->superview(), m.view());
}

}  // namespace
