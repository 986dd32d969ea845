#include "core/SearchClass.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "core/SearchIndexes.h"
#include "core/SearchClassInternal.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"

using platform::format;
using platform::lookup;

namespace {

// No database answers as nothing found.
std::vector<SQRow> queryRows(SQDB* db, const std::string& sql, const SQParams& params = {}) {
  if (!db) return {};
  return db->resultsOfQuery(sql, params);
}

Value textParam(const std::string& s) { return Value(s); }
Value intParam(int64_t i) { return Value(i); }

// The characters at which typed text splits into words.
bool isSeparator(UChar32 c) {
  switch (c) {
    case ' ': case '@': case '#': case '$': case '^': case '&': case 0x00A7: case '!': case '?':
    case 0x2116: case '%': case '\'': case '"': case ',': case '.': case ':': case ';': case '_':
    case 0x00B1: case '*': case '+': case '-': case '=': case '\\': case '/': case '<': case '>':
    case '(': case ')': case '{': case '}': case '[': case ']':
      return true;
    default:
      return false;
  }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Compares two ASCII digit runs by their value without overflowing, however long they are.
int compareDigitRuns(std::string_view a, std::string_view b) {
  auto strip = [](std::string_view s) {
    size_t k = 0;
    while (k + 1 < s.size() && s[k] == '0') ++k;
    return s.substr(k);
  };
  a = strip(a);
  b = strip(b);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// One token of the name walk: a digit run, a single byte, or the space that stands for the end.
struct Token {
  std::string_view text;
  bool digits = false;
};

Token nextToken(std::string_view s, size_t& pos) {
  static const char kSpace = ' ';
  if (pos >= s.size()) {
    ++pos;
    return {std::string_view(&kSpace, 1), false};
  }
  if (isDigit(s[pos])) {
    size_t end = pos;
    while (end < s.size() && isDigit(s[end])) ++end;
    Token t{s.substr(pos, end - pos), true};
    pos = end == s.size() ? s.size() + 1 : end;
    return t;
  }
  Token t{s.substr(pos, 1), false};
  ++pos;
  return t;
}

// " limit 21 offset ?n": the offset is bound as a 64-bit number, so no page number can wrap it round
// to an earlier page.
std::string pageClause(size_t n) {
  return format(" limit %d offset ?%zu", SearchClass::kPageSize + 1, n);
}

// A page's rows: 20 shown, and the number fetched (21 tells that a next page exists).
SQRow pageResult(std::vector<SQRow> rows) {
  Value::Array res;
  for (size_t i = 0; i < rows.size() && i < static_cast<size_t>(SearchClass::kPageSize); ++i)
    res.emplace_back(std::move(rows[i]));
  SQRow out;
  out["res"] = Value(std::move(res));
  out["count"] = Value(static_cast<int64_t>(rows.size()));
  return out;
}

}  // namespace

namespace searchclass {

SQRow emptyPage() { return pageResult({}); }

}  // namespace searchclass

using searchclass::emptyPage;

namespace {

// Ids as a JSON array, the form in which a list of them is bound to a statement.
std::string idArray(const std::vector<int64_t>& ids) { return "[" + JoinIdList(ids) + "]"; }

// A route name as a full-text phrase: the words of the name, whatever characters it holds, can
// never be read as query syntax.
std::string asPhrase(const std::string& name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? ' ' : c;
  out += '"';
  return out;
}

using DayEntry = std::array<int, 4>;  // begin, end, lunch begin, lunch end (minutes after midnight)

std::string hhmm(int minutes) { return format("%d:%02d", minutes / 60, minutes % 60); }

std::string dayText(const DayEntry& d) {
  if (d[0] == 0 && d[1] == 0) return "выходной";
  if (d[0] == 0 && d[1] == 1440) return "круглосуточно";
  std::string s = hhmm(d[0]) + " - " + hhmm(d[1]);
  if (d[3] >= 1 || d[2] >= 1) s += " обед " + hhmm(d[2]) + " - " + hhmm(d[3]);
  return s;
}

}  // namespace

SearchClass::SearchClass(std::function<SQDB*()> database, std::function<CityPtr()> city)
    : currentCity(std::move(city)), database_(std::move(database)) {}

SearchClass::SearchClass(SQDB& db, CityPtr city)
    : SearchClass([&db] { return &db; }, [city = std::move(city)] { return city; }) {}

SQDB* SearchClass::db() const { return database_ ? database_() : nullptr; }

std::vector<SQRow> SearchClass::rowsOf(const std::string& sql, const SQParams& params) const {
  return queryRows(db(), sql, params);
}

// Rows of a paged statement: 21 fetched at page * 20, 20 shown. There are no pages before the first.
SQRow SearchClass::pagedResult(const std::string& sql, int page, SQParams params) const {
  if (page < 0) return emptyPage();
  params.push_back(intParam(static_cast<int64_t>(page) * kPageSize));
  return pageResult(rowsOf(sql + pageClause(params.size()), params));
}

// The buildings of an address as " <type> <number>" pieces, in house type order.
std::string SearchClass::buildingsSuffix(int64_t idAdress, bool* any) const {
  auto rows = rowsOf(
      "SELECT mh.name as name, mht.shortname as house_type FROM map_building mb INNER JOIN map_house mh ON "
      "(mh.id_house = mb.id_house) INNER JOIN map_house_type mht ON (mht.id_house_type = mb.id_house_type) AND "
      "mb.id_adress = ?1 ORDER BY mht.id_house_type ASC",
      {intParam(idAdress)});
  std::string out;
  for (const auto& r : rows) {
    out += ' ';
    out += lookup(r, "house_type").asText();
    out += ' ';
    out += lookup(r, "name").asText();
  }
  if (any) *any = !rows.empty();
  return out;
}

std::vector<SQRow> SearchClass::addressQuery(const std::string& sql, const std::string& text) const {
  std::vector<SQRow> rows = rowsOf(sql, {textParam(get_search_string(text, true))});
  cSort(rows);
  return rows;
}

SearchClass::~SearchClass() = default;

// ---- Query construction ---------------------------------------------------------------------

std::string SearchClass::get_search_string(const std::string& text, bool withStar) {
  if (text.empty()) return text;
  std::string s = platform::trim(platform::toLower(text));
  std::vector<std::string> pieces;
  std::string cur;
  int32_t i = 0;
  const int32_t n = static_cast<int32_t>(s.size());
  while (i < n) {
    int32_t start = i;
    UChar32 c;
    U8_NEXT(s.data(), i, n, c);
    if (c >= 0 && isSeparator(c)) {
      if (!cur.empty()) pieces.push_back(std::move(cur));
      cur.clear();
    } else {
      cur.append(s, static_cast<size_t>(start), static_cast<size_t>(i - start));
    }
  }
  if (!cur.empty()) pieces.push_back(std::move(cur));
  std::string out;
  for (const auto& p : pieces) {
    if (!out.empty()) out += ' ';
    out += p;
    if (withStar) out += '*';
  }
  return out;
}

int CompareByCityAndName(const SQRow& a, const SQRow& b) {
  int ca = lookup(a, "city").asInt();
  int cb = lookup(b, "city").asInt();
  if (ca != cb) return ca < cb ? -1 : 1;
  const std::string A = lookup(a, "name").asText();
  const std::string B = lookup(b, "name").asText();
  if (A == B) return 0;
  size_t i = 0, j = 0;
  while (i <= A.size() && j <= B.size()) {
    Token ta = nextToken(A, i);
    Token tb = nextToken(B, j);
    if (ta.text == tb.text) continue;
    if (ta.digits && tb.digits) return compareDigitRuns(ta.text, tb.text) > 0 ? 1 : -1;
    if (ta.digits != tb.digits) return ta.digits ? 1 : -1;
    auto sa = static_cast<int8_t>(ta.text[0]);
    auto sb = static_cast<int8_t>(tb.text[0]);
    return sa > sb ? 1 : -1;
  }
  return j > B.size() ? 1 : -1;
}

void SearchClass::cSort(std::vector<SQRow>& rows) {
  // Bottom-up merge sort over positions. The right element goes first only when the left one
  // compares greater, so ties (and the comparator's "both smaller" pairs) keep their input order.
  const size_t n = rows.size();
  std::vector<size_t> idx(n), tmp(n);
  for (size_t k = 0; k < n; ++k) idx[k] = k;
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      size_t l = lo, r = mid, o = lo;
      while (l < mid && r < hi) {
        if (CompareByCityAndName(rows[idx[l]], rows[idx[r]]) > 0) tmp[o++] = idx[r++];
        else tmp[o++] = idx[l++];
      }
      while (l < mid) tmp[o++] = idx[l++];
      while (r < hi) tmp[o++] = idx[r++];
    }
    idx.swap(tmp);
  }
  std::vector<SQRow> sorted;
  sorted.reserve(n);
  for (size_t k : idx) sorted.push_back(std::move(rows[k]));
  rows.swap(sorted);
}

