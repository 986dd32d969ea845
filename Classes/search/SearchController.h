#pragma once
// The directory's one search state: the what/where search, the firms of a rubric and the firms at an
// address, paged 20 rows at a time; the search history and its suggestions; the rubric tree and its
// filter; the firm card.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/AddressItem.h"
#include "core/RubricItem.h"
#include "core/SQDB.h"
#include "core/SearchCacheItem.h"
#include "core/SearchItem.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Alert.h"
#include "search/SearchScreen.h"

class VelkorAPISvc_response;
class VelkorAPISvc_firmPhoto;

class SearchController : public platform::AlertViewDelegate {
 public:
  SearchController();
  ~SearchController() override;
  SearchController(const SearchController&) = delete;
  SearchController& operator=(const SearchController&) = delete;

  SearchScreen* Screen = nullptr;

  // ---- Search flows and paging (SearchController.cpp) ---------------------------------------
  // The suggestions under the search fields.
  std::vector<SearchCacheItemPtr> SearchList;
  // The result rows of all pages loaded so far.
  std::vector<SearchItemPtr> SearchDoneList;
  // Set whenever a search leaves rows; the screens read and clear it.
  bool ShowSearchResult = false;
  bool NextPageAvalible = false;
  // The page last asked for, from 1; 0 before any search.
  int CurrentPage = 0;
  // The rubric of the running rubric search, the address of the running address search; both 0
  // for a what/where search.
  int ThemeNum = 0;
  int AddressNum = 0;
  AddressItemPtr LastAddress;

  static constexpr double kNextPageDelay = 0.1;
  static constexpr const char* kNothingFound = "Ничего не найдено.";

  // The searches and their pages answer false when another program held the city file past the
  // wait: nothing was changed then, and the person was told.
  bool ShowSearchWhatWhere(const std::string& what, const std::string& where);
  bool ShowSearchRub(int rubric);
  bool ShowSearchForAddress(const SearchItem& address);
  bool BeginSearch(const std::string& what, const std::string& where, int page);
  bool BeginRubSearch(int rubric, int page);
  bool BeginAddressSearch(int address, int page);
  // Turns a what/where page into result rows; none only empties the list on page 1.
  void FillWhatWherePage(const SQRow* answer, const std::string& what, const std::string& where, int page);
  // Turns a rubric or address page into result rows; none does nothing.
  void FillSearchList(const SQRow* answer, int page);
  // Runs the running search again for CurrentPage.
  void UpdatePage();
  // Asks for the next page, 0.1 s later, when there is one.
  void GoToNextPage();
  void RefreshNearSearch();
  // Resets the search state for a new city.
  void Clear();

  // ---- Rubric tree and filter (SearchControllerRubrics.cpp) ---------------------------------
  std::vector<RubricItemPtr> RubricArray;
  // The filter text last applied to the whole tree.
  std::optional<std::string> LastSearchRubric;

  static constexpr double kRubricLoadDelay = 0.3;
  static constexpr int kDeepestRubricLevel = 99;
  // A tree read from the city file stops growing at this many rubrics.
  int RubricNodeBudget = 100000;

  void ShowRubrics();
  void loadRubric();
  void FillRubrics(std::vector<RubricItemPtr>& array, int parent, int level, int deepest);
  int GetRubricCount(const std::vector<RubricItemPtr>& array) const;
  // The item shown at row `wanted`, counting from `row`; `out` stays untouched when it is not there.
  int FindRubric(const std::vector<RubricItemPtr>& array, int row, int wanted, RubricItemPtr& out) const;
  // Applies the rubric field's filter; true when something in the array's subtree matched.
  bool RubricBeginSearch(std::vector<RubricItemPtr>& array, bool parentVisible);

  // ---- Firm card (SearchControllerCard.cpp) -------------------------------------------------
  SearchItemPtr CurrentSearchItem;
  std::vector<AddressItemPtr> AddressArray;
  std::vector<std::string> LinkArray;
  std::vector<std::string> EmailArray;
  bool ShowMoreAddress = false;
  // The card table's sections: the first address, the row of all addresses, the e-mails, the
  // links; -1 when absent.
  int AddressSectionNum = -1;
  int LinkSectionNum = -1;
  int EmailSectionNum = -1;
  int MoreAddressNum = -1;
  int CityIdForOrganization = 0;
  // The number the phone alert offers, while it is up.
  std::optional<std::string> TellPhone;

  static constexpr const char* kPhoneAlertTitle = "Номер";
  static constexpr const char* kShowAllAddresses = "Показать все адреса";

