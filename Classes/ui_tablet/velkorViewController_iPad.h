#pragma once
// The tablet's one screen: the shared map on the right, a 320-point panel on the left with a top bar
// and its mode switch (0 firm search, 1 stops and routes, 2 route planning; 3 is the options panel
// over everything), firm cards, bookmarks, check points and camera pictures in popovers, and the
// rubric tree in a form sheet. The controllers own every list these views show; this screen is their
// city list, search, bookmarks, transport and map screen while it exists.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "application/AppScreen.h"
#include "core/CityController.h"
#include "map/MapScreenCalls.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIPopoverController.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIViewController.h"
#include "search/BookmarksScreen.h"
#include "search/SearchScreen.h"
#include "transport/TransportScreen.h"
#include "ui_phone/ImageViewer.h"
#include "ui_phone/MapHostView.h"
#include "ui_shared/SegmentedControl.h"
#include "ui_tablet/ModalController.h"

class velkorViewController_iPad : public platform::UIViewController,
                                  public CityListScreen,
                                  public SearchScreen,
                                  public BookmarksScreen,
                                  public TransportScreen,
                                  public MapScreenCalls,
                                  public AppScreen,
                                  public platform::UITableViewDataSource,
                                  public platform::UITableViewDelegate,
                                  public platform::UISearchBarDelegate,
                                  public platform::UITextFieldDelegate,
                                  public platform::UIPopoverControllerDelegate,
                                  public platform::UITextViewDelegate,
                                  public platform::UIImagePickerControllerDelegate {
 public:
  velkorViewController_iPad();
  ~velkorViewController_iPad() override;

  // The whole screen, 1024 x 748, built by the layout.
  void loadView() override;
  // Called straight, it loads the view first (which comes back here once).
  void viewDidLoad() override;
  bool shouldAutorotateToInterfaceOrientation(platform::UIInterfaceOrientation o) override {
    return o == platform::UIInterfaceOrientationLandscapeLeft || o == platform::UIInterfaceOrientationLandscapeRight;
  }
  void didReceiveMemoryWarning() override {}

  // ---- options panel ----
  std::shared_ptr<platform::UIView> OptionsView;
  std::shared_ptr<platform::UITableView> OptionsTable, CityTable, LoginTable;
  std::shared_ptr<platform::UIButton> TopCloseButton;
  // ---- top bar ----
  std::shared_ptr<platform::UINavigationBar> TopBar;
  std::shared_ptr<SegmentedControl> ChangeSearchControl;
  std::shared_ptr<platform::UIButton> GpsButton, CameraButton, OptionsButton;
  std::shared_ptr<platform::UILabel> PleaseWaitLabel;
  std::shared_ptr<platform::UIActivityIndicatorView> PathfindingIndicator;
  // ---- firm search (mode 0) and the rubric sheet ----
  std::shared_ptr<platform::UISearchBar> WhatSearch, WhereSearch, RubricSearch;
  std::shared_ptr<platform::UIButton> RubricButton;
  std::shared_ptr<platform::UITableView> SearchTable, RubricTable;
  std::shared_ptr<platform::UIView> NextPageView, RubricatorView;
  std::shared_ptr<platform::UIActivityIndicatorView> NextPageIndicator, RubIndicator;
  // ---- stops and routes (mode 1) ----
  std::shared_ptr<SegmentedControl> BusSPSSegmentControl;
  std::shared_ptr<platform::UISearchBar> BusWhatSearch;
  std::shared_ptr<platform::UITableView> BusSearchResultTable;  // modes 1 and 2
  // ---- route planning (mode 2) ----
  std::shared_ptr<SegmentedControl> PathFindingType;
  std::shared_ptr<platform::UISearchBar> FirstPoint, SecondPoint;
  std::shared_ptr<platform::UIButton> FindButton, ChangePointsButton;
  std::shared_ptr<platform::UIView> CheckPointView;
  std::shared_ptr<platform::UITableView> CheckPointTable;
  // ---- the map bubble ----
  std::shared_ptr<platform::UIView> MapInfoView;
  std::shared_ptr<platform::UILabel> MapInfoLabel, Label1Info, Label2Info;
  std::shared_ptr<platform::UIButton> MapInfoButton, FromButton, ToButton;
  std::shared_ptr<platform::UIImageView> BackImageInfo;
  // ---- the firm card ----
  std::shared_ptr<platform::UIView> FirmInfoView, FirmInfoMainView, FirmInfoTopView;
  std::shared_ptr<platform::UITableView> InformationTable;
  std::shared_ptr<platform::UILabel> NameLabel, SubNameLabel;
  // ---- bookmarks ----
  std::shared_ptr<platform::UIView> BookmarksView, BookmarksNameEditView;
  std::shared_ptr<platform::UITableView> BookmarksTable;
  std::shared_ptr<platform::UILabel> BookmarkTitle, BookmarkHelp;
  std::shared_ptr<platform::UITextField> BookmarksNameField;
  std::shared_ptr<platform::UIButton> BookmarkChangeButton;
  std::shared_ptr<platform::UISegmentedControl> BookmarksPageControl;
  platform::CGRect BookmarksPopoverRect{};
  // ---- cameras ----
  std::shared_ptr<platform::UIView> CameraView;
  std::shared_ptr<platform::UIImageView> CameraImage;
  std::shared_ptr<platform::UIActivityIndicatorView> CameraLoading;
  std::shared_ptr<platform::UILabel> CameraName;
  // ---- reviews ----
  std::shared_ptr<platform::UITableView> ResponsesTable;
  std::shared_ptr<platform::UIButton> ResponceCancelButton, ResponceAddButton;
  std::shared_ptr<platform::UITextView> ResponceTextView;
  std::shared_ptr<platform::UIView> ResponsesEnterView, ResponsesHeaderView;
  std::shared_ptr<platform::UIButton> StarButton1, StarButton2, StarButton3, StarButton4, StarButton5;
  int StarRating = 0;
  // The firm whose reviews were opened last: the text view's review is for it.
  int ResponceFirm = 0;
  // ---- photos ----
  std::shared_ptr<platform::UIView> PhotosView, SelectionView;
  std::unique_ptr<ImageViewer> PhotoViewer;
  std::unique_ptr<platform::UIPopoverController> popoverPhotoAdd;
  std::unique_ptr<platform::UIImagePickerController> ImagePicker;
  std::shared_ptr<platform::UITableView> PhotosTable;
  std::shared_ptr<platform::UIButton> PhotoCreateSnapshotButton, PhotoAddFromAlbumButton, PhotoCancelButton,
      AddPhotoButton;
  // ---- the map and the sliding panel ----
  // The map view draws into this place.
  std::shared_ptr<MapHostView> MapView;
  std::shared_ptr<platform::UIView> LeftPanel;
  std::shared_ptr<platform::UIButton> HideButton;

  // ---- content controllers and popovers, made when the view loads ----
  std::unique_ptr<ModalController> FirmInfoController, BookmarksController, RubricatorController,
      CheckPointsController, CameraViewController, ResponsesAddController, PhotosController;
  std::unique_ptr<platform::UIPopoverController> FirmInfoPopover, BookmarksPopover, CheckPointsPopover,
      CameraPopover;

  // ---- state ----
  bool ShowOrHide = false;  // the left panel is hidden
  // The options row last tapped (row index; the cell itself is reused).
  int LastSelectedOptionsRow = -1;
  // The result row the card popover points at.
  std::optional<platform::NSIndexPath> LastSelectedResultRow;
  bool LastSearchByAdress = false;
  // The mode the top bar shows (0..3).
  int CurrentMode = -1;

  static constexpr float kWidth = 1024, kHeight = 748, kPanelWidth = 320, kBarHeight = 44;
  static constexpr platform::CGRect kMapFrame = {{320, 44}, {704, 704}};
  static constexpr float kBubbleHiddenX = 1024, kBubbleY = 54;
  static constexpr float kNameEditHiddenX = 360;
  static constexpr float kCardHeight = 420, kCardFromBookmarkHeight = 464;
  static constexpr const char* kRegistrationHint =
      "Вы сможете оставлять отзывы, добавлять фотографии прямо из данного приложения. Для регистрации "
      "пользователя перейдите на сайт ";

  // ---- modes and the panel ----
  void UpdateTopBar(int mode);
  void ChangeSearchType(platform::UIControl* sender = nullptr);
  void HidePanel(platform::UIControl* sender = nullptr);
  void ShowOptions();
  void HideOptions();
  void OptionsButtonClick(platform::UIControl* sender = nullptr) { (void)sender, ShowOptions(); }
  void CloseButtonClick(platform::UIControl* sender = nullptr) { (void)sender, HideOptions(); }
  // Runs something the person asked of the city once the chosen city is open: a city pending since
  // another process held its file is opened first (Application::WithCity).
  void withCity(std::function<void()> use);
  void GpsButtonClick(platform::UIControl* sender = nullptr);
  void CameraButtonClick(platform::UIControl* sender = nullptr);
  // What a tap on a row of the options table does (also run by ShowOptions for row 0).
  void OptionsRowTapped(int row);

  // ---- search and the card ----
  void RubricButtonClick(platform::UIControl* sender = nullptr);
  void HideRubrics(platform::UIControl* sender = nullptr);
  void NextSearchPage(platform::UIControl* sender = nullptr);
  void AddToFavorties(platform::UIControl* sender = nullptr);
  void FirmInfoBackClick(platform::UIControl* sender = nullptr);
  void ShowFirmInfo();
  // ---- reviews (velkorViewController_iPadReviews.cpp) ----
  void SearchViewShowResponcesClick(platform::UIControl* sender = nullptr);
  void HideResponcesAdd(platform::UIControl* sender = nullptr);
  void WriteResponse(platform::UIControl* sender = nullptr);
  void StarPressed(platform::UIControl* sender);
  // Stars 1 to `lit` in the colour of that rating, the others grey. They rate the review being
  // written: with none lit (over the list) they take no tap.
  void showStars(int lit);
  // A review is being written: the list has faded out.
  bool inReviewEntry() const { return ResponsesTable->alpha() != 1; }
  static constexpr size_t kMinimumReviewLength = 70;
  static constexpr size_t kMaximumReviewLength = 3990;
  void reloadResponsesTable() override { ResponsesTable->reloadData(); }
  void reviewReturned(const std::string& text, int rating, int64_t firm) override;
  void textViewDidBeginEditing(platform::UITextView& view) override;
  void textViewDidEndEditing(platform::UITextView& view) override;
  bool textViewShouldChangeTextInRange(platform::UITextView& view, platform::NSRange range, const std::string& text) override;
  // ---- photos (velkorViewController_iPadPhotos.cpp) ----
  void SearchViewShowPhotosClick(platform::UIControl* sender = nullptr);
  void HidePhotos(platform::UIControl* sender = nullptr);
  void selectImage(platform::UIControl* sender);
  void WritePhoto(platform::UIControl* sender = nullptr);
  void SelectButtonClick(platform::UIControl* sender);
  void reloadPhotosTable() override;
  void imagePickerControllerDidFinishPickingImage(platform::UIImagePickerController& picker,
                                                  const platform::UIImagePtr& image) override;
  void imagePickerControllerDidFailToReadFile(platform::UIImagePickerController& picker, const std::string& name) override;
  static constexpr float kPhotoRowHeight = 221;
  // ---- the map bubble ----
  void ShowDetail(platform::UIControl* sender = nullptr);
  void FromToButtonClick(platform::UIControl* sender);
  void FocusAddressClick(platform::UIControl* sender = nullptr);
  void CloseMapInfo(platform::UIControl* sender = nullptr);
  // ---- bookmarks ----
  void ShowBookmarks(platform::UIView* sender);
  void ShowBookmarksPopover(platform::CGRect rect);
  void BookmarksChange(platform::UIControl* sender = nullptr);
  void showBookmarksPage(int page);
  void showBookmarksEditing(bool on);
  void BookmarksEdit(platform::UIControl* sender = nullptr);
  void ShowBookmarksNameEditView();
  void HideBookmarksNameEditView();
  void BookmarksNameApply(platform::UIControl* sender = nullptr);
  void BookmarksNameCancel(platform::UIControl* sender = nullptr);
  // ---- route planning ----
  void ChangeSPS(platform::UIControl* sender = nullptr);
  void ChangeTransportType(platform::UIControl* sender = nullptr);
  void ChangePoints(platform::UIControl* sender = nullptr);
  void FindPath(platform::UIControl* sender = nullptr);
  void ShowCheckPoints(platform::UISearchBar& bar);
  void CheckPointCancel(platform::UIControl* sender = nullptr);
  // The point bar (0 start, 1 end) whose field is `field`, or -1.
  int pointBarOf(const platform::UITextField* field) const;

  // ---- CityListScreen ----
  void reloadCityTable() override;
  void setCityTableUserInteractionEnabled(bool enabled) override;
  int selectedCityRow() const override;
  void leaveCitySelector() override { HideOptions(); }

  // ---- SearchScreen ----
  std::string whatText() const override { return WhatSearch->text(); }
  std::string whereText() const override { return WhereSearch->text(); }
  std::string rubricText() const override { return RubricSearch->text(); }
  void setWhatText(const std::string& text) override { WhatSearch->setText(text); }
  void setWhereText(const std::string& text) override { WhereSearch->setText(text); }
  void resignWhatKeyboard() override { WhatSearch->textField()->resignFirstResponder(); }
  void resignWhereKeyboard() override { WhereSearch->textField()->resignFirstResponder(); }
  void showSearchView() override;
  void showSearchPanel() override;
  void reloadSearchTable() override { SearchTable->reloadData(); }
  void scrollSearchTableToTop() override;
  void resetSearchTableOffset() override;
  void reloadRubricTable() override { RubricTable->reloadData(); }
  void setNextPageIndicator(bool running) override;
  void setRubricIndicator(bool running) override;
  void showFirmCard(const std::string& name, bool slide) override;
  void setFirmRubrics(const std::string& rubrics) override { SubNameLabel->setText(rubrics); }
  void reloadInformationTable() override { InformationTable->reloadData(); }

  // ---- BookmarksScreen ----
  void reloadBookmarksTable() override { BookmarksTable->reloadData(); }
  BookmarkCellPtr dequeueReusableCell(const std::string& identifier) override;

  // ---- TransportScreen ----
  void showTransportPanel() override;
  void selectTransportSegment() override;
  void setSearchKind(int kind) override;
  void setSearchText(const std::string& text) override { BusWhatSearch->setText(text); }
  void resignSearchKeyboard() override { BusWhatSearch->textField()->resignFirstResponder(); }
  void setWindowState(int state) override;
  void showMode(int type) override { (void)type; }
  void setPlannerControlsWaiting(bool waiting, const std::string& message) override;
  void LoadPathfinding() override;
  // A new list: mode 1 never deselects its chosen row, which must not mark the row at its place.
  void reloadResultTable() override;
  void setPointText(int field, const std::string& text) override;
  void showPointCandidates(bool shown) override;

  // ---- MapScreenCalls ----
  void ShowMapScreen() override;
  void PresentAddress(const SearchItemPtr& item) override;
  void ShowMapInfo(const std::string& text) override;
  void HideMapInfo() override;
  void ReloadAddressResults() override;
  void ResignAddressSearch() override { WhereSearch->textField()->resignFirstResponder(); }
  void SetGpsButtonImage(const std::string& image) override;
  void ShowCameraScreen(const std::string& name, platform::Point iconCentre) override;
  void StopCameraLoading() override { CameraLoading->stopAnimating(); }
  void ShowCameraImage(const platform::Image& image) override;
  // Presents the camera popover from the 1 x 1 rectangle at the icon's point of the map.
  void ShowCameraForm(float x, float y);

  // ---- AppScreen ----
  // The search segment comes back and the transport panel starts over in the new city.
  void cityDidChange(const City& city) override;
  // The map stands beside the panels all the time.
  bool mapOnShow() const override { return true; }
  // The options panel opens on the city list, as at a first start.
  void chosenCityDropped() override { ShowOptions(); }

  // ---- tables ----
  int numberOfSectionsInTableView(platform::UITableView& table) override;
  int numberOfRowsInSection(platform::UITableView& table, int section) override;
  platform::UITableViewCellPtr cellForRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath path) override;
  std::string titleForHeaderInSection(platform::UITableView& table, int section) override;
  std::string titleForFooterInSection(platform::UITableView& table, int section) override;
  bool canEditRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath path) override;
  bool canMoveRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath path) override;
  void moveRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath from, platform::NSIndexPath to) override;
  void commitEditingStyle(platform::UITableView& table, platform::UITableViewCellEditingStyle style,
                          platform::NSIndexPath path) override;
  platform::UITableViewCellEditingStyle editingStyleForRowAtIndexPath(platform::UITableView& table,
                                                                      platform::NSIndexPath path) override;
  std::string titleForDeleteConfirmationButtonForRowAtIndexPath(platform::UITableView&, platform::NSIndexPath) override {
    return "Удалить";
  }
  float heightForRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath path) override;
  void didSelectRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath path) override;
  void accessoryButtonTappedForRowWithIndexPath(platform::UITableView& table, platform::NSIndexPath path) override;
  // A tap on the empty city list asks for the list again after it could not be loaded.
  void didTapOutsideRows(platform::UITableView& table) override;
  void scrollViewWillBeginDragging(platform::UIScrollView& scrollView) override;

  // ---- search bars ----
  bool searchBarShouldBeginEditing(platform::UISearchBar& bar) override;
  void searchBarTextDidBeginEditing(platform::UISearchBar& bar) override;
  void searchBarTextDidEndEditing(platform::UISearchBar& bar) override;
  void searchBarTextDidChange(platform::UISearchBar& bar, const std::string& text) override;
  void searchBarSearchButtonClicked(platform::UISearchBar& bar) override;
  void searchBarBookmarkButtonClicked(platform::UISearchBar& bar) override;

  // ---- text fields (the login rows) ----
  bool textFieldShouldReturn(platform::UITextField& field) override;
  void textFieldDidEndEditing(platform::UITextField& field) override;

  // ---- popovers ----
  void popoverControllerDidDismissPopover(platform::UIPopoverController& popover) override;

 private:
  void makeControllers();
  void configureSearchBars();
  platform::UITableViewCellPtr optionsCell(platform::UITableView& table, int row);
  platform::UITableViewCellPtr cityCell(platform::UITableView& table, int row);
  platform::UITableViewCellPtr loginCell(platform::UITableView& table, int row);
  platform::UITableViewCellPtr searchCell(platform::UITableView& table, int row);
  platform::UITableViewCellPtr busCell(platform::UITableView& table, platform::NSIndexPath path);
  platform::UITableViewCellPtr checkPointCell(platform::UITableView& table, int row);
  platform::UITableViewCellPtr bookmarkCell(platform::UITableView& table, int row);
  int responseRows() const;
  platform::UITableViewCellPtr responseCell(platform::UITableView& table, int row);
  float responseRowHeight(platform::UITableView& table, int row) const;
  void selectResponseRow(platform::UITableView& table, int row);
  int photoRows() const;
  platform::UITableViewCellPtr photoCell(platform::UITableView& table, int row);
  void requestPreview(const std::shared_ptr<VelkorAPISvc_firmPhoto>& photo);
  void presentPicker(platform::UIImagePickerControllerSourceType source, bool editing);
  // The card's sheets take the card's place: it goes while a sheet is up and comes back, as it was
  // opened (from a result, the bubble or a bookmark), when the sheet closes.
  void putCardAside();
  void bringCardBack();
  bool cardUnderSheet_ = false, cardFromBookmarks_ = false;
  // Gone with the screen: answers that come later are dropped.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  void moveBubbleToCentre(double seconds);
  // Moves the bubble dx points in `seconds`, keeping it over the map.
  void moveBubbleBy(float dx, double seconds);
  void UpdateCameraButton();
  void setPlannerControlsEnabled(bool enabled, double alpha);
  bool carResult() const;

  platform::TimerRef loadListTimer_;
  // The point bar whose field was just emptied by beginning to edit it: that is no person's change,
  // and its point stays (a cancelled choice shows it again).
  const platform::UISearchBar* clearedOnBegin_ = nullptr;
  // The bookmark row the store is filling (it hands back the description this row already showed).
  std::shared_ptr<platform::UITableViewCell> dequeuedBookmark_;
};
