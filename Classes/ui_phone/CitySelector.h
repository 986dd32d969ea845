#pragma once
// The phone's city selector: every known city with its download or update button or its installed
// version, the current one checked. The catalogue (CityController) fetches the list, downloads and
// selects; this screen shows Application's CityArray and forwards the taps.

#include <memory>

#include "core/CityController.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UITableView.h"
#include "ui_phone/BaseViewController.h"

class CityTableCell;

class CitySelector : public BaseViewController,
                     public CityListScreen,
                     public platform::UITableViewDataSource,
                     public platform::UITableViewDelegate {
 public:
  CitySelector();
  ~CitySelector() override;
  void loadView() override;
  void viewDidLoad() override;

  std::shared_ptr<platform::UITableView> CityTable;
  std::shared_ptr<platform::UIButton> BackButton;

  // The list is fetched this long after the screen came up, so that it is drawn first.
  static constexpr double kLoadListDelay = 0.5;

  void Show() override;
  void Hide() override;
  void OnBackMenu(platform::UIControl* sender = nullptr);

  // ---- CityListScreen ----
  void reloadCityTable() override;
  void setCityTableUserInteractionEnabled(bool enabled) override;
  int selectedCityRow() const override;
  void setBackButtonHidden(bool hidden) override;
  void leaveCitySelector() override;

  // ---- the table ----
  int numberOfRowsInSection(platform::UITableView& table, int section) override;
  platform::UITableViewCellPtr cellForRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath path) override;
  std::string titleForFooterInSection(platform::UITableView& table, int section) override;
  bool canEditRowAtIndexPath(platform::UITableView&, platform::NSIndexPath) override { return false; }
  void didSelectRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath path) override;
  void didTapOutsideRows(platform::UITableView& table) override;

 private:
  void downloadTapped(CityTableCell& cell);
  platform::TimerRef loadListTimer_;
  // The city whose download this screen asked for; with no city chosen yet, it becomes the current
  // one once installed.
  CityPtr requested_;
};
