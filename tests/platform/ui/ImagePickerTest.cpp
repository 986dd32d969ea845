/*
 * The fixture points the picker's library at a temporary folder and acts as the picker's delegate,
 * storing each picked image and counting cancels. The test fills that folder with a PNG, a damaged
 * jpg and a text file, then presents the picker modally over a root controller placed in the
 * window. It checks the file listing, a refused pick, a pick made by tapping a row, and a cancel
 * made through the navigation bar's only button.
 */
#include <gtest/gtest.h>

#include "platform/base/Files.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UINavigationBar.h"
#include "support/UiFixture.h"

using namespace platform;

namespace {

class ImagePickerTest : public uitest::UiFixture, public UIImagePickerControllerDelegate {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // The library folder is set on the class, not on one picker, so the old value is kept for
    // TearDown to restore.
    saved = UIImagePickerController::libraryFolder();
    UIImagePickerController::setLibraryFolder(dir.path());
  }
  void TearDown() override {
    UIImagePickerController::setLibraryFolder(saved);
    // Camera availability is also class-wide, so it is reset here for the tests that run after
    // this one.
    UIImagePickerController::setCameraAvailable(false);
    UiFixture::TearDown();
  }
  void imagePickerControllerDidFinishPickingImage(UIImagePickerController&, const UIImagePtr& image) override {
    picked.push_back(image);
  }
  void imagePickerControllerDidCancel(UIImagePickerController&) override { ++cancels; }

  TempDir dir;
  std::string saved;
  std::vector<UIImagePtr> picked;
  int cancels = 0;
};

TEST_F(ImagePickerTest, TheLibraryIsAFileChooserAndTheCameraIsAbsent) {
  EXPECT_FALSE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera));
  EXPECT_TRUE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypePhotoLibrary));
  Image img(4, 3);
  ASSERT_TRUE(img.writePNG(dir.file("b-photo.PNG")));
  ASSERT_TRUE(writeFileAtomic(dir.file("a-broken.jpg"), "\xff\xd8\xff not really"));
  ASSERT_TRUE(writeFileAtomic(dir.file("notes.txt"), "текст"));
  UIImagePickerController picker;
  picker.setDelegate(this);
  UIViewController root;
  root.setView(std::make_shared<UIView>(UIScreen::applicationFrame()));
  window->addSubview(root.viewPtr());
  root.presentModalViewController(&picker, true);
  // The text file is left out of the listing, and the upper-case .PNG extension is still listed.
  EXPECT_EQ(picker.files(), (std::vector<std::string>{"a-broken.jpg", "b-photo.PNG"}));
  // A damaged file is refused; the good one reaches the delegate through a tap on its row.
  EXPECT_FALSE(picker.pickFile(0));
  EXPECT_TRUE(picked.empty());
  // Below 20 + 44 the y passes one 44-point row and lands 22 into the next one. That is the middle
  // of index 1, the PNG.
  window->tap(CGPointMake(100, 20 + 44 + 44 + 22));
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0]->pixelWidth(), 4);
  // The bar's cancel button.
  auto* bar = dynamic_cast<UINavigationBar*>(picker.view()->subviews()[0].get());
  ASSERT_NE(bar, nullptr);
  // Layout runs first so the bar's button list and frames match the presented item.
  window->layoutAll();
  ASSERT_EQ(bar->itemButtons().size(), 1u);
  // Converting to nullptr gives window coordinates, which is what tap takes.
  CGRect b = bar->itemButtons()[0]->convertRectToView(bar->itemButtons()[0]->bounds(), nullptr);
  window->tap(CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b)));
  EXPECT_EQ(cancels, 1);
  root.dismissModalViewControllerAnimated(false);
}

}  // namespace
