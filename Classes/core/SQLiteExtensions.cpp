#include "core/SQLiteExtensions.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"

using platform::Log;

namespace velkor {

// ---------------------------------------------------------------------------------------------
// The file layer. City files carry their own 16-byte header where SQLite keeps "SQLite format 3";
// inside the library the stock header is seen, on disk ours. Only main database files are mapped:
// journals hold page images as SQLite saw them (stock header), and playing a journal back writes
// page 1 through xWrite again, so a rolled-back file still carries our header. The layer offers
// version 1 file methods only (no shared memory, no memory mapping), so there is no path by which
// pages reach the main file without passing through xWrite.
// ---------------------------------------------------------------------------------------------
namespace {

sqlite3_vfs* gBaseVfs = nullptr;

struct CityFile {
  sqlite3_file base;   // our methods
  sqlite3_file* real;  // the wrapped file, stored right after this struct
  bool mainDb;
};

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<CityFile*>(f)->real; }

int cfClose(sqlite3_file* f) {
  sqlite3_file* r = realOf(f);
  int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
  r->pMethods = nullptr;
  return rc;
}

// What SQLite must see of a header that lies on disk as `disk`.
void headerAsSeen(const unsigned char* disk, unsigned char* seen) {
  std::memcpy(seen, disk, 16);
  if (std::memcmp(disk, kCityFileHeader, 16) == 0) {
    std::memcpy(seen, kStockFileHeader, 16);
  } else if (std::memcmp(disk, kStockFileHeader, 16) == 0) {
    // A file of the stock library is not a city file: spoil the header so SQLite says so.
    seen[0] = 's';
  }
}

int cfRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
  auto* cf = reinterpret_cast<CityFile*>(f);
  int rc = cf->real->pMethods->xRead(cf->real, buf, n, off);
  if (!cf->mainDb || off >= 16 || (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)) return rc;
  auto* out = static_cast<unsigned char*>(buf);
  unsigned char disk[16];
  if (off == 0 && n >= 16) {
    std::memcpy(disk, out, 16);
  } else {
    std::memset(disk, 0, sizeof disk);
    int hrc = cf->real->pMethods->xRead(cf->real, disk, 16, 0);
    if (hrc != SQLITE_OK && hrc != SQLITE_IOERR_SHORT_READ) return hrc;
  }
  unsigned char seen[16];
  headerAsSeen(disk, seen);
  sqlite3_int64 end = off + n < 16 ? off + n : 16;
  for (sqlite3_int64 i = off; i < end; ++i) out[i - off] = seen[i];
  return rc;
}

int cfWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
  auto* cf = reinterpret_cast<CityFile*>(f);
  if (!cf->mainDb || off >= 16 || n <= 0) return cf->real->pMethods->xWrite(cf->real, buf, n, off);
  // Bytes of the stock header become the same bytes of ours; anything else is written as given.
  sqlite3_int64 end = off + n < 16 ? off + n : 16;
  const auto* in = static_cast<const unsigned char*>(buf);
  size_t len = static_cast<size_t>(end - off);
  if (std::memcmp(in, kStockFileHeader + off, len) != 0) return cf->real->pMethods->xWrite(cf->real, buf, n, off);
  // One write of the whole page: a page is never torn between our header and its body.
  thread_local std::vector<unsigned char> page;
  page.assign(in, in + n);
  std::memcpy(page.data(), kCityFileHeader + off, len);
  return cf->real->pMethods->xWrite(cf->real, page.data(), n, off);
}

int cfTruncate(sqlite3_file* f, sqlite3_int64 size) { return realOf(f)->pMethods->xTruncate(realOf(f), size); }
int cfSync(sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); }
int cfFileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int cfLock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); }
int cfUnlock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
int cfCheckReservedLock(sqlite3_file* f, int* out) {
  return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}

