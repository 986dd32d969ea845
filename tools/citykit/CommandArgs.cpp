#include "citykit/CommandArgs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include "core/SQDB.h"
#include "core/SQLiteExtensions.h"
#include "platform/base/Files.h"

namespace citykit {

namespace {

bool isPlaceholder(const std::string& word) {
  for (char c : word)
    if (c >= 'A' && c <= 'Z') return true;
  return false;
}

// An argument that reads as an option. A negative number ("-5", "-0.5") is a value, so that the
// checks can say what is wrong with it instead of calling it an unknown option.
bool looksLikeOption(const std::string& a) {
  if (a.size() < 2 || a[0] != '-') return false;
  if (a[1] == '-') return true;
  char* end = nullptr;
  std::strtod(a.c_str(), &end);
  return *end != '\0';
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\n");
  return s.substr(b, e - b + 1);
}

std::string numberText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string rangeText(const std::string& lo, const std::string& hi, bool openEnded) {
  return openEnded ? "at least " + lo : lo + " to " + hi;
}

enum class PathKind { Missing, File, Directory, Other };

PathKind pathKind(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return PathKind::Missing;
  if (S_ISREG(st.st_mode)) return PathKind::File;
  if (S_ISDIR(st.st_mode)) return PathKind::Directory;
  return PathKind::Other;
}

std::string leadingBytes(const std::string& path, size_t n) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(n, '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(n))) return {};
  return bytes;
}

}  // namespace

CommandArgs::CommandArgs(std::string program, std::string synopsis, std::string summary)
    : program_(std::move(program)), synopsis_(std::move(synopsis)), summary_(std::move(summary)) {
  readSynopsis();
}

void CommandArgs::readSynopsis() {
  std::vector<std::string> tokens;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) tokens.push_back(word);
    word.clear();
  };
  for (char c : synopsis_) {
    if (c == '[' || c == ']' || c == '|') {
      flush();
      tokens.emplace_back(1, c);
    } else if (c == ' ' || c == '\t' || c == '\n') {
      flush();
    } else {
      word += c;
    }
  }
  flush();

  alternatives_.assign(1, {});
  std::vector<int> open;
  int groups = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::string& t = tokens[i];
    if (t == "[") {
      groupParents_.push_back(open.empty() ? -1 : open.back());
      open.push_back(groups++);
      continue;
    }
    if (t == "]") {
      if (!open.empty()) open.pop_back();
      continue;
    }
    if (t == "|") {
      alternatives_.emplace_back();
      continue;
    }
    Item item{Kind::Word, t, {}, !open.empty(), open.empty() ? -1 : open.back()};
    if (t[0] == '-') {
      item.kind = Kind::Option;
      if (i + 1 < tokens.size() && tokens[i + 1][0] != '-' && isPlaceholder(tokens[i + 1])) item.metavar = tokens[++i];
      // "[--path X1 Y1 X2 Y2]": placeholders that fill the rest of the option's brackets are all its
      // values. Outside brackets ("--documents DIR KIND ID") the next placeholders are positional.
      item.valueCount = item.metavar.empty() ? 0 : 1;
      size_t j = i + 1;
      while (j < tokens.size() && tokens[j][0] != '-' && tokens[j] != "[" && tokens[j] != "]" && tokens[j] != "|" &&
             isPlaceholder(tokens[j]))
        ++j;
      if (item.valueCount > 0 && !open.empty() && j > i + 1 && j < tokens.size() && tokens[j] == "]") {
        while (i + 1 < j) {
          item.metavar += " " + tokens[++i];
          ++item.valueCount;
        }
      }
    } else if (isPlaceholder(t)) {
      item.kind = Kind::Positional;
    }
    alternatives_.back().push_back(item);
  }
}

std::vector<std::string> CommandArgs::usageLines() const {
  std::vector<std::string> lines;
  std::string part;
  int depth = 0;
  auto flush = [&] {
    std::string alt = trim(part);
    lines.push_back(alt.empty() ? program_ : program_ + " " + alt);
    part.clear();
  };
  for (char c : synopsis_) {
    if (c == '[') ++depth;
    if (c == ']') --depth;
    if (c == '|' && depth == 0) flush();
    else part += c == '\n' ? ' ' : c;
  }
  flush();
  return lines;
}

std::string CommandArgs::helpText() const {
  std::string text;
  const auto lines = usageLines();
  for (size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "usage: " : "       ") + lines[i] + "\n";
  if (!summary_.empty()) text += "\n" + summary_ + "\n";
  return text;
}

