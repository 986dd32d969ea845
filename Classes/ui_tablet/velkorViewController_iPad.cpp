/*
 * Runs the tablet's main screen: the view tree built by TabletLayout gets its map, popovers, form
 * sheets and search bars in viewDidLoad, and the later methods answer the controls and the map's
 * calls. A mode number passed to UpdateTopBar decides which left-panel controls show: 0 to 2 are
 * the three search modes chosen by the top segment control, and 3 is the options panel. The screen
 * registers itself as the Screen of the global city, search, bookmark and transport controllers,
 * and as the current AppScreen and MapScreenCalls target. The destructor clears each of these only
 * where it still points here. Work that needs an open city goes through withCity, which drops the
 * work if another screen has become current in the meantime.
 */
#include "ui_tablet/velkorViewController_iPad.h"

#include <algorithm>
#include <cmath>

#include "addition/API/ServerController.h"
#include "application/Application.h"
#include "application/Globals.h"
#include "map/CameraController.h"
#include "map/EAGLView.h"
#include "map/MapController.h"
#include "platform/base/Files.h"
#include "platform/base/ServiceAddresses.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"
#include "search/BookmarkController.h"
#include "search/SearchController.h"
#include "transport/TransportController.h"
#include "ui_phone/CityTableCell.h"
#include "ui_phone/FontFitting.h"
#include "ui_tablet/layouts/TabletLayout.h"

using namespace platform;

namespace {

// Moves a view sideways to x and keeps its y and size; every panel slide below uses only this.
void place(UIView& v, float x) {
  CGRect f = v.frame();
  v.setFrame(CGRectMake(x, f.origin.y, f.size.width, f.size.height));
}

// The city table's parts on the tablet's wide rows.
CityTableCell::Geometry TabletCityGeometry() {
  return {CGRectMake(539, 5, 110, 34), CGRectMake(654, 15, 13, 13), CGRectMake(540, 5, 100, 34)};
}

}  // namespace

velkorViewController_iPad::velkorViewController_iPad() = default;

// Cuts each link from other objects to this screen: the pending list timer, popover delegates, the
// photo popover, the map's view, and each global back-pointer.
velkorViewController_iPad::~velkorViewController_iPad() {
  if (loadListTimer_) loadListTimer_->invalidate();
  // Each popover has this screen as its delegate, so the delegate is cleared before the screen
  // goes.
  for (auto* p : {&FirmInfoPopover, &BookmarksPopover, &CheckPointsPopover, &CameraPopover})
    if (*p) (*p)->setDelegate(nullptr);
  // The picker's popover goes before the picker it shows (members die in the other order).
  if (popoverPhotoAdd) popoverPhotoAdd->dismissPopoverAnimated(false);
  popoverPhotoAdd.reset();
  if (MapView) MapView->setMap(nullptr);
  if (gMainVC_iPad == this) gMainVC_iPad = nullptr;
  AppScreen::resign(this);
  // A controller is unhooked only if it still points here, so a newer screen's registration
  // survives.
  if (gCityController && gCityController->Screen == this) gCityController->Screen = nullptr;
  if (gSearchController && gSearchController->Screen == this) gSearchController->Screen = nullptr;
  if (gBookmarkController && gBookmarkController->Screen == this) gBookmarkController->Screen = nullptr;
  if (gTransportController && gTransportController->Screen == this) gTransportController->Screen = nullptr;
  if (&MapScreenCalls::current() == this) MapScreenCalls::setCurrent(nullptr);
  // Each table here has this screen as its data source and delegate, and each search bar has it as
  // its delegate; a null outlet is skipped.
  for (UITableView* t : {OptionsTable.get(), CityTable.get(), LoginTable.get(), SearchTable.get(), InformationTable.get(),
                         BookmarksTable.get(), RubricTable.get(), BusSearchResultTable.get(), CheckPointTable.get(),
                         ResponsesTable.get(), PhotosTable.get()}) {
    if (!t) continue;
    t->setDataSource(nullptr);
    t->setDelegate(nullptr);
  }
  for (UISearchBar* b : {WhatSearch.get(), WhereSearch.get(), RubricSearch.get(), BusWhatSearch.get(), FirstPoint.get(),
                         SecondPoint.get()})
    if (b) b->setDelegate(nullptr);
}

// One call builds every view, outlet and action; viewDidLoad relies on every outlet being filled
// by then.
void velkorViewController_iPad::loadView() {
  auto v = TabletLayout::Build(*this);
  // Below the status bar.
  v->setFrame(UIScreen::applicationFrame());
  setView(v);
}

