#pragma once
// The operations of the firm directory service as data: name, SOAPAction path, body and answer
// elements, request type and what the answer holds.

#include <span>
#include <string_view>

#include "addition/API/APITypes.h"

enum class APIAnswerKind { Text, Number, Record };

struct APIOperation {
  const char* name;            // "ping"
  const char* soapActionPath;  // "service/ping", after the API base address
  const char* bodyElement;     // "pingRequestElement"
  const char* answerElement;   // "pingResponseElement"
  const APIType& (*requestType)();
  APIAnswerKind answerKind;
  const APIType& (*answerType)();  // for a Record answer
};

std::span<const APIOperation> AllAPIOperations();
const APIOperation* APIOperationNamed(std::string_view name);
// The operation whose body element is `element` (what a service reads from a request).
const APIOperation* APIOperationForBodyElement(std::string_view element);
