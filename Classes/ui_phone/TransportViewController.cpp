/*
 * Runs the transport panels that live inside the map screen. It holds the outlets that
 * TransportViewLayout builds, moves them between the window states in kStates, and answers the
 * table and text-field delegate calls for the result list and the list of candidate points. User
 * actions mostly pass to the global gTransportController, which calls back through the
 * TransportScreen overrides (setSearchKind, showMode, reloadResultTable, showPointCandidates and
 * the rest) to change what is shown. The result list reads a snapshot, shown_, taken in
 * numberOfSectionsInTableView, and a tap is checked against fresh sections before it is passed on.
 * The bottom button's title also works as state: BusDoneButtonClick chooses what to do by
 * comparing that title.
 */
#include "ui_phone/TransportViewController.h"

#include "application/Globals.h"
#include "map/EAGLView.h"
#include "map/MapController.h"
#include "platform/ui/NSNotificationCenter.h"
#include "ui_phone/Bookmarks.h"
#include "ui_phone/FontFitting.h"
#include "ui_phone/MapViewer.h"
#include "ui_phone/layouts/TransportViewLayout.h"
#include "ui_phone/velkorViewController.h"
#include "ui_shared/SegmentedControl.h"

using namespace platform;

namespace {

// Moves a view up or down and keeps its x, width and height; SetWindowState places each panel with
// it.
void setY(UIView& v, float y) {
  CGRect f = v.frame();
  v.setFrame(CGRectMake(f.origin.x, y, f.size.width, f.size.height));
}

// Changes only the height and keeps origin and width; SetWindowState sizes the controller's own
// view with it.
void setHeight(UIView& v, float h) {
  CGRect f = v.frame();
  v.setFrame(CGRectMake(f.origin.x, f.origin.y, f.size.width, h));
}

// The frames of the four window states: what moves and where to.
struct WindowState {
  // Which of the map's address list and the result list answers the status-bar scroll-to-top tap;
  // only state 0 gives it to the address list.
  bool addressToTop, resultsToTop;
  // Target y of each panel, except height, which is the controller view's own height, and bubble,
  // which is the y of the map's info view. Negative values park a panel above the screen, as the
  // results at -288 in states 0, 1 and 3.
  float downBar, height, results, route, sps, upBar, bubble;
};
// Indexed by window state. State 2 alone brings the results down to y 128 and stretches the view
// to 416. State 1 shows the panels in a 128-high view. State 3 keeps only the up bar at 0 in a
// 44-high view.
constexpr WindowState kStates[] = {
    {true, false, 480, 0, -288, -84, -84, -44, 45},
    {false, true, 416, 128, -288, 44, 44, 0, 129},
    {false, true, 416, 416, 128, 44, 44, 0, 129},
    {false, true, 416, 44, -288, -84, -84, 0, 45},
};

// Reuse identifiers for the two tables; cellForRowAtIndexPath picks one by table.
const char* const kResultCell = "BusCell";
const char* const kPointCell = "CheckPoint";

}  // namespace

// The three views other code reaches before the panels are loaded (a city switch resets them).
TransportViewController::TransportViewController()
    : FirstPoint(std::make_shared<UITextField>()),
      SecondPoint(std::make_shared<UITextField>()),
      BusSearchResultTable(std::make_shared<UITableView>()) {}

// Unhooks this object from everything that holds a plain pointer to it: the notification observer,
// the controller's Screen link (only if it still points here), and the data sources and delegates
// of its tables and fields.
TransportViewController::~TransportViewController() {
  NSNotificationCenter::defaultCenter().removeObserver(this);
  if (gTransportController && gTransportController->Screen == this) gTransportController->Screen = nullptr;
  for (auto* table : {BusSearchResultTable.get(), CheckPointTable.get()}) {
    // The constructor makes only FirstPoint, SecondPoint and BusSearchResultTable, so
    // CheckPointTable and BusWhatSearch may be null if the view was never built.
    if (!table) continue;
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
  }
  for (auto* field : {FirstPoint.get(), SecondPoint.get(), BusWhatSearch.get()})
    if (field) field->setDelegate(nullptr);
}

// The layout fills the outlets through this controller; viewDidLoad then uses CheckPointView,
// PathFindingType and the others without checks, so it relies on Build having set them.
void TransportViewController::loadView() { setView(TransportViewLayout::Build(*this)); }

