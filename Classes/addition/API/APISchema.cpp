/*
 * Builds an XML Schema element from the type registry and the operation table. Each message type
 * gets one complexType with one optional element per field, in table order. Each operation then
 * gets top-level elements for its body and its answer. APISchemaText makes that element the root
 * of a new document and serialises it as indented UTF-8.
 */
#include "addition/API/APISchema.h"

#include "addition/API/APIOperation.h"

namespace {

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

}  // namespace

xmlNodePtr NewAPISchemaElement(xmlDocPtr doc, const std::string& targetNamespace) {
  xmlNodePtr schema = xmlNewDocNode(doc, nullptr, X("schema"), nullptr);
  // The xsd namespace is declared on the schema and set as its own, so every child made through
  // the child lambda is xsd-qualified. The tns prefix names the target namespace for type
  // references.
  xmlNsPtr xsd = xmlNewNs(schema, X(kXMLSchemaNamespace), X("xsd"));
  xmlSetNs(schema, xsd);
  xmlNewNs(schema, X(targetNamespace.c_str()), X("tns"));
  xmlNewProp(schema, X("targetNamespace"), X(targetNamespace.c_str()));
  xmlNewProp(schema, X("elementFormDefault"), X("qualified"));

  auto child = [&](xmlNodePtr parent, const char* name) { return xmlNewChild(parent, xsd, X(name), nullptr); };
  auto typeOf = [](const APIField& f) {
    switch (f.kind) {
      case APIFieldKind::Text:
      case APIFieldKind::TextList: return std::string("xsd:string");
      case APIFieldKind::Number: return std::string("xsd:double");
      // Record and RecordList fields refer to their item type's wire name, e.g. "tns:firm".
      default: return std::string("tns:") + f.itemType().wireName;
    }
  };

  for (const APIType* type : AllAPITypes()) {
    xmlNodePtr complex = child(schema, "complexType");
    xmlNewProp(complex, X("name"), X(type->wireName));
    xmlNodePtr sequence = child(complex, "sequence");
    for (const APIField& f : type->fields) {
      xmlNodePtr element = child(sequence, "element");
      xmlNewProp(element, X("name"), X(f.element));
      xmlNewProp(element, X("type"), X(typeOf(f).c_str()));
      // Every field element may be absent, matching the reader, which leaves missing fields empty;
      // only lists get an unbounded maximum.
      xmlNewProp(element, X("minOccurs"), X("0"));
      if (f.isList()) xmlNewProp(element, X("maxOccurs"), X("unbounded"));
    }
  }
  for (const APIOperation& op : AllAPIOperations()) {
    xmlNodePtr body = child(schema, "element");
    xmlNewProp(body, X("name"), X(op.bodyElement));
    // Body elements always take the request type. Answers take xsd:string, xsd:double or the
    // record's wire name, by answer kind.
    xmlNewProp(body, X("type"), X((std::string("tns:") + op.requestType().wireName).c_str()));
    xmlNodePtr answer = child(schema, "element");
    xmlNewProp(answer, X("name"), X(op.answerElement));
    std::string answerType = op.answerKind == APIAnswerKind::Text     ? "xsd:string"
                             : op.answerKind == APIAnswerKind::Number ? "xsd:double"
                                                                      : std::string("tns:") + op.answerType().wireName;
    xmlNewProp(answer, X("type"), X(answerType.c_str()));
  }
  return schema;
}

std::string APISchemaText(const std::string& targetNamespace) {
  xmlDocPtr doc = xmlNewDoc(X("1.0"));
  xmlDocSetRootElement(doc, NewAPISchemaElement(doc, targetNamespace));
  xmlChar* buf = nullptr;
  int size = 0;
  // Format flag 1 asks libxml to indent. If the dump yields no buffer, the result is an empty
  // string.
  xmlDocDumpFormatMemoryEnc(doc, &buf, &size, "UTF-8", 1);
  std::string out = buf ? std::string(reinterpret_cast<const char*>(buf), size_t(size)) : std::string();
  xmlFree(buf);
  // Freeing the document also frees the schema element, since it is the root.
  xmlFreeDoc(doc);
  return out;
}