void velkorViewController_iPad::viewDidLoad() {
  // Called straight (not through view()): load the view, which comes back here once.
  if (!isViewLoaded()) {
    view();
    return;
  }
  // Registers as the global tablet screen and as the Screen of each controller that exists, so
  // their callbacks reach this screen; the destructor undoes each registration.
  gMainVC_iPad = this;
  AppScreen::setCurrent(this);
  // ShowOrHide false means the left panel is out; HidePanel toggles it.
  ShowOrHide = false;
  // -1 means no options row is highlighted, so OptionsRowTapped has no old cell to clear.
  LastSelectedOptionsRow = -1;
  LastSelectedResultRow.reset();
  LastSearchByAdress = false;
  if (gCityController) gCityController->Screen = this;
  if (gSearchController) gSearchController->Screen = this;
  if (gBookmarkController) gBookmarkController->Screen = this;
  if (gTransportController) gTransportController->Screen = this;
  MapScreenCalls::setCurrent(this);

  // The bubble waits out of sight, right of the screen.
  MapInfoView->setFrame(CGRectMake(kBubbleHiddenX, kBubbleY, MapInfoView->frame().size.width,
                                   MapInfoView->frame().size.height));
  MapInfoView->setAlpha(0);

  // The shared map view goes to the back of this screen, and the slide button is raised so the map
  // does not cover it.
  MapView->setFrame(kMapFrame);
  MapView->setMap(gMapView);
  view()->addSubview(MapView);
  view()->sendSubviewToBack(MapView.get());
  view()->bringSubviewToFront(HideButton.get());

  // The config is read before anything below uses gApp's values, such as the chosen city tested at
  // the end.
  if (gApp) gApp->LoadConfig();
  OptionsTable->reloadData();

  if (auto* bg = InformationTable->backgroundView()) bg->setAlpha(0);
  if (auto* bg = BusSearchResultTable->backgroundView()) bg->setAlpha(0);

  // Needs the panels from the layout, since each controller wraps one of them.
  makeControllers();

  // All these tables start with scrolls-to-top off; OptionsRowTapped turns it on for the city
  // table alone while that table shows, and HideOptions turns it off again.
  for (UITableView* t : {OptionsTable.get(), CityTable.get(), SearchTable.get(), InformationTable.get(),
                         BookmarksTable.get(), RubricTable.get(), BusSearchResultTable.get(), CheckPointTable.get()})
    t->setScrollsToTop(false);

  FirstPoint->setText(TransportController::kCurrentPosition);

  // The bookmarks panel starts on its first page and not editing, with its name-edit view slid off
  // and transparent.
  showBookmarksEditing(false);
  showBookmarksPage(0);
  BookmarksTable->setAllowsSelectionDuringEditing(true);
  place(*BookmarksNameEditView, kNameEditHiddenX);
  BookmarksNameEditView->setAlpha(0);

  configureSearchBars();

  // The top control's segments are added in mode order (search, stops, route), so the selected
  // index is the mode that ChangeSearchType passes to UpdateTopBar.
  ChangeSearchControl->addSegmentItem("SegmentSearchHD.png");
  ChangeSearchControl->addSegmentItem("SegmentBusstopHD.png");
  ChangeSearchControl->addSegmentItem("SegmentRouteHD.png");
  BusSPSSegmentControl->addSegmentItem("SegmentStopHD.png");
  BusSPSSegmentControl->addSegmentItem("SegmentRoute2HD.png");
  PathFindingType->addSegmentItem("SegmentBusHD.png");
  PathFindingType->addSegmentItem("SegmentCarHD.png");

  // A city whose file another process holds is still the chosen one, opened at its first use.
  if (!gApp || gApp->CityArray.empty() || !gApp->ChosenCity()) ShowOptions();
  else UpdateTopBar(0);

  // A point bar starts empty when it is edited: a point is typed afresh.
  for (UISearchBar* bar : {FirstPoint.get(), SecondPoint.get()})
    for (const auto& sub : bar->subviews())
      if (auto* field = dynamic_cast<UITextField*>(sub.get())) field->setClearsOnBeginEditing(true);
}