void TransportViewController::viewDidLoad() {
  // Both lists start without the scroll-to-top tap; SetWindowState and showPointCandidates hand it
  // out later.
  BusSearchResultTable->setScrollsToTop(false);
  CheckPointTable->setScrollsToTop(false);
  // The candidate list starts parked at y -460, above the screen.
  CheckPointView->setFrame(kPointListHidden);
  FirstPoint->setText(TransportController::kCurrentPosition);
  PathFindingType->addSegmentItem("SegmentBus.png");
  PathFindingType->addSegmentItem("SegmentCar.png");
  BusSPSSegmentControl->addSegmentItem("SegmentStop.png");
  BusSPSSegmentControl->addSegmentItem("SegmentRoute.png");
  // The handler checks BusWhatSearch->isEditing(), so text changes in other fields leave the
  // bookmark button alone; in the search field the button shows only while the text is empty.
  NSNotificationCenter::defaultCenter().addObserver(this, UITextFieldTextDidChangeNotification, nullptr,
                                                    [this](const auto&) {
                                                      if (BusWhatSearch->isEditing())
                                                        BookMarkButton2->setHidden(!BusWhatSearch->text().empty());
                                                    });
  CurrentWindowState = 0;
  IsPathFindingEnabled = false;
  // The screen registers with the controller last, after the outlets are set up, so callbacks from
  // the controller find them ready.
  if (gTransportController) gTransportController->Screen = this;
}

// ---- window states ------------------------------------------------------------------------------

void TransportViewController::SetWindowState(int state) {
  // The number is stored even outside 0–3, where no frame moves; tappedStopSelectsOnMap reads it.
  CurrentWindowState = state;
  UIView::beginAnimations();
  UIView::setAnimationDuration(kStateSeconds);
  if (state >= 0 && state < static_cast<int>(std::size(kStates))) {
    const WindowState& s = kStates[state];
    // The map viewer and its parts are checked here, while this controller's own outlets are used
    // unchecked.
    if (gMapViewer && gMapViewer->AdressResult) gMapViewer->AdressResult->setScrollsToTop(s.addressToTop);
    BusSearchResultTable->setScrollsToTop(s.resultsToTop);
    setY(*DownBusView, s.downBar);
    setHeight(*view(), s.height);
    setY(*BusSearchResultTable, s.results);
    setY(*RouteView, s.route);
    setY(*SPSView, s.sps);
    setY(*UpBar, s.upBar);
    if (gMapViewer && gMapViewer->MapInfoView) setY(*gMapViewer->MapInfoView, s.bubble);
  }
  UIView::commitAnimations();
  // Only state 3 sets the back title; every other state keeps whatever the bottom button already
  // says.
  if (state == 3) BusDoneButton->setTitle(kBackTitle);
  if (state == 0) {
    // With no path drawn, closing also clears any selected path. Hide runs after the close
    // animation has been committed.
    if (gMapView && gMapView->paths.empty()) gMapView->UnselectPath();
    Hide();
  }
}

void TransportViewController::Show() {
  // Each showing starts a clean search: the three controller flags off, the field empty and
  // without keyboard, then the controller cleared and search type 0 selected.
  BaseViewController::Show();
  if (gTransportController) {
    gTransportController->LastSearchByRouteNum = false;
    gTransportController->LastSearchByRouteList = false;
    gTransportController->SearchStationOrRoute = false;
  }
  BusWhatSearch->setText("");
  BusWhatSearch->resignFirstResponder();
  if (gTransportController) {
    gTransportController->Clear();
    gTransportController->SelectBusSearchType(0);
  }
}

void TransportViewController::Hide() {
  BaseViewController::Hide();
  BusWhatSearch->resignFirstResponder();
}

// ---- actions ------------------------------------------------------------------------------------

