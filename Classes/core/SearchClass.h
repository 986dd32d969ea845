#pragma once
// The query layer: the directory, address, transport, camera and house-place statements the system
// runs on a city database, the one its owner hands in. The other statements sit with the class whose
// job they serve: the city's record (City), the version check and the update merge (CityController),
// the indexes (SearchIndexes), levels, tiles and road shapes (the map view), the planner's graphs
// (PathFinding), each connection's set-up (SQDB, SQLiteExtensions).
//
// It keeps no state of its own; each call runs its statements to completion and answers with rows
// (dictionaries keyed by column alias, NULL columns absent) or small records. A failed statement is
// logged by SQDB and answers as "nothing found".
//
// Every text from the user or from the city file is bound as a parameter; id lists read from the
// file are parsed into integers before they reach an IN (...) list.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/CameraItem.h"
#include "core/City.h"
#include "core/SQDB.h"
#include "core/SearchIndexes.h"
#include "core/Vec2.h"

class SearchClass {
 public:
  // The database is asked for at every call and may be none (then nothing is found): the application's
  // object outlives each city's database, which a city switch replaces. currentCity as below.
  SearchClass(std::function<SQDB*()> database, std::function<CityPtr()> currentCity);
  // Over one database for the object's whole life (tools, tests, the map view's own queries).
  explicit SearchClass(SQDB& db, CityPtr city = {});
  ~SearchClass();

  // ---- Query construction -------------------------------------------------------------------
  // Lower-cases, trims, splits at the separator characters, drops empty pieces, appends "*" to each
  // piece when withStar, joins with " ". An empty text comes back unchanged.
  static std::string get_search_string(const std::string& text, bool withStar);
  // Sorts address rows in place by CompareByCityAndName (stable merge sort: see CompareByCityAndName).
  static void cSort(std::vector<SQRow>& rows);
  // 0..6 -> "пн".."вс"; anything else "".
  static std::string GetDayNameByNum(int day);

  // ---- Transport ------------------------------------------------------------------------------
  // Ids given as numbers or texts are read as int.
  std::vector<SQRow> get_busstop(const std::string& text);     // {id, name, x, y, type, uuid}
  std::vector<SQRow> get_routes(const std::string& text);      // {id, name}, one per route number
  std::vector<SQRow> get_busstop_info(const Value& stopId);    // {id, name, x, y, type}
  std::optional<SQRow> get_busstop_info_by_guid(int guid);     // {id, name, x, y}
  // None when the stop has no row; the stop's routes {id, name} otherwise.
  std::optional<std::vector<SQRow>> get_busstop_routes(const Value& stopId);
  std::vector<SQRow> get_route_info(const Value& routeId);     // {name}
  // Up to two directions, each the route's stops {id, name, x, y, uuid} in travel order.
  std::vector<std::vector<SQRow>> get_route(const std::string& name);
  std::vector<SQRow> get_route_points(const std::string& name);  // {id, dir, points}

  // ---- Cameras --------------------------------------------------------------------------------
  std::vector<CameraItemPtr> get_cameras();

  // ---- Addresses ------------------------------------------------------------------------------
  // {name, obj_type, idf, uuid, goid, city}: streets without buildings and addresses with some.
  std::vector<SQRow> get_adress(const std::string& text);
  // The same, house addresses only.
  std::vector<SQRow> get_adress_only_house(const std::string& text);
  // {adress, street} for a map object, or none.
  std::optional<SQRow> get_adress_description(int uuid, int goid, bool streetOnly);
  // Where a house stands on the map, or none. With a group, the group's place stands in only when the
  // house has none of its own: group ids share the id space of houses, and the first row by id may be
  // another building entirely.
  std::optional<Vec2> get_house_place(int house, int group = 0);

  // ---- Firm directory -------------------------------------------------------------------------
  // Paged results are {"res": up to 20 rows, "count": rows fetched (21 means a next page exists)};
  // page is zero-based.
  static constexpr int kPageSize = 20;

  std::vector<SQRow> get_rubs(int parent);  // {idf, name, count}; 0 is the top level
  SQRow get_firms_rub(int rubric, int page);         // rows {idf, name}
  SQRow get_firms_by_address(int address, int page);  // rows {name, obj_type, idf}
  SQRow what_where(const std::string& what, const std::string& where, int page);  // {name, obj_type, idf}
  // Address ids for a full-text query, joined by ","; none when nothing matched.
  std::optional<std::string> search_by_where(const std::string& q);
  // A statement and the values bound to its parameters (?1, ?2, ...).
  struct Statement {
    std::string sql;
    SQParams params;
  };
  // The office statement of a firm, filtered to the listed address ids (and offices without address).
  // The list is parsed into integers (anything that is no integer is dropped) and bound as a list.
  Statement get_branch_for_firm(int firm, const std::optional<std::string>& ids);
  // The firm card: {"offices", "rubs"?, "more_address"?} (see SearchClass.cpp).
  SQRow get_firm(int firm, const std::optional<std::string>& where);

