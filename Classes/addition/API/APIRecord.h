#pragma once
// The common shape of the firm directory's message types (APITypes.h): every type describes its
// fields in a table, and one writer and one reader walk the tables, so that no type has XML code
// of its own.
//
// Writing: one child element "Velkor.API:<element>" per field that holds a value, in declared
// order; a list writes one element per item, without a wrapper; empty fields write nothing.
// Reading: element children are matched to fields by local name alone (any prefix, any namespace);
// unknown children are ignored; for a field that is not a list the last element decides; a list
// gets every item that reads as a value. An xsi:type attribute picks the value's type: the xsd
// string and numeric types read as text and number, a name in the service's namespace as the
// message type of that local name; an undeclared prefix, an unknown name or a type that does not
// fit the field gives no value. xsi:nil="true" gives no value.

#include <libxml/tree.h>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class APIRecord;
struct APIType;

enum class APIFieldKind { Text, Number, Record, TextList, RecordList };

struct APIField {
  const char* name;     // the accessor's name ("id_")
  const char* element;  // the element on the wire ("id")
  APIFieldKind kind;
  const APIType& (*itemType)();  // Record and RecordList: the type of the values
  // Text: std::optional<std::string>; Number: std::optional<double>; TextList: std::vector<std::string>.
  void* (*slot)(APIRecord&);
  // Record and RecordList: how many values there are (0 or 1 for Record), the i-th one, and
  // storing one (Record: set, null included; RecordList: appended unless null).
  size_t (*recordCount)(const APIRecord&);
  const APIRecord* (*recordAt)(const APIRecord&, size_t);
  void (*putRecord)(APIRecord&, std::shared_ptr<APIRecord>);

  bool isList() const { return kind == APIFieldKind::TextList || kind == APIFieldKind::RecordList; }
};

struct APIType {
  const char* name;      // the class name, "VelkorAPISvc_firm"
  const char* wireName;  // the service's type name, "firm"
  std::span<const APIField> fields;
  std::shared_ptr<APIRecord> (*make)();

  const APIField* field(std::string_view name) const;  // by accessor name
};

inline constexpr const char* kAPINamespacePrefix = "Velkor.API";
inline constexpr const char* kXMLSchemaNamespace = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char* kXMLSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";

class APIRecord {
 public:
  virtual ~APIRecord() = default;
  virtual const APIType& apiType() const = 0;

  static const char* nsPrefix() { return kAPINamespacePrefix; }
  // The records carry no XML attributes.
  std::map<std::string, std::string> attributes() const { return {}; }

  // A new element "prefix:elementName" ("Velkor.API" when the prefix is empty) holding the fields,
  // not yet attached: the caller attaches it.
  xmlNodePtr xmlNodeForDoc(xmlDocPtr doc, std::string_view elementName, std::string_view prefix = {}) const;
  void addAttributesToNode(xmlNodePtr) const {}
  void addElementsToNode(xmlNodePtr node) const;

  // A new record of `type` filled from the element. Never fails: at worst every field stays empty.
  static std::shared_ptr<APIRecord> deserializeNode(const APIType& type, xmlNodePtr node);
  void deserializeAttributesFromNode(xmlNodePtr) {}
  void deserializeElementsFromNode(xmlNodePtr node);

  // Typed access to a field's storage through the table (the generic walkers, tools and tests).
  const std::optional<std::string>& textField(const APIField& f) const { return *static_cast<const std::optional<std::string>*>(cslot(f)); }
  const std::optional<double>& numberField(const APIField& f) const { return *static_cast<const std::optional<double>*>(cslot(f)); }
  const std::vector<std::string>& textListField(const APIField& f) const { return *static_cast<const std::vector<std::string>*>(cslot(f)); }
  std::optional<std::string>& textField(const APIField& f) { return *static_cast<std::optional<std::string>*>(f.slot(*this)); }
  std::optional<double>& numberField(const APIField& f) { return *static_cast<std::optional<double>*>(f.slot(*this)); }
  std::vector<std::string>& textListField(const APIField& f) { return *static_cast<std::vector<std::string>*>(f.slot(*this)); }

 private:
  const void* cslot(const APIField& f) const { return f.slot(const_cast<APIRecord&>(*this)); }
  void readField(const APIField& field, xmlNodePtr child);
};

// The 31 message types, and lookup by class name.
std::span<const APIType* const> AllAPITypes();
const APIType* APITypeNamed(std::string_view className);