int cfFileControl(sqlite3_file* f, int op, void* arg) {
  if (op == SQLITE_FCNTL_PRAGMA) {
    // Write-ahead logging would keep pages in a file this layer does not map; refuse it plainly
    // instead of letting exclusive-locking mode slip it in.
    char** a = static_cast<char**>(arg);
    if (a[1] && a[2] && sqlite3_stricmp(a[1], "journal_mode") == 0 && sqlite3_stricmp(a[2], "wal") == 0) {
      a[0] = sqlite3_mprintf("city files do not use write-ahead logging");
      return SQLITE_ERROR;
    }
  }
  if (op == SQLITE_FCNTL_VFSNAME) {
    char** out = static_cast<char**>(arg);
    int rc = realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
    char* inner = rc == SQLITE_OK ? *out : nullptr;
    *out = inner ? sqlite3_mprintf("%s/%z", kCityVfsName, inner) : sqlite3_mprintf("%s", kCityVfsName);
    return SQLITE_OK;
  }
  return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}

int cfSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int cfDeviceCharacteristics(sqlite3_file* f) {
  // Batch-atomic writes bypass the journal and write pages in a way this layer never sees as a whole.
  return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)) & ~SQLITE_IOCAP_BATCH_ATOMIC;
}

const sqlite3_io_methods kCityFileMethods = {
    1, cfClose, cfRead, cfWrite, cfTruncate, cfSync, cfFileSize, cfLock, cfUnlock, cfCheckReservedLock,
    cfFileControl, cfSectorSize, cfDeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* cf = reinterpret_cast<CityFile*>(f);
  cf->base.pMethods = nullptr;
  cf->real = reinterpret_cast<sqlite3_file*>(cf + 1);
  cf->real->pMethods = nullptr;
  cf->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  int rc = gBaseVfs->xOpen(gBaseVfs, name, cf->real, flags, outFlags);
  // SQLite calls xClose only when pMethods is set; it must be set exactly when the real file is open.
  if (cf->real->pMethods) cf->base.pMethods = &kCityFileMethods;
  return rc;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) { return gBaseVfs->xDelete(gBaseVfs, name, syncDir); }
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return gBaseVfs->xAccess(gBaseVfs, name, flags, out);
}
int vfsFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return gBaseVfs->xFullPathname(gBaseVfs, name, n, out);
}
void* vfsDlOpen(sqlite3_vfs*, const char* name) { return gBaseVfs->xDlOpen(gBaseVfs, name); }
void vfsDlError(sqlite3_vfs*, int n, char* msg) { gBaseVfs->xDlError(gBaseVfs, n, msg); }
void (*vfsDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return gBaseVfs->xDlSym(gBaseVfs, h, sym); }
void vfsDlClose(sqlite3_vfs*, void* h) { gBaseVfs->xDlClose(gBaseVfs, h); }
int vfsRandomness(sqlite3_vfs*, int n, char* out) { return gBaseVfs->xRandomness(gBaseVfs, n, out); }
int vfsSleep(sqlite3_vfs*, int us) { return gBaseVfs->xSleep(gBaseVfs, us); }
int vfsCurrentTime(sqlite3_vfs*, double* out) { return gBaseVfs->xCurrentTime(gBaseVfs, out); }
int vfsGetLastError(sqlite3_vfs*, int n, char* out) {
  return gBaseVfs->xGetLastError ? gBaseVfs->xGetLastError(gBaseVfs, n, out) : 0;
}
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  if (gBaseVfs->iVersion >= 2 && gBaseVfs->xCurrentTimeInt64) return gBaseVfs->xCurrentTimeInt64(gBaseVfs, out);
  double d = 0;
  int rc = gBaseVfs->xCurrentTime(gBaseVfs, &d);
  *out = static_cast<sqlite3_int64>(d * 86400000.0);
  return rc;
}

sqlite3_vfs gCityVfs;