std::string SearchClass::GetDayNameByNum(int day) {
  static const char* const kNames[7] = {"пн", "вт", "ср", "чт", "пт", "сб", "вс"};
  return day >= 0 && day < 7 ? kNames[day] : "";
}

std::vector<int64_t> ParseIdList(const std::string& text) {
  std::vector<int64_t> ids;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string piece = platform::trim(std::string_view(text).substr(start, comma - start));
    if (!piece.empty()) {
      char* end = nullptr;
      errno = 0;
      long long v = std::strtoll(piece.c_str(), &end, 10);
      if (errno == 0 && end && *end == '\0' && (isDigit(piece[0]) || piece[0] == '-')) ids.push_back(v);
    }
    start = comma + 1;
  }
  return ids;
}

std::string JoinIdList(const std::vector<int64_t>& ids) {
  std::string out;
  for (int64_t id : ids) {
    if (!out.empty()) out += ',';
    out += std::to_string(id);
  }
  return out;
}

// ---- Transport --------------------------------------------------------------------------------

std::vector<SQRow> SearchClass::get_busstop(const std::string& text) {
  return rowsOf(
      "SELECT st.id as id, st.name as name, st.x as x, st.y as y, st.type as type, st.uuoid as uuid FROM dv_stops st "
      "WHERE st.name MATCH ?1 ORDER BY name COLLATE RUSSIAN",
      {textParam(get_search_string(text, true))});
}