// Wraps each panel in a modal controller. takeFrame sizes the controller's view to its panel; the
// firm card and the photo sheet skip that.
void velkorViewController_iPad::makeControllers() {
  auto make = [](const std::shared_ptr<UIView>& panel, bool takeFrame) {
    auto c = std::make_unique<ModalController>();
    c->view()->addSubview(panel);
    if (takeFrame) c->view()->setFrame(panel->frame());
    return c;
  };
  FirmInfoController = make(FirmInfoView, false);
  // The card is shorter than its panel unless it was opened from a bookmark.
  FirmInfoController->view()->setClipsToBounds(true);
  BookmarksController = make(BookmarksView, true);
  RubricatorController = make(RubricatorView, true);
  CheckPointsController = make(CheckPointView, true);
  CameraViewController = make(CameraView, true);
  ResponsesAddController = make(ResponsesEnterView, true);
  // The photo sheet takes the response sheet's frame instead of its own panel's.
  PhotosController = make(PhotosView, false);
  PhotosController->view()->setFrame(ResponsesEnterView->frame());
  // Only these three get a content size here; the popover lambda below copies each controller's
  // size onto its popover.
  BookmarksController->setContentSizeForViewInPopover(BookmarksView->frame().size);
  CheckPointsController->setContentSizeForViewInPopover(CheckPointView->frame().size);
  CameraViewController->setContentSizeForViewInPopover(CameraView->frame().size);

  auto popover = [this](ModalController& c) {
    auto p = std::make_unique<UIPopoverController>(&c);
    p->setDelegate(this);
    p->setPopoverContentSize(c.contentSizeForViewInPopover());
    return p;
  };
  FirmInfoPopover = popover(*FirmInfoController);
  BookmarksPopover = popover(*BookmarksController);
  CheckPointsPopover = popover(*CheckPointsController);
  CameraPopover = popover(*CameraViewController);
  // These three are shown as modal form sheets rather than in popovers.
  for (ModalController* c : {RubricatorController.get(), ResponsesAddController.get(), PhotosController.get()})
    c->setModalPresentationStyle(UIModalPresentationFormSheet);
  RubricatorController->setModalTransitionStyle(UIModalTransitionStyleFlipHorizontal);

  // The photo viewer inside the photo sheet; hidden until a photo is opened, and its back hides it.
  PhotoViewer = std::make_unique<ImageViewer>();
  UIView* viewer = PhotoViewer->view();
  viewer->setFrame(CGRectMake(0, 0, 540, 620));
  viewer->setHidden(true);
  PhotosView->addSubview(PhotoViewer->viewPtr());
}

// Works on the bars' own subviews: it hides the first two subviews of five bars, then takes out
// the one whose class is UISearchBarBackground from six bars, the rubric bar included.
void velkorViewController_iPad::configureSearchBars() {
  // The bars draw over the panel's own background.
  for (UISearchBar* bar : {WhatSearch.get(), WhereSearch.get(), BusWhatSearch.get(), FirstPoint.get(), SecondPoint.get()}) {
    const auto& subs = bar->subviews();
    for (size_t i = 0; i < 2 && i < subs.size(); ++i) subs[i]->setHidden(true);
  }
  for (UISearchBar* bar :
       {WhatSearch.get(), WhereSearch.get(), BusWhatSearch.get(), FirstPoint.get(), SecondPoint.get(), RubricSearch.get()}) {
    for (const auto& sub : bar->subviews())
      if (sub->className() == "UISearchBarBackground") {
        sub->removeFromSuperview();
        // Stops at the first match, so nothing more is walked after the removal.
        break;
      }
  }
}

// ---- Modes ----------------------------------------------------------------------------------------

void velkorViewController_iPad::UpdateTopBar(int mode) {
  // CurrentMode keeps the last mode passed in, 3 included.
  CurrentMode = mode;
  // Modes 0 to 2 show the segment control and the GPS and options buttons; mode 3, the options
  // panel, shows only the close button.
  const bool search = mode >= 0 && mode <= 2;
  const City* city = gApp && gApp->CurrentCity ? gApp->CurrentCity.get() : nullptr;
  for (UIView* v : {static_cast<UIView*>(ChangeSearchControl.get()), static_cast<UIView*>(GpsButton.get()),
                    static_cast<UIView*>(OptionsButton.get())})
    v->setHidden(!search);
  for (UIView* v : {static_cast<UIView*>(WhatSearch.get()), static_cast<UIView*>(WhereSearch.get()),
                    static_cast<UIView*>(RubricButton.get()), static_cast<UIView*>(SearchTable.get())})
    v->setHidden(mode != 0);
  BusSPSSegmentControl->setHidden(mode != 1);
  BusWhatSearch->setHidden(mode != 1);
  // Stops (mode 1) and the planner (mode 2) share one result table.
  BusSearchResultTable->setHidden(mode != 1 && mode != 2);
  for (UIView* v : {static_cast<UIView*>(PathFindingType.get()), static_cast<UIView*>(FirstPoint.get()),
                    static_cast<UIView*>(SecondPoint.get()), static_cast<UIView*>(FindButton.get()),
                    static_cast<UIView*>(ChangePointsButton.get())})
    v->setHidden(mode != 2);
  TopCloseButton->setHidden(mode != 3);
  // The camera button shows only in a search mode, for a current city that has cameras.
  CameraButton->setHidden(!(search && city && city->CameraExist));
  PleaseWaitLabel->setHidden(true);
  PathfindingIndicator->stopAnimating();
  // The shared result table starts under the controls of its mode.
  const float top = mode == 2 ? 180 : 92;
  BusSearchResultTable->setFrame(CGRectMake(0, top, kPanelWidth, LeftPanel->frame().size.height - top));

  // The first segment's image depends on whether the current city has transport.
  if (city && ChangeSearchControl->Images && !ChangeSearchControl->Images->empty()) {
    (*ChangeSearchControl->Images)[0] = city->TransportExist ? "SegmentSearchHD.png" : "SegmentWTWR.png";
    ChangeSearchControl->setNeedsDisplay();
  }
  // The options panel can be closed only once a city is chosen.
  TopCloseButton->setEnabled(gApp && gApp->ChosenCity());
  // Modes 1 and 2 set the transport search type to 0 and 1; modes 0 and 3 leave it as it is.
  if (gTransportController) {
    if (mode == 1) gTransportController->SelectBusSearchType(0);
    else if (mode == 2) gTransportController->SelectBusSearchType(1);
  }
}