void TransportViewController::BusDoneButtonClick(UIControl*) {
  // The title decides the action. kMapTitle closes the panels, kCancelTitle only ends editing, and
  // any other title (kBackTitle from state 3) returns to the results in state 2.
  const std::string title = BusDoneButton->titleForState(UIControlStateNormal);
  if (title == kMapTitle) {
    if (gTransportController) gTransportController->Clear();
    SetWindowState(0);
    if (gMapController) gMapController->HideAddress();
  } else if (title == kCancelTitle) {
    BusDoneButton->setTitle(kMapTitle);
  } else {
    BusDoneButton->setTitle(kMapTitle);
    SetWindowState(2);
  }
  BusWhatSearch->resignFirstResponder();
  // A point field was being edited: its text is set back to the point the controller holds,
  // dropping the typed text, and the choice is ended.
  if (gTransportController && gTransportController->ChosenPointField) {
    const int field = *gTransportController->ChosenPointField;
    const CheckPointItemPtr& point = field == 0 ? gTransportController->FirstPointItem : gTransportController->SecondPointItem;
    (field == 0 ? FirstPoint : SecondPoint)->setText(TransportController::PointText(point));
    gTransportController->ChosenPointField.reset();
  }
  // Resigning after ChosenPointField is reset makes textFieldDidEndEditing return early, so the
  // cancelled text is not entered as a point.
  FirstPoint->resignFirstResponder();
  SecondPoint->resignFirstResponder();
}

void TransportViewController::BusWhatSearchClick(UIControl*) {
  const std::string text = BusWhatSearch->text();
  // With empty text or no controller nothing is searched and the button title stays as it was.
  if (text.empty() || !gTransportController) return;
  gTransportController->CurrentSearchItem.reset();
  // The segment index is passed as the search kind; setSearchKind treats 1 as route numbers.
  gTransportController->ShowSearchBusStop(text, BusSPSSegmentControl->selectedSegmentIndex());
  BusDoneButton->setTitle(kMapTitle);
}

void TransportViewController::ChangeSPS(UIControl*) {
  // Switching between stops and routes opens the entry state and empties both the field and the
  // results. The keyboard is dropped and raised again around setSearchKind so that the new
  // keyboard type shows.
  SetWindowState(1);
  BusWhatSearch->setText("");
  BusWhatSearch->resignFirstResponder();
  setSearchKind(BusSPSSegmentControl->selectedSegmentIndex());
  BusWhatSearch->becomeFirstResponder();
  if (gTransportController) {
    gTransportController->LastSearchByRouteNum = false;
    gTransportController->LastSearchByRouteList = false;
    gTransportController->Clear();
  }
}

void TransportViewController::ChangeRFR(UIControl*) {
  // BusRFRButton names the other mode, so any title but kTransportTitle means the planner is asked
  // for.
  const bool toPlanner = BusRFRButton->titleForState(UIControlStateNormal) != kTransportTitle;
  if (gTransportController) gTransportController->SelectBusSearchType(toPlanner ? 1 : 0);
  // This is read after SelectBusSearchType, so it follows the title as that call left it.
  IsPathFindingEnabled = BusRFRButton->titleForState(UIControlStateNormal) == kTransportTitle;
}

void TransportViewController::ChangeTransportType(UIControl*) {
  // A change of transport type drops the drawn path and goes back to the entry state.
  if (gMapView) gMapView->UnselectPath();
  BusDoneButton->setTitle(kMapTitle);
  SetWindowState(1);
}

void TransportViewController::ChangePoints(UIControl*) {
  if (gTransportController) gTransportController->SwapPoints();
}

void TransportViewController::OpenBookMark(UIControl*) {
  if (gMainVC && gBookmarks) gMainVC->ShowView(gBookmarks, true);
}

void TransportViewController::FindPath(UIControl*) {
  // Segment 1 of PathFindingType asks for a car route.
  if (gTransportController) gTransportController->FindPath(PathFindingType->selectedSegmentIndex() == 1);
}

void TransportViewController::CheckPointCancel(UIControl*) {
  if (gTransportController) gTransportController->CancelPointChoice();
}

// ---- what the transport controller asks ---------------------------------------------------------

void TransportViewController::showTransportPanel() {
  // As the controller's search runs: the map screen comes without a slide.
  if (gMainVC && gMapViewer) gMainVC->ShowScreen(gMapViewer, true, false);
}

void TransportViewController::setSearchKind(int kind) {
  // The plain setter: the switch's own handler would clear the list being filled.
  BusSPSSegmentControl->setSelectedSegmentIndex(kind);
  BusSPSSegmentControl->setNeedsDisplay();
  // Kind 1 is a route number with the numbers keyboard; any other kind is a stop name.
  if (kind == 1) {
    BusWhatSearch->setPlaceholder("Введите номер маршрута");
    BusWhatSearch->setKeyboardType(UIKeyboardTypeNumbersAndPunctuation);
  } else {
    BusWhatSearch->setPlaceholder("Введите название остановки");
    BusWhatSearch->setKeyboardType(UIKeyboardTypeDefault);
  }
}

