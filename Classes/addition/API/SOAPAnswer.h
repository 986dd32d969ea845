#pragma once
// Reading a SOAP answer for one operation: the answer value and the faults that the Body holds, in
// document order.
//
// A child of the Body named like the operation's answer element (local name, any namespace) gives
// the answer value: text (none when the element has no text), a number, or a record of the answer
// type. A child named "Fault" in the Body's own namespace gives a fault; one without a namespace is
// never a fault. Other children are skipped.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "addition/API/APIOperation.h"
#include "addition/API/SOAPFault.h"

using SOAPBodyPart = std::variant<std::shared_ptr<SOAPFault>, std::string, double, std::shared_ptr<APIRecord>>;

struct SOAPAnswer {
  bool parsed = false;  // false: the bytes are not an XML document the checked reader accepts
  // Absent when the document has no Body; empty when the Body holds neither answer nor fault.
  std::optional<std::vector<SOAPBodyPart>> bodyParts;
};

SOAPAnswer ReadSOAPAnswer(std::string_view bytes, const APIOperation& operation);