  // Builds the card of a firm (a rubric item runs the rubric's search instead). `filterByWhere`
  // keeps the offices at the where field's text.
  void ShowInformation(const SearchItemPtr& item, bool filterByWhere, int cityId, bool slide);
  // Numbers the card's sections as both devices lay them out; answers their count.
  int NumberSections();
  // The texts of a section's rows as the card shows them; none for a section outside the card.
  std::vector<std::string> InformationRows(int section) const;
  // Acts on a tapped row: shows an address, offers a number, opens a site or an e-mail. A row
  // outside the current card does nothing.
  void SelectInformationCell(int section, int row);

  // ---- Reviews and photos of the shown firm (SearchControllerReviews.cpp) -------------------
  // The reviews loaded so far, oldest page first; the page to ask for next, from 1; set once a page
  // of fewer than kReviewsPerPage came (no further page); a review request is outstanding.
  std::vector<std::shared_ptr<VelkorAPISvc_response>> ResponcesArray;
  int CurrentResponcesPage = 1;
  // Its name reads the other way round: true means the list is complete (no page is left), and the
  // review table then shows no load row.
  bool IsThereMoreResponces = false;
  bool ResponcesLoading = false;
  std::vector<std::shared_ptr<VelkorAPISvc_firmPhoto>> PhotosArray;
  bool PhotosLoading = false;

  static constexpr size_t kReviewsPerPage = 5;

  // Asks for the next page of reviews / the photos of CurrentSearchItem.
  void LoadResponces();
  void LoadPhotos();
  // The reviews / photos page was left (or another card opened): what it still waits for is given up.
  void LeaveResponces();
  void LeavePhotos();
  // The answers; none when the request failed. An answer while nothing is loading, or for a firm
  // other than the card's, is dropped.
  void ResponcesLoaded(const std::vector<std::shared_ptr<VelkorAPISvc_response>>* list);
  void PhotosLoaded(const std::vector<std::shared_ptr<VelkorAPISvc_firmPhoto>>* list);
  // A review on its way to the service: what its writer wrote (the text, its stars, the firm), held
  // here from its sending until its answer, while the writer's field is empty. So there is one of it:
  // it cannot be sent a second time while it goes, and it comes back to the field when not taken.
  struct ResponceDraft {
    std::string text;
    int rating = 5;
    int64_t firm = 0;
  };
  std::optional<ResponceDraft> ResponceSending;
  // Sends `sent` (the draft's text as the service is to get it) with the draft's rating for its firm,
  // and holds the draft; false, sending nothing, while another review is on its way.
  bool SendResponce(ResponceDraft draft, const std::string& sent);
  // The review on its way was answered: taken, it is let go; otherwise it goes back to the screen.
  void ResponceAnswered(bool taken);
  // A new card starts from page 1 with no reviews.
  void ResetResponces();
  // Opening the reviews page (on either device) starts it over: whatever an earlier opening loaded or
  // still waits for is dropped, and page 1 is asked for.
  void ReloadResponces();

  void alertViewDidDismissWithButtonIndex(platform::AlertView& alert, int buttonIndex) override;

 private:
  void showNothingFound();
  // Adds the texts to the search history unless this city already has them (in any letter case).
  void rememberSearch(const std::string& what, const std::string& where);
  void recordSearch(const std::string& what, const std::string& where);
  void cancelPendingPage();
  // One page of each kind of search read from the query layer (none without one), and what a page
  // read changes: the running search and the result rows.
  std::optional<SQRow> readWhatWhere(const std::string& what, const std::string& where, int page);
  void applyWhatWhere(const std::optional<SQRow>& answer, const std::string& what, const std::string& where, int page);
  std::optional<SQRow> readRubricPage(int rubric, int page);
  void applyRubricPage(const std::optional<SQRow>& answer, int rubric, int page);
  std::optional<SQRow> readAddressPage(int address, int page);
  void applyAddressPage(const std::optional<SQRow>& answer, int address, int page);
  std::string fieldWhat() const { return Screen ? Screen->whatText() : std::string(); }
  std::string fieldWhere() const { return Screen ? Screen->whereText() : std::string(); }
  bool isAddressSection(int section) const;
  void addToContacts();
  bool fillRubricLevel(std::vector<RubricItemPtr>& array, int parent, int level, int deepest,
                       std::vector<int>& path, int& budget);

  // The firm whose reviews / photos were last asked for: their answer is for it.
  int64_t responcesFirm_ = 0, photosFirm_ = 0;
  bool isCardFirm(int64_t firm) const;
  // The texts of the running what/where search: its pages keep asking for them.
  std::string pageWhat_;
  std::string pageWhere_;
  platform::TimerRef pageTimer_;
  platform::TimerRef rubricTimer_;
};