const CommandArgs::Item* CommandArgs::findOption(const Alternative& alt, const std::string& name) const {
  for (const auto& item : alt)
    if (item.kind == Kind::Option && item.name == name) return &item;
  return nullptr;
}

bool CommandArgs::parse(const std::vector<std::string>& args) {
  given_.clear();
  lists_.clear();
  values_.clear();
  for (const auto& a : args) {
    if (a == "--") break;
    if (a == "--help" || a == "-h") return false;
  }

  // Alternatives begin with their own word; the first argument that is no option (nor an option's
  // value) picks one.
  const Alternative* alt = &alternatives_[0];
  if (alternatives_.size() > 1) {
    std::string first;
    for (size_t i = 0; i < args.size() && first.empty(); ++i) {
      if (args[i] == "--") {
        if (i + 1 < args.size()) first = args[i + 1];
        break;
      }
      if (!looksLikeOption(args[i])) {
        first = args[i];
        break;
      }
      for (const auto& a : alternatives_)
        if (const Item* o = findOption(a, args[i]); o) i += static_cast<size_t>(o->valueCount);
    }
    std::string choices;
    alt = nullptr;
    for (const auto& a : alternatives_) {
      if (a.empty() || a[0].kind != Kind::Word) continue;
      if (a[0].name == first) alt = &a;
      choices += (choices.empty() ? "" : " or ") + a[0].name;
    }
    if (!alt) throw Error(first.empty() ? "missing " + choices : first + ": not one of " + choices);
  }

  std::vector<std::string> positionals;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!optionsEnded && a == "--") {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || !looksLikeOption(a)) {
      positionals.push_back(a);
      continue;
    }
    std::string name = a, value;
    const size_t eq = a.find('=');
    const bool inlineValue = a[1] == '-' && eq != std::string::npos;
    if (inlineValue) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
    }
    const Item* option = findOption(*alt, name);
    if (!option) throw Error(name + ": unknown option (" + program_ + " --help lists them)");
    if (given_.count(name)) throw Error(name + ": given twice");
    if (option->metavar.empty()) {
      if (inlineValue) throw Error(name + ": takes no value");
    } else if (option->valueCount > 1) {
      if (inlineValue) throw Error(name + ": needs " + std::to_string(option->valueCount) + " values (" + option->metavar + ")");
      std::vector<std::string> values;
      for (int k = 0; k < option->valueCount; ++k) {
        if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
          throw Error(name + ": needs " + std::to_string(option->valueCount) + " values (" + option->metavar + ")");
        values.push_back(args[++i]);
      }
      value = values.front();
      values_[name] = std::move(values);
    } else if (!inlineValue) {
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) throw Error(name + ": needs a value (" + option->metavar + ")");
      value = args[++i];
    }
    given_[name] = value;
  }

  size_t requiredLeft = 0;
  for (const auto& item : *alt)
    if (item.kind != Kind::Option && !item.optional) ++requiredLeft;
  size_t next = 0;
  for (const auto& item : *alt) {
    if (item.kind == Kind::Option) continue;
    const size_t left = positionals.size() - next;
    if (!item.optional) {
      if (left == 0) throw Error(item.name + ": missing");
      --requiredLeft;
    } else if (left <= requiredLeft) {
      continue;
    }
    if (item.kind == Kind::Positional && item.name.size() > 3 && item.name.ends_with("...")) {
      auto& taken = lists_[item.name];
      while (next < positionals.size()) taken.push_back(positionals[next++]);
      given_[item.name] = taken.front();
      continue;
    }
    const std::string& value = positionals[next++];
    if (item.kind == Kind::Word && value != item.name) throw Error(value + ": expected " + item.name);
    given_[item.name] = value;
  }
  if (next < positionals.size()) throw Error(positionals[next] + ": unexpected argument");

  for (const auto& item : *alt)
    if (item.kind == Kind::Option && !item.optional && !given_.count(item.name)) throw Error(item.name + ": missing");
  // What brackets hold goes together, and with what the brackets around them hold.
  for (const auto& item : *alt) {
    if (!given_.count(item.name)) continue;
    for (int g = item.group; g >= 0; g = groupParents_[static_cast<size_t>(g)])
      for (const auto& other : *alt)
        if (other.group == g && !given_.count(other.name)) throw Error(other.name + ": needed with " + item.name);
  }
  return true;
}

