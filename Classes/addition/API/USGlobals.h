#pragma once
// Process-wide tables of the SOAP coding: namespace address -> the prefix used in type names
// ("http://www.w3.org/2001/XMLSchema" -> "xsd", the API base address -> "Velkor.API").

#include <map>
#include <string>

class USGlobals {
 public:
  static USGlobals& sharedInstance();
  std::map<std::string, std::string> wsdlStandardNamespaces;

 private:
  USGlobals() = default;
};
