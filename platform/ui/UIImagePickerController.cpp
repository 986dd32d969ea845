/*
 * Serves the photo library as a file chooser: a navigation bar with a cancel button above a table
 * of the sorted PNG and JPEG names in one process-wide folder. loadView builds the views, makes
 * this controller the table's data source and delegate, and fills the list. A tapped row goes
 * through pickFile, which checks the file's size, reads and decodes it, and then reports a picture
 * or a failure to the delegate; the cancel button reports a cancel. Camera availability and the
 * folder are static settings shared by every picker.
 */
#include "platform/ui/UIImagePickerController.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIScreen.h"

namespace platform {

namespace {
// Process-wide and set by setCameraAvailable; it starts off, so the camera source is unavailable
// by default.
bool gCamera = false;
std::string& folder() {
  // The default is computed once, on first use: HOME must be an absolute path, otherwise the
  // folder is empty and no files are listed.
  static std::string f = [] {
    const char* home = std::getenv("HOME");
    return home && *home == '/' ? std::string(home) + "/Pictures" : std::string();
  }();
  return f;
}
bool isPictureName(const std::string& name) {
  std::string lower = toLower(name);
  // The extension test ignores case, so "IMG.JPG" is listed; other formats are not.
  return endsWith(lower, ".png") || endsWith(lower, ".jpg") || endsWith(lower, ".jpeg");
}

// The chooser fills whatever room it is given: the whole screen when presented modally, the box of
// a popover on the tablet.
class PickerView : public UIView {
 public:
  PickerView(CGRect frame, std::shared_ptr<UINavigationBar> bar, std::shared_ptr<UITableView> table)
      : UIView(frame), bar_(std::move(bar)), table_(std::move(table)) {
    addSubview(bar_);
    addSubview(table_);
    // Lays out at once so both children have their frames before any later layout pass.
    layoutSubviews();
  }
  void layoutSubviews() override {
    const CGSize s = bounds().size;
    bar_->setFrame(CGRectMake(0, 0, s.width, kBarHeight));
    // The table fills the space below the bar, and its height stops at zero when the view is
    // shorter than the bar.
    table_->setFrame(CGRectMake(0, kBarHeight, s.width, std::max(0.0f, s.height - kBarHeight)));
  }

 private:
  static constexpr float kBarHeight = 44;
  std::shared_ptr<UINavigationBar> bar_;
  std::shared_ptr<UITableView> table_;
};
}  // namespace

UIImagePickerController::UIImagePickerController() = default;
UIImagePickerController::~UIImagePickerController() {
  // The table is also held by the view tree and can outlive this controller, so its pointers back
  // to it are cleared here.
  if (table_) {
    table_->setDataSource(nullptr);
    table_->setDelegate(nullptr);
  }
}

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType type) {
  // The library and saved-photos sources are always reported as available.
  return type == UIImagePickerControllerSourceTypeCamera ? gCamera : true;
}
void UIImagePickerController::setCameraAvailable(bool on) { gCamera = on; }
// pickFile joins the listed names with the current folder, so the list should be reloaded after
// the folder changes.
void UIImagePickerController::setLibraryFolder(std::string path) { folder() = std::move(path); }
std::string UIImagePickerController::libraryFolder() { return folder(); }

void UIImagePickerController::reloadFiles() {
  files_.clear();
  std::error_code ec;
  // A missing, empty or non-directory folder leaves the list empty.
  if (folder().empty() || !std::filesystem::is_directory(folder(), ec)) return;
  // Passing ec makes opening the folder report errors instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder(), ec)) {
    std::string name = entry.path().filename().string();
    // Subfolders and other non-regular entries are skipped, as are names without a picture
    // extension.
    if (entry.is_regular_file(ec) && isPictureName(name)) files_.push_back(name);
  }
  // Sorted by bytes, so names starting with upper-case letters come before lower-case ones.
  std::sort(files_.begin(), files_.end());
  if (table_) table_->reloadData();
}

void UIImagePickerController::loadView() {
  CGRect frame = UIScreen::applicationFrame();
  auto bar = std::make_shared<UINavigationBar>(CGRectMake(0, 0, frame.size.width, 44));
  auto item = std::make_shared<UINavigationItem>("Фотографии");
  item->setLeftBarButtonItem(std::make_shared<UIBarButtonItem>("Отмена", UIBarButtonItemStyleBordered,
                                                               [this](UIBarButtonItem*) { cancel(); }));
  bar->pushNavigationItem(item);
  // These first frames match what PickerView's layout computes with its 44-point bar, and that
  // layout takes over on resizes.
  table_ = std::make_shared<UITableView>(CGRectMake(0, 44, frame.size.width, frame.size.height - 44));
  table_->setDataSource(this);
  table_->setDelegate(this);
  auto v = std::make_shared<PickerView>(CGRectMake(0, 0, frame.size.width, frame.size.height), bar, table_);
  v->setBackgroundColor(UIColor::whiteColor());
  setView(v);
  // Files are listed only after the table exists, so that reloadData reaches it.
  reloadFiles();
}

UITableViewCellPtr UIImagePickerController::cellForRowAtIndexPath(UITableView& table, NSIndexPath path) {
  auto cell = table.dequeueReusableCellWithIdentifier("PickerFile");
  if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "PickerFile");
  cell->setFont(UIFont::systemFontOfSize(16));
  // A row past the list gets empty text instead of indexing out of range.
  cell->setText(static_cast<size_t>(path.row) < files_.size() ? files_[static_cast<size_t>(path.row)] : "");
  return cell;
}

void UIImagePickerController::didSelectRowAtIndexPath(UITableView& table, NSIndexPath path) {
  // Deselects first, so the row does not stay highlighted whether the file is accepted or refused.
  table.deselectRowAtIndexPath(path, true);
  pickFile(static_cast<size_t>(path.row));
}

bool UIImagePickerController::pickFile(size_t index) {
  if (index >= files_.size()) return false;
  std::string path = joinPath(folder(), files_[index]);
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  // The size is checked before reading, so oversized files are never loaded into memory. A failed
  // size lookup, such as a file removed since listing, is reported the same way as a file that is
  // too large.
  if (ec || size > kMaxFileBytes) {
    Log("picker: %s is not readable or too large", files_[index].c_str());
    if (delegate_) delegate_->imagePickerControllerDidFailToReadFile(*this, files_[index]);
    return false;
  }
  auto bytes = readFile(path);
  // A failed read and a failed decode both end in the same refusal below.
  UIImagePtr image = bytes ? UIImage::imageWithData(*bytes) : nullptr;
  if (!image) {
    Log("picker: %s is not a picture that can be used", files_[index].c_str());
    if (delegate_) delegate_->imagePickerControllerDidFailToReadFile(*this, files_[index]);
    return false;
  }
  // Success goes through pick, so row choices and ready pictures reach the delegate by one path.
  pick(image);
  return true;
}

void UIImagePickerController::pick(const UIImagePtr& image) {
  // Nothing is reported when there is no delegate or the picture is null.
  if (delegate_ && image) delegate_->imagePickerControllerDidFinishPickingImage(*this, image);
}

void UIImagePickerController::cancel() {
  if (delegate_) delegate_->imagePickerControllerDidCancel(*this);
}

}  // namespace platform