// ---------------------------------------------------------------------------------------------
// icu_load_collation(locale, name): an ICU collator under a name usable in COLLATE clauses.
// ---------------------------------------------------------------------------------------------
int collate(void* coll, int na, const void* a, int nb, const void* b) {
  UErrorCode st = U_ZERO_ERROR;
  UCollationResult r = ucol_strcollUTF8(static_cast<UCollator*>(coll), static_cast<const char*>(a), na,
                                        static_cast<const char*>(b), nb, &st);
  if (U_FAILURE(st)) {
    int m = std::memcmp(a, b, static_cast<size_t>(na < nb ? na : nb));
    return m != 0 ? m : na - nb;
  }
  return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

void closeCollator(void* coll) { ucol_close(static_cast<UCollator*>(coll)); }

void icuLoadCollation(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (argc != 2) return;
  const auto* locale = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  if (!locale || !name || !*name) {
    sqlite3_result_error(ctx, "icu_load_collation: a locale and a collation name are required", -1);
    return;
  }
  UErrorCode st = U_ZERO_ERROR;
  UCollator* coll = ucol_open(locale, &st);
  if (U_FAILURE(st)) {
    std::string msg = std::string("icu_load_collation: ICU could not open a collator for ") + locale + ": " + u_errorName(st);
    sqlite3_result_error(ctx, msg.c_str(), -1);
    return;
  }
  sqlite3* db = sqlite3_context_db_handle(ctx);
  int rc = sqlite3_create_collation_v2(db, name, SQLITE_UTF8, coll, collate, closeCollator);
  if (rc != SQLITE_OK) {
    ucol_close(coll);  // not handed over when registration fails
    std::string msg = std::string("icu_load_collation: cannot register ") + name + ": " + sqlite3_errmsg(db);
    sqlite3_result_error(ctx, msg.c_str(), -1);
  }
}

// ---------------------------------------------------------------------------------------------
// The "icu" full-text tokenizer. FTS3's tokenizer interface is not in the installed headers; these
// declarations follow its layout (module version 0).
// ---------------------------------------------------------------------------------------------
struct TokenizerModule;
struct TokenizerBase {
  const TokenizerModule* pModule;
};
struct CursorBase {
  TokenizerBase* pTokenizer;
};
struct TokenizerModule {
  int iVersion;
  int (*xCreate)(int argc, const char* const* argv, TokenizerBase** out);
  int (*xDestroy)(TokenizerBase* t);
  int (*xOpen)(TokenizerBase* t, const char* input, int n, CursorBase** out);
  int (*xClose)(CursorBase* c);
  int (*xNext)(CursorBase* c, const char** token, int* nBytes, int* start, int* end, int* position);
};

// Word-break classes of the characters the shortcut handles by itself. Everything else (marks,
// format characters, joiners, pictographs, scripts that ICU breaks by dictionary, invalid UTF-8)
// sends the whole text to ICU's break iterator.
enum CharClass : unsigned char {
  kFallback = 0,
  kLetter,      // ALetter
  kNumber,      // Numeric
  kMidLetter,   // joins letters
  kMidNum,      // joins digits
  kMidNumLet,   // joins letters or digits
  kSeparator,   // never part of a word
};

struct CharTables {
  // U+0000..U+04FF (Latin, Greek, Cyrillic) and U+2000..U+21FF (punctuation, letterlike symbols).
  unsigned char cls[0x700];
  UChar32 fold[0x700];
  static int slot(UChar32 c) {
    if (c < 0x500) return c;
    if (c >= 0x2000 && c < 0x2200) return c - 0x2000 + 0x500;
    return -1;
  }
  CharTables() {
    for (int s = 0; s < 0x700; ++s) {
      UChar32 c = s < 0x500 ? s : s - 0x500 + 0x2000;
      fold[s] = u_foldCase(c, U_FOLD_CASE_DEFAULT);
      unsigned char k = kFallback;
      if (!u_hasBinaryProperty(c, UCHAR_EXTENDED_PICTOGRAPHIC)) {
        switch (u_getIntPropertyValue(c, UCHAR_WORD_BREAK)) {
          case U_WB_ALETTER: k = kLetter; break;
          case U_WB_NUMERIC: k = kNumber; break;
          case U_WB_MIDLETTER: k = kMidLetter; break;
          case U_WB_MIDNUM: k = kMidNum; break;
          case U_WB_MIDNUMLET:
          case U_WB_SINGLE_QUOTE: k = kMidNumLet; break;
          case U_WB_OTHER:
          case U_WB_CR:
          case U_WB_LF:
          case U_WB_NEWLINE:
          case U_WB_WSEGSPACE:
          case U_WB_DOUBLE_QUOTE:  // joins only Hebrew letters, which are never handled here
            k = kSeparator;
            break;
          default: k = kFallback; break;
        }
      }
      cls[s] = k;
    }
    // ICU's root rules take the colon out of MidLetter (only some locales keep it inside words).
    cls[':'] = kSeparator;
  }
};

const CharTables& tables() {
  static const CharTables t;
  return t;
}

// Locales that may use the shortcut: those whose word rules are the root rules. The list keeps out
// locales with dictionaries or known tailorings; the probe below catches a tailoring of the joining
// punctuation (a variant such as en_US_POSIX) that the list alone would let through.
bool shortcutLocale(const std::string& loc) {
  return loc.empty() || loc == "root" || loc.rfind("ru", 0) == 0 || loc.rfind("en", 0) == 0 ||
         loc.rfind("uk", 0) == 0 || loc.rfind("be", 0) == 0;
}

struct IcuCursor;

struct IcuCursor;

struct IcuTokenizer {
  TokenizerBase base;
  std::string locale;
  bool shortcut = true;
  std::vector<IcuCursor*> idle;  // cursors (with their break iterators) kept for the next text
  ~IcuTokenizer();
};

struct IcuCursor {
  CursorBase base;
  IcuTokenizer* owner = nullptr;
  UBreakIterator* brk = nullptr;
  UText text = UTEXT_INITIALIZER;
  bool textOpen = false;
  const char* input = nullptr;
  int n = 0;
  int pos = 0;  // byte offset where the next search starts (or the last ICU boundary)
  int index = 0;
  bool fast = false;
  std::string token;
  ~IcuCursor() {
    if (textOpen) utext_close(&text);
    if (brk) ubrk_close(brk);
  }
};

IcuTokenizer::~IcuTokenizer() {
  for (IcuCursor* c : idle) delete c;
}

inline void appendUtf8(std::string& out, UChar32 c) {
  char buf[4];
  int32_t i = 0;
  U8_APPEND_UNSAFE(buf, i, c);
  out.append(buf, static_cast<size_t>(i));
}

// True when every character of the text is one the shortcut handles.
bool plainText(const unsigned char* s, int n) {
  const CharTables& t = tables();
  for (int i = 0; i < n;) {
    if (s[i] < 0x80) {
      if (t.cls[s[i]] == kFallback) return false;
      ++i;
      continue;
    }
    UChar32 c;
    U8_NEXT(s, i, n, c);
    if (c < 0) return false;
    int slot = CharTables::slot(c);
    if (slot < 0 || t.cls[slot] == kFallback) return false;
  }
  return true;
}

inline UChar32 decodeAt(const unsigned char* s, int i, int n, int* len) {
  if (s[i] < 0x80) {
    *len = 1;
    return s[i];
  }
  int j = i;
  UChar32 c;
  U8_NEXT_UNSAFE(s, j, c);
  (void)n;
  *len = j - i;
  return c;
}

// The word rules of ICU for letters, digits and the joining punctuation between them: a word is a
// run of letters and digits in which a MidLetter (or MidNumLet) mark between two letters and a
// MidNum (or MidNumLet) mark between two digits stay inside. Everything else separates words.
bool nextFast(IcuCursor* c, int* start, int* end) {
  const CharTables& t = tables();
  const auto* s = reinterpret_cast<const unsigned char*>(c->input);
  int n = c->n, i = c->pos, len = 0;
  UChar32 cp = 0;
  unsigned char k = kSeparator;
  while (i < n) {
    cp = decodeAt(s, i, n, &len);
    k = t.cls[CharTables::slot(cp)];
    if (k == kLetter || k == kNumber) break;
    i += len;
  }
  if (i >= n) {
    c->pos = n;
    return false;
  }
  c->token.clear();
  *start = i;
  appendUtf8(c->token, t.fold[CharTables::slot(cp)]);
  i += len;
  unsigned char prev = k;
  while (i < n) {
    cp = decodeAt(s, i, n, &len);
    k = t.cls[CharTables::slot(cp)];
    if (k == kLetter || k == kNumber) {
      appendUtf8(c->token, t.fold[CharTables::slot(cp)]);
      i += len;
      prev = k;
      continue;
    }
    if (k == kSeparator || i + len >= n) break;
    int len2 = 0;
    UChar32 cp2 = decodeAt(s, i + len, n, &len2);
    unsigned char k2 = t.cls[CharTables::slot(cp2)];
    bool joinsLetters = prev == kLetter && k2 == kLetter && (k == kMidLetter || k == kMidNumLet);
    bool joinsDigits = prev == kNumber && k2 == kNumber && (k == kMidNum || k == kMidNumLet);
    if (!joinsLetters && !joinsDigits) break;
    appendUtf8(c->token, t.fold[CharTables::slot(cp)]);
    appendUtf8(c->token, t.fold[CharTables::slot(cp2)]);
    i += len + len2;
    prev = k2;
  }
  *end = i;
  c->pos = i;
  return true;
}

bool nextIcu(IcuCursor* c, int* start, int* end) {
  for (;;) {
    int from = c->pos;
    int32_t to = ubrk_next(c->brk);
    if (to == UBRK_DONE) return false;
    c->pos = to;
    // Spaces and punctuation are segments of their own; only words are indexed.
    if (ubrk_getRuleStatus(c->brk) < UBRK_WORD_NONE_LIMIT) continue;
    c->token.clear();
    const auto* s = reinterpret_cast<const unsigned char*>(c->input);
    for (int i = from; i < to;) {
      UChar32 cp;
      U8_NEXT(s, i, to, cp);
      appendUtf8(c->token, cp < 0 ? 0xFFFD : u_foldCase(cp, U_FOLD_CASE_DEFAULT));
    }
    *start = from;
    *end = to;
    return true;
  }
}

int tokCreate(int argc, const char* const* argv, TokenizerBase** out);
int tokDestroy(TokenizerBase* t);
int tokOpen(TokenizerBase* t, const char* input, int n, CursorBase** out);
int tokClose(CursorBase* c);
int tokNext(CursorBase* c, const char** token, int* nBytes, int* start, int* end, int* position);

const TokenizerModule kIcuModule = {0, tokCreate, tokDestroy, tokOpen, tokClose, tokNext};

bool shortcutAgreesWithIcu(IcuTokenizer* t);

int tokCreate(int argc, const char* const* argv, TokenizerBase** out) {
  auto* t = new (std::nothrow) IcuTokenizer();
  if (!t) return SQLITE_NOMEM;
  t->base.pModule = nullptr;  // set by FTS3
  if (argc > 0 && argv[0]) t->locale = argv[0];
  t->shortcut = shortcutLocale(t->locale);
  // Check the locale now, so that a table with a locale ICU cannot break by fails at creation.
  UErrorCode st = U_ZERO_ERROR;
  UBreakIterator* probe = ubrk_open(UBRK_WORD, t->locale.c_str(), nullptr, 0, &st);
  if (U_FAILURE(st)) {
    Log("icu tokenizer: ICU cannot break words for locale \"%s\": %s", t->locale.c_str(), u_errorName(st));
    delete t;
    return SQLITE_ERROR;
  }
  auto* first = new IcuCursor();
  first->brk = probe;
  first->owner = t;
  t->idle.push_back(first);
  tables();
  if (t->shortcut) t->shortcut = shortcutAgreesWithIcu(t);
  *out = &t->base;
  return SQLITE_OK;
}

int tokDestroy(TokenizerBase* base) {
  delete reinterpret_cast<IcuTokenizer*>(base);
  return SQLITE_OK;
}

int openWith(IcuTokenizer* t, const char* input, int n, bool allowFast, IcuCursor** out) {
  if (!input) n = 0;
  else if (n < 0) n = static_cast<int>(std::strlen(input));
  IcuCursor* c;
  if (!t->idle.empty()) {
    c = t->idle.back();
    t->idle.pop_back();
  } else {
    c = new (std::nothrow) IcuCursor();
    if (!c) return SQLITE_NOMEM;
    c->owner = t;
  }
  c->input = input ? input : "";
  c->n = n;
  c->pos = 0;
  c->index = 0;
  c->fast = allowFast && t->shortcut && plainText(reinterpret_cast<const unsigned char*>(c->input), n);
  if (!c->fast) {
    UErrorCode st = U_ZERO_ERROR;
    if (!c->brk) c->brk = ubrk_open(UBRK_WORD, t->locale.c_str(), nullptr, 0, &st);
    if (U_SUCCESS(st)) {
      utext_openUTF8(&c->text, c->input, n, &st);
      c->textOpen = c->textOpen || U_SUCCESS(st);
    }
    if (U_SUCCESS(st)) ubrk_setUText(c->brk, &c->text, &st);
    if (U_FAILURE(st)) {
      Log("icu tokenizer: ICU failed on a text: %s", u_errorName(st));
      t->idle.push_back(c);
      return SQLITE_ERROR;
    }
  }
  *out = c;
  return SQLITE_OK;
}

std::vector<IcuToken> tokenizeWith(IcuTokenizer* t, const std::string& text, bool allowFast) {
  std::vector<IcuToken> out;
  IcuCursor* c = nullptr;
  if (openWith(t, text.data(), static_cast<int>(text.size()), allowFast, &c) != SQLITE_OK) return out;
  const char* tok;
  int n, s, e, p;
  while (tokNext(&c->base, &tok, &n, &s, &e, &p) == SQLITE_OK)
    out.push_back(IcuToken{std::string(tok, static_cast<size_t>(n)), s, e, p});
  tokClose(&c->base);
  return out;
}

// Every joining mark between letters, between digits and between the two.
bool shortcutAgreesWithIcu(IcuTokenizer* t) {
  static const std::string probe =
      "a.b a:b a'b a\u2019b a;b a,b a\u00B7b 1.2 1:2 1'2 1;2 1,2 a.1 1.a я.б я:б я'б 1,5я а1.2б x\u2027y "
      "\u00AB\u043A\u00BB a\u2024b 1\u2024 2";
  return tokenizeWith(t, probe, true) == tokenizeWith(t, probe, false);
}

int tokOpen(TokenizerBase* base, const char* input, int n, CursorBase** out) {
  IcuCursor* c = nullptr;
  int rc = openWith(reinterpret_cast<IcuTokenizer*>(base), input, n, true, &c);
  if (rc == SQLITE_OK) *out = &c->base;
  return rc;
}

int tokClose(CursorBase* base) {
  auto* c = reinterpret_cast<IcuCursor*>(base);
  c->input = nullptr;
  if (c->owner->idle.size() < 8) c->owner->idle.push_back(c);
  else delete c;
  return SQLITE_OK;
}

int tokNext(CursorBase* base, const char** token, int* nBytes, int* start, int* end, int* position) {
  auto* c = reinterpret_cast<IcuCursor*>(base);
  int s = 0, e = 0;
  bool got = c->fast ? nextFast(c, &s, &e) : nextIcu(c, &s, &e);
  if (!got) return SQLITE_DONE;
  *token = c->token.data();
  *nBytes = static_cast<int>(c->token.size());
  *start = s;
  *end = e;
  *position = c->index++;
  return SQLITE_OK;
}

// Registered as "icu", the name the city files' full-text tables declare. Unlike the ICU tokenizer
// that ships with SQLite, which keeps every non-space segment (« » – — … “ ” | -) as a term, this one
// indexes and queries words only: a person typing «Ромашка», фитнес—клуб or кафе… expects the words to
// be found, not the result narrowed or emptied by the punctuation. Files indexed by that tokenizer
// still search correctly through this one, since every query term this one makes is a word, and the
// words are indexed alike by both.
int registerTokenizer(sqlite3* db) {
  int rc = sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 1, nullptr);
  if (rc != SQLITE_OK) return rc;
  sqlite3_stmt* stmt = nullptr;
  rc = sqlite3_prepare_v2(db, "SELECT fts3_tokenizer('icu', ?1)", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    const TokenizerModule* p = &kIcuModule;
    sqlite3_bind_blob(stmt, 1, &p, sizeof p, SQLITE_STATIC);
    rc = sqlite3_step(stmt);
    rc = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
  sqlite3_finalize(stmt);
  // The two-argument fts3_tokenizer() takes a raw pointer: leave it off, since SQL from update files
  // runs on these connections.
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
  return rc;
}

int autoExtension(sqlite3* db, const char**, const sqlite3_api_routines*) {
  registerConnectionExtensions(db);
  return SQLITE_OK;  // failures are logged; the connection still opens
}

bool gLayerRegistered = false;

}  // namespace

