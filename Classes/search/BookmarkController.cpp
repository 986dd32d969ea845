/*
 * Keeps favourites and last searches in two dictionaries keyed by city and Key, with Index as a
 * dense age order over each dictionary. It turns the current city's share of one dictionary into
 * the newest-first mList that a bookmarks screen draws. Adding, loading, moving and deleting each
 * keep Index values at 0..count-1. The row methods read mList, so UpdatePage must run after the
 * store changes for the rows to match it. Saved records that fail to load are kept in unread_ and
 * written back after the readable ones.
 */
#include "search/BookmarkController.h"

#include <algorithm>
#include <cstddef>
#include <unordered_set>

#include "application/Application.h"
#include "application/Globals.h"
#include "map/MapController.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "search/SearchController.h"
#include "transport/TransportController.h"

using platform::Log;
using platform::Value;

namespace {

// Gives the bookmarks Indexes 0..n-1 in their order (oldest first).
void renumber(std::vector<BookmarkPtr>& ordered) {
  // The sort is stable, so bookmarks with equal Index keep the order they came in: the map
  // overload passes them in key order, and LoadConfig passes the older ones first.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const BookmarkPtr& a, const BookmarkPtr& b) { return a->Index < b->Index; });
  for (size_t i = 0; i < ordered.size(); ++i) ordered[i]->Index = static_cast<int>(i);
}

// Copies the shared pointers out of the map so they can be sorted; renumbering writes through them
// into the bookmarks the map holds.
void renumber(BookmarkController::Dictionary& dict) {
  std::vector<BookmarkPtr> all;
  all.reserve(dict.size());
  for (const auto& entry : dict) all.push_back(entry.second);
  renumber(all);
}

// Closes the gap a removed bookmark of Index `gone` left.
void closeGap(BookmarkController::Dictionary& dict, int gone) {
  // Every later bookmark steps down by one: removing Index 2 from 0..4 leaves 0, 1, 2, 3.
  for (auto& entry : dict)
    if (entry.second->Index > gone) --entry.second->Index;
}

// These are the five values GetSearchItem reads back, in the order the Bookmark header gives for
// Parameters.
Value::Array parametersOf(const SearchItem& item) {
  return {item.idnum, Value(item.Name), Value(item.Type), Value(item.uuid), Value(item.goid)};
}

}  // namespace

BookmarkController::BookmarkController() = default;
BookmarkController::~BookmarkController() = default;

int BookmarkController::currentCityId() const {
  return gApp && gApp->CurrentCity ? gApp->CurrentCity->idnum : 0;
}

bool BookmarkController::IsValidBookmark(const Bookmark& bookmark) const {
  return gApp && gApp->CurrentCity && bookmark.CityId == gApp->CurrentCity->idnum;
}

void BookmarkController::reloadTable() {
  if (Screen) Screen->reloadBookmarksTable();
}

// ---- The store ----------------------------------------------------------------------------------

BookmarkPtr BookmarkController::AddLastSearch(const std::string& text, int kind) {
  // The key uses the trimmed text, so " pizza" and "pizza" of one kind are one search, while Name
  // keeps the text as typed. Kind 1 and "pizza" give the key "1_pizza".
  const std::string trimmed = platform::trim(text);
  if (trimmed.empty()) return nullptr;
  const int city = currentCityId();
  const std::string key = platform::format("%d_%s", kind, trimmed.c_str());
  auto known = mLast.find({city, key});
  // A known search moves to the newest place. With Indexes 0..4 and the known one at 2, closeGap
  // turns 3 and 4 into 2 and 3, and it takes 4.
  if (known != mLast.end()) {
    BookmarkPtr b = known->second;
    closeGap(mLast, b->Index);
    b->Index = static_cast<int>(mLast.size()) - 1;
    return nullptr;
  }
  // Only a new bookmark makes room, and it does so before its Index is taken from the size, which
  // may now be smaller.
  CheckLastArray();
  auto b = std::make_shared<Bookmark>();
  b->Type = kind;
  b->Key = key;
  b->Name = text;
  b->Index = static_cast<int>(mLast.size());
  b->CityId = city;
  mLast[{city, key}] = b;
  return b;
}

