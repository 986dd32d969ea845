#include "core/SearchClass.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>

#include "application/Application.h"
#include "application/Globals.h"
#include "platform/base/Strings.h"

using platform::format;
using platform::lookup;

namespace {

SQDB* db() { return gCityDB; }

std::vector<SQRow> rowsOf(const std::string& sql, const SQParams& params = {}) {
  if (!db()) return {};
  return db()->resultsOfQuery(sql, params);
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

// Rows of a paged statement: 21 fetched at page * 20, 20 shown.
SQRow pagedResult(const std::string& sql, int page, const SQParams& params = {}) {
  std::string paged = format("%s limit %d offset %d", sql.c_str(), SearchClass::kPageSize + 1,
                             page * SearchClass::kPageSize);
  std::vector<SQRow> rows = rowsOf(paged, params);
  Value::Array res;
  for (size_t i = 0; i < rows.size() && i < static_cast<size_t>(SearchClass::kPageSize); ++i)
    res.emplace_back(std::move(rows[i]));
  SQRow out;
  out["res"] = Value(std::move(res));
  out["count"] = Value(static_cast<int64_t>(rows.size()));
  return out;
}

SQRow emptyPage() {
  SQRow out;
  out["res"] = Value(Value::Array{});
  out["count"] = Value(int64_t{0});
  return out;
}

// The buildings of an address as " <type> <number>" pieces, in house type order.
std::string buildingsSuffix(int64_t idAdress, bool* any) {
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

// A route name as a full-text phrase: the words of the name, whatever characters it holds, can
// never be read as query syntax.
std::string asPhrase(const std::string& name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? ' ' : c;
  out += '"';
  return out;
}

std::vector<SQRow> addressQuery(const std::string& sql, const std::string& text) {
  std::vector<SQRow> rows = rowsOf(sql, {textParam(SearchClass::get_search_string(text, true))});
  SearchClass::cSort(rows);
  return rows;
}

// The pieces of a normalised query text (get_search_string joins them with single spaces).
std::vector<std::string> pieces(const std::string& q) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < q.size()) {
    size_t j = q.find(' ', i);
    if (j == std::string::npos) j = q.size();
    if (j > i) out.push_back(q.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

// The rubric detection's words, each confined to the name column, and the row type, as one
// full-text query over the whole table.
std::string rubricMatch(const std::string& E) {
  std::string m;
  for (const auto& p : pieces(E)) m += "tsv:" + p + " ";
  return m + "(obj_type:rub OR obj_type:tag)";
}

// True when every piece holds a letter or digit, so that the tokenizer finds a word in each.
bool allPiecesHaveWords(const std::string& q) {
  for (const auto& p : pieces(q)) {
    bool word = false;
    int32_t i = 0;
    const int32_t n = static_cast<int32_t>(p.size());
    while (i < n && !word) {
      UChar32 c;
      U8_NEXT(p.data(), i, n, c);
      word = c >= 0 && u_isalnum(c);
    }
    if (!word) return false;
  }
  return true;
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

SearchClass::SearchClass() {
  currentCity = [] { return gApp ? gApp->CurrentCity : CityPtr(); };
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

SQRow SearchClass::get_firms_rub(int rubric, int page) {
  return pagedResult(
      "SELECT distinct dbb.id_branch as idf, dbb.name as name FROM dbl_office as dblo INNER JOIN db_branch as dbb ON "
      "dbb.id_branch = dbo.id_branch INNER JOIN db_office as dbo ON dbo.id_office = dblo.id_office and dblo.idr = ?1 "
      "ORDER BY priority DESC, name COLLATE RUSSIAN",
      page, {intParam(rubric)});
}

SQRow SearchClass::get_firms_by_address(int address, int page) {
  return pagedResult(
      "SELECT dbb.name as name, 'branch' as obj_type, dbb.id_branch as idf FROM db_branch dbb INNER JOIN db_office "
      "dbo ON dbo.id_branch = dbb.id_branch AND dbo.id_adress != 0 and dbo.id_adress = ?1 ORDER BY name COLLATE "
      "RUSSIAN",
      page, {intParam(address)});
}

std::optional<std::string> SearchClass::search_by_where(const std::string& q) {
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
  return JoinIdList(ids);
}

SQRow SearchClass::what_where(const std::string& what, const std::string& where, int page) {
  const std::string W = get_search_string(what, true);
  const std::string P = get_search_string(where, true);

  // A what text that spells a rubric's name (and the rubric has offices) means that rubric.
  std::optional<int64_t> rubric;
  if (!W.empty()) {
    const std::string E = get_search_string(what, false);
    const Value length = intParam(static_cast<int64_t>(platform::charLength(E)));
    // Every firm name holding the words matches them too, and reading each match's row to learn its
    // type costs more than the rest of the page; so the full-text index itself first keeps rubric and
    // tag rows. A word that the tokenizer reads as no word at all would make that form match nothing
    // where the plain form ignores it, so then the plain form decides.
    auto rub = rowsOf(
        "SELECT dbt.tsv as name,dbt.id_obj as idf FROM db_vchars_tsv dbt INNER JOIN db_rub dr ON dr.idr = dbt.id_obj "
        "WHERE (dbt.obj_type = 'rub' or dbt.obj_type = 'tag') AND dbt.db_vchars_tsv MATCH ?1 AND length(dr.name) = "
        "?2 AND (SELECT count(*) FROM dbl_office dblo WHERE dblo.idr = dr.idr) > 0",
        {textParam(rubricMatch(E)), length});
    if (rub.empty() && !allPiecesHaveWords(E))
      rub = rowsOf(
          "SELECT dbt.tsv as name,dbt.id_obj as idf FROM db_vchars_tsv dbt INNER JOIN db_rub dr ON dr.idr = "
          "dbt.id_obj WHERE (dbt.obj_type = 'rub' or dbt.obj_type = 'tag') AND dbt.tsv MATCH ?1 AND length(dr.name) "
          "= ?2 AND (SELECT count(*) FROM dbl_office dblo WHERE dblo.idr = dr.idr) > 0",
          {textParam(E), length});
    if (!rub.empty()) rubric = lookup(rub.front(), "idf").asInt64();
  }

  if (!P.empty()) {
    std::optional<std::string> found = search_by_where(P);
    if (!found) return emptyPage();
    const std::string ids = JoinIdList(ParseIdList(*found));
    if (W.empty())
      return pagedResult(
          "SELECT dbb.name as name, 'branch' as obj_type, dbb.id_branch as idf FROM db_branch dbb INNER JOIN db_office "
          "dbo ON dbo.id_branch = dbb.id_branch AND dbo.id_adress != 0 and dbo.id_adress in (" +
              ids + ") GROUP BY dbb.id_branch ORDER BY dbb.priority DESC, name COLLATE RUSSIAN",
          page);
    if (rubric)
      return pagedResult(
          "SELECT dbb.id_branch as idf, 'branch' as obj_type, dbb.name as name FROM dbl_office as dblo INNER JOIN "
          "db_office dbo ON dbo.id_office = dblo.id_office INNER JOIN db_office dbo2 ON (dbo.id_branch = "
          "dbo2.id_branch and dbo2.id_adress != 0 and dbo2.id_adress in (" +
              ids +
              ")) INNER JOIN db_branch as dbb ON dbb.id_branch = dbo.id_branch AND dblo.idr = ?1 GROUP BY "
              "dbb.id_branch ORDER BY dbb.priority DESC, name COLLATE RUSSIAN",
          page, {intParam(*rubric)});
    return pagedResult(
        "SELECT dbb.name as name,t1.obj_type as obj_type, t1.id_obj as idf FROM db_vchars_tsv t1 INNER JOIN db_branch "
        "dbb ON dbb.id_branch = t1.id_obj INNER JOIN db_office dbo ON (dbo.id_branch = t1.id_obj and dbo.id_adress != "
        "0 and dbo.id_adress in (" +
            ids +
            ")) AND t1.obj_type = 'branch' and t1.tsv MATCH ?1 GROUP BY t1.id_obj ORDER BY dbb.priority DESC, name "
            "COLLATE RUSSIAN",
        page, {textParam(W)});
  }
  if (!W.empty()) {
    if (rubric) return get_firms_rub(static_cast<int>(*rubric), page);
    return pagedResult(
        "SELECT dbb.name as name,t1.obj_type as obj_type, t1.id_obj as idf FROM db_vchars_tsv t1 INNER JOIN db_branch "
        "dbb ON dbb.id_branch = t1.id_obj AND t1.obj_type = 'branch' and t1.tsv MATCH ?1 GROUP BY idf ORDER BY "
        "dbb.priority DESC, name COLLATE RUSSIAN",
        page, {textParam(W)});
  }
  return emptyPage();
}

std::string SearchClass::get_branch_for_firm(int firm, const std::optional<std::string>& ids) {
  std::string filter;
  if (ids) filter = "AND (dbo.id_adress is NULL OR dbo.id_adress in (" + JoinIdList(ParseIdList(*ids)) + ")) ";
  return format(
      "SELECT dbo.id_office as id_office, dbo.id_adress as id_adress, (SELECT dbs.id_service FROM db_service dbs "
      "WHERE dbs.id_office = dbo.id_office) as id_service FROM db_branch dbb  INNER JOIN db_office dbo  ON "
      "(dbo.id_branch = dbb.id_branch) AND dbb.id_branch = %d %s ORDER BY dbo.ord ASC",
      firm, filter.c_str());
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
  std::vector<SQRow> offices = rowsOf(get_branch_for_firm(firm, std::nullopt));
  if (where && !where->empty() && offices.size() > 1) {
    std::optional<std::string> ids = search_by_where(get_search_string(*where, true));
    std::vector<SQRow> filtered = rowsOf(get_branch_for_firm(firm, ids));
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
