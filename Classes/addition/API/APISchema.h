#pragma once
// The XML Schema of the firm directory service, made from the type tables and the operation rows:
// target namespace the API base address, elements qualified, every field optional, lists
// unbounded, text as xsd:string and numbers as xsd:double, and the body and answer element of
// every operation. The service's WSDL carries it; tests validate requests against it.

#include <libxml/tree.h>

#include <string>

// A new xsd:schema element of `doc` (declaring its own namespaces), not yet attached.
xmlNodePtr NewAPISchemaElement(xmlDocPtr doc, const std::string& targetNamespace);
// The schema as a document of its own, indented.
std::string APISchemaText(const std::string& targetNamespace);