void TransportViewController::setSearchText(const std::string& text) { BusWhatSearch->setText(text); }

void TransportViewController::resignSearchKeyboard() { BusWhatSearch->resignFirstResponder(); }

void TransportViewController::setDoneButtonTitle(const std::string& title) { BusDoneButton->setTitle(title); }

void TransportViewController::showMode(int type) {
  // Any type but 0 is the planner. The mode button then names the transport search, the bar names
  // the planner, and only one of RouteView and SPSView is visible.
  const bool planner = type != 0;
  BusRFRButton->setTitle(planner ? kTransportTitle : kPlannerTitle);
  BarName->setTitle(planner ? kPlannerTitle : kTransportTitle);
  // The bar is told its items changed after its item's title was set.
  UpBar->itemsChanged();
  PathFindingType->setHidden(!planner);
  FindButton->setHidden(!planner);
  IsPathFindingEnabled = planner;
  RouteView->setAlpha(planner ? 1 : 0);
  SPSView->setAlpha(planner ? 0 : 1);
}

void TransportViewController::setPlannerControlsEnabled(bool enabled, double seconds) {
  UIView::beginAnimations();
  UIView::setAnimationDuration(seconds);
  for (UIControl* c : {static_cast<UIControl*>(FindButton.get()), static_cast<UIControl*>(PathFindingType.get()),
                       static_cast<UIControl*>(FirstPoint.get()), static_cast<UIControl*>(SecondPoint.get()),
                       static_cast<UIControl*>(ChangePointsButton.get())}) {
    c->setEnabled(enabled);
    c->setAlpha(enabled ? 1 : 0.2);
  }
  UIView::commitAnimations();
}

// Waiting disables the planner controls and shows the message with the spinner; ending the wait
// undoes both. Each change animates over kStateSeconds.
void TransportViewController::setPlannerControlsWaiting(bool waiting, const std::string& message) {
  if (waiting) {
    setPlannerControlsEnabled(false, kStateSeconds);
    PleaseWaitLabel->setText(message);
    PleaseWaitLabel->setHidden(false);
    Indicator->startAnimating();
  } else {
    setPlannerControlsEnabled(true, kStateSeconds);
    PleaseWaitLabel->setHidden(true);
    Indicator->stopAnimating();
  }
}

// Ends a wait like setPlannerControlsWaiting(false), but over 0.5 seconds and without changing the
// label's text.
void TransportViewController::LoadPathfinding() {
  Indicator->stopAnimating();
  setPlannerControlsEnabled(true, 0.5);
  PleaseWaitLabel->setHidden(true);
}

void TransportViewController::reloadResultTable() {
  // A row chosen in the old list is not the row at its place in the new one.
  if (auto selected = BusSearchResultTable->indexPathForSelectedRow())
    BusSearchResultTable->deselectRowAtIndexPath(*selected, false);
  BusSearchResultTable->reloadData();
}

void TransportViewController::setPointText(int field, const std::string& text) {
  (field == 0 ? FirstPoint : SecondPoint)->setText(text);
}

void TransportViewController::showPointCandidates(bool shown) {
  // Showing reloads the candidates and scrolls to the first one; the scroll is skipped for an
  // empty list. The scroll-to-top tap goes to whichever list is in front.
  if (shown) {
    CheckPointTable->reloadData();
    if (CheckPointTable->numberOfRowsInSection(0) > 0)
      CheckPointTable->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0), UITableViewScrollPositionTop, false);
  }
  CheckPointTable->setScrollsToTop(shown);
  BusSearchResultTable->setScrollsToTop(!shown);
  UIView::beginAnimations();
  UIView::setAnimationDuration(kPointListSeconds);
  CheckPointView->setFrame(shown ? kPointListShown : kPointListHidden);
  UIView::commitAnimations();
}

// ---- text fields --------------------------------------------------------------------------------

int TransportViewController::pointField(const UITextField& field) const {
  if (&field == FirstPoint.get()) return 0;
  if (&field == SecondPoint.get()) return 1;
  return -1;
}

