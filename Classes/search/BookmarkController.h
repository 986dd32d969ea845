#pragma once
// The bookmark store: favourites and last searches of every city, saved inside config.dat, the page
// of the current city a bookmarks screen shows, its cells, the edits of its rows and the replay of a
// bookmark.
//
// Both dictionaries are keyed by city and Key, so the same search or a favourite of the same name in
// two cities are two bookmarks. Index orders a dictionary over all cities, 0 (oldest) to count - 1.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/SearchItem.h"
#include "platform/base/Value.h"
#include "search/Bookmark.h"
#include "search/BookmarkCell.h"
#include "search/BookmarksScreen.h"

class BookmarkController {
 public:
  BookmarkController();
  ~BookmarkController();
  BookmarkController(const BookmarkController&) = delete;
  BookmarkController& operator=(const BookmarkController&) = delete;

  // At most this many last searches, counted over all cities.
  static constexpr size_t kMaxLastSearches = 50;

  using Dictionary = std::map<std::pair<int, std::string>, BookmarkPtr>;
  Dictionary mFavorites;  // Type 0
  Dictionary mLast;       // every other Type
  // The bookmarks of the page on show, newest first.
  std::vector<BookmarkPtr> mList;
  BookmarkPtr mLastBookmark;
  // 0 favourites, 1 last searches, -1 none chosen yet.
  int Page = -1;

  BookmarksScreen* Screen = nullptr;

  // ---- The store ----
  // Records a last search of the current city. The new bookmark comes back for the caller to fill
  // its Parameters; a search already known only becomes the newest and nothing comes back.
  BookmarkPtr AddLastSearch(const std::string& text, int kind);
  // True when a new favourite was made, false when a known one was refreshed (or the item has no name).
  bool AddFavorite(const SearchItem& item);
  // Makes room for one more last search by dropping the oldest.
  void CheckLastArray();
  // Forgets the current city's last searches.
  void ClearLastSearch();
  // True when the bookmark belongs to the current city.
  bool IsValidBookmark(const Bookmark& bookmark) const;

  // The saved forms of all bookmarks, and those that could not be read, as they were.
  platform::Value::Array SaveConfig() const;
  // Takes the saved forms read from the configuration; none does nothing.
  void LoadConfig(std::optional<platform::Value::Array> saved);

  // ---- The page on show ----
  // Rebuilds mList for Page and reloads the table.
  void UpdatePage();
  // Newest (largest Index) first.
  void SortList();
  // The cell of row `row` of mList; null outside it.
  BookmarkCellPtr GetCellFor(int row);
  // Reopens what the bookmark recorded. A bookmark of another city, or one whose item cannot be read,
  // is not replayed.
  void TryOpenBookmark(const BookmarkPtr& bookmark);

  // Edits of a row of mList; false (nothing changed) for a row outside it. Moving and deleting keep
  // each dictionary's Index dense and leave other cities' bookmarks where they were.
  bool MoveBookmark(int from, int to);
  bool DeleteBookmark(int row);
  bool RenameBookmark(int row, const std::string& name);

 private:
  int currentCityId() const;
  Dictionary& dictionaryOf(const Bookmark& b) { return b.Type == Bookmark::kFavorite ? mFavorites : mLast; }
  void reloadTable();

  // Saved forms that could not be read; they are written back unchanged.
  platform::Value::Array unread_;
};
