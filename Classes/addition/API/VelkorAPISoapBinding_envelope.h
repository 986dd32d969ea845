#pragma once
// The SOAP 1.1 envelope of a request: the root declares soap, xsl, xsi, xsd and "Velkor.API" (the
// API base address), a Header when there are header elements, a Body with the request elements,
// written indented as UTF-8.

#include <string>
#include <utility>
#include <vector>

#include "addition/API/APIRecord.h"

class VelkorAPISoapBinding_envelope {
 public:
  static VelkorAPISoapBinding_envelope& sharedInstance();

  // Element name -> the record written under it (with the prefix "Velkor.API").
  using Elements = std::vector<std::pair<std::string, const APIRecord*>>;
  // The envelope text; empty when the document cannot be made.
  std::string serializedFormUsingHeaderElements(const Elements& headerElements, const Elements& bodyElements,
                                                const std::string& apiNamespace) const;

 private:
  VelkorAPISoapBinding_envelope() = default;
};

inline constexpr const char* kXSLTNamespace = "http://www.w3.org/1999/XSL/Transform";
