// Helpers for the firm API tests: records filled at random through the field tables, structural
// equality, and small XML documents.
#pragma once

#include <libxml/tree.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "addition/API/APITypes.h"
#include "addition/API/CheckedXML.h"

namespace apitest {

inline const std::string kBase = "http://127.0.0.1:9/api/";

// Texts that exercise escaping and UTF-8; numbers integral, fractional, negative and large.
inline std::string randomText(std::mt19937& rng) {
  static const char* kPieces[] = {"Кафе «Ромашка»", "a<b&c", "\"quoted\" 'single'", "x &lt; y", "]]>", "😀 emoji",
                                  "line\r\nbreak", "  spaced  ", "plain", "tab\there", "ё"};
  std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
  std::string s = kPieces[pick(rng)];
  if (rng() % 2) s += kPieces[pick(rng)];
  return s;
}

inline double randomNumber(std::mt19937& rng) {
  static const double kNumbers[] = {0, 1, 77, -5, 0.5, -1234.125, 1e21, 9007199254740993.0, 1284451509, 3.141592653589793, 1e-7};
  std::uniform_int_distribution<size_t> pick(0, std::size(kNumbers) - 1);
  return kNumbers[pick(rng)];
}

// Fills every field (lists with 0 to 2 items); nested records down to `depth` levels.
inline void fillRandom(APIRecord& r, std::mt19937& rng, int depth = 3) {
  for (const APIField& f : r.apiType().fields) {
    switch (f.kind) {
      case APIFieldKind::Text: r.textField(f) = randomText(rng); break;
      case APIFieldKind::Number: r.numberField(f) = randomNumber(rng); break;
      case APIFieldKind::TextList:
        for (unsigned i = rng() % 3; i > 0; --i) r.textListField(f).push_back(randomText(rng));
        break;
      case APIFieldKind::Record:
      case APIFieldKind::RecordList: {
        if (depth == 0) break;
        unsigned n = f.kind == APIFieldKind::Record ? 1 : rng() % 3;
        for (unsigned i = 0; i < n; ++i) {
          auto item = f.itemType().make();
          fillRandom(*item, rng, depth - 1);
          f.putRecord(r, item);
        }
        break;
      }
    }
  }
}

// Same type and every field equal, lists in order.
inline bool sameRecord(const APIRecord& a, const APIRecord& b, std::string* where = nullptr) {
  if (&a.apiType() != &b.apiType()) {
    if (where) *where = "type";
    return false;
  }
  for (const APIField& f : a.apiType().fields) {
    bool same = true;
    switch (f.kind) {
      case APIFieldKind::Text: same = a.textField(f) == b.textField(f); break;
      case APIFieldKind::Number: {
        const auto &x = a.numberField(f), &y = b.numberField(f);
        same = x.has_value() == y.has_value() && (!x || *x == *y || (std::isnan(*x) && std::isnan(*y)));
        break;
      }
      case APIFieldKind::TextList: same = a.textListField(f) == b.textListField(f); break;
      case APIFieldKind::Record:
      case APIFieldKind::RecordList: {
        size_t n = f.recordCount(a);
        same = n == f.recordCount(b);
        for (size_t i = 0; same && i < n; ++i) {
          const APIRecord *x = f.recordAt(a, i), *y = f.recordAt(b, i);
          same = (x == nullptr) == (y == nullptr) && (!x || sameRecord(*x, *y, where));
        }
        break;
      }
    }
    if (!same) {
      if (where && where->empty()) *where = std::string(a.apiType().name) + "." + f.name;
      return false;
    }
  }
  return true;
}

// Parses text through the checked reader (the test fails on refusal).
inline XMLDocPtr parse(const std::string& text) { return ReadCheckedXML(text); }

inline std::string dump(xmlDocPtr doc) {
  xmlChar* buf = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(doc, &buf, &size, "UTF-8");
  std::string out(reinterpret_cast<const char*>(buf), size_t(size));
  xmlFree(buf);
  return out;
}

// A document whose root declares the service prefix, to hold written elements.
inline XMLDocPtr wrapperDoc() {
  XMLDocPtr doc(xmlNewDoc(BAD_CAST "1.0"));
  xmlNodePtr root = xmlNewDocNode(doc.get(), nullptr, BAD_CAST "wrap", nullptr);
  xmlDocSetRootElement(doc.get(), root);
  xmlNewNs(root, BAD_CAST kBase.c_str(), BAD_CAST "Velkor.API");
  return doc;
}

// The first element child of the root of a parsed document.
inline xmlNodePtr firstElement(xmlNodePtr parent) {
  for (xmlNodePtr c = parent ? parent->children : nullptr; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) return c;
  return nullptr;
}

}  // namespace apitest
