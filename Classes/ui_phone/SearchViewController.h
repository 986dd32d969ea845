#pragma once
// The phone's directory screen: the what/where search with its suggestions and paged results, the
// rubric tree, the firm card, the firm's reviews (read and written) and photos (shown and sent), and
// the photo viewer. SearchController owns every list and flag these tables show; this screen keeps
// no search state of its own and is the controller's SearchScreen while it exists.

#include <array>
#include <memory>
#include <string>

#include "platform/ui/Alert.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITextView.h"
#include "search/SearchScreen.h"
#include "ui_phone/BaseViewController.h"

class ImageViewer;
class APIGetRequest;
class VelkorAPISvc_firmPhoto;

class SearchViewController : public BaseViewController,
                             public SearchScreen,
                             public platform::UITableViewDataSource,
                             public platform::UITableViewDelegate,
                             public platform::UISearchBarDelegate,
                             public platform::UITextViewDelegate,
                             public platform::UIImagePickerControllerDelegate {
 public:
  SearchViewController();
  ~SearchViewController() override;
  void loadView() override;
  void viewDidLoad() override;

  // ---- sub-views, registered in this order ----
  std::shared_ptr<platform::UIView> SearchView;       // search bars and results
  std::shared_ptr<platform::UIView> InformationView;  // the firm card
  std::shared_ptr<platform::UIView> RubricView;       // the rubric tree
  std::shared_ptr<platform::UIView> ResponsesView;    // reviews
  std::shared_ptr<platform::UIView> PhotosView;       // photos
  // The photo viewer; its view is the sixth sub-view.
  std::unique_ptr<ImageViewer> PhotoViewer;

  // ---- search ----
  std::shared_ptr<platform::UISearchBar> WhatSearch, WhereSearch, RubricSearch;
  std::shared_ptr<platform::UITableView> SearchTable, InformationTable, RubricTable;
  // The content of the next-page row, and its spinner.
  std::shared_ptr<platform::UIView> NextPageView;
  std::shared_ptr<platform::UIActivityIndicatorView> NextPageIndicator;
  std::shared_ptr<platform::UIActivityIndicatorView> RubIndicator;
  std::shared_ptr<platform::UIButton> BackButton, ClearButton;
  std::shared_ptr<platform::UILabel> NameLabel, SubNameLabel;

  // ---- reviews ----
  std::shared_ptr<platform::UITableView> ResponsesTable;
  std::shared_ptr<platform::UIButton> ResponceBackButton, ResponceAddButton;
  std::shared_ptr<platform::UITextView> ResponceTextView;
  // The entry panel: shown at alpha 1, hidden at alpha 0.
  std::shared_ptr<platform::UIView> ResponsesEnterView;
  std::array<std::shared_ptr<platform::UIButton>, 5> StarButtons;  // StarButton1 .. StarButton5
  int StarRating = 5;
  // The firm whose reviews were opened last: the text view's review is for it.
  int ResponceFirm = 0;

  // ---- photos ----
  std::shared_ptr<platform::UITableView> PhotosTable;
  // The photo source panel, with its three buttons.
  std::shared_ptr<platform::UIView> SelectionView;
  std::shared_ptr<platform::UIButton> PhotoCreateSnapshotButton, PhotoAddFromAlbumButton, PhotoCancelButton;
  // The picker last presented (kept until the next one: it may still be answering).
  std::unique_ptr<platform::UIImagePickerController> ImagePicker;

  static constexpr float kRowHeight = 44;
  static constexpr float kPhotoRowHeight = 132;
  // A review shorter than this many characters is not sent.
  static constexpr size_t kMinimumReviewLength = 70;
  // Typing stops at this many UTF-16 units; a longer (pasted) review is cut here when sent.
  static constexpr size_t kMaximumReviewLength = 3990;
  static constexpr int kMinimumSearchLength = 2;

  // ---- the screen's life ----
  void Show() override;
  void Hide() override;

  // ---- called by the search controller ----
  void ShowInformationView(bool slide);
  void ShowRubricsView();

  // ---- actions ----
  void SearchViewDoneClick(platform::UIControl* sender = nullptr);
  void SearchViewClearClick(platform::UIControl* sender = nullptr);
  void HideRubrics(platform::UIControl* sender = nullptr);
  void HideRubricsView();
  void HideInformation(platform::UIControl* sender = nullptr);
  void NextSearchPage(platform::UIControl* sender = nullptr);
  void AddToFavorties(platform::UIControl* sender = nullptr);

  // ---- reviews (SearchViewControllerReviews.cpp) ----
  void SearchViewShowResponcesClick(platform::UIControl* sender = nullptr);
  void HideResponses(platform::UIControl* sender = nullptr);
  // Opens the entry panel, or sends (sender set) or drops (none) what it holds and closes it.
  void WriteResponse(platform::UIControl* sender);
  void StarPressed(platform::UIControl* sender);
  bool entryPanelShown() const;

  // ---- photos (SearchViewControllerPhotos.cpp) ----
  void SearchViewShowPhotosClick(platform::UIControl* sender = nullptr);
  void HidePhotos(platform::UIControl* sender = nullptr);
  void WritePhoto(platform::UIControl* sender = nullptr);
  void SelectButtonClick(platform::UIControl* sender);
  void selectImage(platform::UIControl* sender);
  // A picture chosen in the picker: turned upright, coded and sent for the firm on the card.
  void imagePickerDidFinishPickingImage(const platform::UIImagePtr& image);
  void connectionDidFinishLoadingMy(const std::shared_ptr<APIGetRequest>& request);
  void connectionDidFailWithErrorMy(const std::shared_ptr<APIGetRequest>& request);
  // The picture redrawn upright at its own pixel size, so that its PNG needs no orientation.
  static platform::UIImagePtr RotateImage(const platform::UIImagePtr& image);

  // ---- SearchScreen ----
  std::string whatText() const override;
  std::string whereText() const override;
  std::string rubricText() const override;
  void setWhatText(const std::string& text) override;
  void setWhereText(const std::string& text) override;
  void resignWhatKeyboard() override;
  void resignWhereKeyboard() override;
  void showSearchView() override;
  void showRubricsView() override { ShowRubricsView(); }
  void reloadSearchTable() override;
  void scrollSearchTableToTop() override;
  void resetSearchTableOffset() override;
  void reloadRubricTable() override;
  void setNextPageIndicator(bool running) override;
  void setRubricIndicator(bool running) override;
  void showFirmCard(const std::string& name, bool slide) override;
  void setFirmRubrics(const std::string& rubrics) override;
  void reloadInformationTable() override;
  void reloadResponsesTable() override;
  void reloadPhotosTable() override;
  void reviewReturned(const std::string& text, int rating, int64_t firm) override;

  // ---- the tables ----
  int numberOfSectionsInTableView(platform::UITableView& table) override;
  int numberOfRowsInSection(platform::UITableView& table, int section) override;
  platform::UITableViewCellPtr cellForRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath path) override;
  std::string titleForHeaderInSection(platform::UITableView& table, int section) override;
  bool canEditRowAtIndexPath(platform::UITableView&, platform::NSIndexPath) override { return false; }
  float heightForRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath path) override;
  void didSelectRowAtIndexPath(platform::UITableView& table, platform::NSIndexPath path) override;
  void scrollViewWillBeginDragging(platform::UIScrollView& scrollView) override;

  // ---- the search bars ----
  void searchBarTextDidBeginEditing(platform::UISearchBar& bar) override;
  void searchBarTextDidChange(platform::UISearchBar& bar, const std::string& text) override;
  void searchBarSearchButtonClicked(platform::UISearchBar& bar) override;
  void searchBarBookmarkButtonClicked(platform::UISearchBar& bar) override;

  // ---- the picker ----
  void imagePickerControllerDidFinishPickingImage(platform::UIImagePickerController& picker,
                                                  const platform::UIImagePtr& image) override;
  void imagePickerControllerDidCancel(platform::UIImagePickerController& picker) override;
  void imagePickerControllerDidFailToReadFile(platform::UIImagePickerController& picker, const std::string& name) override;

  // ---- the review text ----
  bool textViewShouldChangeTextInRange(platform::UITextView& view, platform::NSRange range,
                                       const std::string& text) override;

 private:
  void setScrollsToTop(bool search, bool rubric, bool information);
  void resignSearchKeyboards();
  // The reviews and photos tables (SearchViewControllerReviews.cpp, SearchViewControllerPhotos.cpp).
  int responseRows() const;
  platform::UITableViewCellPtr responseCell(platform::UITableView& table, int row);
  float responseRowHeight(platform::UITableView& table, int row) const;
  void selectResponseRow(platform::UITableView& table, int row);
  int photoRows() const;
  platform::UITableViewCellPtr photoCell(platform::UITableView& table, int row);
  float photoRowHeight() const;
  // Fetches a photo's preview for its thumbnail, once.
  void requestPreview(const std::shared_ptr<VelkorAPISvc_firmPhoto>& photo);
  void showEntryPanel(bool shown);
  // A picker of the source, presented over the whole phone screen.
  void presentPicker(platform::UIImagePickerControllerSourceType source);
  // Replies for a screen that is gone find this expired.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