void velkorViewController_iPad::ChangeSearchType(UIControl*) {
  // Each search bar gives up the keyboard before the controls switch.
  for (UISearchBar* bar : {WhatSearch.get(), WhereSearch.get(), BusWhatSearch.get()})
    bar->textField()->resignFirstResponder();
  // The options panel keeps the top bar, with its close button, while it is up: a segment chosen
  // meanwhile (a city made current selects the first) takes effect when the panel closes.
  if (OptionsView->superview()) {
    UpdateTopBar(3);
    return;
  }
  // The index is the mode: with an open city that has transport, segment 2 goes straight to
  // UpdateTopBar(2).
  const int segment = ChangeSearchControl->selectedSegmentIndex();
  if (segment > 0 && gApp && gApp->PendingCity && !gApp->CurrentCity) {
    // The stops and the planner work on the city: the firm search stays on show until a pending city
    // has opened (which selects it anyway), and the switch is made then.
    ChangeSearchControl->setselectedSegmentIndex(0);
    // The deferred switch runs only if this screen is still current when the city opens (see
    // withCity).
    withCity([this, segment] { ChangeSearchControl->setselectedSegmentIndex(segment); });
    return;
  }
  // A city without transport allows only the firm search.
  if (segment > 0 && gApp && gApp->CurrentCity && !gApp->CurrentCity->TransportExist) {
    // Comes back here through the value-changed event, and so ends in mode 0.
    ChangeSearchControl->setselectedSegmentIndex(0);
    return;
  }
  UpdateTopBar(segment);
}

// Slides the left panel in or out and gives the map the rest of the width: x 320 and 704 wide with
// the panel in, or x 0 and 1024 wide without it.
void velkorViewController_iPad::HidePanel(UIControl*) {
  // Where the map's picture lies on the screen: a point of the city is drawn at its level x times the
  // scale, plus this.
  auto pictureX = [] { return gMapView ? gMapView->frameX - gMapView->pos.x : 0.0f; };
  // Read before the frames change, so the bubble can follow the picture's shift.
  const float pictureBefore = pictureX();
  // ShowOrHide true means the panel is currently out, so this branch brings it back.
  if (ShowOrHide) {
    place(*LeftPanel, 0);
    place(*HideButton, 330);
    CGRect m = MapView->frame();
    MapView->setFrame(CGRectMake(320, m.origin.y, 704, m.size.height));
  } else {
    place(*LeftPanel, -320);
    place(*HideButton, 10);
    CGRect m = MapView->frame();
    MapView->setFrame(CGRectMake(0, m.origin.y, 1024, m.size.height));
  }
  const CGRect m = MapView->frame();
  // The map engine's own frame follows the view's new frame.
  if (gMapView) gMapView->setFrame(m.origin.x, m.origin.y, m.size.width, m.size.height);
  // Only a fully shown bubble moves; a hidden one (alpha 0) stays at its hidden x.
  if (MapInfoView->alpha() == 1) {
    // The bubble points at its place, on which the map was centred for it. The map keeps its
    // centre, so the bubble moving with the picture stays centred over the map; at the city's edge,
    // where the clamp moves the centre, moving with the picture still keeps it on its place.
    if (gMapView && gMapView->CurrentZoomRect) moveBubbleBy(pictureX() - pictureBefore, 0.3);
    else moveBubbleToCentre(0.3);
  }
  // The flag flips after the move, and the button's arrow follows it.
  ShowOrHide = !ShowOrHide;
  HideButton->setBackgroundImage(UIImage::imageNamed(ShowOrHide ? "SlideRight.png" : "SlideLeft.png"));
}

// Centres the bubble over the map and keeps its y. With the map at 320 and 704 wide and a bubble
// 456 wide: 320 + trunc(248 / 2) = 444.
void velkorViewController_iPad::moveBubbleToCentre(double seconds) {
  const CGRect m = MapView->frame();
  const CGRect b = MapInfoView->frame();
  const float x = m.origin.x + std::trunc((m.size.width - b.size.width) / 2);
  UIView::beginAnimations();
  UIView::setAnimationDuration(seconds);
  MapInfoView->setFrame(CGRectMake(x, b.origin.y, b.size.width, b.size.height));
  UIView::commitAnimations();
}

