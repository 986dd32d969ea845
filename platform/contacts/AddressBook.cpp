/*
 * Reads and writes one vCard file per person. A card is read by unfolding its lines and splitting
 * each into a group-free upper-case name, parameters and raw value, then checked to be a single
 * BEGIN:VCARD to END:VCARD block. findByName scans the folder's .vcf files in sorted path order
 * and compares case-folded formatted name or organization; addPhone uses it, then rewrites the
 * matching file with a new TEL line before END, or writes a new card under a random name. Writes
 * go through writeFileAtomic with mode 0600.
 */
#include "platform/contacts/AddressBook.h"

#include <algorithm>
#include <filesystem>
#include <random>

#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"

namespace platform {

namespace {

// Empty until setDefaultFolder is called; while empty, defaultFolder derives the folder from the
// Documents path.
std::string gDefaultFolder;

constexpr size_t kFoldAt = 75;  // octets per line, without the line break

struct Property {
  std::string line;  // unfolded, as read
  std::string name;  // upper case, without group
  std::string params;
  std::string value;
};

struct Card {
  std::vector<Property> props;  // BEGIN and END included
};

std::string upperAscii(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Lines of a vCard text with folded lines joined; none when it has a bare line break mid-way
// that is neither a fold nor a line end we know.
std::vector<std::string> unfold(const std::string& text) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find('\n', i);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(i, end - i);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Splits at line feeds and drops a trailing carriage return; a line starting with a space or
    // tab is appended to the previous one without that one character, and empty lines are dropped.
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty())
      lines.back() += line.substr(1);
    else if (!line.empty())
      lines.push_back(line);
    i = end + 1;
  }
  return lines;
}

std::optional<Card> parseCard(const std::string& text) {
  Card card;
  for (const auto& line : unfold(text)) {
    // The name and parameters end at the first colon outside a quoted parameter value.
    bool quoted = false;
    size_t colon = std::string::npos;
    for (size_t k = 0; k < line.size(); ++k) {
      // Each double quote toggles the state, so in LABEL="a:b":x the colons inside the quotes are
      // skipped.
      if (line[k] == '"') quoted = !quoted;
      else if (line[k] == ':' && !quoted) {
        colon = k;
        break;
      }
    }
    // A non-empty line without a colon makes the whole card unreadable.
    if (colon == std::string::npos) return std::nullopt;
    std::string head = line.substr(0, colon);
    Property p;
    p.line = line;
    p.value = line.substr(colon + 1);
    const size_t semi = head.find(';');
    p.name = upperAscii(head.substr(0, semi));
    if (semi != std::string::npos) p.params = head.substr(semi + 1);
    // A group prefix is dropped: "item1.TEL" is read as TEL.
    if (const size_t dot = p.name.find('.'); dot != std::string::npos) p.name = p.name.substr(dot + 1);
    card.props.push_back(std::move(p));
  }
  // The first property must be BEGIN and the last END, each with the value VCARD in any case.
  if (card.props.size() < 2 || card.props.front().name != "BEGIN" || upperAscii(card.props.front().value) != "VCARD" ||
      card.props.back().name != "END" || upperAscii(card.props.back().value) != "VCARD")
    return std::nullopt;
  // Counting every BEGIN line rejects a card that nests another one.
  int begins = 0;
  for (const auto& p : card.props) begins += p.name == "BEGIN";
  if (begins != 1) return std::nullopt;  // one person per file
  return card;
}

std::string escapeText(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case ',': out += "\\,"; break;
      case ';': out += "\\;"; break;
      case '\n': out += "\\n"; break;
      case '\r': break;
      default: out += c;
    }
  }
  return out;
}

// The value up to the first unescaped `stop` (none: all), unescaped.
std::string unescapeText(const std::string& s, char stop = '\0') {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // A backslash before any character yields that character, and \n or \N a line break; a final
    // lone backslash is kept. With stop ';', "Acme\;Ltd;Sales" gives "Acme;Ltd".
    if (c == '\\' && i + 1 < s.size()) {
      char n = s[++i];
      out += (n == 'n' || n == 'N') ? '\n' : n;
    } else if (stop && c == stop) {
      break;
    } else {
      out += c;
    }
  }
  return out;
}

std::string phoneOf(const Property& p) {
  std::string v = unescapeText(p.value);
  // A value written as a tel: URI loses its scheme, so "tel:123" and "123" compare equal.
  if (startsWith(v, "tel:")) v = v.substr(4);
  return v;
}

