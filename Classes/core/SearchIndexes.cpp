/*
 * Tells which of the application's own indexes a city database has, and adds the missing ones.
 * available reads every velkor_ index name from sqlite_master in one query and turns them into two
 * flags. ensure returns at once when both flags hold; otherwise it checks that each table has the
 * columns its index needs, and only then opens one transaction. In that transaction it drops
 * firm-order indexes named for another collator version and creates each missing index.
 * firmOrderIndex builds its name once per process from the ICU ru_RU collator version, and
 * ensureFile runs ensure on a path only when the file exists.
 */
#include "core/SearchIndexes.h"

#include <unicode/ucol.h>

#include <cstdio>
#include <vector>

#include "core/SQDB.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"

using platform::Log;

namespace {

// One index to make. columns is the CREATE INDEX column list, which may carry an order or a
// collation; needs lists the bare names that must exist first, as "name" does for "name COLLATE
// RUSSIAN".
struct IndexSpec {
  const char* name;
  const char* table;
  const char* columns;
  std::vector<const char*> needs;  // columns the table must have
};

// The full-text tables keep their rows in "<table>_content" with the columns named "c<position><name>".
// The address comes last: an index led by (id_branch, id_adress) would invite the planner to probe it
// once per listed address in the statements that filter offices by an address list.
const IndexSpec kOfficeFirm{"velkor_office_firm", "db_office", "id_branch, id_office, id_adress",
                            {"id_branch", "id_office", "id_adress"}};
const IndexSpec kRubricOffice{"velkor_rubric_office", "dbl_office", "id_office, idr", {"id_office", "idr"}};
const IndexSpec kNameObject{"velkor_name_object", "db_vchars_tsv_content", "c2id_obj, c1obj_type",
                            {"c2id_obj", "c1obj_type"}};
const IndexSpec kAddressObject{"velkor_address_object", "db_vchars_adr_content", "c3id_obj, c2obj_type",
                               {"c3id_obj", "c2obj_type"}};

// Reads the table's columns once; each needed column must be among them. A missing table gives no
// rows, so it fails as soon as one column is needed.
bool hasColumns(SQDB& db, const char* table, const std::vector<const char*>& columns) {
  auto rows = db.resultsOfQuery("SELECT name FROM pragma_table_info(?1)", {Value(std::string(table))});
  for (const char* c : columns) {
    bool found = false;
    for (const auto& r : rows) found = found || platform::lookup(r, "name").asText() == c;
    if (!found) return false;
  }
  return true;
}

// The found flag of getStringEntry says whether any row came back. ensure uses it to skip indexes
// already present, so a rerun adds only the rest.
bool indexExists(SQDB& db, const std::string& name) {
  bool found = false;
  db.getStringEntry("SELECT name FROM sqlite_master WHERE type = 'index' AND name = ?1", {Value(name)}, &found);
  return found;
}

// Doubles each double quote and wraps the result in double quotes, so a"b becomes "a""b".
std::string quotedName(const std::string& name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

// Computed once per process. When the collator cannot be opened the version stays all zero, giving
// velkor_firm_order_0_0_0_0.
const std::string& SearchIndexes::firmOrderIndex() {
  static const std::string name = [] {
    UErrorCode st = U_ZERO_ERROR;
    UCollator* coll = ucol_open("ru_RU", &st);
    UVersionInfo v = {0, 0, 0, 0};
    if (U_SUCCESS(st)) ucol_getVersion(coll, v);
    ucol_close(coll);
    char buf[64];
    // 64 bytes hold the longest name: the 18-character prefix, four numbers of up to three digits
    // and three underscores, 33 in all.
    std::snprintf(buf, sizeof buf, "velkor_firm_order_%u_%u_%u_%u", v[0], v[1], v[2], v[3]);
    return std::string(buf);
  }();
  return name;
}

SearchIndexes::Available SearchIndexes::available(SQDB& db) {
  Available a;
  if (!db.db()) return a;
  // The underscore is escaped because LIKE would otherwise take it as any one character.
  auto rows = db.resultsOfQuery("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'velkor\\_%' ESCAPE '\\'");
  auto has = [&](const std::string& name) {
    for (const auto& r : rows)
      if (platform::lookup(r, "name").asText() == name) return true;
    return false;
  };
  // firmOrder needs four of the five indexes, and addressMatch needs those four plus the address
  // one.
  a.firmOrder = has(firmOrderIndex()) && has(kOfficeFirm.name) && has(kRubricOffice.name) && has(kNameObject.name);
  a.addressMatch = a.firmOrder && has(kAddressObject.name);
  return a;
}

bool SearchIndexes::ensure(SQDB& db) {
  if (!db.db()) return false;
  Available now = available(db);
  // Both flags together mean all five indexes are present, so no transaction is opened.
  if (now.firmOrder && now.addressMatch) return true;

  // Built here because its name is known only at run time; c_str stays valid since firmOrderIndex
  // returns a static string.
  const IndexSpec firmOrder{firmOrderIndex().c_str(), "db_branch", "priority DESC, name COLLATE RUSSIAN, id_branch",
                            {"priority", "name", "id_branch"}};
  const IndexSpec* specs[] = {&firmOrder, &kOfficeFirm, &kRubricOffice, &kNameObject, &kAddressObject};
  for (const IndexSpec* s : specs) {
    // All five tables are checked before BEGIN, so a file that lacks any of them gets none of the
    // indexes.
    if (!hasColumns(db, s->table, s->needs)) {
      // A file without these tables or columns is searched by the plain statements.
      Log("search indexes: %s lacks the columns they need; searches run without them", s->table);
      return false;
    }
  }
  if (!db.executeSimpleQuery("BEGIN")) return false;
  bool ok = true;
  // An order made by another collator version would no longer be the order the queries ask for.
  for (const auto& r : db.resultsOfQuery(
           "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'velkor\\_firm\\_order\\_%' ESCAPE '\\' "
           "AND name != ?1",
           {Value(firmOrderIndex())}))
    ok = ok && db.executeSimpleQuery("DROP INDEX " + quotedName(platform::lookup(r, "name").asText()));
  // After the first failure ok stays false, so no further statement runs. ROLLBACK then also
  // undoes the drops, which keeps an old firm-order index in place.
  for (const IndexSpec* s : specs) {
    if (!ok) break;
    if (indexExists(db, s->name)) continue;
    ok = db.executeSimpleQuery(std::string("CREATE INDEX ") + quotedName(s->name) + " ON " + quotedName(s->table) +
                               " (" + s->columns + ")");
  }
  if (ok) ok = db.executeSimpleQuery("COMMIT");
  if (!ok) {
    db.executeSimpleQuery("ROLLBACK");
    Log("search indexes could not be made in %s; searches run without them", db.dbpath().c_str());
  }
  return ok;
}

bool SearchIndexes::ensureFile(const std::string& path) {
  // Existence is checked first because opening the path would create the file.
  if (!platform::fileExists(path)) return false;  // opening would create it
  SQDB db;
  return db.openPath(path) && ensure(db);
}
