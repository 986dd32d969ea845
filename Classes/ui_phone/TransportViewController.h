#pragma once
// The phone's transport panels inside the map screen: the search for stops and routes, and the
// route planner between two points. Not a screen of its own: the map screen takes in its view (the
// top panels and the result list), its bottom bar and its list of candidate points, and this
// controller moves them through four window states (0 closed, 1 entry, 2 results, 3 details on the
// map). The transport controller runs the searches and says what to show.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITextField.h"
#include "transport/TransportController.h"
#include "transport/TransportScreen.h"
#include "ui_phone/BaseViewController.h"

class SegmentedControl;

class TransportViewController : public BaseViewController,
                                public TransportScreen,
                                public platform::UITextFieldDelegate,
                                public platform::UITableViewDataSource,
                                public platform::UITableViewDelegate {
 public:
  TransportViewController();
  ~TransportViewController() override;
  void loadView() override;
  void viewDidLoad() override;

  // ---- outlets ----
  // The bottom bar; its left button says what it does: "  Карта", "  Отмена" or "  Назад".
  std::shared_ptr<platform::UIView> DownBusView;
  std::shared_ptr<platform::UIButton> BusDoneButton;
  // Stop and route search.
  std::shared_ptr<platform::UIView> SPSView;
  std::shared_ptr<platform::UITextField> BusWhatSearch;
  std::shared_ptr<SegmentedControl> BusSPSSegmentControl;
  std::shared_ptr<platform::UIButton> BookMarkButton2;
  // Names the other mode: "Транспорт" or "Поиск пути".
  std::shared_ptr<platform::UIButton> BusRFRButton;
  // Route planning: 0 public transport, 1 car.
  std::shared_ptr<platform::UIView> RouteView;
  std::shared_ptr<SegmentedControl> PathFindingType;
  std::shared_ptr<platform::UINavigationBar> UpBar;
  std::shared_ptr<platform::UINavigationItem> BarName;
  std::shared_ptr<platform::UITextField> FirstPoint;
  std::shared_ptr<platform::UITextField> SecondPoint;
  std::shared_ptr<platform::UIButton> ChangePointsButton;
  std::shared_ptr<platform::UIButton> FindButton;
  std::shared_ptr<platform::UILabel> PleaseWaitLabel;
  std::shared_ptr<platform::UIActivityIndicatorView> Indicator;
  std::shared_ptr<platform::UITableView> BusSearchResultTable;
  // The choice among several points that match a typed text.
  std::shared_ptr<platform::UIView> CheckPointView;
  std::shared_ptr<platform::UITableView> CheckPointTable;

  // Which of the window states is up (0 closed, 1 entry, 2 results, 3 details on the map).
  int CurrentWindowState = 0;
  // The result list shows the planner's result rather than stops or routes.
  bool IsPathFindingEnabled = false;

  static constexpr const char* kMapTitle = "  Карта";
  static constexpr const char* kCancelTitle = "  Отмена";
  static constexpr const char* kBackTitle = "  Назад";
  static constexpr const char* kTransportTitle = "Транспорт";
  static constexpr const char* kPlannerTitle = "Поиск пути";
  static constexpr double kStateSeconds = 0.3, kPointListSeconds = 0.4;
  static constexpr platform::CGRect kPointListShown = {{0, 0}, {320, 460}};
  static constexpr platform::CGRect kPointListHidden = {{0, -460}, {320, 460}};

  // One animation of the panels into a window state.
  void SetWindowState(int state);
  void Show() override;
  void Hide() override;

  // ---- actions ----
  void BusDoneButtonClick(platform::UIControl* sender = nullptr);
  void BusWhatSearchClick(platform::UIControl* sender = nullptr);
  void ChangeSPS(platform::UIControl* sender = nullptr);
  void ChangeRFR(platform::UIControl* sender = nullptr);
  void ChangeTransportType(platform::UIControl* sender = nullptr);
  void ChangePoints(platform::UIControl* sender = nullptr);
  void OpenBookMark(platform::UIControl* sender = nullptr);
  void FindPath(platform::UIControl* sender = nullptr);
  void CheckPointCancel(platform::UIControl* sender = nullptr);

  // ---- what the transport controller asks of this screen ----
  void showTransportPanel() override;
  void setSearchKind(int kind) override;
  void setSearchText(const std::string& text) override;
  void resignSearchKeyboard() override;
  void setWindowState(int state) override { SetWindowState(state); }
  void setDoneButtonTitle(const std::string& title) override;
  void showMode(int type) override;
  void setPlannerControlsWaiting(bool waiting, const std::string& message) override;
  void LoadPathfinding() override;
  void reloadResultTable() override;
  void setPointText(int field, const std::string& text) override;
  void showPointCandidates(bool shown) override;
  bool tappedStopSelectsOnMap() const override { return CurrentWindowState == 0; }

  // ---- text fields ----
  bool textFieldShouldBeginEditing(platform::UITextField& field) override;
  void textFieldDidBeginEditing(platform::UITextField& field) override;
  void textFieldDidEndEditing(platform::UITextField& field) override;
  bool textFieldShouldClear(platform::UITextField& field) override;
  bool textFieldShouldReturn(platform::UITextField& field) override;

  // ---- the result list and the candidate points ----
  int numberOfSectionsInTableView(platform::UITableView& table) override;
  int numberOfRowsInSection(platform::UITableView& table, int section) override;
  platform::UITableViewCellPtr cellForRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath path) override;
  std::string titleForHeaderInSection(platform::UITableView& table, int section) override;
  float heightForRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath path) override;
  void didSelectRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath path) override;
  void accessoryButtonTappedForRowWithIndexPath(platform::UITableView& table, platform::NSIndexPath path) override;

  // The rows the result list shows now (as of its last reload).
  const std::vector<TransportController::Section>& shownSections() const { return shown_; }

 private:
  // The five planner controls, enabled at alpha 1 or disabled at 0.2, in one animation.
  void setPlannerControlsEnabled(bool enabled, double seconds);
  // 0 for FirstPoint, 1 for SecondPoint, -1 for any other field.
  int pointField(const platform::UITextField& field) const;
  // The row as it was drawn, when the list has not changed under it since; null otherwise.
  const TransportController::Row* currentRow(platform::NSIndexPath path) const;

  std::vector<TransportController::Section> shown_;
};