bool registerConnectionExtensions(sqlite3* db) {
  bool ok = true;
  int rc = sqlite3_create_function_v2(db, "icu_load_collation", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                                      icuLoadCollation, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    Log("SQLITE EXTENSIONS FAILED: icu_load_collation() not registered: %s", sqlite3_errmsg(db));
    ok = false;
  }
  rc = registerTokenizer(db);
  if (rc != SQLITE_OK) {
    Log("SQLITE EXTENSIONS FAILED: the \"icu\" tokenizer is not registered: %s", sqlite3_errmsg(db));
    ok = false;
  }
  return ok;
}

bool registerCityFileLayer() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_initialize();
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    if (!base) {
      Log("SQLITE EXTENSIONS FAILED: there is no default file layer to wrap");
      return;
    }
    gBaseVfs = base;
    sqlite3_vfs& v = gCityVfs;
    std::memset(&v, 0, sizeof v);
    v.iVersion = 2;
    // Our struct, then the wrapped file, kept 8-byte aligned.
    v.szOsFile = static_cast<int>((sizeof(CityFile) + 7) / 8 * 8) + base->szOsFile;
    v.mxPathname = base->mxPathname;
    v.zName = kCityVfsName;
    v.xOpen = vfsOpen;
    v.xDelete = vfsDelete;
    v.xAccess = vfsAccess;
    v.xFullPathname = vfsFullPathname;
    v.xDlOpen = vfsDlOpen;
    v.xDlError = vfsDlError;
    v.xDlSym = vfsDlSym;
    v.xDlClose = vfsDlClose;
    v.xRandomness = vfsRandomness;
    v.xSleep = vfsSleep;
    v.xCurrentTime = vfsCurrentTime;
    v.xGetLastError = vfsGetLastError;
    v.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    int rc = sqlite3_vfs_register(&v, 1);
    if (rc != SQLITE_OK) {
      Log("SQLITE EXTENSIONS FAILED: the city file layer is not registered: %s", sqlite3_errstr(rc));
      return;
    }
    rc = sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(autoExtension));
    if (rc != SQLITE_OK) {
      Log("SQLITE EXTENSIONS FAILED: connections will lack the ICU pieces: %s", sqlite3_errstr(rc));
      return;
    }
    gLayerRegistered = true;
  });
  return gLayerRegistered;
}