void velkorViewController_iPad::moveBubbleBy(float dx, double seconds) {
  const CGRect m = MapView->frame();
  const CGRect b = MapInfoView->frame();
  // Whole points, as when it is centred, and never off the map, over the panel.
  const float x = std::max(m.origin.x, std::min(std::round(b.origin.x + dx), CGRectGetMaxX(m) - b.size.width));
  UIView::beginAnimations();
  UIView::setAnimationDuration(seconds);
  MapInfoView->setFrame(CGRectMake(x, b.origin.y, b.size.width, b.size.height));
  UIView::commitAnimations();
}

// Without gApp the work runs at once. Otherwise gApp runs it when its city is ready, and only if
// this screen is still AppScreen's current one.
void velkorViewController_iPad::withCity(std::function<void()> use) {
  if (!gApp) {
    use();
    return;
  }
  gApp->WithCity([this, use = std::move(use)] {
    if (AppScreen::current() == this) use();
  });
}

void velkorViewController_iPad::GpsButtonClick(UIControl*) {
  // Switching the GPS waits for an open city, like other city work.
  withCity([] {
    if (gMapController) gMapController->ChangeGpsState();
  });
}

void velkorViewController_iPad::CameraButtonClick(UIControl*) {
  // Flips the map's camera drawing, then shows the new state on the button.
  if (gCameraController) gCameraController->SetDrawCameras(!gCameraController->CanDrawCameras);
  UpdateCameraButton();
}

void velkorViewController_iPad::UpdateCameraButton() {
  // Lit while the map draws the cameras, whoever turned them on or off.
  CameraButton->setSelected(gCameraController && gCameraController->CanDrawCameras);
}

// ---- The options panel ------------------------------------------------------------------------------

void velkorViewController_iPad::ShowOptions() {
  // A selection from code reaches no delegate: the tap's handling runs here.
  OptionsTable->selectRowAtIndexPath({0, 0}, false, UITableViewScrollPositionNone);
  OptionsRowTapped(0);
  // The panel goes to x 0, just under the top bar, and is added above the other views.
  place(*OptionsView, 0);
  CGRect f = OptionsView->frame();
  OptionsView->setFrame(CGRectMake(0, kBarHeight, f.size.width, f.size.height));
  view()->addSubview(OptionsView);
  // Mode 3 leaves only the close button on the top bar while the panel is up.
  UpdateTopBar(3);
}

void velkorViewController_iPad::HideOptions() {
  // A field being typed in counts: ending its editing stores it before the save.
  if (UIView* r = UIView::firstResponder(); r && r->isDescendantOfView(LoginTable.get())) r->resignFirstResponder();
  // The panel is removed first, so ChangeSearchType, which checks for a superview, returns to the
  // selected segment's mode instead of mode 3.
  OptionsView->removeFromSuperview();
  ChangeSearchType(nullptr);
  OptionsTable->setScrollsToTop(false);
  CityTable->setScrollsToTop(false);
  // A city-list load that has not started yet is cancelled, and the network indicator that row 0
  // turned on goes off with it.
  if (loadListTimer_) {
    loadListTimer_->invalidate();
    loadListTimer_.reset();
    setNetworkActivityIndicatorVisible(false);
  }
  if (gApp) gApp->SaveConfig();
}

void velkorViewController_iPad::OptionsRowTapped(int row) {
  // The highlight moves to the tapped row.
  if (LastSelectedOptionsRow >= 0)
    if (auto* old = OptionsTable->cellForRowAtIndexPath({0, LastSelectedOptionsRow}); old && old->tag() == 1) {
      if (auto* label = dynamic_cast<UILabel*>(old->contentView()->viewWithTag(10))) {
        label->setTextColor(UIColor::blackColor());
        label->setShadowColor(UIColor::clearColor());
      }
      old->setTag(0);
    }
  LastSelectedOptionsRow = row;
  if (auto* cell = OptionsTable->cellForRowAtIndexPath({0, row})) {
    cell->setTag(1);
    if (auto* label = dynamic_cast<UILabel*>(cell->contentView()->viewWithTag(10))) {
      label->setTextColor(UIColor::whiteColor());
      label->setShadowColor(UIColor::lightGrayColor());
    }
  }
  // Row 0 shows the city table and row 1 the login table; any other row leaves both hidden.
  CityTable->setHidden(true);
  LoginTable->setHidden(true);
  if (row == 0) {
    CityTable->setHidden(false);
    CityTable->setScrollsToTop(true);
    setNetworkActivityIndicatorVisible(true);
    // The city table takes taps only once a city list exists.
    CityTable->setUserInteractionEnabled(gApp && !gApp->CityArray.empty());
    CityTable->reloadData();
    if (loadListTimer_) loadListTimer_->invalidate();
    // The list load waits 0.5 s in a one-shot timer. A second tap within that time replaces the
    // first timer, so only one load runs.
    loadListTimer_ = RunLoop::main().scheduleTimer(0.5, false, [this] {
      // The handle is cleared first, so HideOptions finds nothing left to cancel.
      loadListTimer_.reset();
      if (gCityController) gCityController->LoadList();
    });
  } else if (row == 1) {
    LoginTable->setHidden(false);
    LoginTable->reloadData();
  }
}

