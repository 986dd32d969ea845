#pragma once
// The phone's camera screen: a traffic camera's live picture, which the camera controller loads into
// it, a strip that slides in from the top, and the list of cameras (which is always empty).

#include <memory>

#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UITableView.h"
#include "ui_phone/BaseViewController.h"

class CameraViewer : public BaseViewController,
                     public platform::UITableViewDataSource,
                     public platform::UITableViewDelegate {
 public:
  CameraViewer();
  ~CameraViewer() override;
  void loadView() override;
  void viewDidLoad() override;

  // The strip above the screen (y -44) that slides in, and grows to hold the camera list.
  std::shared_ptr<platform::UIView> CameraView;
  std::shared_ptr<platform::UITableView> CamerasTable;
  // The picture's bar (its title names the camera) and the list's bar.
  std::shared_ptr<platform::UINavigationBar> CameraBar;
  std::shared_ptr<platform::UINavigationBar> CameraBar2;
  std::shared_ptr<platform::UIView> CameraContainerView;
  std::shared_ptr<platform::UIImageView> CameraImageView;
  std::shared_ptr<platform::UILabel> CameraFrom;
  std::shared_ptr<platform::UIActivityIndicatorView> CameraProgressIndicator;

  static constexpr float kStripHeight = 44, kListHeight = 418;
  // The size of a bar's title, which a camera's name never exceeds, and the least it shrinks to: the
  // longest crossings of two long names take two lines of 11 points.
  static constexpr double kTitleSize = 20, kSmallestTitleSize = 10;

  // Opens on the picture, the list folded away above the screen.
  void Show() override;
  // The picture's bar names the camera, the whole name in the room between the bar's buttons.
  void SetCameraName(const std::string& name);

  void ShowMapClick(platform::UIControl* /*sender*/ = nullptr) { ShowCameraView(); }
  void ShowCameraView();
  void HideCameraView(platform::UIControl* sender = nullptr);
  // Back to the map, which kept its state while the picture was shown.
  void HideCamera(platform::UIControl* sender = nullptr);
  void ShowCamerasListClick(platform::UIControl* sender = nullptr);
  // The list's "Назад": the strip folds as ShowMapClick folds it, and the map comes back.
  void BackFromCamerasList(platform::UIControl* sender = nullptr);

  int numberOfRowsInSection(platform::UITableView& table, int section) override;
  platform::UITableViewCellPtr cellForRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath path) override;
  float heightForRowAtIndexPath(platform::UITableView&, platform::NSIndexPath) override { return 44; }

 private:
  // The picture and its bar on show, the list's bar and the list hidden.
  void showPicture();
};