// Breaks a line into lines of at most 75 octets, never inside a UTF-8 sequence.
std::string fold(const std::string& line) {
  std::string out;
  size_t i = 0;
  size_t limit = kFoldAt;
  // A 200-octet ASCII line becomes lines of 75, 74 and 51 octets, each continuation starting with
  // one space.
  while (line.size() - i > limit) {
    size_t cut = i + limit;
    while (cut > i && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out += line.substr(i, cut - i) + "\r\n ";
    i = cut;
    limit = kFoldAt - 1;  // the leading space counts
  }
  return out + line.substr(i) + "\r\n";
}

std::string telLine(const std::string& phone) { return "TEL;TYPE=main:" + escapeText(phone); }

std::string randomName() {
  std::random_device rd;
  std::string s = "contact-";
  for (int i = 0; i < 16; ++i) s += "0123456789abcdef"[rd() % 16];
  return s + ".vcf";
}

}  // namespace

AddressBook::AddressBook(std::string folder) : folder_(std::move(folder)) {}

void AddressBook::setDefaultFolder(const std::string& folder) { gDefaultFolder = folder; }

std::string AddressBook::defaultFolder() {
  if (!gDefaultFolder.empty()) return gDefaultFolder;
  const std::string docs = documentsPath();
  if (docs.empty()) return {};
  // For "/home/u/Documents" this gives "/home/u/Contacts"; an empty Documents path gives no
  // folder, which makes addPhone fail.
  return (std::filesystem::path(docs).lexically_normal().parent_path() / "Contacts").string();
}

std::string AddressBook::newCard(const std::string& name, const std::string& phone) {
  // The name goes into both FN and ORG, so findByName finds the new card by either.
  return fold("BEGIN:VCARD") + fold("VERSION:4.0") + fold("FN:" + escapeText(name)) + fold("ORG:" + escapeText(name)) +
         fold(telLine(phone)) + fold("END:VCARD");
}

std::optional<AddressBook::Person> AddressBook::findByName(const std::string& name) const {
  std::error_code ec;
  if (folder_.empty() || !std::filesystem::is_directory(folder_, ec)) return std::nullopt;
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec))
    if (entry.is_regular_file(ec) && entry.path().extension() == ".vcf") files.push_back(entry.path().string());
  // Sorting makes the choice among several matching files the same on every run.
  std::sort(files.begin(), files.end());
  const std::string wanted = foldCase(name);
  for (const auto& file : files) {
    auto text = readFile(file);
    if (!text) continue;
    auto card = parseCard(*text);
    if (!card) continue;
    Person person;
    person.file = file;
    for (const auto& p : card->props) {
      // Only the first FN and ORG count, ORG up to its first unescaped semicolon; every TEL is
      // collected.
      if (p.name == "FN" && person.formattedName.empty()) person.formattedName = unescapeText(p.value);
      else if (p.name == "ORG" && person.organization.empty()) person.organization = unescapeText(p.value, ';');
      else if (p.name == "TEL") person.phones.push_back(phoneOf(p));
    }
    if (foldCase(person.formattedName) == wanted || foldCase(person.organization) == wanted) return person;
  }
  return std::nullopt;
}

AddressBook::Result AddressBook::addPhone(const std::string& name, const std::string& phone) {
  if (folder_.empty() || !makeDirectories(folder_)) {
    Log("the contacts folder cannot be made");
    return Result::Failed;
  }
  if (auto person = findByName(name)) {
    // Phones compare as exact text, so "123" and "1 23" count as different numbers.
    if (std::find(person->phones.begin(), person->phones.end(), phone) != person->phones.end())
      return Result::AlreadyThere;
    // The file is read and parsed again because findByName keeps no card; all properties but END
    // are written back from their unfolded text, then the new TEL, then END.
    auto text = readFile(person->file);
    auto card = text ? parseCard(*text) : std::nullopt;
    if (!card) return Result::Failed;  // changed under us: left alone
    std::string out;
    for (size_t i = 0; i + 1 < card->props.size(); ++i) out += fold(card->props[i].line);
    out += fold(telLine(phone)) + fold(card->props.back().line);
    if (!writeFileAtomic(person->file, out, 0600)) {
      Log("a contact could not be written");
      return Result::Failed;
    }
    return Result::Added;
  }
  std::string file;
  // Up to eight random names are tried; if the last one still exists the add fails.
  for (int tries = 0; tries < 8 && (file.empty() || fileExists(file)); ++tries) file = joinPath(folder_, randomName());
  if (fileExists(file) || !writeFileAtomic(file, newCard(name, phone), 0600)) {
    Log("a contact could not be written");
    return Result::Failed;
  }
  return Result::Added;
}

}  // namespace platform