bool TransportViewController::textFieldShouldBeginEditing(UITextField& field) {
  // Only one of the two point fields may be edited at a time; any other field may always begin.
  if (pointField(field) < 0) return true;
  return !FirstPoint->isEditing() && !SecondPoint->isEditing();
}

void TransportViewController::textFieldDidBeginEditing(UITextField& field) {
  if (&field == BusWhatSearch.get()) {
    // The keyboard type is set again at each start of editing, matching the kind chosen in the
    // switch.
    field.setKeyboardType(BusSPSSegmentControl->selectedSegmentIndex() == 1 ? UIKeyboardTypeNumbersAndPunctuation
                                                                             : UIKeyboardTypeDefault);
    if (gMapViewer) gMapViewer->HideMapInfo();
    // Editing that starts on a non-empty field hides the bookmark button, as the text-change
    // observer does.
    if (!field.text().empty()) BookMarkButton2->setHidden(true);
  } else if (const int f = pointField(field); f >= 0 && gTransportController) {
    // Records which point is being typed; BusDoneButtonClick and textFieldDidEndEditing act on it.
    gTransportController->ChosenPointField = f;
  }
  // The start of editing in any field turns the bottom button into the cancel title.
  BusDoneButton->setTitle(kCancelTitle);
}

void TransportViewController::textFieldDidEndEditing(UITextField& field) {
  if (&field == BusWhatSearch.get()) {
    BookMarkButton2->setHidden(false);
    return;
  }
  const int f = pointField(field);
  // Typed text becomes a point only while a choice is open and the field is not empty.
  if (f < 0 || !gTransportController || !gTransportController->ChosenPointField || field.text().empty()) return;
  gTransportController->EnterPoint(f, field.text());
}

bool TransportViewController::textFieldShouldClear(UITextField& field) {
  // Clearing a point field also drops the controller's point for that field.
  if (const int f = pointField(field); f >= 0 && gTransportController)
    (f == 0 ? gTransportController->FirstPointItem : gTransportController->SecondPointItem).reset();
  return true;
}

bool TransportViewController::textFieldShouldReturn(UITextField& field) {
  if (&field == BusWhatSearch.get()) {
    // Return in the search field runs the search. In a point field it ends editing, which enters
    // the point through textFieldDidEndEditing, and the button goes back to the map title.
    BusWhatSearchClick(nullptr);
    return true;
  }
  if (pointField(field) >= 0) {
    field.resignFirstResponder();
    BusDoneButton->setTitle(kMapTitle);
  }
  return true;
}

// ---- the result list and the candidate points ---------------------------------------------------

int TransportViewController::numberOfSectionsInTableView(UITableView& table) {
  // The candidate list always has one section; a table other than the two has none.
  if (&table == CheckPointTable.get()) return 1;
  if (&table != BusSearchResultTable.get()) return 0;
  // Sections are fetched once per reload and kept in shown_. The row, header and cell calls read
  // shown_, so they agree with each other even if the controller's list changes before the next
  // reload.
  shown_ = gTransportController ? gTransportController->ResultSections() : std::vector<TransportController::Section>{};
  return static_cast<int>(shown_.size());
}

int TransportViewController::numberOfRowsInSection(UITableView& table, int section) {
  if (&table == CheckPointTable.get())
    return gTransportController ? static_cast<int>(gTransportController->CheckPointArray.size()) : 0;
  if (&table != BusSearchResultTable.get() || section < 0 || section >= static_cast<int>(shown_.size())) return 0;
  return static_cast<int>(shown_[static_cast<size_t>(section)].rows.size());
}

std::string TransportViewController::titleForHeaderInSection(UITableView& table, int section) {
  if (&table != BusSearchResultTable.get() || section < 0 || section >= static_cast<int>(shown_.size())) return {};
  return shown_[static_cast<size_t>(section)].title;
}

float TransportViewController::heightForRowAtIndexPath(UITableView& table, NSIndexPath) {
  // Candidate rows are 44 high and result rows are 30 high.
  return &table == CheckPointTable.get() ? 44 : 30;
}

