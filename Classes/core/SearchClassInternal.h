#pragma once
// The pieces of the query layer that SearchClass's own source files share (SearchClass.cpp, which
// keeps their bodies beside the other statements that use them, and SearchClassWhatWhere.cpp). Nothing
// outside those files includes this.

#include <cstdint>
#include <string>
#include <vector>

#include "core/SQDB.h"

namespace searchclass {

SQRow emptyPage();

// Full-text rows hold ids as integers (or their decimal text); both forms are looked up.
std::string idIn(const std::string& column, const std::string& id);
// The firm display order index, quoted for INDEXED BY.
std::string firmOrder();
// The "n" column of a counting statement's row, 0 when it gives none (or there is no database).
int64_t countUpTo(SQDB* db, const std::string& sql, const SQParams& params);

// While alive, the SQL function velkor_matched_address(rowid) tells whether an address full-text row
// is among a where text's matched rows; the statements that test offices against a broad where text
// use it.
class MatchedRowsScope {
 public:
  MatchedRowsScope(SQDB* db, const std::vector<int64_t>* rows);
  ~MatchedRowsScope();
  MatchedRowsScope(const MatchedRowsScope&) = delete;
  MatchedRowsScope& operator=(const MatchedRowsScope&) = delete;

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace searchclass
