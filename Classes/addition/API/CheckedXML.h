#pragma once
// The one way XML from outside comes in: a size cap, no network, no DTD (a SOAP message may not
// carry one, so no entity of any kind is declared, loaded or expanded), errors kept off standard
// error. libxml2 is set up once for the process and never torn down per document.

#include <libxml/tree.h>

#include <cstddef>
#include <memory>
#include <string_view>

struct XMLDocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XMLDocPtr = std::unique_ptr<xmlDoc, XMLDocFree>;

inline constexpr size_t kMaxXMLBytes = 8u << 20;

// Initialises libxml2 once (idempotent).
void InitXMLOnce();

// The parsed document, or null when the bytes are over the cap, not well-formed, or carry a
// document type declaration.
XMLDocPtr ReadCheckedXML(std::string_view bytes, size_t maxBytes = kMaxXMLBytes);
