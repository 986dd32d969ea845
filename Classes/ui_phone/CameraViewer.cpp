#include "ui_phone/CameraViewer.h"

#include <cmath>

#include "application/Globals.h"
#include "map/CameraController.h"
#include "map/EAGLView.h"
#include "platform/net/URLConnection.h"
#include "platform/ui/TextMetrics.h"
#include "ui_phone/FontFitting.h"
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

void CameraViewer::Show() {
  BaseViewController::Show();
  // A camera always opens on its picture, however the list was left the last time.
  showPicture();
  CameraView->setFrame(CGRectMake(0, -kStripHeight, CameraView->frame().size.width, kStripHeight));
}

void CameraViewer::SetCameraName(const std::string& name) {
  if (auto* item = CameraBar->topItem()) item->setTitle(name);
  CameraBar->itemsChanged();
  CameraBar->layoutIfNeeded();
  // A crossing's name ("пр-т Мира / пер. Карла Маркса") is wider than the room the buttons leave at
  // any size the bar's one line allows: it takes two lines and the largest size that fits, never
  // above the bar's own.
  UILabel& title = *CameraBar->titleLabel();
  const CGSize room = title.bounds().size;
  title.setNumberOfLines(2);
  title.setLineBreakMode(UILineBreakModeWordWrap);
  UIFont font = FontFitting::Fit(name, true, room.width, room.height, 2);
  if (font.pointSize() > kTitleSize) font = font.fontWithSize(kTitleSize);
  // Words wrap before a line is full: smaller still until the wrapped name keeps to its two lines.
  TextMetrics& metrics = TextMetrics::current();
  const auto fits = [&](const UIFont& f) {
    const float h = metrics.sizeWithFont(name, f, CGSizeMake(room.width, 1e6f), UILineBreakModeWordWrap).height;
    return h <= room.height && std::lround(h / metrics.lineHeight(f)) <= 2;
  };
  while (font.pointSize() > kSmallestTitleSize && !fits(font)) font = font.fontWithSize(font.pointSize() - 1);
  title.setFont(font);
}

void CameraViewer::showPicture() {
  CameraBar->setHidden(false);
  CameraBar2->setHidden(true);
  CamerasTable->setHidden(true);
  CameraContainerView->setHidden(false);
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
  if (gMapView) {
    gMapView->UpdateCameraBuffers = true;
    gMapView->StateChanged();
  }
  CameraProgressIndicator->stopAnimating();
}

void CameraViewer::HideCameraView(UIControl*) {
  // The list folds up with the strip: at its full height, a strip moved only 44 up would still cover
  // the screen.
  slideStrip(*CameraView, -kStripHeight, kStripHeight);
  CameraProgressIndicator->stopAnimating();
  if (gCameraController) gCameraController->CanDrawCameras = false;
  setNetworkActivityIndicatorVisible(false);
  // With the list gone the picture and its bar are back, so the screen is never left without a way out.
  showPicture();
}

void CameraViewer::BackFromCamerasList(UIControl*) {
  ShowMapClick();
  showPicture();
  HideCamera();
}

void CameraViewer::HideCamera(UIControl*) {
  if (gMapViewer) gMapViewer->DontProcessHideFunction = false;
  if (gMainVC) gMainVC->ShowView(gMapViewer, false);
}

void CameraViewer::ShowCamerasListClick(UIControl*) {
  CameraBar->setHidden(true);
  CameraBar2->setHidden(false);
  CGRect f = CameraView->frame();
  if (f.size.height != kListHeight)
    CameraView->setFrame(CGRectMake(f.origin.x, f.origin.y, f.size.width, kStripHeight));
  // The strip waits above the screen until asked for: it comes down as it grows, the way
  // ShowCameraView brings it in, so that the list's bar (and its way back) is on the screen.
  if (f.size.height != kListHeight || f.origin.y != 0) slideStrip(*CameraView, 0, kListHeight);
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