void velkorViewController_iPad::reloadCityTable() { CityTable->reloadData(); }
void velkorViewController_iPad::setCityTableUserInteractionEnabled(bool enabled) {
  CityTable->setUserInteractionEnabled(enabled);
}
int velkorViewController_iPad::selectedCityRow() const {
  auto p = CityTable->indexPathForSelectedRow();
  // -1 when no row is selected.
  return p ? p->row : -1;
}

// The image (tag 11) and label (tag 10) are built only on a new cell. Everything that depends on
// the row is set afterwards on new and reused cells alike, so a reused cell keeps no old
// highlight.
UITableViewCellPtr velkorViewController_iPad::optionsCell(UITableView& table, int row) {
  auto cell = table.dequeueReusableCellWithIdentifier("DefaultCell");
  if (!cell) {
    cell = std::make_shared<UITableViewCell>(CGRectZero(), "DefaultCell");
    auto image = std::make_shared<UIImageView>(CGRectMake(6, 6, 30, 29));
    image->setBackgroundColor(UIColor::clearColor());
    image->setTag(11);
    auto label = std::make_shared<UILabel>(CGRectMake(45, 0, 240, 44));
    label->setBackgroundColor(UIColor::clearColor());
    label->setFont(UIFont::fontWithName("Helvetica-Bold", 14));
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumFontSize(11);
    label->setTag(10);
    cell->contentView()->addSubview(image);
    cell->contentView()->addSubview(label);
  }
  cell->setAccessoryType(UITableViewCellAccessoryNone);
  auto* image = dynamic_cast<UIImageView*>(cell->contentView()->viewWithTag(11));
  auto* label = dynamic_cast<UILabel*>(cell->contentView()->viewWithTag(10));
  image->setImage(UIImage::imageNamed(row == 0 ? "city.png" : "member.png"));
  label->setText(row == 0 ? "Выбор города" : "Войти как пользователь Велкор");
  // The highlight follows LastSelectedOptionsRow, and tag 1 marks it for OptionsRowTapped to
  // clear.
  const bool highlighted = row == LastSelectedOptionsRow;
  cell->setTag(highlighted ? 1 : 0);
  label->setTextColor(highlighted ? UIColor::whiteColor() : UIColor::blackColor());
  label->setShadowColor(highlighted ? UIColor::lightGrayColor() : UIColor::clearColor());
  return cell;
}

UITableViewCellPtr velkorViewController_iPad::cityCell(UITableView& table, int row) {
  auto cell = std::dynamic_pointer_cast<CityTableCell>(table.dequeueReusableCellWithIdentifier(CityTableCell::kReuseIdentifier));
  if (!cell) {
    cell = std::make_shared<CityTableCell>(TabletCityGeometry());
    // The download handler looks up its row when tapped, since a reused cell may by then show a
    // different city.
    cell->OnDownload = [this](CityTableCell& c) {
      auto path = CityTable->indexPathForCell(&c);
      if (path && gCityController) gCityController->DownloadCity(path->row);
    };
  }
  // A row outside the city list gets the cell back unconfigured.
  if (!gApp || row < 0 || static_cast<size_t>(row) >= gApp->CityArray.size()) return cell;
  const CityPtr& city = gApp->CityArray[static_cast<size_t>(row)];
  const std::string file = CityDatabaseFileName(*city);
  // A city counts as installed when its database file exists in gApp's DocPath, or in the
  // documents folder when DocPath is empty; an empty file name never counts.
  const bool installed = !file.empty() && fileExists(joinPath(gApp->DocPath.empty() ? documentsPath() : gApp->DocPath, file));
  const CityPtr chosen = gApp->ChosenCity();
  // The chosen city is matched by idnum, and the city controller keeps its cell.
  const bool current = chosen && chosen->idnum == city->idnum;
  cell->Configure(*city, installed, current);
  if (current && gCityController) gCityController->PrevSelectedCell = cell;
  return cell;
}