bool BookmarkController::AddFavorite(const SearchItem& item) {
  if (item.Name.empty()) {
    Log("a favourite without a name is not kept");
    return false;
  }
  const int city = currentCityId();
  // Favourites are keyed by name within a city, so a second item with a known name only replaces
  // that favourite's Parameters and keeps its place.
  auto known = mFavorites.find({city, item.Name});
  if (known != mFavorites.end()) {
    known->second->Parameters = parametersOf(item);
    return false;
  }
  auto b = std::make_shared<Bookmark>();
  b->Type = Bookmark::kFavorite;
  b->Key = item.Name;
  b->Name = item.Name;
  b->Index = static_cast<int>(mFavorites.size());
  b->CityId = city;
  b->Parameters = parametersOf(item);
  mFavorites[{city, item.Name}] = b;
  return true;
}

void BookmarkController::CheckLastArray() {
  // Below the limit nothing goes. At 50 last searches one is dropped, so the one about to be added
  // brings the count back to 50.
  if (mLast.size() < kMaxLastSearches) return;
  // Usually one goes; a file written with far more than the limit comes back under it here at
  // once. The oldest are picked in one linear pass however many there are (one at a time, each a
  // scan of the whole store, took minutes for a hundred thousand). Equal Indexes go in key order.
  struct Entry {
    int index;
    size_t order;
    const Bookmark* bookmark;
  };
  std::vector<Entry> all;
  all.reserve(mLast.size());
  // order is the position in the map's key order and serves as the tie-break for equal Indexes.
  for (const auto& entry : mLast) all.push_back({entry.second->Index, all.size(), entry.second.get()});
  // Keeps kMaxLastSearches - 1: with 53 stored, 4 go and 49 stay.
  const size_t drop = mLast.size() - (kMaxLastSearches - 1);
  // Afterwards the first `drop` entries are the smallest by Index, then by order, in no particular
  // order among themselves.
  std::nth_element(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(drop), all.end(),
                   [](const Entry& a, const Entry& b) { return a.index != b.index ? a.index < b.index : a.order < b.order; });
  std::unordered_set<const Bookmark*> gone;
  gone.reserve(drop);
  for (size_t i = 0; i < drop; ++i) gone.insert(all[i].bookmark);
  std::erase_if(mLast, [&gone](const auto& entry) { return gone.count(entry.second.get()) > 0; });
  // The survivors' Indexes have gaps where the dropped ones were; renumbering closes them.
  renumber(mLast);
}

void BookmarkController::ClearLastSearch() {
  // Only the current city's last searches go; other cities' stay and are renumbered along with the
  // rest.
  std::erase_if(mLast, [this](const auto& entry) { return IsValidBookmark(*entry.second); });
  renumber(mLast);
  // The page is rebuilt rather than emptied: on the favourites page the favourites stay on show.
  UpdatePage();
}

Value::Array BookmarkController::SaveConfig() const {
  Value::Array out;
  out.reserve(mFavorites.size() + mLast.size() + unread_.size());
  // Favourites are written before last searches, each group in key order; Save keeps each Index,
  // and that is what restores the age order on loading.
  for (const auto& entry : mFavorites) out.emplace_back(entry.second->Save());
  for (const auto& entry : mLast) out.emplace_back(entry.second->Save());
  for (const auto& raw : unread_) out.push_back(raw);
  return out;
}

