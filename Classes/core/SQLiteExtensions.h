#pragma once
// What the city files need of SQLite beyond the stock library: the city file header on disk,
// ICU collations loaded by name from SQL, and the "icu" full-text tokenizer.

#include <sqlite3.h>

namespace velkor {

// The 16 bytes at offset 0 of every city and update database.
inline constexpr char kCityFileHeader[16] = {'V', 'E', 'L', 'K', 'O', 'R', '_', 'B', 'D', '_', 'v', '_', '1', '.', '0', '\0'};

// Registers the header-mapping file layer as SQLite's default. Safe to call more than once.
// Must run before the first database is opened.
bool registerCityFileLayer();

// Registers icu_load_collation(locale, name) and the "icu" tokenizer on one connection.
// Returns false (and logs) when either could not be registered.
bool registerConnectionExtensions(sqlite3* db);

// Opens a file through the city file layer with every extension registered.
int openCityDatabase(const char* path, sqlite3** db);

}  // namespace velkor