UITableViewCellPtr velkorViewController_iPad::loginCell(UITableView& table, int row) {
  auto cell = table.dequeueReusableCellWithIdentifier("DefaultCell");
  if (!cell) {
    cell = std::make_shared<UITableViewCell>(CGRectZero(), "DefaultCell");
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    auto label = std::make_shared<UILabel>(CGRectMake(15, 10, 200, 20));
    label->setBackgroundColor(UIColor::clearColor());
    label->setFont(UIFont::fontWithName("Helvetica", 17));
    label->setTag(20);
    auto field = std::make_shared<UITextField>(CGRectMake(300, 10, 310, 20));
    field->setBackgroundColor(UIColor::clearColor());
    field->setFont(UIFont::fontWithName("Helvetica", 17));
    field->setDelegate(this);
    cell->contentView()->addSubview(label);
    cell->contentView()->addSubview(field);
  }
  cell->setAccessoryType(UITableViewCellAccessoryNone);
  auto* label = dynamic_cast<UILabel*>(cell->contentView()->viewWithTag(20));
  // The field is found by type, not by tag, because its tag changes per row: 1 for the login, 2
  // for the password, which textFieldDidEndEditing reads.
  UITextField* field = nullptr;
  for (const auto& sub : cell->contentView()->subviews())
    if (auto* f = dynamic_cast<UITextField*>(sub.get())) field = f;
  const bool login = row == 0;
  label->setText(login ? "E-mail" : "Пароль");
  field->setPlaceholder(login ? "Введите Логин или E-mail" : "Введите пароль");
  // An unset login or password shows as an empty field.
  field->setText(gApp ? (login ? gApp->APILogin : gApp->APIPass).value_or("") : "");
  field->setSecureTextEntry(!login);
  field->setTag(login ? 1 : 2);
  return cell;
}

bool velkorViewController_iPad::textFieldShouldReturn(UITextField& field) {
  // Giving up first responder ends the editing, which sends textFieldDidEndEditing to store the
  // value.
  field.resignFirstResponder();
  return true;
}

// Tag 1 stores the login and tag 2 the password, and each is saved at once. Ending the password
// with both fields filled starts a server login.
void velkorViewController_iPad::textFieldDidEndEditing(UITextField& field) {
  if (!gApp) return;
  if (field.tag() == 1) {
    gApp->APILogin = field.text();
    gApp->SaveConfig();
  } else if (field.tag() == 2) {
    gApp->APIPass = field.text();
    gApp->SaveConfig();
    if (!gApp->APILogin.value_or("").empty() && !gApp->APIPass.value_or("").empty() && gServerController)
      gServerController->Login();
  }
}

// ---- The map bubble and the map's calls ---------------------------------------------------------------

void velkorViewController_iPad::ShowMapInfo(const std::string& text) {
  MapInfoLabel->setText(text);
  const CGSize size = MapInfoLabel->frame().size;
  // The font is fitted to the label's size and line count before the bubble fades in over 0.2 s
  // and slides to the map's centre.
  MapInfoLabel->setFont(FontFitting::Fit(text, false, size.width, size.height, MapInfoLabel->numberOfLines()));
  UIView::beginAnimations();
  UIView::setAnimationDuration(0.2);
  MapInfoView->setAlpha(1);
  UIView::commitAnimations();
  moveBubbleToCentre(0.2);
}

// Fades out and slides back to the hidden x in one 0.2 s animation, keeping y and size.
void velkorViewController_iPad::HideMapInfo() {
  const CGRect b = MapInfoView->frame();
  UIView::beginAnimations();
  UIView::setAnimationDuration(0.2);
  MapInfoView->setAlpha(0);
  MapInfoView->setFrame(CGRectMake(kBubbleHiddenX, b.origin.y, b.size.width, b.size.height));
  UIView::commitAnimations();
}

void velkorViewController_iPad::PresentAddress(const SearchItemPtr& item) {
  if (!item) return;
  std::string title;
  // A null item does nothing; the button's title depends on the item's type and, for other types,
  // on whether the address came from the info card.
  if (item->Type == "street") title = "Фирмы на улице";
  else if (item->Type == "route") title = "Информация о маршруте";
  else if (item->Type == "bus") title = "Проходящий транспорт";
  else title = gMapController && gMapController->AddressFromInfo ? "Назад в информацию" : "Фирмы по адресу";
  MapInfoButton->setTitle(title);
  // The From/To buttons and their labels show only for places other than streets and routes, in a
  // city with transport. The bubble is then 126 high with a 120 background, otherwise 97 for both.
  const bool ends = item->Type != "street" && item->Type != "route" && gApp && gApp->CurrentCity &&
                    gApp->CurrentCity->TransportExist;
  for (UIView* v : {static_cast<UIView*>(FromButton.get()), static_cast<UIView*>(ToButton.get()),
                    static_cast<UIView*>(Label1Info.get()), static_cast<UIView*>(Label2Info.get())})
    v->setHidden(!ends);
  BackImageInfo->setFrame(CGRectMake(0, 0, 456, ends ? 120 : 97));
  BackImageInfo->setImage(UIImage::imageNamed("InfoBack3.png"));
  const CGRect b = MapInfoView->frame();
  MapInfoView->setFrame(CGRectMake(b.origin.x, b.origin.y, b.size.width, ends ? 126 : 97));
  MapInfoButton->setNeedsDisplay();
}

