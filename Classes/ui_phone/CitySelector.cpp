/*
 * Shows Application's CityArray as a table and passes taps to the global city controller, which
 * holds this screen as its Screen from viewDidLoad until destruction. Show reloads the table,
 * turns on the network indicator and starts a one-shot timer that asks the controller to load the
 * list after kLoadListDelay. Hide cancels that timer if it is still pending. A tapped download
 * records its city in requested_, and reloadCityTable, called back by the controller, makes that
 * city current once nothing is downloading.
 */
#include "ui_phone/CitySelector.h"

#include "application/Application.h"
#include "application/Globals.h"
#include "platform/base/Files.h"
#include "platform/net/URLConnection.h"
#include "ui_phone/CityTableCell.h"
#include "ui_phone/layouts/CitySelectorLayout.h"
#include "ui_phone/velkorViewController.h"

using namespace platform;

CitySelector::CitySelector() = default;

// The timer's callback captures this, so it is stopped first. The controller's Screen is cleared
// only while it still points here, so another screen's registration stays.
CitySelector::~CitySelector() {
  if (loadListTimer_) loadListTimer_->invalidate();
  if (gCityController && gCityController->Screen == this) gCityController->Screen = nullptr;
  if (CityTable) {
    CityTable->setDataSource(nullptr);
    CityTable->setDelegate(nullptr);
  }
}

void CitySelector::loadView() { setView(CitySelectorLayout::Build(*this)); }

void CitySelector::viewDidLoad() {
  CityTable->setScrollsToTop(false);
  if (gCityController) gCityController->Screen = this;
}

void CitySelector::Show() {
  BaseViewController::Show();
  CityTable->setScrollsToTop(true);
  setNetworkActivityIndicatorVisible(true);
  // With no cities yet, or no application, rows cannot be tapped.
  CityTable->setUserInteractionEnabled(gApp && !gApp->CityArray.empty());
  CityTable->reloadData();
  // A second Show before the timer fires replaces the timer, so LoadList runs once for each
  // showing. The callback clears the reference first, so a later Hide finds nothing pending and
  // leaves the indicator alone.
  if (loadListTimer_) loadListTimer_->invalidate();
  loadListTimer_ = RunLoop::main().scheduleTimer(kLoadListDelay, false, [this] {
    loadListTimer_.reset();
    if (gCityController) gCityController->LoadList();
  });
}

void CitySelector::Hide() {
  BaseViewController::Hide();
  CityTable->setScrollsToTop(false);
  // Left before the list was asked for: it is not asked for any more, and the indicator this screen
  // turned on goes off again.
  if (loadListTimer_) {
    loadListTimer_->invalidate();
    loadListTimer_.reset();
    setNetworkActivityIndicatorVisible(false);
  }
}

void CitySelector::OnBackMenu(UIControl*) {
  if (gMainVC) gMainVC->ShowPrevView(false);
}

void CitySelector::reloadCityTable() {
  // A download this screen asked for with no city chosen yet: the installed city becomes current.
  if (requested_ && gApp && !gCityController->DownloadingCity) {
    // requested_ is cleared whether or not the city is applied, so it is handled once. A city
    // without a version is not made current.
    CityPtr city = requested_;
    requested_.reset();
    if (!gApp->ChosenCity() && city->version) {
      gApp->DefaultZoom = -1;
      gApp->DefaultPositionX = gApp->DefaultPositionY = -1.0f;
      gApp->SetCity(city);
      // The config is saved and Back is shown only if SetCity really made this city current.
      if (gApp->CurrentCity == city) {
        gApp->SaveConfig();
        setBackButtonHidden(false);
      }
    }
  }
  CityTable->reloadData();
}

void CitySelector::setCityTableUserInteractionEnabled(bool enabled) { CityTable->setUserInteractionEnabled(enabled); }

int CitySelector::selectedCityRow() const {
  auto p = CityTable->indexPathForSelectedRow();
  // -1 when no row is selected.
  return p ? p->row : -1;
}

void CitySelector::setBackButtonHidden(bool hidden) { BackButton->setHidden(hidden); }

void CitySelector::leaveCitySelector() {
  if (gMainVC) gMainVC->ShowPrevView(false);
}

int CitySelector::numberOfRowsInSection(UITableView&, int) {
  return gApp ? static_cast<int>(gApp->CityArray.size()) : 0;
}

UITableViewCellPtr CitySelector::cellForRowAtIndexPath(UITableView& table, NSIndexPath path) {
  auto cell = std::dynamic_pointer_cast<CityTableCell>(table.dequeueReusableCellWithIdentifier(CityTableCell::kReuseIdentifier));
  // A new cell gets its download hook once, when it is created, so recycled cells keep it.
  if (!cell) {
    cell = std::make_shared<CityTableCell>(CityTableCell::PhoneGeometry());
    cell->OnDownload = [this](CityTableCell& c) { downloadTapped(c); };
  }
  // Without the application, or with a row out of range, the cell goes back as it was dequeued.
  if (!gApp || path.row < 0 || static_cast<size_t>(path.row) >= gApp->CityArray.size()) return cell;
  const CityPtr& city = gApp->CityArray[static_cast<size_t>(path.row)];
  std::string file = CityDatabaseFileName(*city);
  // Installed means the city has a database file name and that file is in the documents directory.
  bool installed = !file.empty() && fileExists(joinPath(documentsPath(), file));
  bool current = city && gApp->ChosenCity() == city;
  cell->Configure(*city, installed, current);
  if (current && gCityController) gCityController->PrevSelectedCell = cell;
  return cell;
}

std::string CitySelector::titleForFooterInSection(UITableView&, int) {
  return gCityController ? gCityController->EmptyListHint() : std::string();
}

void CitySelector::didTapOutsideRows(UITableView&) {
  if (gCityController) gCityController->RetryEmptyList();
}

// The row is deselected at once, so no highlight stays. The controller gets the cell as a shared
// pointer, together with its row.
void CitySelector::didSelectRowAtIndexPath(UITableView& table, NSIndexPath path) {
  auto* cell = dynamic_cast<CityTableCell*>(table.cellForRowAtIndexPath(path));
  table.deselectRowAtIndexPath(path, false);
  if (!cell || !gCityController) return;
  gCityController->didSelectCityCell(std::static_pointer_cast<CityTableCell>(cell->shared_from_this()), path.row);
}

void CitySelector::downloadTapped(CityTableCell& cell) {
  if (!gCityController || !gApp) return;
  auto path = CityTable->indexPathForCell(&cell);
  if (!path) return;
  // A city is recorded only while no download runs. If DownloadCity did not start downloading that
  // same city, the record is dropped, so reloadCityTable never picks a city whose download never
  // began.
  if (!gCityController->DownloadingCity && static_cast<size_t>(path->row) < gApp->CityArray.size())
    requested_ = gApp->CityArray[static_cast<size_t>(path->row)];
  gCityController->DownloadCity(path->row);
  if (gCityController->DownloadingCity != requested_) requested_.reset();
}