int openCityDatabase(const char* path, sqlite3** db) {
  *db = nullptr;
  if (!registerCityFileLayer()) {
    // Opening through the stock layer would write files no reader of city files accepts.
    Log("refusing to open %s without the city file layer", path);
    return SQLITE_CANTOPEN;
  }
  return sqlite3_open_v2(path, db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, kCityVfsName);
}

bool writeLockHeld(sqlite3* db) {
  sqlite3_file* file = nullptr;
  if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods)
    return false;
  int held = 0;
  return file->pMethods->xCheckReservedLock(file, &held) == SQLITE_OK && held;
}

namespace {
std::atomic<int> writerWait{5000};
}  // namespace

int writerWaitMs() { return writerWait.load(); }
void setWriterWaitMs(int ms) { writerWait.store(ms); }

std::string beingWrittenText(const std::string& path) {
  const std::string journal = path + "-journal";
  // A writer that has locked the file but changed nothing yet has no journal to name.
  const std::string its = platform::fileExists(journal) ? " (its journal " + journal + " is in use)" : "";
  return path + " is being written by another process" + its + "; try again once that process has finished";
}

std::vector<IcuToken> icuTokenize(const std::string& text, const std::string& locale, bool allowFastPath) {
  std::vector<IcuToken> out;
  TokenizerBase* base = nullptr;
  const char* argv[1] = {locale.c_str()};
  if (tokCreate(1, argv, &base) != SQLITE_OK) return out;
  out = tokenizeWith(reinterpret_cast<IcuTokenizer*>(base), text, allowFastPath);
  tokDestroy(base);
  return out;
}

}  // namespace velkor
