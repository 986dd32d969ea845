#pragma once
// What the city files need of SQLite beyond the stock library: the city file header on disk,
// ICU collations loaded by name from SQL, and the "icu" full-text tokenizer.

#include <sqlite3.h>

#include <string>
#include <vector>

namespace velkor {

// The 16 bytes at offset 0 of every city and update database.
inline constexpr char kCityFileHeader[16] = {'V', 'E', 'L', 'K', 'O', 'R', '_', 'B', 'D', '_', 'v', '_', '1', '.', '0', '\0'};
// What SQLite itself writes there; such files are refused.
inline constexpr char kStockFileHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

// The name of the header-mapping file layer.
inline constexpr const char* kCityVfsName = "velkor";

// Registers the header-mapping file layer as SQLite's default, and arranges for every connection
// opened afterwards to get icu_load_collation() and the "icu" tokenizer. Safe to call more than
// once; must run before the first database is opened. False (logged) when it could not.
bool registerCityFileLayer();

// Registers icu_load_collation(locale, name) and the "icu" tokenizer on one connection.
// Returns false (and logs) when either could not be registered.
bool registerConnectionExtensions(sqlite3* db);

// Opens a file through the city file layer with every extension registered.
int openCityDatabase(const char* path, sqlite3** db);

// True while a connection, of this process or another, holds the write lock (RESERVED or more) of
// the main file of `db`. A journal beside the file is then the live journal of that writer: as
// SQLite decides, a journal is a leftover to undo or remove only while nobody holds this lock.
bool writeLockHeld(sqlite3* db);

// How long a reader of a city file waits for a writer that holds it (a commit, a change too big
// for the writer's cache), as SQLite's busy time-out, in milliseconds, before it says the file is
// being written. Settable so that tests of a lock held past it need not wait it out.
int writerWaitMs();
void setWriterWaitMs(int ms);

// What a reader says of the city file `path` that another process still held after the wait.
std::string beingWrittenText(const std::string& path);

// One token as the "icu" tokenizer gives it to the full-text index.
struct IcuToken {
  std::string text;  // case-folded UTF-8
  int start = 0;     // byte offsets into the original text
  int end = 0;
  int position = 0;
  bool operator==(const IcuToken&) const = default;
};
// Tokenizes `text` as the full-text index does. `allowFastPath` false forces ICU's break iterator
// for every input (the shortcut for plain Cyrillic and Latin text must give identical tokens).
std::vector<IcuToken> icuTokenize(const std::string& text, const std::string& locale, bool allowFastPath = true);

}  // namespace velkor
