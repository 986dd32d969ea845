#pragma once
// The city database's tables, in the column order the update merge copies by.

#include <memory>
#include <string>

#include "core/SQDB.h"

namespace citykit {

// Every table of a city database. Full-text tables use the "icu" tokenizer as city files do.
extern const char* const kCitySchemaSQL;
// The extra table of an update database.
extern const char* const kUpdateSchemaSQL;

// Creates a new city database at `path` (replacing any file there) with every table, empty.
// Returns an open connection, or null with the reason logged.
std::unique_ptr<SQDB> createCityDatabase(const std::string& path);

}  // namespace citykit
