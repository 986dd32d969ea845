#pragma once
// The phone's map screen: the one map view under a top bar with the back button and the address
// search, a sliding table of address results, the transport, GPS and camera buttons, and the bubble
// that names the selected object and offers its details and the two ends of a route. The transport
// panels live inside this screen. The map controller decides what is shown; this screen shows it and
// passes the person's actions on.

#include <memory>
#include <string>

#include "core/SearchItem.h"
#include "map/MapScreenCalls.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UITableView.h"
#include "ui_phone/BaseViewController.h"

class MapHostView;

class MapViewer : public BaseViewController,
                  public MapScreenCalls,
                  public platform::UISearchBarDelegate,
                  public platform::UITableViewDataSource,
                  public platform::UITableViewDelegate {
 public:
  MapViewer();
  ~MapViewer() override;
  void loadView() override;
  void viewDidLoad() override;

  // ---- outlets ----
  // "  Меню", or "  Отмена" while the address results are open.
  std::shared_ptr<platform::UIButton> BackToMenuButton;
  std::shared_ptr<platform::UIButton> BusButton;
  std::shared_ptr<platform::UIButton> GpsButton;
  // Selected while traffic cameras are drawn.
  std::shared_ptr<platform::UIButton> CameraButton;
  // The bubble: its background picture, its text, its detail button and the two route ends.
  std::shared_ptr<platform::UIView> MapInfoView;
  std::shared_ptr<platform::UIImageView> BackImageInfo;
  std::shared_ptr<platform::UILabel> MapInfoLabel;
  std::shared_ptr<platform::UIButton> MapInfoButton;
  std::shared_ptr<platform::UIButton> FromButton;
  std::shared_ptr<platform::UIButton> ToButton;
  std::shared_ptr<platform::UILabel> Label1Info;
  std::shared_ptr<platform::UILabel> Label2Info;
  std::shared_ptr<platform::UISearchBar> AdressSearch;
  std::shared_ptr<platform::UITableView> AdressResult;
  // Where the map is drawn.
  std::shared_ptr<MapHostView> MapView;

  // Set while another screen (the camera picture) is shown over the map, so that leaving the map
  // keeps its state; cleared on the way back.
  bool DontProcessHideFunction = false;

  static constexpr const char* kMenuTitle = "  Меню";
  static constexpr const char* kCancelTitle = "  Отмена";
  static constexpr platform::CGRect kMapFrame = {{0, 44}, {320, 374}};
  static constexpr float kBubbleX = 3, kBubbleHiddenX = 320;
  static constexpr float kBubbleTallHeight = 126, kBubbleShortHeight = 97;
  static constexpr double kBubbleSeconds = 0.2, kTableSeconds = 0.4;
  static constexpr platform::CGRect kResultShown = {{0, 44}, {320, 416}};
  static constexpr platform::CGRect kResultHidden = {{0, -372}, {320, 416}};

  void Show() override;
  void Hide() override;

  // ---- called by the map and camera controllers ----
  void ShowMapScreen() override;
  // Lays the bubble out for the item's type: the detail button's title, the route ends, the height.
  void PresentAddress(const SearchItemPtr& item) override;
  // The bubble's text in a font that fits, sliding in.
  void ShowMapInfo(const std::string& text) override;
  void HideMapInfo() override;
  void ShowAdressTable();
  void HideAdressTable();
  void ReloadAddressResults() override;
  void ShowAddressTable() override { ShowAdressTable(); }
  void HideAddressTable() override { HideAdressTable(); }
  void SetBackTitle(const std::string& title) override;
  void ResignAddressSearch() override;
  void SetGpsButtonImage(const std::string& image) override;
  // The camera screen over the map, which keeps its state meanwhile.
  void ShowCameraScreen(const std::string& name, platform::Point iconCentre) override;
  void StopCameraLoading() override;
  void ShowCameraImage(const platform::Image& image) override;

  // ---- actions ----
  void OnBackMenu(platform::UIControl* sender = nullptr);
  // Opens the transport panel.
  void BusButtonClick(platform::UIControl* sender = nullptr);
  void GpsStart(platform::UIControl* sender = nullptr);
  void CameraClick(platform::UIControl* sender = nullptr);
  void CloseMapInfo(platform::UIControl* sender = nullptr);
  void FocusAddressClick(platform::UIControl* sender = nullptr);
  // What the bubble's detail button opens, by the shown object's type.
  void ShowDetail(platform::UIControl* sender = nullptr);
  // The shown object becomes the start (FromButton) or the end (ToButton) of a route.
  void FromToButtonClick(platform::UIControl* sender);

  // ---- address search bar ----
  void searchBarTextDidBeginEditing(platform::UISearchBar& bar) override;
  void searchBarSearchButtonClicked(platform::UISearchBar& bar) override;
  void searchBarBookmarkButtonClicked(platform::UISearchBar& bar) override;

  // ---- address results ----
  int numberOfRowsInSection(platform::UITableView& table, int section) override;
  platform::UITableViewCellPtr cellForRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath path) override;
  float heightForRowAtIndexPath(platform::UITableView&, platform::NSIndexPath) override { return 44; }
  void didSelectRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath path) override;

  // An address text searches from this many characters (letters, not bytes).
  static constexpr size_t kMinimumAddressLength = 3;
  static constexpr float kResultLineWidth = 300;
};
