/*
 * Parses the bytes with the checked reader and walks the root's children named "Body". It collects
 * the answer values and faults of each Body in document order. Each Body found calls emplace,
 * which replaces any earlier Body's parts, so the last Body's parts are kept.
 */
#include "addition/API/SOAPAnswer.h"

#include <cstring>

#include "addition/API/CheckedXML.h"
#include "addition/API/SOAPValueCoding.h"

namespace {

bool named(xmlNodePtr n, const char* name) { return n->type == XML_ELEMENT_NODE && std::strcmp((const char*)n->name, name) == 0; }

bool sameNamespace(xmlNodePtr a, xmlNodePtr b) {
  return a->ns && b->ns && a->ns->href && b->ns->href && std::strcmp((const char*)a->ns->href, (const char*)b->ns->href) == 0;
}

}  // namespace

SOAPAnswer ReadSOAPAnswer(std::string_view bytes, const APIOperation& operation) {
  SOAPAnswer answer;
  XMLDocPtr doc = ReadCheckedXML(bytes);
  if (!doc) return answer;
  answer.parsed = true;
  xmlNodePtr root = xmlDocGetRootElement(doc.get());
  // Only direct children of the root are searched, and the root's own name is not checked.
  for (xmlNodePtr body = root->children; body; body = body->next) {
    if (!named(body, "Body")) continue;
    auto& parts = answer.bodyParts.emplace();
    for (xmlNodePtr child = body->children; child; child = child->next) {
      if (child->type != XML_ELEMENT_NODE) continue;
      if (named(child, operation.answerElement)) {
        switch (operation.answerKind) {
          case APIAnswerKind::Text:
            // Text with no content adds nothing, while a number element always adds a value (0
            // when unreadable).
            if (auto text = SOAPValue<std::string>::deserializeNode(child)) parts.emplace_back(std::move(*text));
            break;
          case APIAnswerKind::Number: parts.emplace_back(SOAPValue<double>::deserializeNode(child)); break;
          case APIAnswerKind::Record: parts.emplace_back(APIRecord::deserializeNode(operation.answerType(), child)); break;
        }
      } else if (named(child, "Fault") && sameNamespace(child, body)) {
        parts.emplace_back(SOAPFault::deserializeNode(child));
      }
    }
  }
  return answer;
}
