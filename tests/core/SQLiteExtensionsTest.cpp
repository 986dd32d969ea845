/*
 * Tests the storage layer that city database files get when opened through SQDB: a new file
 * carries the city header and reopens, while a file with the stock header and the stock sqlite3
 * shell refuse each other. A hot journal rolls back to the committed state with the header kept,
 * and write-ahead logging is refused. Further tests cover the RUSSIAN collation and loading
 * another collation under a new name, and the icu full-text tokenizer: case folding, byte offsets,
 * the locale argument, and a shortcut path checked against plain ICU on random texts. Last, a
 * hand-built version-0 tokenizer that keeps punctuation fills a table, which is then reopened and
 * searched through SearchClass::get_search_string. Each test works in its own TempDir.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/SQDB.h"
#include "core/SearchClass.h"
#include "core/SQLiteExtensions.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"

using platform::TempDir;

namespace {

// Gives the file's first 16 bytes, or an empty string when the file cannot be read or is shorter,
// so a header comparison fails instead of reading past the data.
std::string head16(const std::string& path) {
  auto data = platform::readFile(path);
  return data && data->size() >= 16 ? data->substr(0, 16) : std::string();
}

// Built with an explicit length of 16, so every byte of the header counts, including any after a
// zero byte.
const std::string kCityHeader(velkor::kCityFileHeader, 16);
const std::string kStockHeader(velkor::kStockFileHeader, 16);

// Reads the first column of every row as text; a row without columns gives "", and a failed query
// gives an empty vector.
std::vector<std::string> column(SQDB& db, const std::string& sql, const SQParams& params = {}) {
  std::vector<std::string> out;
  for (const auto& row : db.resultsOfQueryArray(sql, params)) out.push_back(row.empty() ? "" : row[0].asText());
  return out;
}

}  // namespace

namespace velkor {
// Lets gtest print a token as {"text", start, end, position} in failure messages; it is found by
// argument-dependent lookup, so it must sit in the token's namespace.
void PrintTo(const IcuToken& t, std::ostream* os) {
  *os << "{\"" << t.text << "\", " << t.start << ", " << t.end << ", " << t.position << "}";
}
}  // namespace velkor

TEST(CityFileLayer, NewFileCarriesTheCityHeaderAndReopens) {
  TempDir dir;
  std::string path = dir.file("a.db3");
  {
    SQDB db;
    ASSERT_TRUE(db.openPath(path));
    ASSERT_TRUE(db.executeSimpleQuery("CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('первый');"));
  }
  // Read after the writing connection has gone out of scope at the end of the block above.
  EXPECT_EQ(head16(path), kCityHeader);
  SQDB again;
  ASSERT_TRUE(again.openPath(path));
  EXPECT_EQ(column(again, "SELECT v FROM t"), std::vector<std::string>{"первый"});
  EXPECT_EQ(column(again, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

TEST(CityFileLayer, StockHeaderFileIsRefusedAsNotADatabase) {
  TempDir dir;
  std::string path = dir.file("stock.db3");
  sqlite3* raw = nullptr;
  // Opened with plain sqlite3_open_v2 and the "unix" file system, bypassing the city layer, so the
  // file gets the stock header.
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "unix"), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE t (v); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
  ASSERT_EQ(head16(path), kStockHeader);

  platform::LogCapture log;
  SQDB db;
  EXPECT_TRUE(db.openPath(path));  // opening reads nothing yet; the first query finds out
  EXPECT_TRUE(db.resultsOfQuery("SELECT v FROM t").empty());
  EXPECT_TRUE(log.contains("file is not a database"));
  EXPECT_EQ(head16(path), kStockHeader);  // and the file is left as it was
}

TEST(CityFileLayer, StockShellRefusesCityFiles) {
  // The test needs the stock command-line shell at this path; without it the test is skipped, not
  // failed.
  if (!platform::fileExists("/usr/bin/sqlite3")) GTEST_SKIP() << "no sqlite3 shell installed";
  TempDir dir;
  std::string path = dir.file("city.db3");
  {
    SQDB db;
    ASSERT_TRUE(db.openPath(path));
    ASSERT_TRUE(db.executeSimpleQuery("CREATE TABLE t (v); INSERT INTO t VALUES (42);"));
  }
  std::string out = dir.file("out.txt");
  // Both output and errors go to out.txt, so the check can see the refusal message and that the
  // stored 42 never appears.
  std::string cmd = "/usr/bin/sqlite3 '" + path + "' 'SELECT v FROM t' >'" + out + "' 2>&1";
  int status = std::system(cmd.c_str());
  EXPECT_NE(status, 0);
  auto text = platform::readFile(out);
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("not a database"), std::string::npos) << *text;
  EXPECT_EQ(text->find("42"), std::string::npos) << *text;
}

TEST(CityFileLayer, HotJournalRollsBackAndKeepsTheHeader) {
  TempDir dir;
  std::string path = dir.file("j.db3");
  std::string copy = dir.file("copy.db3");
  SQDB db;
  ASSERT_TRUE(db.openPath(path));
  ASSERT_TRUE(db.executeSimpleQuery("CREATE TABLE t (v BLOB); INSERT INTO t VALUES (zeroblob(100));"));
  // The size after the first commit; the recovered copy must come back to exactly this size.
  int64_t committedSize = platform::fileSize(path);
  // A small cache makes the open transaction spill pages into the file before it commits.
  ASSERT_TRUE(db.executeSimpleQuery(
      "PRAGMA cache_size = 5; BEGIN; CREATE TABLE u (w); "
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
      "INSERT INTO t SELECT zeroblob(2000) FROM n;"));
  // These two assertions make sure pages really spilled and a journal exists; without them the
  // copy would not be a crash image.
  ASSERT_GT(platform::fileSize(path), committedSize);
  ASSERT_TRUE(platform::fileExists(path + "-journal"));
  // What a crash at this moment leaves behind: the spilled file and its hot journal.
  ASSERT_TRUE(platform::writeFileAtomic(copy, *platform::readFile(path)));
  ASSERT_TRUE(platform::writeFileAtomic(copy + "-journal", *platform::readFile(path + "-journal")));
  // The live transaction is rolled back only after the copy was taken, so the copy keeps the
  // half-done state.
  ASSERT_TRUE(db.executeSimpleQuery("ROLLBACK;"));

  // Opening the copy with its journal beside it makes the first read roll the hot journal back.
  SQDB recovered;
  ASSERT_TRUE(recovered.openPath(copy));
  // One row means only the committed insert survived; the 300 spilled rows are gone.
  EXPECT_EQ(recovered.getIntEntry("SELECT COUNT(*) FROM t"), 1);
  platform::LogCapture log;
  EXPECT_FALSE(recovered.doesTableExist("u"));
  EXPECT_TRUE(log.contains("no such table: u"));
  EXPECT_EQ(column(recovered, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  // The journal is removed once the rollback is done, and the header and size match the committed
  // file.
  EXPECT_FALSE(platform::fileExists(copy + "-journal"));
  EXPECT_EQ(head16(copy), kCityHeader);
  EXPECT_EQ(platform::fileSize(copy), committedSize);
}

TEST(CityFileLayer, WriteAheadLoggingIsRefused) {
  TempDir dir;
  SQDB db;
  ASSERT_TRUE(db.openPath(dir.file("w.db3")));
  ASSERT_TRUE(db.executeSimpleQuery("CREATE TABLE t (v);"));
  platform::LogCapture log;
  // The exclusive locking mode is set first, and the switch to WAL is still refused, with no -wal
  // file left behind.
  EXPECT_FALSE(db.executeSimpleQuery("PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL;"));
  EXPECT_TRUE(log.contains("write-ahead logging"));
  EXPECT_FALSE(platform::fileExists(dir.file("w.db3-wal")));
}

TEST(IcuCollation, RussianOrdersWordsAsADictionaryDoes) {
  TempDir dir;
  SQDB db;
  ASSERT_TRUE(db.openPath(dir.file("c.db3")));
  // Shuffled on purpose; the expected order is a Russian dictionary's: ё sorts with е (after it when
  // the words are otherwise equal), lower case before upper case, Cyrillic before Latin.
  const std::vector<std::string> expected = {"абрикос", "Абрикос", "ёж",     "елка",   "ёлка",   "Ёлка",
                                             "елки",    "ель",     "Ель",    "ершик",  "жук",    "Юла",
                                             "яблоко",  "Яблоко",  "яблоня", "Zebra"};
  ASSERT_TRUE(db.executeSimpleQuery("CREATE TABLE w (n TEXT);"));
  std::vector<std::string> shuffled = expected;
  // A fixed seed keeps the shuffled insertion order the same on every run.
  std::mt19937 rng(7);
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  for (const auto& w : shuffled) ASSERT_TRUE(db.executeQuery("INSERT INTO w VALUES (?1)", {Value(w)}));
  EXPECT_EQ(column(db, "SELECT n FROM w ORDER BY n COLLATE RUSSIAN"), expected);
  // Byte order would put every capital before every small letter.
  EXPECT_NE(column(db, "SELECT n FROM w ORDER BY n"), expected);
}

TEST(IcuCollation, UnknownArgumentsFailLoudly) {
  TempDir dir;
  SQDB db;
  ASSERT_TRUE(db.openPath(dir.file("c.db3")));
  platform::LogCapture log;
  // A NULL locale is an argument the function refuses; the failure is logged under the function's
  // name.
  EXPECT_FALSE(db.executeQuery("SELECT icu_load_collation(NULL, 'X')"));
  EXPECT_TRUE(log.contains("icu_load_collation"));
  // A collation loaded under another name works beside RUSSIAN.
  EXPECT_TRUE(db.executeQuery("SELECT icu_load_collation('en_US', 'ENGLISH')"));
  // The first row of the union ordered by the newly loaded collation.
  EXPECT_EQ(db.getStringEntry("SELECT 'b' AS v UNION ALL SELECT 'A' ORDER BY v COLLATE ENGLISH"), "A");
}

TEST(IcuTokenizer, CyrillicMatchesWithoutRegardToCase) {
  TempDir dir;
  SQDB db;
  ASSERT_TRUE(db.openPath(dir.file("f.db3")));
  // The word after icu is the locale handed to the tokenizer.
  ASSERT_TRUE(db.executeSimpleQuery("CREATE VIRTUAL TABLE f USING fts3 (name, tokenize=icu ru_RU);"));
  for (const char* s : {"Кафе Ромашка", "КАФЕ «Берёзка»", "кафетерий", "Кофейня", "Ресторан Кафедрал"})
    ASSERT_TRUE(db.executeQuery("INSERT INTO f (name) VALUES (?1)", {Value(s)}));
  // The prefix query matches every term starting with the folded "кафе", so "Кофейня" alone stays
  // out.
  auto found = column(db, "SELECT name FROM f WHERE f MATCH ?1 ORDER BY rowid", {Value("кафе*")});
  EXPECT_EQ(found, (std::vector<std::string>{"Кафе Ромашка", "КАФЕ «Берёзка»", "кафетерий", "Ресторан Кафедрал"}));
  // A whole-term query matches only the two rows whose term is exactly "кафе" in some case;
  // "кафетерий" and "Кафедрал" are other terms.
  EXPECT_EQ(column(db, "SELECT name FROM f WHERE f MATCH ?1", {Value("КАФЕ")}).size(), 2u);
  EXPECT_EQ(column(db, "SELECT name FROM f WHERE f MATCH ?1", {Value("берёзка")}),
            std::vector<std::string>{"КАФЕ «Берёзка»"});
  // Offsets point into the original text: the highlighted word is the stored one, capitals and all.
  EXPECT_EQ(db.getStringEntry("SELECT snippet(f, '[', ']') FROM f WHERE f MATCH 'ромашка'"), "Кафе [Ромашка]");
  // Column 0, term 0, byte offset 9, length 14: "Кафе " is four two-byte letters plus a space, and
  // "Ромашка" is seven two-byte letters.
  EXPECT_EQ(db.getStringEntry("SELECT offsets(f) FROM f WHERE f MATCH 'ромашка'"), "0 0 9 14");
}

TEST(IcuTokenizer, LocaleArgumentIsHonoured) {
  // Finnish keeps a colon inside a word ("EU:n"); the Russian rules split there.
  EXPECT_EQ(velkor::icuTokenize("EU:n", "fi").size(), 1u);
  EXPECT_EQ(velkor::icuTokenize("EU:n", "ru_RU").size(), 2u);
  TempDir dir;
  SQDB db;
  ASSERT_TRUE(db.openPath(dir.file("l.db3")));
  ASSERT_TRUE(db.executeSimpleQuery(
      "CREATE VIRTUAL TABLE ru USING fts3 (a, tokenize=icu ru_RU); INSERT INTO ru VALUES ('EU:n');"
      "CREATE VIRTUAL TABLE fi USING fts3 (a, tokenize=icu fi); INSERT INTO fi VALUES ('EU:n');"));
  // Under ru_RU "EU:n" becomes the terms "eu" and "n", so 'n' matches; under fi it stays the
  // single term "eu:n".
  EXPECT_EQ(db.getIntEntry("SELECT COUNT(*) FROM ru WHERE ru MATCH 'n'"), 1);
  EXPECT_EQ(db.getIntEntry("SELECT COUNT(*) FROM fi WHERE fi MATCH 'n'"), 0);
}

TEST(IcuTokenizer, TokensAreFoldedWordsWithByteOffsets) {
  struct Case {
    std::string text;
    std::vector<velkor::IcuToken> tokens;
  };
  // Each token is {folded text, start byte, end byte, position}. For "«Ёлка»—ДОМ": « takes bytes
  // 0–1, Ёлка bytes 2–10, » and the three-byte dash reach 15, ДОМ ends at 21; punctuation takes no
  // position.
  const std::vector<Case> cases = {
      {"", {}},
      {"  ,. ", {}},
      {"Кафе", {{"кафе", 0, 8, 0}}},
      {"ул.Ленина, 3,5", {{"ул.ленина", 0, 17, 0}, {"3,5", 19, 22, 1}}},
      {"«Ёлка»—ДОМ", {{"ёлка", 2, 10, 0}, {"дом", 15, 21, 1}}},
      {"a'b 10.5kg", {{"a'b", 0, 3, 0}, {"10.5kg", 4, 10, 1}}},
      {"x_y café", {{"x_y", 0, 3, 0}, {"café", 4, 9, 1}}},
  };
  for (const auto& c : cases) {
    // The call with the default third argument and the one with false must give the same tokens.
    EXPECT_EQ(velkor::icuTokenize(c.text, "ru_RU"), c.tokens) << c.text;
    EXPECT_EQ(velkor::icuTokenize(c.text, "ru_RU", false), c.tokens) << c.text;
  }
}

TEST(IcuTokenizer, ShortcutGivesExactlyWhatIcuGives) {
  // Random texts over the characters the shortcut handles and their troublesome neighbours.
  const std::vector<std::string> alphabet = {
      "а", "Я", "ё", "Ё", "і", "ѣ", "z", "Q", "é", "ß", "1", "0", "٣", ".", ",", ":", ";", "'", "’", "‘",
      "·", "․", "‧", "-", "—", "«", "»", "\"", "!", "?", "_", "(", " ", "\t", "\n", "\r", "\xC2\xA0",
      "№", "™", "‼", "\xCC\x81", "\xE2\x80\x8B", "\xE2\x80\x8D", "ا", "ไ", "ﬁ", "Ω", "ı", "İ", "Ѐ", "Ꙁ"};
  // A fixed seed and lengths of 0 to 14 characters over 20000 texts make the comparison
  // repeatable.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 14);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    for (int n = length(rng); n > 0; --n) text += alphabet[pick(rng)];
    // The shortcut (true) and the plain ICU path (false) must agree token for token on every text.
    ASSERT_EQ(velkor::icuTokenize(text, "ru_RU", true), velkor::icuTokenize(text, "ru_RU", false)) << text;
  }
  // Locales that share the root rules but may tailor them keep the two paths equal too.
  const std::string mixed = "ул.Ленина 3,5 a:b a.b 1.2 it's 5.a «x»";
  for (const char* loc : {"en_US_POSIX", "en", "uk_UA", "be", "root", ""})
    EXPECT_EQ(velkor::icuTokenize(mixed, loc, true), velkor::icuTokenize(mixed, loc, false)) << loc;
  // Invalid UTF-8 goes to ICU and still yields offsets inside the text.
  std::string bad = "ab\xFF\xC3 кафе";
  // Only the bounds are checked here: each token's offsets stay ordered and inside the text.
  for (const auto& t : velkor::icuTokenize(bad, "ru_RU")) {
    EXPECT_LE(t.start, t.end);
    EXPECT_LE(t.end, static_cast<int>(bad.size()));
  }
}

namespace {

// A tokenizer in the manner of the ICU tokenizer that ships with SQLite: every word-break segment that
// is not all white space is a term, punctuation included, case-folded. (The full-text tokenizer
// interface, version 0.)
struct PunctModule;
// Holds the module pointer, which create leaves null.
struct PunctTokenizer {
  const PunctModule* module;
};
// pos is the byte offset of the last word boundary, index the next term position; token is reused,
// so the pointer handed out stays valid until the next call.
struct PunctCursor {
  PunctTokenizer* tokenizer;
  UBreakIterator* brk = nullptr;
  UText text = UTEXT_INITIALIZER;
  const char* input = nullptr;
  int pos = 0;
  int index = 0;
  std::string token;
};
// The fields follow SQLite's tokenizer module layout for version 0: the version, then create,
// destroy, open, close and next in that order.
struct PunctModule {
  int version;
  int (*create)(int, const char* const*, PunctTokenizer**);
  int (*destroy)(PunctTokenizer*);
  int (*open)(PunctTokenizer*, const char*, int, PunctCursor**);
  int (*close)(PunctCursor*);
  int (*next)(PunctCursor*, const char**, int*, int*, int*, int*);
};

const PunctModule kPunctModule = {
    0,
    [](int, const char* const*, PunctTokenizer** out) {
      *out = new PunctTokenizer{nullptr};
      return SQLITE_OK;
    },
    [](PunctTokenizer* t) {
      delete t;
      return SQLITE_OK;
    },
    [](PunctTokenizer* t, const char* input, int n, PunctCursor** out) {
      auto* c = new PunctCursor;
      c->tokenizer = t;
      // A negative length means the input ends at its first zero byte.
      if (n < 0) n = static_cast<int>(std::strlen(input));
      UErrorCode st = U_ZERO_ERROR;
      c->input = input;
      // The locale is fixed to ru_RU; the arguments given to create are not used.
      c->brk = ubrk_open(UBRK_WORD, "ru_RU", nullptr, 0, &st);
      utext_openUTF8(&c->text, input, n, &st);
      ubrk_setUText(c->brk, &c->text, &st);
      *out = c;
      // The status has run through all three ICU calls, so a failure in any of them becomes
      // SQLITE_ERROR.
      return U_SUCCESS(st) ? SQLITE_OK : SQLITE_ERROR;
    },
    [](PunctCursor* c) {
      utext_close(&c->text);
      ubrk_close(c->brk);
      delete c;
      return SQLITE_OK;
    },
    [](PunctCursor* c, const char** token, int* bytes, int* start, int* end, int* position) {
      for (;;) {
        int from = c->pos;
        // Each call moves to the next word boundary; the segment runs from the previous boundary
        // to this one.
        int to = ubrk_next(c->brk);
        if (to == UBRK_DONE) return SQLITE_DONE;
        c->pos = to;
        const auto* s = reinterpret_cast<const unsigned char*>(c->input);
        c->token.clear();
        int first = -1;
        for (int i = from; i < to;) {
          int at = i;
          UChar32 cp;
          // Advances i past one code point; leading white space is skipped, so the term starts at
          // its first non-space byte.
          U8_NEXT(s, i, to, cp);
          if (first < 0 && u_isspace(cp)) continue;
          if (first < 0) first = at;
          char buf[4];
          int32_t k = 0;
          // Each code point is case-folded and written back as UTF-8 of up to four bytes.
          U8_APPEND_UNSAFE(buf, k, u_foldCase(cp, U_FOLD_CASE_DEFAULT));
          c->token.append(buf, static_cast<size_t>(k));
        }
        // A segment of only white space is no term; the loop moves on to the next segment.
        if (first < 0) continue;
        *token = c->token.data();
        *bytes = static_cast<int>(c->token.size());
        *start = first;
        *end = to;
        *position = c->index++;
        return SQLITE_OK;
      }
    },
};

}  // namespace

// A file whose full-text table was filled by a tokenizer that keeps punctuation as terms is searched
// by what people type as well as one filled by ours: the words are found, and punctuation typed with
// them neither narrows nor empties the result.
TEST(IcuTokenizer, TablesIndexedWithPunctuationTermsSearchByTheirWords) {
  TempDir dir;
  const std::string path = dir.file("p.db3");
  const std::vector<std::string> names = {"Кафе «Ромашка»", "Фитнес—клуб «Сила»", "кафе… и бар", "Ромашка-2"};
  {
    SQDB db;
    ASSERT_TRUE(db.openPath(path));
    // fts3_tokenizer with a second argument is refused unless this option is switched on.
    ASSERT_EQ(sqlite3_db_config(db.db(), SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 1, nullptr), SQLITE_OK);
    // The blob carries the pointer value itself, so it is bound with sizeof module bytes, and
    // SQLITE_STATIC because the variable outlives the step.
    const PunctModule* module = &kPunctModule;
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.db(), "SELECT fts3_tokenizer('icu', ?1)", -1, &stmt, nullptr), SQLITE_OK);
    sqlite3_bind_blob(stmt, 1, &module, sizeof module, SQLITE_STATIC);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    sqlite3_finalize(stmt);
    // Created after the registration, so its rows are tokenized by the punctuation-keeping module
    // under the name icu.
    ASSERT_TRUE(db.executeSimpleQuery("CREATE VIRTUAL TABLE f USING fts3 (name, tokenize=icu ru_RU)"));
    for (const auto& n : names) ASSERT_TRUE(db.executeQuery("INSERT INTO f (name) VALUES (?1)", {Value(n)}));
    // fts4aux lists the table's terms; rows with col = '*' are the totals over all columns.
    ASSERT_TRUE(db.executeSimpleQuery("CREATE VIRTUAL TABLE terms USING fts4aux(f)"));
    // The file really holds punctuation terms...
    for (const char* term : {"«", "»", "—", "…"})
      EXPECT_EQ(db.getIntEntry("SELECT count(*) FROM terms WHERE term = ?1 AND col = '*'", {Value(term)}), 1) << term;
    // ...and its own tokenizer narrows a search by the punctuation typed.
    EXPECT_EQ(column(db, "SELECT name FROM f WHERE f MATCH ?1",
                     {Value(SearchClass::get_search_string("кафе…", true))}),
              std::vector<std::string>{"кафе… и бар"});
  }
  // A new connection, so icu here is the system's own tokenizer again.
  SQDB db;
  ASSERT_TRUE(db.openPath(path));
  struct Case {
    const char* typed;
    std::vector<std::string> found;
  } cases[] = {
      {"«Ромашка»", {"Кафе «Ромашка»", "Ромашка-2"}},
      {"кафе…", {"Кафе «Ромашка»", "кафе… и бар"}},
      {"фитнес—клуб", {"Фитнес—клуб «Сила»"}},
      {"Сила»", {"Фитнес—клуб «Сила»"}},
      {"ромашка 2", {"Ромашка-2"}},
      {"—", {}},
  };
  // Each typed text goes through get_search_string before MATCH; a lone dash finds nothing.
  for (const auto& c : cases)
    EXPECT_EQ(column(db, "SELECT name FROM f WHERE f MATCH ?1 ORDER BY rowid",
                     {Value(SearchClass::get_search_string(c.typed, true))}),
              c.found)
        << c.typed;
}
