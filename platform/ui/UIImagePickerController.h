#pragma once
// Picking a picture. There is no camera here unless the host says so; the photo library is a file
// chooser in the window: the PNG and JPEG files of a folder (the host's choice, by default the
// user's Pictures folder), one a row, with a cancel button. Choosing a row decodes the file (damaged
// or oversized files are refused, as pictures from outside are) and hands it to the delegate.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIImage.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

namespace platform {

class UIImagePickerController;

enum UIImagePickerControllerSourceType {
  UIImagePickerControllerSourceTypePhotoLibrary = 0,
  UIImagePickerControllerSourceTypeCamera = 1,
  UIImagePickerControllerSourceTypeSavedPhotosAlbum = 2,
};

class UIImagePickerControllerDelegate {
 public:
  virtual ~UIImagePickerControllerDelegate() = default;
  virtual void imagePickerControllerDidFinishPickingImage(UIImagePickerController& picker, const UIImagePtr& image) = 0;
  virtual void imagePickerControllerDidCancel(UIImagePickerController& picker) { (void)picker; }
  // A chosen file could not be used as a picture (not a picture, empty, damaged, unreadable or too
  // large); the chooser stays up for another choice.
  virtual void imagePickerControllerDidFailToReadFile(UIImagePickerController& picker, const std::string& name) {
    (void)picker, (void)name;
  }
};

class UIImagePickerController : public UIViewController, private UITableViewDataSource, private UITableViewDelegate {
 public:
  UIImagePickerController();
  ~UIImagePickerController() override;

  static bool isSourceTypeAvailable(UIImagePickerControllerSourceType type);
  // Whether a camera is there (none unless the host says so).
  static void setCameraAvailable(bool on);
  // Where the library's pictures are listed from.
  static void setLibraryFolder(std::string path);
  static std::string libraryFolder();

  UIImagePickerControllerSourceType sourceType() const { return source_; }
  void setSourceType(UIImagePickerControllerSourceType s) { source_ = s; }
  bool allowsEditing() const { return allowsEditing_; }
  void setAllowsEditing(bool on) { allowsEditing_ = on; }
  UIImagePickerControllerDelegate* delegate() const { return delegate_; }
  void setDelegate(UIImagePickerControllerDelegate* d) { delegate_ = d; }

  // The files on offer (names in the library folder), read again when the view loads.
  const std::vector<std::string>& files() const { return files_; }
  void reloadFiles();
  // The user's choice of a file (by its row) or of a ready picture (tests); false when the file
  // cannot be used as a picture.
  bool pickFile(size_t index);
  void pick(const UIImagePtr& image);
  void cancel();

  void loadView() override;

  // Files above this size are not read.
  static constexpr size_t kMaxFileBytes = 32u << 20;

 private:
  int numberOfRowsInSection(UITableView&, int) override { return static_cast<int>(files_.size()); }
  UITableViewCellPtr cellForRowAtIndexPath(UITableView& table, NSIndexPath path) override;
  void didSelectRowAtIndexPath(UITableView& table, NSIndexPath path) override;

  UIImagePickerControllerSourceType source_ = UIImagePickerControllerSourceTypePhotoLibrary;
  bool allowsEditing_ = false;
  UIImagePickerControllerDelegate* delegate_ = nullptr;
  std::vector<std::string> files_;
  std::shared_ptr<UITableView> table_;
};

}  // namespace platform