std::vector<SQRow> SearchClass::get_routes(const std::string& text) {
  return rowsOf(
      "SELECT rt.id as id, rt.name as name FROM dv_routes rt WHERE rt.name MATCH ?1 GROUP BY name ORDER BY name "
      "COLLATE RUSSIAN",
      {textParam(get_search_string(text, true))});
}

std::vector<SQRow> SearchClass::get_busstop_info(const Value& stopId) {
  return rowsOf(
      "SELECT st.id as id, st.name as name, st.x as x, st.y as y, st.type as type FROM dv_stops st WHERE st.id = ?1",
      {intParam(stopId.asInt())});
}

std::optional<SQRow> SearchClass::get_busstop_info_by_guid(int guid) {
  // The marker id is stored as text, so it is compared as text.
  auto rows = rowsOf("SELECT st.id as id, st.name as name, st.x as x, st.y as y FROM dv_stops st WHERE st.uuoid = ?1",
                     {textParam(std::to_string(guid))});
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

std::optional<std::vector<SQRow>> SearchClass::get_busstop_routes(const Value& stopId) {
  auto stop = rowsOf("SELECT routes FROM dv_stops WHERE id = ?1", {intParam(stopId.asInt())});
  if (stop.empty()) return std::nullopt;
  std::string ids = JoinIdList(ParseIdList(lookup(stop.front(), "routes").asText()));
  return rowsOf("SELECT rt.id as id, rt.name as name FROM dv_routes rt WHERE rt.id in (" + ids +
                ") GROUP BY name ORDER BY name COLLATE RUSSIAN");
}

std::vector<SQRow> SearchClass::get_route_info(const Value& routeId) {
  return rowsOf("SELECT rt.name as name FROM dv_routes rt WHERE rt.id = ?1", {intParam(routeId.asInt())});
}

std::vector<std::vector<SQRow>> SearchClass::get_route(const std::string& name) {
  // The full-text match finds the candidates fast; the equality keeps other routes that merely share a
  // word with this one ("5" and "5 экспресс") out of the two directions.
  auto dirs = rowsOf(
      "SELECT rt.stops as stops, rt.direction as dir FROM dv_routes rt WHERE rt.name MATCH ?1 AND rt.name = ?2 "
      "ORDER BY rt.direction ASC LIMIT 2",
      {textParam(asPhrase(name)), textParam(name)});
  std::vector<std::vector<SQRow>> out;
  for (const auto& dir : dirs) {
    std::vector<int64_t> order = ParseIdList(lookup(dir, "stops").asText());
    auto stops =
        rowsOf("SELECT st.id, st.name, st.x, st.y, st.uuoid as uuid FROM dv_stops st WHERE st.id in (" +
               JoinIdList(order) + ")");
    std::map<std::string, SQRow> byId;
    for (auto& s : stops) byId.emplace(lookup(s, "id").asText(), std::move(s));
    std::vector<SQRow> list;
    for (int64_t id : order) {
      auto it = byId.find(std::to_string(id));
      if (it != byId.end()) list.push_back(it->second);
    }
    out.push_back(std::move(list));
  }
  return out;
}

std::vector<SQRow> SearchClass::get_route_points(const std::string& name) {
  return rowsOf(
      "SELECT st.id as id, st.direction as dir, st.str_the_geom as points FROM dv_routes st WHERE st.name = ?1",
      {textParam(name)});
}

// ---- Cameras ----------------------------------------------------------------------------------

std::vector<CameraItemPtr> SearchClass::get_cameras() {
  std::vector<CameraItemPtr> out;
  for (const auto& r : rowsOf("SELECT id, name, x, y FROM Cameras")) {
    auto c = std::make_shared<CameraItem>();
    c->idnum = lookup(r, "id").asInt();
    c->name = lookup(r, "name").asText();
    c->posX = lookup(r, "x").asFloat();
    c->posY = lookup(r, "y").asFloat();
    out.push_back(std::move(c));
  }
  return out;
}

// ---- Addresses --------------------------------------------------------------------------------

std::vector<SQRow> SearchClass::get_adress(const std::string& text) {
  return addressQuery(
      "SELECT dva.vchar as name, dva.obj_type as obj_type, dva.id_obj as idf, mg.uuid as uuid, mg.goid as goid, "
      "ma.id_city as city FROM db_vchars_adr dva INNER JOIN map_adress ma ON (ma.id_street != 0  AND dva.id_city = "
      "ma.id_city AND ((dva.obj_type = 'street' AND ma.id_street = dva.id_obj AND (SELECT count(*) FROM "
      "map_building WHERE id_adress = ma.id_adress) = 0) OR (dva.obj_type = 'adress' AND ma.id_adress = dva.id_obj "
      "AND (SELECT count(*) FROM map_building WHERE id_adress = ma.id_adress) > 0))) INNER JOIN map_guids mg ON "
      "(mg.id_adress = ma.id_adress) AND dva.vchar MATCH ?1 GROUP BY dva.id_vchar ",
      text);
}

std::vector<SQRow> SearchClass::get_adress_only_house(const std::string& text) {
  return addressQuery(
      "SELECT dva.vchar as name, dva.obj_type as obj_type, dva.id_obj as idf, mg.uuid as uuid, mg.goid as goid, "
      "ma.id_city as city FROM db_vchars_adr dva INNER JOIN map_adress ma ON (ma.id_street != 0  AND dva.id_city = "
      "ma.id_city AND ((dva.obj_type = 'adress' AND ma.id_adress = dva.id_obj AND (SELECT count(*) FROM "
      "map_building WHERE id_adress = ma.id_adress) > 0))) INNER JOIN map_guids mg ON (mg.id_adress = "
      "ma.id_adress) AND dva.vchar MATCH ?1 GROUP BY dva.id_vchar ",
      text);
}

std::optional<SQRow> SearchClass::get_adress_description(int uuid, int goid, bool streetOnly) {
  std::vector<SQRow> guids =
      goid != 0 ? rowsOf("SELECT id_adress FROM map_guids WHERE uuid = ?1 OR goid = ?2 GROUP BY id_adress",
                         {intParam(uuid), intParam(goid)})
                : rowsOf("SELECT id_adress FROM map_guids WHERE uuid = ?1 GROUP BY id_adress", {intParam(uuid)});
  if (guids.empty()) return std::nullopt;
  std::vector<int64_t> ids;
  for (const auto& g : guids) ids.push_back(lookup(g, "id_adress").asInt64());
  auto rows = rowsOf(
      "SELECT ms.name as street, ma.id_adress as id_adress FROM map_adress ma INNER JOIN map_street ms ON "
      "(ms.id_street = ma.id_street) AND ma.id_adress in (" +
      JoinIdList(ids) + ") WHERE length(ms.name) > 0 LIMIT 1 ");
  if (rows.empty()) return std::nullopt;
  SQRow out;
  out["adress"] = lookup(rows.front(), "id_adress");
  std::string street = lookup(rows.front(), "street").asText();
  if (!streetOnly) street += buildingsSuffix(lookup(rows.front(), "id_adress").asInt64(), nullptr);
  out["street"] = Value(platform::toUpper(street));
  return out;
}

std::optional<Vec2> SearchClass::get_house_place(int house, int group) {
  const std::vector<SQRow> rows =
      group != 0 ? rowsOf("SELECT x,y FROM HouseInfo WHERE id = ?1 OR id = ?2 ORDER BY id = ?1 DESC LIMIT 1",
                          {intParam(house), intParam(group)})
                 : rowsOf("SELECT x,y FROM HouseInfo WHERE id = ?1", {intParam(house)});
  if (rows.empty()) return std::nullopt;
  return Vec2{lookup(rows.front(), "x").asFloat(), lookup(rows.front(), "y").asFloat()};
}

// ---- Firm directory ---------------------------------------------------------------------------

std::vector<SQRow> SearchClass::get_rubs(int parent) {
  if (parent == 0)
    return rowsOf(
        "SELECT dbr.idr as idf, dbr.name as name, (SELECT count(*) FROM db_rub dbr2 WHERE dbr2.id_parent = dbr.idr) "
        "as count FROM db_rub dbr WHERE dbr.id_parent IS NULL ORDER BY dbr.name ASC");
  return rowsOf(
      "SELECT dbr.idr as idf, dbr.name as name, (SELECT count(*) FROM db_rub dbr2 WHERE dbr2.id_parent = dbr.idr) "
      "as count FROM db_rub dbr WHERE dbr.id_parent = ?1 ORDER BY dbr.name ASC",
      {intParam(parent)});
}

// ---- Firm lists in display order ------------------------------------------------------------
//
// A firm list is ordered by priority, then name (RUSSIAN), then a key that keeps firms of equal
// priority and name apart in a fixed order: the firm id, or for a rubric's list the rubric row that
// first names one of the firm's offices (the order in which its plain statement meets them).
//
// With the application's own indexes (SearchIndexes) a page can be read by walking the firms in that
// order and keeping those that qualify: a few hundred firms are looked at where the plain statement
// reads and sorts every match. The walk is chosen when the matches are many enough for it to pay; if
// it runs longer than the plain statement would, it is abandoned and the plain statement answers.
// Both give the same rows in the same order.

namespace {

// The first column of every row, as integers.
std::vector<int64_t> int64Column(SQDB* db, const std::string& sql, const SQParams& params) {
  std::vector<int64_t> out;
  sqlite3* h = db ? db->db() : nullptr;
  if (!h) return out;
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(h, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc == SQLITE_OK) {
    for (size_t i = 0; i < params.size(); ++i) SQBind(stmt, static_cast<int>(i + 1), params[i]);
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) out.push_back(sqlite3_column_int64(stmt, 0));
  }
  if (rc != SQLITE_DONE && rc != SQLITE_BUSY) {
    platform::Log("error at: %s", sql.c_str());
    platform::Log("%s", sqlite3_errmsg(h));
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_BUSY) return out;
  // Another process holds the file: read through SQDB, which waits for it as for every statement
  // and, when the wait ends first, counts the statement as one that gave up for the lock.
  out.clear();
  for (const auto& row : db->resultsOfQueryArray(sql, params))
    if (!row.empty()) out.push_back(row.front().asInt64());
  return out;
}

// The SQL function of MatchedRowsScope.
constexpr const char* kMatchedFunction = "velkor_matched_address";

void matchedRow(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const auto* rows = static_cast<const std::vector<int64_t>*>(sqlite3_user_data(ctx));
  sqlite3_result_int(ctx, std::binary_search(rows->begin(), rows->end(), sqlite3_value_int64(argv[0])) ? 1 : 0);
}

int progressStop(void* left) {
  return --*static_cast<int64_t*>(left) < 0 ? 1 : 0;
}

// Runs a walk, giving up (none) after about `steps` virtual machine steps.
std::optional<std::vector<SQRow>> rowsWithin(SQDB* db, const std::string& sql, const SQParams& params, int64_t steps) {
  sqlite3* h = db ? db->db() : nullptr;
  if (!h) return std::nullopt;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(h, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
    platform::Log("error at: %s", sql.c_str());
    platform::Log("%s", sqlite3_errmsg(h));
    sqlite3_finalize(stmt);
    return std::nullopt;
  }
  for (size_t i = 0; i < params.size(); ++i) SQBind(stmt, static_cast<int>(i + 1), params[i]);
  constexpr int kEvery = 1000;
  int64_t left = steps / kEvery;
  sqlite3_progress_handler(h, kEvery, progressStop, &left);
  std::vector<SQRow> rows;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    SQRow row;
    for (int c = 0; c < sqlite3_data_count(stmt); ++c) {
      Value v = SQColumn(stmt, c);
      if (!v.isNull()) row[sqlite3_column_name(stmt, c)] = std::move(v);
    }
    rows.push_back(std::move(row));
  }
  sqlite3_progress_handler(h, 0, nullptr, nullptr);
  if (rc != SQLITE_DONE && rc != SQLITE_INTERRUPT) {
    platform::Log("error at: %s", sql.c_str());
    platform::Log("%s", sqlite3_errmsg(h));
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return std::nullopt;
  return rows;
}

}  // namespace