void BookmarkController::LoadConfig(std::optional<Value::Array> saved) {
  // A missing configuration leaves the store untouched, whereas an empty array still renumbers it.
  if (!saved) return;
  // What the store held before comes first, so that ties in Index keep it older.
  std::vector<BookmarkPtr> favorites, last;
  for (const auto& entry : mFavorites) favorites.push_back(entry.second);
  for (const auto& entry : mLast) last.push_back(entry.second);
  renumber(favorites);
  renumber(last);
  // The saved form each bookmark loaded from, to keep a record that a later one replaces.
  std::map<const Bookmark*, const Value*> origin;

  // Each record is parsed into a fresh bookmark, so a failed Load leaves nothing half-filled in
  // the store.
  for (const Value& record : *saved) {
    auto b = std::make_shared<Bookmark>();
    if (!record.isArray() || !b->Load(record.array())) {
      Log("a saved bookmark could not be read; it is kept as it is and not listed");
      unread_.push_back(record);
      continue;
    }
    Dictionary& dict = dictionaryOf(*b);
    // operator[] makes an empty slot for a new key. A filled slot means the key was held already,
    // either from before this load or from an earlier record.
    auto& slot = dict[{b->CityId, b->Key}];
    if (slot) {
      Log("two saved bookmarks share a key; the later one is used and the earlier kept as it is");
      auto earlier = origin.find(slot.get());
      // If the replaced bookmark came from this load, it is kept as the record it was read from;
      // otherwise it is kept as its current saved form. Either way SaveConfig still writes both.
      unread_.push_back(earlier != origin.end() ? *earlier->second : Value(slot->Save()));
      auto& list = b->Type == Bookmark::kFavorite ? favorites : last;
      // The replaced bookmark is taken out of the list to be renumbered, so only its replacement
      // gets an Index.
      std::erase(list, slot);
    }
    slot = b;
    origin[b.get()] = &record;
    (b->Type == Bookmark::kFavorite ? favorites : last).push_back(b);
  }
  // Loaded Indexes may clash with the store's or with each other's. The stable sort keeps the
  // earlier-listed one older, and renumbering makes each dictionary dense again.
  renumber(favorites);
  renumber(last);
}

// ---- The page on show ---------------------------------------------------------------------------

void BookmarkController::UpdatePage() {
  mList.clear();
  // Page -1, or any other value, gives an empty list; the table is still reloaded, so it shows no
  // rows.
  const Dictionary* dict = Page == 0 ? &mFavorites : Page == 1 ? &mLast : nullptr;
  if (dict) {
    for (const auto& entry : *dict)
      if (IsValidBookmark(*entry.second)) mList.push_back(entry.second);
    SortList();
  }
  reloadTable();
}

void BookmarkController::SortList() {
  std::stable_sort(mList.begin(), mList.end(),
                   [](const BookmarkPtr& a, const BookmarkPtr& b) { return a->Index > b->Index; });
}

