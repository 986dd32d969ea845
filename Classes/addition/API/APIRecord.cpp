/*
 * Writes and reads the message records generically, driven only by each type's field table.
 * Writing adds one child element per field value through SOAPValue and nests records by calling
 * xmlNodeForDoc on them. Reading matches element children to fields by name. readField then
 * compares the field's declared kind with any xsi:nil or xsi:type attribute to decide whether the
 * child gives a value. Names from xsi:type are resolved through the shared table of standard
 * namespaces and the type registry.
 */
#include "addition/API/APIRecord.h"

#include <cstring>

#include "addition/API/SOAPValueCoding.h"
#include "addition/API/USGlobals.h"

namespace {

// What an element holds, by its field or by its xsi:type.
struct ValueType {
  enum Kind { None, Text, Number, Record } kind = None;
  const APIType* record = nullptr;
};

// Lists expect the same value as their single items. Record fields carry their item type so
// readField can compare it with an xsi:type.
ValueType declaredType(const APIField& f) {
  switch (f.kind) {
    case APIFieldKind::Text:
    case APIFieldKind::TextList: return {ValueType::Text};
    case APIFieldKind::Number: return {ValueType::Number};
    case APIFieldKind::Record:
    case APIFieldKind::RecordList: return {ValueType::Record, &f.itemType()};
  }
  return {};
}

// The value types a name from xsi:type can stand for: the message types by class name, the same
// by the service's prefix, and the xsd text and number types.
ValueType typeNamed(std::string_view name) {
  static constexpr std::string_view kServicePrefix = "Velkor.API_";
  static constexpr std::string_view kClassPrefix = "VelkorAPISvc_";
  // A name starting with the service prefix, such as "Velkor.API_firm", becomes the class name
  // "VelkorAPISvc_firm". If that is not a registered type, the result is no value rather than
  // falling through to the xsd checks.
  if (name.starts_with(kServicePrefix)) {
    std::string className = std::string(kClassPrefix) + std::string(name.substr(kServicePrefix.size()));
    if (const APIType* t = APITypeNamed(className)) return {ValueType::Record, t};
    return {};
  }
  // A bare class name, as from an xsi:type without a colon, is looked up as it stands.
  if (const APIType* t = APITypeNamed(name)) return {ValueType::Record, t};
  if (name == "xsd_string") return {ValueType::Text};
  static constexpr std::string_view kNumbers[] = {
      "xsd_double", "xsd_float", "xsd_decimal", "xsd_integer", "xsd_int", "xsd_long", "xsd_short", "xsd_byte",
      "xsd_nonNegativeInteger", "xsd_positiveInteger", "xsd_nonPositiveInteger", "xsd_negativeInteger",
      "xsd_unsignedLong", "xsd_unsignedInt", "xsd_unsignedShort", "xsd_unsignedByte"};
  for (auto n : kNumbers)
    if (name == n) return {ValueType::Number};
  return {};
}

// Copies the attribute into a std::string and frees the libxml buffer; a missing attribute gives
// nullopt.
std::optional<std::string> nsProp(xmlNodePtr node, const char* name, const char* ns) {
  xmlChar* v = xmlGetNsProp(node, (const xmlChar*)name, (const xmlChar*)ns);
  if (!v) return std::nullopt;
  std::string s((const char*)v);
  xmlFree(v);
  return s;
}

ValueType xsiType(xmlNodePtr child, const std::string& attr) {
  std::string name;
  size_t colon = attr.find(':');
  if (colon == std::string::npos) {
    name = attr;
  } else {
    std::string prefix = attr.substr(0, colon);
    std::string local = attr.substr(colon + 1);
    // Anything after a second colon is dropped, so "p:a:b" gives the local name "a".
    local = local.substr(0, local.find(':'));
    // The prefix is resolved in scope at the child. An undeclared prefix, or a namespace missing
    // from the table, gives no value. Otherwise the name is the table's short name, an underscore
    // and the local name: a namespace the table calls "xsd" with local "int" gives "xsd_int".
    xmlNsPtr ns = xmlSearchNs(child->doc, child, (const xmlChar*)prefix.c_str());
    if (!ns || !ns->href) return {};
    const auto& table = USGlobals::sharedInstance().wsdlStandardNamespaces;
    auto it = table.find((const char*)ns->href);
    if (it == table.end()) return {};
    name = it->second + "_" + local;
  }
  return typeNamed(name);
}

}  // namespace

const APIField* APIType::field(std::string_view fieldName) const {
  for (const auto& f : fields)
    if (fieldName == f.name) return &f;
  return nullptr;
}

