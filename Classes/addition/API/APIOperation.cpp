/*
 * Builds a constant table of service operations by expanding each API_OPERATION row of
 * APIOperations.def. Lookups by name or by body element search the table linearly and return the
 * first match, or null.
 */
#include "addition/API/APIOperation.h"

#include <algorithm>

namespace {

#define API_ANSWER_TEXT(type) APIAnswerKind::Text, nullptr
#define API_ANSWER_NUMBER(type) APIAnswerKind::Number, nullptr
#define API_ANSWER_RECORD(type) APIAnswerKind::Record, &VelkorAPISvc_##type::typeInfo
// A row for operation ping gives the name "ping", the body element "pingRequestElement" and the
// answer element "pingResponseElement". The answer kind picks an API_ANSWER macro, and only Record
// answers get a type function.
#define API_OPERATION(op, path, request, kind, answer) \
  {#op, path, #op "RequestElement", #op "ResponseElement", &VelkorAPISvc_##request::typeInfo, API_ANSWER_##kind(answer)},
constexpr APIOperation kOperations[] = {
#include "addition/API/APIOperations.def"
};
#undef API_OPERATION

}  // namespace

std::span<const APIOperation> AllAPIOperations() { return kOperations; }

const APIOperation* APIOperationNamed(std::string_view name) {
  auto it = std::find_if(std::begin(kOperations), std::end(kOperations), [&](const APIOperation& o) { return name == o.name; });
  return it == std::end(kOperations) ? nullptr : &*it;
}

const APIOperation* APIOperationForBodyElement(std::string_view element) {
  auto it = std::find_if(std::begin(kOperations), std::end(kOperations),
                         [&](const APIOperation& o) { return element == o.bodyElement; });
  return it == std::end(kOperations) ? nullptr : &*it;
}