namespace {

using Label = BookmarkCell::Label;

// Caption labels share right alignment and grey text. Their tag stays 0, so labelWithTag(1) or
// labelWithTag(2) never finds them.
Label caption(const char* text, BookmarkCell::Frame frame) {
  Label l;
  l.text = text;
  l.frame = frame;
  l.alignRight = true;
  l.grey = true;
  return l;
}

// The only (or upper) caption shrinks to fit its 70 points ("Информация:" needs about 10 of the 14
// points). A label told to fit its width without a smallest size keeps its own, so the size is
// given: one small enough for every caption, leaving the fitting to the width.
constexpr float kShrinkingCaptionSmallestSize = 8;

Label shrinkingCaption(const char* text, BookmarkCell::Frame frame) {
  Label l = caption(text, frame);
  l.adjustsFontSizeToFitWidth = true;
  l.minimumFontSize = kShrinkingCaptionSmallestSize;
  return l;
}

// Value labels carry tags 1 and 2 so that GetCellFor can find them again in a reused cell.
Label value(int tag, BookmarkCell::Frame frame) {
  Label l;
  l.tag = tag;
  l.frame = frame;
  l.minimumFontSize = 14;
  return l;
}

// Returns null for kinds 0, 5, 6 and unknown kinds; addSubviews and GetCellFor use this to tell
// the single-value kinds from the rest.
const char* singleCaption(int type) {
  switch (type) {
    case Bookmark::kWhat:
    case Bookmark::kWhere:
    case Bookmark::kStopName: return "Поиск:";
    case Bookmark::kRouteNumber: return "Транспорт:";
    case Bookmark::kFirmCard: return "Информация:";
    case Bookmark::kAddress: return "Место:";
    case Bookmark::kStop: return "Остановка:";
    default: return nullptr;
  }
}

// The sub-views a new cell of the kind gets once.
void addSubviews(BookmarkCell& cell, int type) {
  // A favourite shows its name in the cell's own text label, so it gets no labels, only the
  // disclosure button and a reorder control.
  if (type == Bookmark::kFavorite) {
    cell.accessory = BookmarkCell::Accessory::DetailDisclosureButton;
    cell.editingAccessory = BookmarkCell::Accessory::None;
    cell.showsReorderControl = true;
    return;
  }
  if (const char* text = singleCaption(type)) {
    cell.labels.push_back(shrinkingCaption(text, {1, 11, 70, 21}));
    cell.labels.push_back(value(1, {77, 11, 240, 21}));
    return;
  }
  // Two rows fit within the 44-point cell, the upper at y 1 and the lower at y 21, each with a
  // caption on the left and a value to its right. Unknown kinds get no labels at all.
  if (type == Bookmark::kStartEnd || type == Bookmark::kWhatWhere) {
    const bool pair = type == Bookmark::kStartEnd;
    Label upper = shrinkingCaption(pair ? "Начало:" : "Что:", {1, 1, 70, 21});
    Label lower = caption(pair ? "Конец:" : "Где:", {1, 21, 70, 21});
    lower.minimumFontSize = 14;
    cell.labels.push_back(upper);
    cell.labels.push_back(lower);
    cell.labels.push_back(value(1, {77, 1, 240, 21}));
    cell.labels.push_back(value(2, {77, 21, 240, 21}));
  }
}

}  // namespace

BookmarkCellPtr BookmarkController::GetCellFor(int row) {
  if (row < 0 || row >= static_cast<int>(mList.size())) return nullptr;
  const Bookmark& b = *mList[row];
  // There is one identifier per kind, so a dequeued cell already has that kind's labels and only
  // its texts are set below.
  const std::string identifier = platform::format("CellType%d", b.Type);
  // Without a screen, every call makes a new cell.
  BookmarkCellPtr cell = Screen ? Screen->dequeueReusableCell(identifier) : nullptr;
  if (!cell) {
    cell = std::make_shared<BookmarkCell>();
    cell->reuseIdentifier = identifier;
    addSubviews(*cell, b.Type);
  }
  if (b.Type == Bookmark::kFavorite) {
    cell->text = b.Name;
  } else if (b.Type == Bookmark::kStartEnd || b.Type == Bookmark::kWhatWhere) {
    auto pair = Bookmark::SplitPair(b.Name);
    // A pair Name that does not split into two texts shows "ERROR" in both value labels.
    if (auto* l = cell->labelWithTag(1)) l->text = pair ? pair->first : "ERROR";
    if (auto* l = cell->labelWithTag(2)) l->text = pair ? pair->second : "ERROR";
  } else if (singleCaption(b.Type)) {
    // Unknown kinds get no text, because their cell has no labels to fill.
    if (auto* l = cell->labelWithTag(1)) l->text = b.Name;
  }
  return cell;
}

