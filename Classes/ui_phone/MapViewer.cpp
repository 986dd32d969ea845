/*
 * Drives the map screen. viewDidLoad puts the shared gMapView into the MapView host at the back,
 * trims the search bar's background and adds the transport screen's views on top. It then
 * registers this screen as MapScreenCalls' current one, and through that registration the map and
 * camera controllers call the methods below. Show and Hide fit the screen to the current city and
 * reset it on leaving, unless the switch to the camera screen set DontProcessHideFunction. The
 * search bar and the AdressResult table work with gMapController's search and its AdressArray, and
 * the bubble's buttons act on gMapController->CurrentAddress.
 */
#include "ui_phone/MapViewer.h"

#include "application/Application.h"
#include "application/Globals.h"
#include "core/CheckPointItem.h"
#include "map/CameraController.h"
#include "map/EAGLView.h"
#include "map/MapController.h"
#include "platform/base/Strings.h"
#include "search/SearchController.h"
#include "transport/TransportController.h"
#include "ui_phone/Bookmarks.h"
#include "ui_phone/CameraViewer.h"
#include "ui_phone/FontFitting.h"
#include "ui_phone/MapHostView.h"
#include "ui_phone/Menu.h"
#include "ui_phone/TransportViewController.h"
#include "ui_phone/layouts/MapViewerLayout.h"
#include "ui_phone/velkorViewController.h"

using namespace platform;

namespace {

// Null when there is no application object; callers treat that like a city with no transport and
// no cameras.
CityPtr currentCity() { return gApp ? gApp->CurrentCity : nullptr; }

// Moves a view sideways, keeping its y and its size.
void moveX(UIView& v, float x) {
  CGRect f = v.frame();
  v.setFrame(CGRectMake(x, f.origin.y, f.size.width, f.size.height));
}

// Changes only the height; the top edge stays where it is.
void setHeight(UIView& v, float h) {
  CGRect f = v.frame();
  v.setFrame(CGRectMake(f.origin.x, f.origin.y, f.size.width, h));
}

}  // namespace

MapViewer::MapViewer() = default;

MapViewer::~MapViewer() {
  // Unregisters only while this is still the registered screen. The table, the search bar and the
  // map host are then detached from this object.
  if (&MapScreenCalls::current() == this) MapScreenCalls::setCurrent(nullptr);
  if (AdressResult) {
    AdressResult->setDataSource(nullptr);
    AdressResult->setDelegate(nullptr);
  }
  if (AdressSearch) AdressSearch->setDelegate(nullptr);
  if (MapView) MapView->setMap(nullptr);
}

// viewDidLoad dereferences MapView, MapInfoView, AdressSearch and AdressResult, so the built
// layout must have set them.
void MapViewer::loadView() { setView(MapViewerLayout::Build(*this)); }

void MapViewer::viewDidLoad() {
  MapView->setFrame(kMapFrame);
  MapView->setMap(gMapView);
  // Index 0 puts the map behind every other view on the screen.
  view()->insertSubviewAtIndex(MapView, 0);

  // The bubble starts off to the side and transparent; ShowMapInfo fades it in and slides it to
  // kBubbleX.
  moveX(*MapInfoView, kBubbleHiddenX);
  MapInfoView->setAlpha(0);

  // The bar draws no background of its own: the top bar's picture shows through.
  const auto& parts = AdressSearch->subviews();
  // The bar's first two parts are hidden. The loop below then removes the first part named as its
  // background and stops there.
  for (size_t i = 0; i < parts.size() && i < 2; ++i) parts[i]->setHidden(true);
  for (const auto& part : AdressSearch->subviews()) {
    if (part->className() == "UISearchBarBackground") {
      part->removeFromSuperview();
      break;
    }
  }

  if (gTransportViewController) {
    TransportViewController& t = *gTransportViewController;
    view()->addSubview(t.viewPtr());
    view()->addSubview(t.DownBusView);
    view()->addSubview(t.CheckPointView);
    // Added over the map and put in state 0, the same state Hide returns it to.
    t.SetWindowState(0);
  }

  AdressResult->setFrame(kResultHidden);
  // The results start hidden and without scroll-to-top; Show and Hide switch scroll-to-top on and
  // off with the screen.
  AdressResult->setScrollsToTop(false);
  DontProcessHideFunction = false;
  // From here on, the map and camera controllers' calls reach this screen.
  MapScreenCalls::setCurrent(this);
}