int CommandArgs::run(const std::vector<std::string>& args, const std::function<int(const CommandArgs&)>& body) {
  // A statement that found a city file still held by another process when its wait ended read
  // nothing of it: the command ends there, before it prints an empty or short answer as its result.
  SQDB::setLockRefusalHandler([](const std::string& path) { throw Failure(velkor::beingWrittenText(path)); });
  struct Unset {
    ~Unset() { SQDB::setLockRefusalHandler({}); }
  } unset;
  try {
    if (!parse(args)) {
      std::fputs(helpText().c_str(), stdout);
      return kOk;
    }
    return body(*this);
  } catch (const Error& e) {
    std::fprintf(stderr, "%s: %s\n", program_.c_str(), e.what());
    return kBadArgument;
  } catch (const Failure& e) {
    std::fprintf(stderr, "%s: %s\n", program_.c_str(), e.what());
    return kFailed;
  }
}

bool CommandArgs::has(const std::string& name) const { return given_.count(name) != 0; }

std::string CommandArgs::text(const std::string& name) const {
  auto it = given_.find(name);
  return it == given_.end() ? std::string() : it->second;
}

std::vector<std::string> CommandArgs::list(const std::string& name) const {
  auto it = lists_.find(name);
  return it == lists_.end() ? std::vector<std::string>() : it->second;
}

std::string CommandArgs::required(const std::string& name) const {
  auto it = given_.find(name);
  if (it == given_.end()) reject(name, "missing");
  return it->second;
}

void CommandArgs::reject(const std::string& name, const std::string& problem) const { throw Error(name + ": " + problem); }

long long CommandArgs::integer(const std::string& name, long long lo, long long hi) const {
  const std::string t = required(name);
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(t.c_str(), &end, 10);
  if (t.empty() || *end != '\0') reject(name, "not a whole number: " + t);
  // An upper bound that only guards the type is no limit worth telling.
  const bool openEnded = hi >= std::numeric_limits<int>::max();
  if (errno == ERANGE || v < lo || v > hi)
    reject(name, t + " is out of range (" + rangeText(std::to_string(lo), std::to_string(hi), openEnded) + ")");
  return v;
}

long long CommandArgs::integer(const std::string& name, long long lo, long long hi, long long fallback) const {
  return has(name) ? integer(name, lo, hi) : fallback;
}

double CommandArgs::number(const std::string& name, double lo, double hi) const {
  const std::string t = required(name);
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (t.empty() || *end != '\0') reject(name, "not a number: " + t);
  if (!std::isfinite(v)) reject(name, "not a finite number: " + t);
  if (v < lo || v > hi) reject(name, t + " is out of range (" + rangeText(numberText(lo), numberText(hi), std::isinf(hi)) + ")");
  return v;
}

double CommandArgs::number(const std::string& name, double lo, double hi, double fallback) const {
  return has(name) ? number(name, lo, hi) : fallback;
}

std::vector<long long> CommandArgs::integers(const std::string& name, long long lo, long long hi) const {
  auto it = values_.find(name);
  if (it == values_.end()) return {integer(name, lo, hi)};
  std::vector<long long> out;
  for (const std::string& t : it->second) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    if (t.empty() || *end != '\0') reject(name, "not a whole number: " + t);
    const bool openEnded = hi >= std::numeric_limits<int>::max();
    if (errno == ERANGE || v < lo || v > hi)
      reject(name, t + " is out of range (" + rangeText(std::to_string(lo), std::to_string(hi), openEnded) + ")");
    out.push_back(v);
  }
  return out;
}

std::vector<double> CommandArgs::numbers(const std::string& name, double lo, double hi) const {
  auto it = values_.find(name);
  if (it == values_.end()) return {number(name, lo, hi)};
  std::vector<double> out;
  for (const std::string& t : it->second) {
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (t.empty() || *end != '\0') reject(name, "not a number: " + t);
    if (!std::isfinite(v)) reject(name, "not a finite number: " + t);
    if (v < lo || v > hi) reject(name, t + " is out of range (" + rangeText(numberText(lo), numberText(hi), std::isinf(hi)) + ")");
    out.push_back(v);
  }
  return out;
}

std::string CommandArgs::inputFile(const std::string& name) const {
  const std::string path = required(name);
  if (path.empty()) reject(name, "empty");
  switch (pathKind(path)) {
    case PathKind::File: return path;
    case PathKind::Missing: reject(name, "no such file: " + path);
    case PathKind::Directory: reject(name, "a folder, not a file: " + path);
    default: reject(name, "not a regular file: " + path);
  }
}

