/*
 * Reads a SOAP Fault element into four optional strings. SOAP 1.1 takes them from faultcode,
 * faultstring, faultactor and detail. SOAP 1.2 takes them from Code/Value, Reason, Node and
 * Detail. simpleFaultString trims the server's exception wrapping from the fault string.
 */
#include "addition/API/SOAPFault.h"

#include <cstring>

#include "addition/API/SOAPValueCoding.h"
#include "platform/base/Strings.h"

namespace {

bool named(xmlNodePtr n, const char* name) { return n->type == XML_ELEMENT_NODE && std::strcmp((const char*)n->name, name) == 0; }

bool inNamespace(xmlNodePtr n, const char* uri) {
  return n->ns && n->ns->href && std::strcmp((const char*)n->ns->href, uri) == 0;
}

std::optional<std::string> allText(xmlNodePtr n) {
  xmlChar* content = xmlNodeGetContent(n);
  if (!content) return std::nullopt;
  std::string s((const char*)content);
  xmlFree(content);
  return s;
}

}  // namespace

std::shared_ptr<SOAPFault> SOAPFault::deserializeNode(xmlNodePtr node) {
  auto fault = std::make_shared<SOAPFault>();
  if (!node) return fault;
  // Children are matched by local name only, and a repeated child overwrites the earlier one.
  if (inNamespace(node, kSOAP11EnvelopeNamespace)) {
    for (xmlNodePtr c = node->children; c; c = c->next) {
      if (named(c, "faultcode")) fault->faultcode = SOAPValue<std::string>::deserializeNode(c);
      else if (named(c, "faultstring")) fault->faultstring = SOAPValue<std::string>::deserializeNode(c);
      else if (named(c, "faultactor")) fault->faultactor = SOAPValue<std::string>::deserializeNode(c);
      else if (named(c, "detail")) fault->detail = SOAPValue<std::string>::deserializeNode(c);
    }
  } else if (inNamespace(node, kSOAP12EnvelopeNamespace)) {
    for (xmlNodePtr c = node->children; c; c = c->next) {
      if (named(c, "Code")) {
        for (xmlNodePtr v = c->children; v; v = v->next) {
          // Only the first Value directly under Code is read; anything nested deeper under Code is
          // not.
          if (named(v, "Value")) {
            fault->faultcode = SOAPValue<std::string>::deserializeNode(v);
            break;
          }
        }
      } else if (named(c, "Reason")) {
        // Reason takes the joined text of all its descendants, so several Text children run
        // together.
        fault->faultstring = allText(c);
      } else if (named(c, "Node")) {
        fault->faultactor = SOAPValue<std::string>::deserializeNode(c);
      } else if (named(c, "Detail")) {
        fault->detail = SOAPValue<std::string>::deserializeNode(c);
      }
    }
  }
  return fault;
}

std::string SOAPFault::simpleFaultString() const {
  static const std::string kPrefix = "System.Web.Services.Protocols.SoapException: ";
  // Every occurrence of the prefix is removed, and a missing fault string gives an empty result.
  std::string s = platform::replaceAll(faultstring.value_or(""), kPrefix, "");
  // Cuts at the first line that starts a stack frame.
  size_t cut = s.find("\n   at ");
  if (cut != std::string::npos) s.erase(cut);
  return s;
}