void MapViewer::Show() {
  BaseViewController::Show();
  AdressResult->setScrollsToTop(true);
  CityPtr city = currentCity();
  // A missing city hides both buttons.
  BusButton->setHidden(!city || !city->TransportExist);
  CameraButton->setHidden(!city || !city->CameraExist);
  // The camera screen's "Скрыть" turns the cameras off: the button says what the map draws.
  CameraButton->setSelected(gCameraController && gCameraController->CanDrawCameras);
}

void MapViewer::Hide() {
  // ShowCameraScreen sets this flag, so leaving for the camera screen keeps the path, address,
  // search text, transport state and cameras as they were.
  if (DontProcessHideFunction) return;
  BaseViewController::Hide();
  AdressResult->setScrollsToTop(false);
  if (gMapView) gMapView->UnselectPath();
  HideAdressTable();
  if (gMapController) gMapController->HideAddress();
  AdressSearch->setText("");
  if (gTransportViewController) gTransportViewController->SetWindowState(0);
  CameraButton->setSelected(false);
  // The button and the camera drawing both go off, so the next Show finds them agreeing.
  if (gCameraController) gCameraController->SetDrawCameras(false);
}

// ---- called by the map and camera controllers ---------------------------------------------------

void MapViewer::ShowMapScreen() {
  if (gMainVC) gMainVC->ShowView(this, false);
}

void MapViewer::ReloadAddressResults() {
  // Scrolls back to the first row before the new list is drawn.
  AdressResult->setContentOffset(CGPointMake(0, 0));
  AdressResult->reloadData();
}

void MapViewer::SetBackTitle(const std::string& title) { BackToMenuButton->setTitle(title, UIControlStateNormal); }

void MapViewer::ResignAddressSearch() {
  // Only a bar that is being edited gives up the keyboard.
  if (AdressSearch->isEditing()) AdressSearch->textField()->resignFirstResponder();
}

void MapViewer::SetGpsButtonImage(const std::string& image) {
  GpsButton->setBackgroundImage(UIImage::imageNamed(image), UIControlStateNormal);
}

void MapViewer::ShowCameraScreen(const std::string& name, Point) {
  // Set before the view switch, and even when there is no camera screen, so a later Hide of this
  // screen skips its reset.
  DontProcessHideFunction = true;
  if (!gCameraViewer) return;
  if (gMainVC) gMainVC->ShowView(gCameraViewer, true);
  // The camera screen opens empty with its spinner running; ShowCameraImage and StopCameraLoading
  // finish it.
  gCameraViewer->SetCameraName(name);
  gCameraViewer->CameraImageView->setImage(nullptr);
  gCameraViewer->CameraProgressIndicator->startAnimating();
}

void MapViewer::StopCameraLoading() {
  if (gCameraViewer) gCameraViewer->CameraProgressIndicator->stopAnimating();
}

void MapViewer::ShowCameraImage(const Image& image) {
  if (gCameraViewer) gCameraViewer->CameraImageView->setImage(UIImage::imageWithImage(image));
}

// ---- the bubble ---------------------------------------------------------------------------------

void MapViewer::PresentAddress(const SearchItemPtr& item) {
  if (!item) return;
  const std::string& type = item->Type;
  std::string title;
  // Street, route and bus each have their own title. Any other type reads "Назад в информацию"
  // while gMapController's AddressFromInfo is set, and "Фирмы по адресу" otherwise.
  if (type == "street") title = "Фирмы на улице";
  else if (type == "route") title = "Информация о маршруте";
  else if (type == "bus") title = "Проходящий транспорт";
  else if (gMapController && gMapController->AddressFromInfo) title = "Назад в информацию";
  else title = "Фирмы по адресу";
  MapInfoButton->setTitle(title, UIControlStateNormal);

  CityPtr city = currentCity();
  // The from/to buttons and labels show only for types other than street and route, in a city with
  // transport. A house there gets the tall bubble with InfoBack1.png; a street gets the short one
  // with InfoBack2.png.
  const bool ends = type != "street" && type != "route" && city && city->TransportExist;
  for (UIView* v : {static_cast<UIView*>(FromButton.get()), static_cast<UIView*>(ToButton.get()),
                    static_cast<UIView*>(Label1Info.get()), static_cast<UIView*>(Label2Info.get())})
    v->setHidden(!ends);
  const float height = ends ? kBubbleTallHeight : kBubbleShortHeight;
  BackImageInfo->setImage(UIImage::imageNamed(ends ? "InfoBack1.png" : "InfoBack2.png"));
  BackImageInfo->setFrame(CGRectMake(0, 0, 314, height));
  setHeight(*MapInfoView, height);
  MapInfoButton->setNeedsDisplay();
}