UITableViewCellPtr TransportViewController::cellForRowAtIndexPath(UITableView& table, NSIndexPath path) {
  if (&table == CheckPointTable.get()) {
    auto cell = table.dequeueReusableCellWithIdentifier(kPointCell);
    if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, kPointCell);
    std::string text;
    if (gTransportController && path.row >= 0 && path.row < static_cast<int>(gTransportController->CheckPointArray.size()))
      text = TransportController::PointText(gTransportController->CheckPointArray[static_cast<size_t>(path.row)]);
    cell->textLabel()->setText(text);
    // The font is fitted to each point's text every time the cell is filled, because a reused cell
    // may hold longer or shorter text.
    cell->textLabel()->setFont(FontFitting::Fit(text, true, 300, 44, 1));
    return cell;
  }
  auto cell = table.dequeueReusableCellWithIdentifier(kResultCell);
  if (!cell) {
    cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, kResultCell);
    cell->setSelectionStyle(UITableViewCellSelectionStyleBlue);
    UILabel* label = cell->textLabel();
    label->setFont(UIFont::boldSystemFontOfSize(14));
    // Fits the width, but never below its own size.
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumFontSize(14);
  }
  // An index outside shown_ gives an empty white cell with no accessory rather than a failure.
  const TransportController::Row* row = nullptr;
  if (path.section >= 0 && path.section < static_cast<int>(shown_.size())) {
    const auto& rows = shown_[static_cast<size_t>(path.section)].rows;
    if (path.row >= 0 && path.row < static_cast<int>(rows.size())) row = &rows[static_cast<size_t>(path.row)];
  }
  // The row's colour is the cell's own: a painted content view would hide the blue of a chosen row
  // and leave its text (white when chosen) on white.
  cell->setBackgroundColor(row && row->grey ? UIColor(0.88, 0.89, 0.91) : UIColor::whiteColor());
  cell->contentView()->setBackgroundColor(UIColor::clearColor());
  cell->textLabel()->setBackgroundColor(UIColor::clearColor());
  cell->textLabel()->setText(row ? row->text : std::string());
  // Link rows get blue text, and only detail rows get the disclosure button.
  cell->textLabel()->setTextColor(row && row->link ? UIColor(0.1, 0.35, 0.8) : UIColor::blackColor());
  cell->setAccessoryType(row && row->detail ? UITableViewCellAccessoryDetailDisclosureButton : UITableViewCellAccessoryNone);
  return cell;
}

const TransportController::Row* TransportViewController::currentRow(NSIndexPath path) const {
  if (!gTransportController || path.section < 0 || path.section >= static_cast<int>(shown_.size())) return nullptr;
  const auto& rows = shown_[static_cast<size_t>(path.section)].rows;
  if (path.row < 0 || path.row >= static_cast<int>(rows.size())) return nullptr;
  const TransportController::Row& drawn = rows[static_cast<size_t>(path.row)];
  // A timer or a reply may have changed the list after it was drawn: the tap then means nothing.
  const auto now = gTransportController->ResultSections();
  if (path.section >= static_cast<int>(now.size())) return nullptr;
  const auto& nowRows = now[static_cast<size_t>(path.section)].rows;
  // A different section count, or a row index past the new end, also cancels the tap.
  if (now.size() != shown_.size() || path.row >= static_cast<int>(nowRows.size())) return nullptr;
  const TransportController::Row& current = nowRows[static_cast<size_t>(path.row)];
  // Rows are matched by text and item, so a row whose text a timer changed no longer matches and
  // the tap is dropped.
  if (current.text != drawn.text || current.item != drawn.item) return nullptr;
  // The pointer points into shown_ and stays valid only until the next
  // numberOfSectionsInTableView.
  return &drawn;
}

void TransportViewController::didSelectRowAtIndexPath(UITableView& table, NSIndexPath path) {
  if (&table == CheckPointTable.get()) {
    // After a candidate is chosen, the scroll-to-top tap goes back to the result list, as
    // showPointCandidates(false) would do.
    if (gTransportController) gTransportController->ChoosePoint(path.row);
    CheckPointTable->setScrollsToTop(false);
    BusSearchResultTable->setScrollsToTop(true);
    return;
  }
  // A non-null currentRow implies gTransportController is set, so it is used here without a check.
  if (&table == BusSearchResultTable.get() && currentRow(path))
    gTransportController->SelectResultRow(path.section, path.row);
}

void TransportViewController::accessoryButtonTappedForRowWithIndexPath(UITableView& table, NSIndexPath path) {
  if (&table != BusSearchResultTable.get() || !currentRow(path)) return;
  BusWhatSearch->resignFirstResponder();
  gTransportController->ResultRowDetail(path.section, path.row);
}
