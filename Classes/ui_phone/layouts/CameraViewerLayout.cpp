/*
 * Builds the camera screen on a dark background. A container under the bar holds the picture, a
 * hidden two-line caption and a spinner. A top bar carries back-to-map and camera-list buttons. A
 * separate strip holds a second bar and the camera table, both hidden, and the strip is not added
 * to the returned view. The viewer is the table's data source and delegate, and every stored view
 * is registered under "CameraViewer".
 */
#include "ui_phone/layouts/CameraViewerLayout.h"

#include "platform/ui/OutletRegistry.h"
#include "ui_phone/CameraViewer.h"
#include "ui_phone/layouts/PhoneLayoutKit.h"

using namespace platform;
using namespace phonelayout;

std::shared_ptr<UIView> CameraViewerLayout::Build(CameraViewer& viewer) {
  auto view = ScreenView();
  view->setBackgroundColor(UIColor(0.12, 0.13, 0.15));
  CameraViewer* v = &viewer;

  // The container starts under the 44-high bar and takes the remaining 416 points.
  viewer.CameraContainerView = std::make_shared<UIView>(CGRectMake(0, kBarHeight, kScreenWidth, kScreenHeight - kBarHeight));
  viewer.CameraImageView = std::make_shared<UIImageView>(CGRectMake(0, 0, kScreenWidth, 300));
  viewer.CameraImageView->setContentMode(UIViewContentModeScaleAspectFit);
  viewer.CameraContainerView->addSubview(viewer.CameraImageView);
  // The caption sits at y 310, 10 points below the 300-high picture, and stays hidden until the
  // screen shows it.
  viewer.CameraFrom = Label(CGRectMake(10, 310, 300, 40), "", 13, false, UIColor(0.85, 0.86, 0.88), UITextAlignmentCenter);
  viewer.CameraFrom->setNumberOfLines(2);
  viewer.CameraFrom->setHidden(true);
  viewer.CameraContainerView->addSubview(viewer.CameraFrom);
  // The 37-point spinner is about centred on the picture: 141 + 18.5 is near the middle of 320,
  // and 131 + 18.5 is near the middle of 300.
  viewer.CameraProgressIndicator = std::make_shared<UIActivityIndicatorView>(CGRectMake(141, 131, 37, 37),
                                                                             UIActivityIndicatorViewStyleWhiteLarge);
  viewer.CameraContainerView->addSubview(viewer.CameraProgressIndicator);
  view->addSubview(viewer.CameraContainerView);

  // The bar is added after the container, so it is drawn above it.
  viewer.CameraBar = NavigationBar("");
  SetLeftView(*viewer.CameraBar, BarButton("  Карта", true, [v] { v->HideCamera(nullptr); }));
  SetRightView(*viewer.CameraBar, BarButton("Камеры", false, [v] { v->ShowCamerasListClick(nullptr); }));
  view->addSubview(viewer.CameraBar);

  // The strip: the list's bar over the list; the screen puts it above itself when it loads.
  viewer.CameraView = std::make_shared<UIView>(CGRectMake(0, 0, kScreenWidth, CameraViewer::kStripHeight));
  // Clipping keeps the second bar and the table inside the strip's kStripHeight.
  viewer.CameraView->setClipsToBounds(true);
  viewer.CameraBar2 = NavigationBar("Камеры");
  SetLeftView(*viewer.CameraBar2, BarButton("Назад", false, [v] { v->BackFromCamerasList(nullptr); }));
  SetRightView(*viewer.CameraBar2, BarButton("Скрыть", false, [v] { v->HideCameraView(nullptr); }));
  viewer.CameraBar2->setHidden(true);
  viewer.CameraView->addSubview(viewer.CameraBar2);
  // The table sits under the strip's own bar and spans kListHeight minus that bar's 44 points.
  viewer.CamerasTable = std::make_shared<UITableView>(
      CGRectMake(0, kBarHeight, kScreenWidth, CameraViewer::kListHeight - kBarHeight));
  viewer.CamerasTable->setRowHeight(44);
  viewer.CamerasTable->setDataSource(&viewer);
  viewer.CamerasTable->setDelegate(&viewer);
  viewer.CamerasTable->setHidden(true);
  viewer.CameraView->addSubview(viewer.CamerasTable);
  OutletRegistry::registerOutlet("CameraViewer", "CameraView", viewer.CameraView);
  OutletRegistry::registerOutlet("CameraViewer", "CamerasTable", viewer.CamerasTable);
  OutletRegistry::registerOutlet("CameraViewer", "CameraBar", viewer.CameraBar);
  OutletRegistry::registerOutlet("CameraViewer", "CameraBar2", viewer.CameraBar2);
  OutletRegistry::registerOutlet("CameraViewer", "CameraContainerView", viewer.CameraContainerView);
  OutletRegistry::registerOutlet("CameraViewer", "CameraImageView", viewer.CameraImageView);
  OutletRegistry::registerOutlet("CameraViewer", "CameraFrom", viewer.CameraFrom);
  OutletRegistry::registerOutlet("CameraViewer", "CameraProgressIndicator", viewer.CameraProgressIndicator);
  return view;
}