void MapViewer::ShowMapInfo(const std::string& text) {
  MapInfoLabel->setText(text);
  const CGSize size = MapInfoLabel->frame().size;
  // The text is fitted to the label's box and line count before the bubble slides in.
  MapInfoLabel->setFont(FontFitting::Fit(text, false, size.width, size.height, MapInfoLabel->numberOfLines()));
  UIView::beginAnimations();
  UIView::setAnimationDuration(kBubbleSeconds);
  MapInfoView->setAlpha(1);
  moveX(*MapInfoView, kBubbleX);
  UIView::commitAnimations();
}

void MapViewer::HideMapInfo() {
  UIView::beginAnimations();
  UIView::setAnimationDuration(kBubbleSeconds);
  MapInfoView->setAlpha(0);
  moveX(*MapInfoView, kBubbleHiddenX);
  UIView::commitAnimations();
}

void MapViewer::ShowAdressTable() {
  UIView::beginAnimations();
  UIView::setAnimationDuration(kTableSeconds);
  AdressResult->setFrame(kResultShown);
  UIView::commitAnimations();
}

void MapViewer::HideAdressTable() {
  // Search is deactivated on every hide, even when the table is already down.
  if (gMapController) gMapController->DeactivateSearch();
  UIView::beginAnimations();
  UIView::setAnimationDuration(kTableSeconds);
  AdressResult->setFrame(kResultHidden);
  UIView::commitAnimations();
}

// ---- actions ------------------------------------------------------------------------------------

void MapViewer::OnBackMenu(UIControl*) {
  // The back button doubles as cancel: while it reads kCancelTitle, it closes the results and goes
  // back to kMenuTitle instead of opening the menu.
  if (BackToMenuButton->titleForState(UIControlStateNormal) == kCancelTitle) {
    HideAdressTable();
    BackToMenuButton->setTitle(kMenuTitle, UIControlStateNormal);
    return;
  }
  if (gMainVC && gMenu) gMainVC->ShowView(gMenu, false);
}

void MapViewer::BusButtonClick(UIControl*) {
  // The shown address and the results close before the transport screen opens in state 1.
  if (gMapController) gMapController->HideAddress();
  HideAdressTable();
  if (gTransportViewController) {
    gTransportViewController->SetWindowState(1);
    gTransportViewController->Show();
  }
}

void MapViewer::GpsStart(UIControl*) {
  if (gMapController) gMapController->ChangeGpsState();
}

void MapViewer::CameraClick(UIControl*) {
  // Asks for the opposite of what the button shows now.
  if (gCameraController) gCameraController->SetDrawCameras(!CameraButton->isSelected());
  // Lit while the map draws the cameras: a list that could not be read now leaves them off.
  CameraButton->setSelected(gCameraController && gCameraController->CanDrawCameras);
}

void MapViewer::CloseMapInfo(UIControl*) {
  if (gMapController) gMapController->HideAddress();
}

void MapViewer::FocusAddressClick(UIControl*) {
  // Shows the current address on the map, only when both the address and the map exist.
  if (gMapController && gMapController->CurrentAddress && gMapView) gMapView->ShowObject(gMapController->CurrentAddress, 2);
}

void MapViewer::ShowDetail(UIControl*) {
  // Each type opens its own screen for the shown address. A firm is looked up in the current city,
  // or city 0 when there is none; any other type does nothing.
  if (!gMapController || !gMapController->CurrentAddress) return;
  const SearchItemPtr item = gMapController->CurrentAddress;
  const std::string& type = item->Type;
  if (type == "f") {
    CityPtr city = currentCity();
    if (gSearchController) gSearchController->ShowInformation(item, true, city ? city->idnum : 0, false);
  } else if (type == "house") {
    if (gSearchController) gSearchController->ShowSearchForAddress(*item);
  } else if (type == "bus") {
    if (gTransportController) gTransportController->LoadBusStop(*item);
  } else if (type == "route") {
    if (gTransportController) gTransportController->LoadRoute(*item);
  } else if (type == "street") {
    if (gSearchController) gSearchController->ShowSearchWhatWhere("", item->Name);
  }
}