void velkorViewController_iPad::ShowMapScreen() {
  // Closes the firm card's popover if it is showing.
  if (FirmInfoPopover && FirmInfoPopover->isPopoverVisible()) FirmInfoPopover->dismissPopoverAnimated(true);
}

void velkorViewController_iPad::ReloadAddressResults() {
  // Does nothing unless the last search was by address.
  if (!LastSearchByAdress) return;
  resetSearchTableOffset();
  SearchTable->reloadData();
}

void velkorViewController_iPad::SetGpsButtonImage(const std::string& image) {
  GpsButton->setBackgroundImage(UIImage::imageNamed(image));
}

void velkorViewController_iPad::ShowCameraScreen(const std::string& name, Point iconCentre) {
  CameraName->setText(name);
  // Clears the previous picture and starts the spinner before the popover opens; ShowCameraImage
  // fills the picture later.
  CameraImage->setImage(nullptr);
  CameraLoading->startAnimating();
  ShowCameraForm(static_cast<float>(iconCentre.x), static_cast<float>(iconCentre.y));
}

void velkorViewController_iPad::ShowCameraForm(float x, float y) {
  const CGRect m = MapView->frame();
  // x and y are in map coordinates; adding the map's origin turns them into this view's
  // coordinates. An icon at 100,50 on a map at x 320 anchors at 420. The popover hangs from a 1×1
  // rect at that point.
  CameraPopover->presentPopoverFromRect(CGRectMake(x + m.origin.x, y + m.origin.y, 1, 1), view(),
                                        UIPopoverArrowDirectionAny, true);
}

void velkorViewController_iPad::ShowCameraImage(const Image& image) {
  CameraImage->setImage(std::make_shared<UIImage>(image));
}

void velkorViewController_iPad::ShowDetail(UIControl*) {
  if (!gMapController || !gMapController->CurrentAddress) return;
  SearchItemPtr item = gMapController->CurrentAddress;
  // Type "f" opens the firm card, a house or street lists firms, and a stop or route loads
  // transport; any other type does nothing.
  if (item->Type == "f") {
    if (gSearchController)
      gSearchController->ShowInformation(item, true, gApp && gApp->CurrentCity ? gApp->CurrentCity->idnum : 0, false);
  } else if (item->Type == "house" || item->Type == "street") {
    // The firms' list replaces the addresses only once it is read (not while another program holds
    // the city file).
    const bool byAddress = LastSearchByAdress;
    // Cleared before the search so the new list is not taken for address results, then restored if
    // nothing was read. With no search controller, the search counts as read.
    LastSearchByAdress = false;
    const bool read = !gSearchController || (item->Type == "house" ? gSearchController->ShowSearchForAddress(*item)
                                                                     : gSearchController->ShowSearchWhatWhere("", item->Name));
    if (!read) LastSearchByAdress = byAddress;
  } else if (item->Type == "bus") {
    if (gTransportController) gTransportController->LoadBusStop(*item);
  } else if (item->Type == "route") {
    if (gTransportController) gTransportController->LoadRoute(*item);
  }
}

void velkorViewController_iPad::FromToButtonClick(UIControl* sender) {
  // Switches to the route segment even when there is no current address.
  ChangeSearchControl->setselectedSegmentIndex(2);
  if (!gMapController || !gMapController->CurrentAddress || !gTransportController) return;
  const SearchItem& a = *gMapController->CurrentAddress;
  auto point = std::make_shared<CheckPointItem>();
  // A stop is given by its coordinates; anything else becomes a house, given by its uuid cast to
  // int.
  if (a.Type == "bus") {
    point->type = CheckPointItem::kStop;
    point->x = static_cast<float>(a.x);
    point->y = static_cast<float>(a.y);
  } else {
    point->type = CheckPointItem::kHouse;
    point->guid = static_cast<int>(a.uuid);
  }
  point->Name = a.Name;
  // The sender decides which end is filled, both in the transport controller and in its search
  // bar.
  const bool from = sender == FromButton.get();
  (from ? gTransportController->FirstPointItem : gTransportController->SecondPointItem) = point;
  (from ? FirstPoint : SecondPoint)->setText(TransportController::PointText(point));
}

void velkorViewController_iPad::FocusAddressClick(UIControl*) {
  if (gMapController && gMapController->CurrentAddress && gMapView) gMapView->ShowObject(gMapController->CurrentAddress, 2);
}

void velkorViewController_iPad::CloseMapInfo(UIControl*) {
  if (gMapController) gMapController->HideAddress();
}

void velkorViewController_iPad::cityDidChange(const City&) {
  // A new city resets the screen to the firm search, with the start point back to the current
  // position, the end point empty, and the camera button updated.
  ChangeSearchControl->setselectedSegmentIndex(0);
  BusSearchResultTable->reloadData();
  FirstPoint->setText(TransportController::kCurrentPosition);
  SecondPoint->setText("");
  UpdateCameraButton();
}