namespace searchclass {

std::string idIn(const std::string& column, const std::string& id) {
  return column + " IN (+" + id + ", CAST(" + id + " AS TEXT))";
}

std::string firmOrder() { return "\"" + SearchIndexes::firmOrderIndex() + "\""; }

int64_t countUpTo(SQDB* db, const std::string& sql, const SQParams& params) {
  auto rows = queryRows(db, sql, params);
  return rows.empty() ? 0 : lookup(rows.front(), "n").asInt64();
}

MatchedRowsScope::MatchedRowsScope(SQDB* db, const std::vector<int64_t>* rows) {
  if (!rows || !db || !db->db()) return;
  if (sqlite3_create_function_v2(db->db(), kMatchedFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                                 const_cast<std::vector<int64_t>*>(rows), matchedRow, nullptr, nullptr,
                                 nullptr) == SQLITE_OK)
    db_ = db->db();
}

MatchedRowsScope::~MatchedRowsScope() {
  if (db_) sqlite3_create_function_v2(db_, kMatchedFunction, 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace searchclass

using searchclass::countUpTo;
using searchclass::firmOrder;
using searchclass::idIn;
using searchclass::MatchedRowsScope;

int64_t SearchClass::enoughMatches(int page) const {
  // A walk looks at about (rows up to the page's end) * firms / matches firms, each a few times dearer
  // than one row of the plain statement: it pays from sqrt(rows * firms * cost) matches on.
  const double firms = std::max(1, db()->getIntEntry("SELECT max(rowid) FROM db_branch"));
  const double rows = (std::max(0.0, static_cast<double>(page)) + 1) * kPageSize + 1;
  return static_cast<int64_t>(std::min(std::sqrt(rows * firms * kWalkCost), 1e15)) + 1;
}

std::optional<int64_t> SearchClass::walkSteps(std::optional<int64_t> chosen) const {
  switch (walk) {
    case Walk::Never: return std::nullopt;
    case Walk::Always: return INT64_MAX;
    case Walk::Abandon: return 0;
    case Walk::Auto: break;
  }
  return chosen;
}

std::optional<int64_t> SearchClass::walkBudget(int64_t matches, int page) const {
  if (walk != Walk::Auto) return walkSteps(std::nullopt);
  if (page < 0 || matches < enoughMatches(page)) return std::nullopt;
  return kWalkSteps + kStepsPerMatch * std::min<int64_t>(matches, INT64_MAX / (4 * kStepsPerMatch));
}

SQRow SearchClass::pageOf(const std::string& walkSql, const std::string& plainSql, std::optional<int64_t> budget,
                          int page, const SQParams& params) const {
  if (page < 0) return emptyPage();
  if (budget) {
    SQParams p = params;
    p.push_back(intParam(static_cast<int64_t>(page) * kPageSize));
    auto rows = rowsWithin(db(), walkSql + pageClause(p.size()), p, *budget);
    if (rows) return pageResult(std::move(*rows));
  }
  return pagedResult(plainSql, page, params);
}

SearchIndexes::Available SearchClass::indexes() const {
  // Asked each time (a look at the schema): the current city's connection and file can change under
  // this object at any call.
  return db() && db()->db() ? SearchIndexes::available(*db()) : SearchIndexes::Available{};
}

SQRow SearchClass::get_firms_rub(int rubric, int page) {
  // The rubric row that first names one of the firm's offices keeps equal names in the order the
  // rubric's rows list them.
  const std::string plain =
      "SELECT dbb.id_branch as idf, dbb.name as name FROM dbl_office as dblo INNER JOIN db_office as dbo ON "
      "dbo.id_office = dblo.id_office INNER JOIN db_branch as dbb ON dbb.id_branch = dbo.id_branch WHERE dblo.idr = ?1 "
      "GROUP BY dbb.id_branch, dbb.name ORDER BY dbb.priority DESC, name COLLATE RUSSIAN, min(dblo.rowid)";
  if (!indexes().firmOrder) return pagedResult(plain, page, {intParam(rubric)});
  const std::string walkSql =
      "SELECT idf, name FROM (SELECT dbb.id_branch as idf, dbb.name as name, dbb.priority as priority, (SELECT "
      "min(dblo.rowid) FROM db_office dbo INDEXED BY velkor_office_firm CROSS JOIN dbl_office dblo INDEXED BY "
      "velkor_rubric_office WHERE dbo.id_branch = dbb.id_branch AND dblo.id_office = dbo.id_office AND dblo.idr = ?1) "
      "as first FROM db_branch dbb INDEXED BY " +
      firmOrder() + ") WHERE first IS NOT NULL ORDER BY priority DESC, name COLLATE RUSSIAN, first";
  const int64_t offices =
      walk == Walk::Auto
          ? countUpTo(db(), "SELECT count(*) as n FROM (SELECT 1 FROM dbl_office WHERE idr = ?1 LIMIT ?2)",
                      {intParam(rubric), intParam(enoughMatches(page))})
          : 0;
  return pageOf(walkSql, plain, walkBudget(offices, page), page, {intParam(rubric)});
}

SQRow SearchClass::get_firms_by_address(int address, int page) {
  return pagedResult(
      "SELECT dbb.name as name, 'branch' as obj_type, dbb.id_branch as idf FROM db_branch dbb INNER JOIN db_office "
      "dbo ON dbo.id_branch = dbb.id_branch AND dbo.id_adress != 0 and dbo.id_adress = ?1 ORDER BY name COLLATE "
      "RUSSIAN",
      page, {intParam(address)});
}

std::optional<std::string> SearchClass::search_by_where(const std::string& q) {
  std::optional<std::vector<int64_t>> ids = whereIds(q);
  if (!ids) return std::nullopt;
  return JoinIdList(*ids);
}

std::optional<std::vector<int64_t>> SearchClass::whereIds(const std::string& q) const {
  auto rows = rowsOf(
      "SELECT dva.id_obj as idf, dva.obj_type as obj_type FROM db_vchars_adr dva WHERE (dva.obj_type = 'adress' OR "
      "dva.obj_type = 'district' OR dva.obj_type = 'subdistrict') and dva.vchar MATCH ?1 ORDER BY dva.obj_type ASC",
      {textParam(q)});
  if (rows.empty()) return std::nullopt;
  std::vector<int64_t> ids;
  bool found = false;
  for (const auto& r : rows) {
    const std::string type = lookup(r, "obj_type").asText();
    if (type == "adress") {
      ids.push_back(lookup(r, "idf").asInt64());
      found = true;
    } else if (!found) {
      const char* sql = type == "district"
                            ? "SELECT ma.id_adress as idf FROM map_adress ma WHERE ma.id_street > 0 AND ma.id_district = ?1"
                            : "SELECT ma.id_adress as idf FROM map_adress ma WHERE ma.id_street > 0 AND "
                              "ma.id_subdistrict = ?1";
      for (const auto& a : rowsOf(sql, {intParam(lookup(r, "idf").asInt64())})) {
        ids.push_back(lookup(a, "idf").asInt64());
        found = true;
      }
    }
  }
  return ids;
}

SearchClass::WhereSet SearchClass::resolveWhere(const std::string& P) const {
  WhereSet w;
  if (indexes().addressMatch && broadWhereRows >= 0) {
    // The matched rows' ids, in one pass over the full-text index; their types and object ids are read
    // from the table's own rows by row id, and only for as many rows as a narrow text has.
    auto matched = std::make_shared<std::vector<int64_t>>(
        int64Column(db(), "SELECT docid FROM db_vchars_adr WHERE vchar MATCH ?1", {textParam(P)}));
    if (matched->empty()) return w;  // nothing matched: none
    std::sort(matched->begin(), matched->end());
    const bool broad = matched->size() > static_cast<size_t>(broadWhereRows);
    std::vector<int64_t> head(matched->begin(),
                              broad ? matched->begin() + broadWhereRows + 1 : matched->end());
    std::vector<int64_t> ids;
    for (const auto& r : rowsOf("SELECT c.c3id_obj as idf FROM db_vchars_adr_content c WHERE c.c2obj_type = 'adress' "
                                "AND c.docid IN (SELECT value FROM json_each(?1))",
                                {Value(idArray(head))}))
      ids.push_back(lookup(r, "idf").asInt64());
    if (!ids.empty() && broad) {
      // Too many addresses to list: each office's address is tested against the matched rows instead.
      w.kind = WhereSet::Match;
      w.matched = std::move(matched);
      return w;
    }
    if (!ids.empty()) {
      // Matched addresses make districts irrelevant, so these are the ids the plain resolution gives.
      w.kind = WhereSet::List;
      w.param = Value(idArray(ids));
      w.listed = ids.size();
      return w;
    }
  }
  std::optional<std::vector<int64_t>> ids = whereIds(P);
  if (!ids) return w;
  w.kind = WhereSet::List;
  w.param = Value(idArray(*ids));
  w.listed = ids->size();
  return w;
}

SQParams SearchClass::withWhere(SQParams params, const WhereSet& where) {
  if (where.kind == WhereSet::List) params.push_back(where.param);
  return params;
}

std::string SearchClass::officeIn(const std::string& office, const WhereSet& where, int n) {
  if (where.kind == WhereSet::Match)
    return "EXISTS (SELECT 1 FROM db_vchars_adr_content am INDEXED BY velkor_address_object WHERE " +
           idIn("am.c3id_obj", office + ".id_adress") + " AND am.c2obj_type = 'adress' AND " + kMatchedFunction +
           "(am.docid))";
  // A long list is a filter: probing the offices of every listed address would cost more than
  // reading the firms' offices and testing each.
  return (where.listed > 1000 ? "+" : "") + office + ".id_adress in (SELECT value FROM json_each(?" +
         std::to_string(n) + "))";
}

std::optional<int64_t> SearchClass::findRubric(const std::string& E) const {
  const Value length = intParam(static_cast<int64_t>(platform::charLength(E)));
  std::vector<SQRow> rub;
  if (indexes().firmOrder) {
    // The same rows as the plain statement below, in its order (match order, then rubric row), but
    // the type of a match is read only for rubric and tag rows: a word common in firm names no
    // longer costs a read of every firm that holds it.
    rub = rowsOf(
        "SELECT c.c0tsv as name, c.c2id_obj as idf FROM db_rub dr CROSS JOIN db_vchars_tsv_content c INDEXED BY "
        "velkor_name_object WHERE length(dr.name) = ?2 AND " +
            idIn("c.c2id_obj", "dr.idr") +
            " AND (c.c1obj_type = 'rub' OR c.c1obj_type = 'tag') AND +c.docid IN (SELECT docid FROM db_vchars_tsv "
            "WHERE tsv MATCH ?1) AND EXISTS (SELECT 1 FROM dbl_office dblo WHERE dblo.idr = dr.idr) ORDER BY c.docid, "
            "dr.rowid LIMIT 1",
        {textParam(E), length});
  } else {
    rub = rowsOf(
        "SELECT dbt.tsv as name,dbt.id_obj as idf FROM db_vchars_tsv dbt INNER JOIN db_rub dr ON dr.idr = dbt.id_obj "
        "WHERE (dbt.obj_type = 'rub' or dbt.obj_type = 'tag') AND dbt.tsv MATCH ?1 AND length(dr.name) = ?2 AND "
        "(SELECT count(*) FROM dbl_office dblo WHERE dblo.idr = dr.idr) > 0",
        {textParam(E), length});
  }
  if (rub.empty()) return std::nullopt;
  return lookup(rub.front(), "idf").asInt64();
}

SearchClass::Statement SearchClass::get_branch_for_firm(int firm, const std::optional<std::string>& ids) {
  WhereSet list;
  if (ids) {
    const std::vector<int64_t> parsed = ParseIdList(*ids);
    list.kind = WhereSet::List;
    list.param = Value(idArray(parsed));
    list.listed = parsed.size();
  }
  return officeStatement(firm, list);
}

SearchClass::Statement SearchClass::officeStatement(int firm, const WhereSet& where) {
  Statement st;
  st.params.push_back(intParam(firm));
  std::string filter;
  if (where.kind != WhereSet::None) filter = "AND (dbo.id_adress is NULL OR " + officeIn("dbo", where, 2) + ") ";
  st.params = withWhere(st.params, where);
  st.sql =
      "SELECT dbo.id_office as id_office, dbo.id_adress as id_adress, (SELECT dbs.id_service FROM db_service dbs "
      "WHERE dbs.id_office = dbo.id_office) as id_service FROM db_branch dbb  INNER JOIN db_office dbo  ON "
      "(dbo.id_branch = dbb.id_branch) AND dbb.id_branch = ?1 " +
      filter + "ORDER BY dbo.ord ASC";
  return st;
}

std::vector<std::string> SearchClass::WorkTimeLines(const std::vector<SQRow>& rows) {
  std::array<std::optional<DayEntry>, 8> days;  // 1 Monday ... 7 Sunday
  for (const auto& r : rows) {
    const int wbegin = lookup(r, "wbegin").asInt();
    const int wend = lookup(r, "wend").asInt();
    const int day = lookup(r, "day").asInt();
    const int type = lookup(r, "id_interval_type").asInt();
    if (day < 1 || day > 7) continue;
    DayEntry own = type == 2 ? DayEntry{0, 0, wbegin, wend}
                   : type == 3 ? DayEntry{0, 0, 0, 0}
                               : DayEntry{wbegin, wend, 0, 0};
    auto& entry = days[static_cast<size_t>(day)];
    if (!entry) {
      entry = own;
      continue;
    }
    auto [b, e, lb, le] = *entry;
    if (type == 1 && !(b == 0 && e == 0)) {
      if (b == 0 && e >= 1 && wend == 1440) {
        entry = DayEntry{wbegin, e, 0, 0};  // a night interval joined across midnight
      } else if (wbegin == 0 && wend > 0 && e == 1440) {
        entry = DayEntry{b, wend, 0, 0};
      } else {
        int begin = wbegin > 0 ? std::min(wbegin, b) : wbegin;
        int end = wend > 0 ? std::max(wend, e) : wend;
        entry = DayEntry{begin, end, 0, 0};
      }
    } else if (type == 1) {
      entry = own;
    } else if (type == 2) {
      if (lb <= 0) entry = DayEntry{b, e, wbegin, wend};
    } else {
      entry = own;
    }
    (void)le;
  }

  std::vector<std::string> lines;
  auto entryOf = [&](int d) { return days[static_cast<size_t>(d + 1)].value_or(DayEntry{0, 0, 0, 0}); };
  for (int s = 0; s < 7;) {
    const DayEntry first = entryOf(s);
    int t = s;
    while (t + 1 < 7 && entryOf(t + 1) == first) ++t;
    const std::string text = dayText(first);
    if (s == t) {
      lines.push_back(GetDayNameByNum(s) + ": " + text);
    } else if (s == 0 && t == 6) {
      // A whole week closed is just closed; "closed, no days off" would contradict itself.
      lines.push_back(first[0] == 0 && first[1] == 0 ? text : text + ", без выходных");
    } else {
      lines.push_back(GetDayNameByNum(s) + "-" + GetDayNameByNum(t) + ": " + text);
    }
    s = t + 1;
  }
  return lines;
}

SQRow SearchClass::get_firm(int firm, const std::optional<std::string>& where) {
  SQRow card;
  const Statement all = get_branch_for_firm(firm, std::nullopt);
  std::vector<SQRow> offices = rowsOf(all.sql, all.params);
  if (where && !where->empty() && offices.size() > 1) {
    const WhereSet ids = resolveWhere(get_search_string(*where, true));
    const MatchedRowsScope scope(db(), ids.matched.get());
    const Statement some = officeStatement(firm, ids);
    std::vector<SQRow> filtered = rowsOf(some.sql, some.params);
    card["more_address"] = Value(filtered.size() != offices.size());
    offices = std::move(filtered);
  }

  const CityPtr city = currentCity ? currentCity() : nullptr;
  bool haveRubs = false;
  Value::Array list;
  for (auto& office : offices) {
    const int64_t idOffice = lookup(office, "id_office").asInt64();
    const int64_t idAdress = lookup(office, "id_adress").asInt64();
    const int64_t idService = lookup(office, "id_service").asInt64();  // none reads as 0

    if (idAdress > 0) {
      auto street = rowsOf(
          "SELECT ms.name as street, mg.uuid as uuid, mg.goid as goid FROM map_adress ma INNER JOIN map_street ms ON "
          "(ms.id_street = ma.id_street) INNER JOIN map_guids mg ON (mg.id_adress = ma.id_adress) AND ma.id_adress = "
          "?1 ",
          {intParam(idAdress)});
      if (!street.empty()) {
        bool any = false;
        std::string houses = buildingsSuffix(idAdress, &any);
        if (any) {
          const SQRow& s = street.front();
          office["uuid"] = lookup(s, "uuid");
          if (!lookup(s, "goid").isNull()) office["goid"] = lookup(s, "goid");
          office["adr_name"] = Value(lookup(s, "street").asText() + houses);
        }
      }
    }

    if (!haveRubs) {
      auto rubs = rowsOf(
          "SELECT dbr.name as name FROM dbl_office dblo  INNER JOIN db_rub dbr ON (dbr.idr = dblo.idr) AND "
          "dblo.id_office = ?1 ORDER BY dblo.ord ASC",
          {intParam(idOffice)});
      if (!rubs.empty()) {
        std::string joined;
        for (const auto& r : rubs) {
          if (!joined.empty()) joined += ", ";
          joined += lookup(r, "name").asText();
        }
        card["rubs"] = Value(joined);
        haveRubs = true;
      }
    }

    auto rejime = rowsOf(
        "SELECT wbegin, wend, day, id_interval_type FROM db_rejime dbr WHERE dbr.id_service = ?1 ORDER BY day ASC",
        {intParam(idService)});
    if (!rejime.empty()) {
      Value::Array lines;
      for (auto& l : WorkTimeLines(rejime)) lines.push_back(Value(std::move(l)));
      office["intervals"] = Value(std::move(lines));
    }

    auto column = [&](const char* sql, const char* key, const char* out) {
      auto rows = rowsOf(sql, {intParam(idService)});
      if (rows.empty()) return;
      Value::Array values;
      for (const auto& r : rows) values.push_back(lookup(r, key));
      office[out] = Value(std::move(values));
    };
    column("SELECT email from db_email where id_service=?1", "email", "emails");
    column("SELECT http from db_http where id_service = ?1", "http", "https");

    auto phones = rowsOf("SELECT phone, type from db_phones where id_service = ?1 GROUP BY phone", {intParam(idService)});
    if (!phones.empty()) {
      Value::Array ph, fx;
      for (const auto& p : phones) {
        std::string number = lookup(p, "phone").asText();
        if (number.find('(') == std::string::npos && platform::charLength(number) <= 9 && city)
          number = format("(%d)%s", city->PhoneCode, number.c_str());
        (lookup(p, "type").asText() == "p" ? ph : fx).push_back(Value(number));
      }
      office["phones"] = Value(std::move(ph));
      office["faxes"] = Value(std::move(fx));
    }
    list.push_back(Value(std::move(office)));
  }
  card["offices"] = Value(std::move(list));
  return card;
}