void MapViewer::FromToButtonClick(UIControl* sender) {
  // Needs a shown address and both transport objects.
  if (!gMapController || !gMapController->CurrentAddress || !gTransportController || !gTransportViewController) return;
  const SearchItem& shown = *gMapController->CurrentAddress;
  auto point = std::make_shared<CheckPointItem>();
  // A stop is placed by its coordinates; anything else is placed as a house by its uuid.
  if (shown.Type == "bus") {
    point->type = CheckPointItem::kStop;
    point->x = shown.x;
    point->y = shown.y;
  } else {
    point->type = CheckPointItem::kHouse;
    point->guid = shown.uuid;
  }
  point->Name = shown.Name;
  const bool from = sender == FromButton.get();
  // A sender that is neither button changes nothing, even though the point was already made.
  if (!from && sender != ToButton.get()) return;
  TransportViewController& t = *gTransportViewController;
  (from ? gTransportController->FirstPointItem : gTransportController->SecondPointItem) = point;
  (from ? t.FirstPoint : t.SecondPoint)->setText(TransportController::PointText(point));
  // The results close, and the transport screen opens in state 1 with the new point's text filled
  // in.
  HideAdressTable();
  t.SetWindowState(1);
  t.Show();
  t.ChangeRFR(nullptr);
}

// ---- the address search bar --------------------------------------------------------------------

void MapViewer::searchBarTextDidBeginEditing(UISearchBar& bar) {
  // Starting to type hides the bubble.
  if (&bar == AdressSearch.get()) HideMapInfo();
}

void MapViewer::searchBarSearchButtonClicked(UISearchBar& bar) {
  if (&bar != AdressSearch.get()) return;
  const std::string text = bar.text();
  // Letters count, not bytes: two Cyrillic letters are four bytes.
  if (charLength(text) < kMinimumAddressLength) return;
  if (gMapController) gMapController->ShowAdressSearch(text);
}

void MapViewer::searchBarBookmarkButtonClicked(UISearchBar& bar) {
  if (&bar == AdressSearch.get() && gMainVC && gBookmarks) gMainVC->ShowView(gBookmarks, true);
}

// ---- the address results -----------------------------------------------------------------------

int MapViewer::numberOfRowsInSection(UITableView& table, int) {
  // Rows exist only for this screen's results table, one per entry in gMapController's
  // AdressArray.
  if (&table != AdressResult.get() || !gMapController) return 0;
  return static_cast<int>(gMapController->AdressArray.size());
}

UITableViewCellPtr MapViewer::cellForRowAtIndexPath(UITableView& table, NSIndexPath path) {
  // Cells are reused under one identifier; a row outside the list shows an empty name.
  auto cell = table.dequeueReusableCellWithIdentifier("SearchAdress");
  if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "SearchAdress");
  cell->setAccessoryType(UITableViewCellAccessoryNone);
  std::string name;
  if (gMapController && path.row >= 0 && path.row < static_cast<int>(gMapController->AdressArray.size()))
    name = gMapController->AdressArray[static_cast<size_t>(path.row)]->Name;
  UILabel* label = cell->textLabel();
  label->setText(name);
  label->setNumberOfLines(3);
  label->setLineBreakMode(UILineBreakModeMiddleTruncation);
  // The name is fitted to the result line width and a 44-point row over at most 3 lines, and cut
  // in the middle if it is still too long.
  label->setFont(FontFitting::Fit(name, true, kResultLineWidth, 44, 3));
  return cell;
}

void MapViewer::didSelectRowAtIndexPath(UITableView& table, NSIndexPath path) {
  if (&table != AdressResult.get() || !gMapController) return;
  // The list may have changed since it was drawn (a new search); a row that is gone does nothing.
  const auto& list = gMapController->AdressArray;
  if (path.row < 0 || path.row >= static_cast<int>(list.size())) return;
  // Cleared so the bubble for a listed address takes its title by type rather than "Назад в
  // информацию". The back button returns to its menu role.
  gMapController->AddressFromInfo = false;
  gMapController->SelectAddressItem(list[static_cast<size_t>(path.row)]);
  BackToMenuButton->setTitle(kMenuTitle, UIControlStateNormal);
  table.deselectRowAtIndexPath(path, true);
}
