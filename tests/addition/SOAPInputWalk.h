// What the fuzzer and the truncation sweep do with one input: every reader of outside bytes in the
// SOAP coding, with the properties that must hold whatever the bytes are. Returns a description of
// the first broken property, empty when all hold.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "addition/API/APIOperation.h"
#include "addition/API/Base64.h"
#include "addition/API/CheckedXML.h"
#include "addition/API/ISO8601Date.h"
#include "addition/API/MBBase64.h"
#include "addition/API/SOAPAnswer.h"
#include "addition/API/SOAPFault.h"
#include "addition/API/USGlobals.h"
#include "addition/APITestSupport.h"

namespace apitest {

inline void prepareWalk() {
  auto& table = USGlobals::sharedInstance().wsdlStandardNamespaces;
  table[kXMLSchemaNamespace] = "xsd";
  table[kBase] = kAPINamespacePrefix;
}

// A record read from outside is written and read again into an equal record.
inline std::string rewriteCheck(const APIRecord& record) {
  auto doc = wrapperDoc();
  xmlAddChild(xmlDocGetRootElement(doc.get()), record.xmlNodeForDoc(doc.get(), record.apiType().wireName));
  auto back = ReadCheckedXML(dump(doc.get()), SIZE_MAX);
  if (!back) return std::string("rewritten ") + record.apiType().name + " does not parse";
  auto again = APIRecord::deserializeNode(record.apiType(), firstElement(xmlDocGetRootElement(back.get())));
  std::string where;
  if (!sameRecord(record, *again, &where)) return "rewritten record differs at " + where;
  return {};
}

inline std::string walkInput(std::string_view bytes) {
  // The answer of the operation the first byte picks, through the whole answer reader.
  auto ops = AllAPIOperations();
  const APIOperation& op = ops[bytes.empty() ? 0 : uint8_t(bytes[0]) % ops.size()];
  SOAPAnswer answer = ReadSOAPAnswer(bytes, op);
  if (answer.bodyParts) {
    for (const auto& part : *answer.bodyParts) {
      if (auto record = std::get_if<std::shared_ptr<APIRecord>>(&part)) {
        if (auto problem = rewriteCheck(**record); !problem.empty()) return problem;
      }
    }
  }
  // Every element read as every type, and as a fault.
  if (XMLDocPtr doc = ReadCheckedXML(bytes)) {
    std::vector<xmlNodePtr> pending{xmlDocGetRootElement(doc.get())};
    for (int budget = 24; !pending.empty() && budget > 0; --budget) {
      xmlNodePtr n = pending.back();
      pending.pop_back();
      for (xmlNodePtr c = n->last; c; c = c->prev)
        if (c->type == XML_ELEMENT_NODE) pending.push_back(c);
      SOAPFault::deserializeNode(n)->simpleFaultString();
      for (const APIType* type : AllAPITypes()) {
        auto record = APIRecord::deserializeNode(*type, n);
        if (auto problem = rewriteCheck(*record); !problem.empty()) return problem;
      }
    }
  }
  // Dates: any text parses or not; what parses can be written.
  for (bool strict : {false, true}) {
    ISO8601Range range;
    if (auto date = dateWithString(bytes, strict, bytes.size() > 1 && bytes[1] ? bytes[1] : ':', &range)) {
      if (range.location + range.length > bytes.size()) return "date range beyond the text";
      ISO8601DateString(*date);
      ISO8601WeekDateString(*date);
      ISO8601OrdinalDateString(*date);
    } else if (range.location != kISO8601NotFound || range.length != 0) {
      return "failed date without the not-found range";
    }
  }
  // Base64: what decodes encodes back to the same bytes.
  if (auto data = dataWithBase64EncodedString(bytes)) {
    if (dataWithBase64EncodedString(std::string_view(base64Encoding(*data))) != data) return "strict Base64 round trip";
  }
  Bytes lenient = dataFromBase64String(bytes);
  if (dataFromBase64String(base64EncodedString(lenient)) != lenient) return "lenient Base64 round trip";
  return {};
}

}  // namespace apitest