void BookmarkController::TryOpenBookmark(const BookmarkPtr& b) {
  if (!b) return;
  if (!IsValidBookmark(*b)) {
    Log("a bookmark of another city is not opened");
    return;
  }
  // These four kinds reopen an item read from Parameters; the other kinds reopen from Name alone.
  const bool needsItem = b->Type == Bookmark::kFavorite || b->Type == Bookmark::kFirmCard ||
                         b->Type == Bookmark::kAddress || b->Type == Bookmark::kStop;
  std::optional<SearchItem> item;
  if (needsItem) {
    item = b->GetSearchItem();
    if (!item) {
      Log("a bookmark of kind %d holds no item to open; it is not opened", b->Type);
      return;
    }
  }
  // Set only after the city and item checks pass, so a refused bookmark leaves the previous one in
  // place.
  mLastBookmark = b;
  switch (b->Type) {
    case Bookmark::kFavorite:
    case Bookmark::kAddress: gMapController->ShowAddress(std::make_shared<SearchItem>(*item)); break;
    case Bookmark::kWhat: gSearchController->ShowSearchWhatWhere(b->Name, ""); break;
    case Bookmark::kWhere: gSearchController->ShowSearchWhatWhere("", b->Name); break;
    case Bookmark::kRouteNumber: gTransportController->ShowSearchBusStop(b->Name, 1); break;
    case Bookmark::kStopName: gTransportController->ShowSearchBusStop(b->Name, 0); break;
    case Bookmark::kWhatWhere:
      // A pair Name that does not split reopens nothing, though the bookmark has already been
      // recorded as the last one.
      if (auto pair = Bookmark::SplitPair(b->Name)) gSearchController->ShowSearchWhatWhere(pair->first, pair->second);
      break;
    case Bookmark::kFirmCard:
      gSearchController->ShowInformation(std::make_shared<SearchItem>(*item), false, b->CityId, false);
      break;
    case Bookmark::kStop:
      // The phone's transport panel shows the stop's details over the map.
      if (gDeviceType == kDevicePhone && gTransportController->Screen) gTransportController->Screen->setWindowState(3);
      gMapController->ShowAddress(std::make_shared<SearchItem>(*item));
      break;
    default: break;  // kind 5 and unknown kinds reopen nothing
  }
}

// ---- Edits of the rows --------------------------------------------------------------------------

bool BookmarkController::MoveBookmark(int from, int to) {
  const int n = static_cast<int>(mList.size());
  if (from < 0 || from >= n || to < 0 || to >= n) return false;
  if (from == to) return true;
  // Every row must still be the very object its dictionary holds under its key. A row dropped or
  // replaced since the page was built would get an Index its dictionary no longer accounts for.
  for (const auto& b : mList) {
    auto it = dictionaryOf(*b).find({b->CityId, b->Key});
    if (it == dictionaryOf(*b).end() || it->second != b) {
      Log("the bookmarks page is out of date; nothing is moved");
      return false;
    }
  }
  // The rows keep the Index values they hold, largest first, in their new order.
  std::vector<int> indexes;
  for (const auto& b : mList) indexes.push_back(b->Index);
  // Take rows with Indexes 7, 4 and 2, with other cities holding the rest, and move row 0 to row
  // 2. The new order b4, b2, b7 takes 7, 4, 2. The set of values is unchanged, so the dictionary
  // stays dense and other cities' bookmarks keep their Indexes.
  std::sort(indexes.rbegin(), indexes.rend());
  BookmarkPtr moved = mList[from];
  mList.erase(mList.begin() + from);
  mList.insert(mList.begin() + to, moved);
  for (int i = 0; i < n; ++i) mList[i]->Index = indexes[i];
  return true;
}

bool BookmarkController::DeleteBookmark(int row) {
  if (row < 0 || row >= static_cast<int>(mList.size())) return false;
  BookmarkPtr b = mList[row];
  Dictionary& dict = dictionaryOf(*b);
  auto it = dict.find({b->CityId, b->Key});
  if (it == dict.end() || it->second != b) {
    // The row shows a bookmark the store no longer holds (dropped as the oldest): only the row goes.
    mList.erase(mList.begin() + row);
    return true;
  }
  dict.erase(it);
  mList.erase(mList.begin() + row);
  // Runs after the erase so the removed bookmark is not shifted itself; the remaining rows of
  // mList see the shifted Indexes through their shared pointers.
  closeGap(dict, b->Index);
  return true;
}

bool BookmarkController::RenameBookmark(int row, const std::string& name) {
  if (row < 0 || row >= static_cast<int>(mList.size())) return false;
  // Only Name changes. Key stays as it was, and with it the dictionary slot and the duplicate
  // check for later additions.
  mList[row]->Name = name;
  reloadTable();
  return true;
}
