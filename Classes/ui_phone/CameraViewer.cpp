#include "ui_phone/CameraViewer.h"

#include "application/Globals.h"
#include "map/CameraController.h"
#include "map/EAGLView.h"
#include "platform/net/URLConnection.h"
#include "ui_phone/MapViewer.h"
#include "ui_phone/layouts/CameraViewerLayout.h"
#include "ui_phone/velkorViewController.h"

using namespace platform;

CameraViewer::CameraViewer() = default;

CameraViewer::~CameraViewer() {
  if (CamerasTable) {
    CamerasTable->setDataSource(nullptr);
    CamerasTable->setDelegate(nullptr);
  }
}

void CameraViewer::loadView() { setView(CameraViewerLayout::Build(*this)); }

void CameraViewer::viewDidLoad() {
  CameraView->setFrame(CGRectMake(0, -kStripHeight, CameraView->frame().size.width, kStripHeight));
  view()->addSubview(CameraView);
}

namespace {
void slideStrip(UIView& strip, float y, float height) {
  UIView::beginAnimations();
  UIView::setAnimationDuration(0.3);
  strip.setFrame(CGRectMake(strip.frame().origin.x, y, strip.frame().size.width, height));
  UIView::commitAnimations();
}
}  // namespace

void CameraViewer::ShowCameraView() {
  CameraBar->setHidden(false);
  CameraBar2->setHidden(true);
  slideStrip(*CameraView, 0, kStripHeight);
  CameraFrom->setHidden(true);
  if (gCameraController) gCameraController->CanDrawCameras = true;
  if (gMapView) gMapView->UpdateCameraBuffers = true;
  CameraProgressIndicator->stopAnimating();
}

void CameraViewer::HideCameraView(UIControl*) {
  slideStrip(*CameraView, -kStripHeight, CameraView->frame().size.height);
  CameraProgressIndicator->stopAnimating();
  if (gCameraController) gCameraController->CanDrawCameras = false;
  setNetworkActivityIndicatorVisible(false);
}

void CameraViewer::HideCamera(UIControl*) {
  if (gMapViewer) gMapViewer->DontProcessHideFunction = false;
  if (gMainVC) gMainVC->ShowView(gMapViewer, false);
}

void CameraViewer::ShowCamerasListClick(UIControl*) {
  CameraBar->setHidden(true);
  CameraBar2->setHidden(false);
  CGRect f = CameraView->frame();
  if (f.size.height != kListHeight) {
    CameraView->setFrame(CGRectMake(f.origin.x, f.origin.y, f.size.width, kStripHeight));
    slideStrip(*CameraView, f.origin.y, kListHeight);
  }
  CamerasTable->setHidden(false);
  CameraContainerView->setHidden(true);
  CamerasTable->reloadData();
}

// The camera list is never filled: it has no rows.
int CameraViewer::numberOfRowsInSection(UITableView&, int) { return 0; }

UITableViewCellPtr CameraViewer::cellForRowAtIndexPath(UITableView& table, NSIndexPath) {
  auto cell = table.dequeueReusableCellWithIdentifier("CameraCell");
  if (!cell) cell = std::make_shared<UITableViewCell>(CGRectZero(), "CameraCell");
  cell->setAccessoryType(UITableViewCellAccessoryNone);
  return cell;
}