  // The working-hours lines of one office from its db_rejime rows {wbegin, wend, day,
  // id_interval_type} in day order.
  static std::vector<std::string> WorkTimeLines(const std::vector<SQRow>& rows);

  // Where the phone area code comes from: the current city, or null when none is set (or when this is
  // empty). Tools and tests may point it elsewhere.
  std::function<CityPtr()> currentCity;

  // How firm pages are read when the file has the application's indexes (SearchIndexes): by walking
  // the firms in display order when that pays (Auto), always, never, or by starting every walk and
  // abandoning it at once for the plain statement (Abandon). All give the same pages; tests and
  // benchmarks pick one to compare them.
  enum class Walk { Auto, Always, Never, Abandon };
  Walk walk = Walk::Auto;
  // A where text matching more full-text rows than this has its addresses tested office by office
  // instead of listed (when the file has the indexes for it).
  int broadWhereRows = 2000;

 private:
  SQDB* db() const;
  std::vector<SQRow> rowsOf(const std::string& sql, const SQParams& params = {}) const;
  // A page of a statement: 21 rows fetched at page * 20, 20 shown (see kPageSize).
  SQRow pagedResult(const std::string& sql, int page, SQParams params = {}) const;
  std::string buildingsSuffix(int64_t idAdress, bool* any) const;
  // Address rows for a typed text, in the address-list order.
  std::vector<SQRow> addressQuery(const std::string& sql, const std::string& text) const;

  std::function<SQDB*()> database_;

  // The address set of a where text: none (nothing matched), a list of ids, or every address whose
  // row matches the full-text query.
  struct WhereSet {
    enum Kind { None, List, Match } kind = None;
    Value param;                                           // List: the ids as a JSON array
    size_t listed = 0;                                     // List: how many ids
    std::shared_ptr<const std::vector<int64_t>> matched;  // Match: the matched full-text rows' ids, sorted
  };
  // The parameters followed by the set's value when it is bound (a List).
  static SQParams withWhere(SQParams params, const WhereSet& where);
  WhereSet resolveWhere(const std::string& P) const;
  std::optional<std::vector<int64_t>> whereIds(const std::string& q) const;
  // "<office>.id_adress" is in the set; the set's value is bound to ?n.
  static std::string officeIn(const std::string& office, const WhereSet& where, int n);
  // A firm's offices, those without an address and those at the set's addresses (all when None).
  static Statement officeStatement(int firm, const WhereSet& where);
  // The rubric a normalised what text names, if any.
  std::optional<int64_t> findRubric(const std::string& E) const;

  // ---- The pages of what_where (SearchClassWhatWhere.cpp) ----
  // W is a normalised what text, `where` a resolved where text's address set (not None); each reads
  // the page its own way, walking the firms in display order where that pays.
  // Firms with an office at the addresses.
  SQRow firmsAt(const WhereSet& where, int page) const;
  // The rubric's firms with an office at the addresses.
  SQRow rubricFirmsAt(int64_t rubric, const WhereSet& where, int page) const;
  // Firms whose names match W with an office at the addresses.
  SQRow namedFirmsAt(const std::string& W, const WhereSet& where, int page) const;
  // Few listed addresses against many firm-name matches: cheaper to start from the offices at the
  // addresses and test each one's firm against the name match.
  bool startFromOffices(const std::string& W, const WhereSet& where) const;
  // Firms whose names match W, wherever they are.
  SQRow namedFirms(const std::string& W, int page) const;

  // A firm list walk's cost: one firm looked at is dearer than one row of the plain statement by about
  // this factor; and its budget in virtual machine steps, beyond which the plain statement answers.
  static constexpr double kWalkCost = 4.0;
  static constexpr int64_t kWalkSteps = 400000;
  static constexpr int64_t kStepsPerMatch = 150;
  // The step budget of a walk over firms of which `matches` qualify, or none when the plain statement
  // is the cheaper way to this page.
  std::optional<int64_t> walkBudget(int64_t matches, int page) const;
  // The budget of a walk that Auto would give `chosen`, as the other Walk settings have it.
  std::optional<int64_t> walkSteps(std::optional<int64_t> chosen) const;
  // How many matches make a walk to this page pay.
  int64_t enoughMatches(int page) const;
  SQRow pageOf(const std::string& walkSql, const std::string& plainSql, std::optional<int64_t> budget, int page,
               const SQParams& params) const;
  SearchIndexes::Available indexes() const;
};

// The address-list order: by city, then by name with digit runs compared by value. Not a strict weak
// order ("07" and "7" each compare below the other), so only a merge sort may use it.
int CompareByCityAndName(const SQRow& a, const SQRow& b);

// Parses a comma-separated id list ("1,2, 3") into integers, dropping pieces that are no integer.
std::vector<int64_t> ParseIdList(const std::string& text);
// Joins integers with "," for an IN (...) list.
std::string JoinIdList(const std::vector<int64_t>& ids);
