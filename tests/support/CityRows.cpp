/*
 * Opens the database file at a path and turns every row of every table into one text line, tables
 * taken in name order and rows in rowid order. Each cell carries a prefix for its storage class,
 * so an integer 1, a real 1.0 and the text "1" give different lines.
 */
#include "support/CityRows.h"

#include <cstdio>

#include "core/SQDB.h"

namespace testsupport {

std::vector<std::string> cityRows(const std::string& path) {
  std::vector<std::string> out;
  SQDB db;
  // A file that does not open yields an empty list rather than an error.
  if (!db.openPath(path)) return out;
  auto tables = db.resultsOfQueryArray("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  for (const auto& t : tables) {
    const std::string table = t[0].asText();
    // The table name is put in double quotes so that names with spaces or odd characters still
    // form a valid query.
    std::string sql = "SELECT * FROM \"" + table + "\"";
    // Virtual tables and their shadow tables all have rowids.
    sql += " ORDER BY rowid";
    for (const auto& row : db.resultsOfQueryArray(sql)) {
      std::string line = table;
      for (const auto& cell : row) {
        line += '|';
        if (cell.isNull()) line += "null";
        else if (cell.isBytes()) {
          line += "b:";
          char hex[3];
          for (unsigned char c : cell.bytes()) {
            std::snprintf(hex, sizeof hex, "%02x", c);
            line += hex;
          }
        } else if (cell.isText()) line += "t:" + cell.asText();
        else if (cell.type() == Value::Type::Double) {
          char num[40];
          // Seventeen significant digits are enough for a double to read back to the same value,
          // so two equal lines mean equal stored reals.
          std::snprintf(num, sizeof num, "r:%.17g", cell.asDouble());
          line += num;
        } else line += "i:" + std::to_string(cell.asInt64());
      }
      out.push_back(std::move(line));
    }
  }
  return out;
}

}  // namespace testsupport