std::string CommandArgs::cityFile(const std::string& name) const {
  const std::string path = inputFile(name);
  undoUnfinishedChange(path);
  if (!isCityDatabase(path)) reject(name, "not a city database: " + path);
  return path;
}

// A city file whose change was cut short (a process killed while it updated the file) has the
// journal of that change beside it, and cannot be read until the change is undone. The first
// connection that may write does that as it reads, as the application does at its start; a command
// does the same and says so, and only says what it found when it may not write. A file another
// process is writing is waited for as a reader waits, and its journal is never touched: while the
// writer holds its change in memory the command reads the last committed state, as SQLite allows;
// only a lock still held when the wait ends makes it say that the file is being written.
void CommandArgs::undoUnfinishedChange(const std::string& path) const {
  if (!hasCityFileHeader(path) || !velkor::registerCityFileLayer()) return;
  const std::string journal = path + "-journal";
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  const bool mayWrite = ::access(path.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK) == 0;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, mayWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, velkor::kCityVfsName);
  // The journal of a change still being made is no leftover (the same rule as the application's).
  const bool cutShort = platform::fileSize(journal) > 0 && !(rc == SQLITE_OK && velkor::writeLockHeld(db));
  if (rc == SQLITE_OK && (mayWrite || !cutShort)) {
    sqlite3_busy_timeout(db, velkor::writerWaitMs());
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  }
  const std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  sqlite3_close_v2(db);
  // A writer past the wait, or another process undoing the change at the same time.
  if (rc == SQLITE_BUSY) throw Failure(velkor::beingWrittenText(path));
  // Anything else wrong with a file that had no change to undo, the check of its schema says.
  if (!cutShort) return;
  const std::string found = path + " holds a change that was cut short (its journal " + journal + " is beside it)";
  if (!mayWrite)
    throw Failure(found + "; it can be read once a process that may write the file and its folder has undone it, "
                          "as velkor does at its start");
  if (rc != SQLITE_OK) throw Failure(found + ", and undoing it failed: " + why);
  // A journal that was no unfinished change (one left empty, say) stays: SQLite passes it by.
  if (!platform::fileExists(journal))
    std::fprintf(stderr, "%s: %s: a change that was cut short was undone from %s, as velkor does at its start\n",
                 program_.c_str(), path.c_str(), journal.c_str());
}

std::string CommandArgs::directory(const std::string& name) const {
  const std::string path = required(name);
  if (path.empty()) reject(name, "empty");
  switch (pathKind(path)) {
    case PathKind::Directory: return path;
    case PathKind::Missing: reject(name, "no such folder: " + path);
    default: reject(name, "not a folder: " + path);
  }
}

std::string CommandArgs::outputFile(const std::string& name, const std::function<bool(const std::string&)>& replaceable,
                                    const std::string& what) const {
  const std::string path = required(name);
  if (path.empty()) reject(name, "empty");
  switch (pathKind(path)) {
    case PathKind::Missing: return path;
    case PathKind::Directory: reject(name, "a folder, not a file: " + path);
    case PathKind::File:
      if (replaceable(path)) return path;
      [[fallthrough]];
    default: reject(name, "will not replace " + path + ": it is not " + what);
  }
}

bool CommandArgs::hasCityFileHeader(const std::string& path) {
  const std::string head = leadingBytes(path, sizeof velkor::kCityFileHeader);
  return !head.empty() && std::memcmp(head.data(), velkor::kCityFileHeader, sizeof velkor::kCityFileHeader) == 0;
}

bool CommandArgs::isCityDatabase(const std::string& path) {
  if (pathKind(path) != PathKind::File || !hasCityFileHeader(path)) return false;
  if (!velkor::registerCityFileLayer()) return false;
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, velkor::kCityVfsName) == SQLITE_OK;
  // A writer that takes the file again after the wait for it: waited for the same way.
  if (ok) sqlite3_busy_timeout(db, velkor::writerWaitMs());
  ok = ok && sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close_v2(db);
  return ok;
}

bool CommandArgs::isZipArchive(const std::string& path) {
  if (pathKind(path) != PathKind::File) return false;
  const std::string head = leadingBytes(path, 4);
  return head == std::string("PK\3\4", 4) || head == std::string("PK\5\6", 4);
}

}  // namespace citykit
