#include "addition/API/CheckedXML.h"

#include <libxml/parser.h>

#include <climits>

namespace {

// A document type declaration stops the parse: SOAP forbids them, and without one no entity can
// be declared, so none can be expanded however the text is read later.
void refuseDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* parser = static_cast<xmlParserCtxtPtr>(ctx);
  parser->wellFormed = 0;
  xmlStopParser(parser);
}

void ignoreMessage(void*, const char*, ...) {}

}  // namespace

void InitXMLOnce() {
  static const bool done = [] {
    xmlInitParser();
    // Encoding and I/O complaints would otherwise reach standard error whatever the parse options.
    xmlSetGenericErrorFunc(nullptr, ignoreMessage);
    return true;
  }();
  (void)done;
}

XMLDocPtr ReadCheckedXML(std::string_view bytes, size_t maxBytes) {
  if (bytes.empty() || bytes.size() > maxBytes || bytes.size() > size_t(INT_MAX)) return nullptr;
  InitXMLOnce();
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) return nullptr;
  ctxt->sax->internalSubset = refuseDoctype;
  ctxt->sax->externalSubset = refuseDoctype;
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), int(bytes.size()), nullptr, nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  bool ok = doc && ctxt->wellFormed && xmlDocGetRootElement(doc);
  xmlFreeParserCtxt(ctxt);
  if (!ok) {
    if (doc) xmlFreeDoc(doc);
    return nullptr;
  }
  return XMLDocPtr(doc);
}
