// One page of the photo viewer alone: a picture that fits the page has nothing to zoom, and a larger
// one zooms keeping its shape about the fingers, standing in the middle of the page while it is
// smaller than the page.

#include <gtest/gtest.h>

#include "platform/ui/UIImage.h"
#include "support/UiFixture.h"
#include "ui_phone/ImageView.h"

using namespace platform;

namespace {

class PhotoPageTest : public uitest::UiFixture {
 protected:
  // A phone page (320 x 416 under the bar) showing a w x h picture at its least zoom.
  std::shared_ptr<ImageView> page(int w, int h) {
    auto p = add(std::make_shared<ImageView>(CGRectMake(0, 64, 320, 416)));
    p->setPicture(UIImage::imageWithImage(Image(w, h)));
    p->setMaxMinZoomScalesForCurrentBounds();
    return p;
  }
  // Two fingers about (160, 272) in the window, their span multiplied by `scale`.
  void pinch(float scale) {
    const float half = 50;
    window->dispatchTouches(UITouchPhase::Began, {{0, {160 - half, 272}}, {1, {160 + half, 272}}});
    window->dispatchTouches(UITouchPhase::Moved, {{0, {160 - half * scale, 272}}, {1, {160 + half * scale, 272}}});
    window->dispatchTouches(UITouchPhase::Ended, {{0, {160 - half * scale, 272}}, {1, {160 + half * scale, 272}}});
  }
};

TEST_F(PhotoPageTest, APictureThatFitsThePageStaysAsItIsUnderAPinch) {
  auto p = page(200, 150);
  const CGRect shown = CGRectMake(60, 133, 200, 150);
  ASSERT_EQ(p->Image->frame(), shown);
  for (float scale : {1.3f, 0.7f}) {
    SCOPED_TRACE(scale);
    pinch(scale);
    EXPECT_DOUBLE_EQ(p->zoomScale(), 1);
    EXPECT_EQ(p->Image->frame(), shown);
  }
}

TEST_F(PhotoPageTest, ALargerPictureZoomsInItsOwnShapeAndStaysInTheMiddle) {
  // 640 x 640 shows whole at 0.5 (320 x 320); a pinch of 1.3 takes it to 0.65 (416 x 416): wider than
  // the page, as tall as it.
  auto p = page(640, 640);
  ASSERT_DOUBLE_EQ(p->minimumZoomScale(), 0.5);
  EXPECT_EQ(p->Image->frame(), CGRectMake(0, 48, 320, 320));
  pinch(1.3f);
  EXPECT_NEAR(p->zoomScale(), 0.65, 1e-6);
  const CGRect f = p->Image->frame();
  EXPECT_NEAR(f.size.width, 416, 0.01);
  EXPECT_NEAR(f.size.height, 416, 0.01);
  EXPECT_EQ(f.origin.x, 0) << "wider than the page: it scrolls across instead";
  EXPECT_NEAR(f.origin.y, 0, 0.01);
  EXPECT_NEAR(p->contentSize().width, 416, 0.01);
  EXPECT_NEAR(p->contentOffset().x, 48, 0.01) << "the middle of the picture stays under the fingers";
  // A new picture for the page (the full one after the preview) sets its own shape again.
  p->setPicture(UIImage::imageWithImage(Image(1280, 640)));
  p->setMaxMinZoomScalesForCurrentBounds();
  EXPECT_DOUBLE_EQ(p->zoomScale(), 0.25);
  EXPECT_EQ(p->Image->frame(), CGRectMake(0, 128, 320, 160));
  pinch(1.2f);
  EXPECT_NEAR(p->zoomScale(), 0.3, 1e-6);
  EXPECT_NEAR(p->Image->frame().size.width / p->Image->frame().size.height, 2, 1e-3);
  EXPECT_NEAR(p->Image->frame().origin.y, (416 - 192) / 2.0, 0.01);
  EXPECT_NEAR(p->contentOffset().x, (384 - 320) / 2.0, 0.01);
}

}  // namespace
