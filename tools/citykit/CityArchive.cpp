/*
 * Builds the two archive kinds that the update server offers. The full archive zips the city file
 * as it is. The update archive first builds an update database: old and new city files are
 * attached to a fresh city database, rows only `new` has are copied in, and for each row only
 * `old` has a DELETE statement is recorded in "deleting". That database is then zipped as "1.db3".
 * All of the database work runs in one transaction, and the first failing step rolls it back.
 */
#include "citykit/CityArchive.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "citykit/CitySchema.h"
#include "core/CityController.h"
#include "core/SQDB.h"
#include "core/ZipArchive.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"

namespace citykit {

namespace {

// Only '/' counts as a separator, so "maps/city.db3" gives "city.db3" and a path with no slash is
// returned whole.
std::string baseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Table names go into the copying statements as quoted identifiers.
std::string quotedId(const std::string& name) { return "\"" + name + "\""; }

// A value as an SQL literal, exact: the deleting statements are SQL text by the archive's format.
std::string literal(const Value& v) {
  switch (v.type()) {
    case Value::Type::Int:
    case Value::Type::Bool: return std::to_string(v.asInt64());
    case Value::Type::Double: {
      double d = v.asDouble();
      // A value too large for a double is read back by SQL as an infinity, so ±9e999 keeps the
      // sign; NaN has no literal and becomes NULL.
      if (!std::isfinite(d)) return d > 0 ? "9e999" : d < 0 ? "-9e999" : "NULL";
      char buf[40];
      // Seventeen significant digits reproduce any double exactly, which the DELETE's equality
      // test needs to match the stored value.
      std::snprintf(buf, sizeof buf, "%.17g", d);
      return buf;
    }
    case Value::Type::Text: {
      std::string s = "'";
      for (char c : v.text()) {
        // Quotes are doubled as SQL escapes them: it's becomes 'it''s'.
        if (c == '\'') s += '\'';
        s += c;
      }
      return s + "'";
    }
    case Value::Type::Bytes: {
      // Blobs become a hex literal with two digits per byte, high nibble first: bytes 0x0A 0xFF
      // give X'0AFF'.
      static const char* hex = "0123456789ABCDEF";
      std::string s = "X'";
      for (uint8_t b : v.bytes()) {
        s += hex[b >> 4];
        s += hex[b & 15];
      }
      return s + "'";
    }
    default: return "NULL";
  }
}

// The path is bound as a parameter, but the alias is pasted into the SQL text; it is only ever
// given the fixed names "old" and "new".
bool attached(SQDB& db, const std::string& path, const char* alias) {
  return db.executeQuery(std::string("ATTACH DATABASE ?1 AS ") + alias, {Value(path)});
}

}  // namespace

bool writeFullArchive(const std::string& cityDb, const std::string& zipPath) {
  // A missing city file fails before any zip is created.
  if (!platform::fileExists(cityDb)) return false;
  ZipArchive zip;
  bool ok = zip.CreateZipFile2(zipPath) && zip.addFileToZip(cityDb, baseName(cityDb));
  // The zip is closed even when creating it or adding to it failed, and both results must hold for
  // success.
  return zip.CloseZipFile2() && ok;
}

bool writeUpdateDatabase(const std::string& oldDb, const std::string& newDb, const std::string& updateDb) {
  if (!platform::fileExists(oldDb) || !platform::fileExists(newDb)) return false;
  // The update database gets every city table, in the same column order as the city files, so
  // SELECT * rows copy straight across.
  auto db = createCityDatabase(updateDb);
  if (!db || !db->executeSimpleQuery(kUpdateSchemaSQL)) return false;
  if (!attached(*db, oldDb, "old") || !attached(*db, newDb, "new")) return false;
  // Each step runs only while `ok` holds, so the first failure skips the rest and ends in the
  // ROLLBACK below.
  bool ok = db->executeSimpleQuery("BEGIN");
  for (const auto& t : CityController::MergedTables()) {
    if (!ok) break;
    std::string q = quotedId(t);
    // The version table is copied whole, with no EXCEPT and no DELETE statements.
    if (t == "version") {
      ok = db->executeSimpleQuery("INSERT INTO main." + q + " SELECT * FROM new." + q);
      continue;
    }
    // EXCEPT is a set difference and removes duplicates, which is why identical rows count once.
    ok = db->executeSimpleQuery("INSERT INTO main." + q + " SELECT * FROM new." + q + " EXCEPT SELECT * FROM old." + q);
    if (!ok) break;
    // The column names of old's table, in order, pair with the values of each SELECT * row below.
    auto names = db->resultsOfQuery("SELECT name FROM pragma_table_info(?1, 'old')", {Value(t)});
    auto gone = db->resultsOfQueryArray("SELECT * FROM old." + q + " EXCEPT SELECT * FROM new." + q);
    for (const auto& row : gone) {
      std::string sql = "DELETE FROM " + t + " WHERE ";
      for (size_t c = 0; c < row.size() && c < names.size(); ++c) {
        if (c) sql += " AND ";
        std::string col = platform::lookup(names[c], "name").asText();
        // A NULL needs IS NULL because "= NULL" never matches; for example, (1, NULL) gives "id =
        // 1 AND name IS NULL".
        sql += row[c].isNull() ? col + " IS NULL" : col + " = " + literal(row[c]);
      }
      // After a failed insert, the remaining rows are still walked but nothing more is written.
      ok = ok && db->executeQuery("INSERT INTO deleting (str) VALUES (?1)", {Value(sql)});
    }
  }
  ok = ok && db->executeSimpleQuery("COMMIT");
  // A failed COMMIT also leads here.
  if (!ok) db->executeSimpleQuery("ROLLBACK");
  return ok;
}

bool writeUpdateArchive(const std::string& oldDb, const std::string& newDb, const std::string& zipPath) {
  // The update database is built in a temporary folder under the name it has inside the archive.
  platform::TempDir tmp;
  std::string update = tmp.file("1.db3");
  if (!writeUpdateDatabase(oldDb, newDb, update)) return false;
  ZipArchive zip;
  bool ok = zip.CreateZipFile2(zipPath) && zip.addFileToZip(update, "1.db3");
  return zip.CloseZipFile2() && ok;
}

}  // namespace citykit