xmlNodePtr APIRecord::xmlNodeForDoc(xmlDocPtr doc, std::string_view elementName, std::string_view prefix) const {
  // An empty prefix falls back to nsPrefix. The colon goes straight into the node name; no
  // namespace object is attached.
  std::string qname = std::string(prefix.empty() ? std::string_view(nsPrefix()) : prefix) + ":" + std::string(elementName);
  xmlNodePtr node = xmlNewDocNode(doc, nullptr, (const xmlChar*)qname.c_str(), nullptr);
  if (!node) return nullptr;
  addAttributesToNode(node);
  addElementsToNode(node);
  return node;
}

void APIRecord::addElementsToNode(xmlNodePtr node) const {
  xmlDocPtr doc = node->doc;
  // A child the parent will not take is freed here.
  auto add = [&](xmlNodePtr child) {
    if (child && !xmlAddChild(node, child)) xmlFreeNode(child);
  };
  for (const APIField& f : apiType().fields) {
    switch (f.kind) {
      case APIFieldKind::Text:
        // Empty optionals write nothing, and fields go out in table order, so the table fixes the
        // element order on the wire.
        if (const auto& v = textField(f)) add(SOAPValue<std::string>::xmlNodeForDoc(doc, *v, f.element, nsPrefix()));
        break;
      case APIFieldKind::Number:
        if (const auto& v = numberField(f)) add(SOAPValue<double>::xmlNodeForDoc(doc, *v, f.element, nsPrefix()));
        break;
      case APIFieldKind::TextList:
        for (const auto& v : textListField(f)) add(SOAPValue<std::string>::xmlNodeForDoc(doc, v, f.element, nsPrefix()));
        break;
      case APIFieldKind::Record:
      case APIFieldKind::RecordList:
        // Record and RecordList share one loop; a single record has a count of 0 or 1.
        for (size_t i = 0, n = f.recordCount(*this); i < n; ++i)
          if (const APIRecord* r = f.recordAt(*this, i)) add(r->xmlNodeForDoc(doc, f.element, nsPrefix()));
        break;
    }
  }
}

std::shared_ptr<APIRecord> APIRecord::deserializeNode(const APIType& type, xmlNodePtr node) {
  auto record = type.make();
  // A null node still gives a record of the type, with every field empty.
  if (!node) return record;
  record->deserializeAttributesFromNode(node);
  record->deserializeElementsFromNode(node);
  return record;
}

void APIRecord::deserializeElementsFromNode(xmlNodePtr node) {
  const auto fields = apiType().fields;
  for (xmlNodePtr child = node->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    for (const APIField& f : fields) {
      // Matches by local name only. The first field with that element name takes the child.
      if (std::strcmp((const char*)child->name, f.element) == 0) {
        readField(f, child);
        break;
      }
    }
  }
}

void APIRecord::readField(const APIField& f, xmlNodePtr child) {
  ValueType want = declaredType(f);
  ValueType got = want;
  // Elements with no attributes keep the declared type.
  if (child->properties) {
    auto nil = nsProp(child, "nil", kXMLSchemaInstanceNamespace);
    // xsi:nil is checked first and wins over xsi:type: "true" or "1" means no value.
    if (nil == "true" || nil == "1") {
      got = {};
    } else if (auto type = nsProp(child, "type", kXMLSchemaInstanceNamespace)) {
      got = xsiType(child, *type);
      // An xsi:type must match both the kind and, for records, the exact APIType. A number type on
      // a text field therefore gives no value.
      if (got.kind != want.kind || got.record != want.record) got = {};
    }
  }
  switch (f.kind) {
    case APIFieldKind::Text:
      // Fields that are not lists are overwritten by each matching child, so the last one decides,
      // and a mismatched child empties the field.
      textField(f) = got.kind == ValueType::Text ? SOAPValue<std::string>::deserializeNode(child) : std::nullopt;
      break;
    case APIFieldKind::TextList:
      if (got.kind == ValueType::Text)
        if (auto v = SOAPValue<std::string>::deserializeNode(child)) textListField(f).push_back(std::move(*v));
      break;
    case APIFieldKind::Number:
      numberField(f) = got.kind == ValueType::Number ? std::optional<double>(SOAPValue<double>::deserializeNode(child)) : std::nullopt;
      break;
    case APIFieldKind::Record:
    case APIFieldKind::RecordList:
      // Nested records recurse through deserializeNode. A null clears a Record field, while
      // putRecord for a RecordList drops the null.
      f.putRecord(*this, got.kind == ValueType::Record ? deserializeNode(*got.record, child) : nullptr);
      break;
  }
}
