/*
 * Expands APITypes.def twice. The first pass defines each type's kFields table and its typeInfo;
 * typeInfo returns a static APIType holding the class name, the wire name, the table and a
 * factory. API_TYPE opens the table's initializer and API_END closes it before defining typeInfo.
 * The second pass collects the address of every typeInfo into a static array. AllAPITypes exposes
 * that array, and APITypeNamed searches it by class name.
 */
#include "addition/API/APITypes.h"

#include <algorithm>
#include <array>

// The field tables, one per type, in declared order.
#define API_TYPE(t) constexpr APIField VelkorAPISvc_##t::kFields[] = {
// The kind argument picks an API_ENTRY macro, e.g. NUMBER expands to API_ENTRY_NUMBER.
#define API_FIELD(t, f, kind, element, accessor, item) API_ENTRY_##kind(VelkorAPISvc_##t, f, element, item),
// Returns the address of the member m_<field> in the concrete class, which the APIRecord accessors
// cast back to the member's type. The static_cast needs the record to really be of class C.
#define API_SLOT(C, f) [](APIRecord& r) -> void* { return &static_cast<C&>(r).m_##f; }
// Text, number and text-list fields are reached only through the slot. Their record hooks are
// null, so callers must check the kind before using them.
#define API_ENTRY_TEXT(C, f, element, item) \
  {#f, element, APIFieldKind::Text, nullptr, API_SLOT(C, f), nullptr, nullptr, nullptr}
#define API_ENTRY_NUMBER(C, f, element, item) \
  {#f, element, APIFieldKind::Number, nullptr, API_SLOT(C, f), nullptr, nullptr, nullptr}
#define API_ENTRY_TEXT_LIST(C, f, element, item) \
  {#f, element, APIFieldKind::TextList, nullptr, API_SLOT(C, f), nullptr, nullptr, nullptr}
// Record fields have no slot. recordCount is 1 when the pointer is set and 0 otherwise, and
// recordAt ignores its index. putRecord assigns even a null, which clears the field.
#define API_ENTRY_RECORD(C, f, element, item)                                                                      \
  {#f,                                                                                                             \
   element,                                                                                                        \
   APIFieldKind::Record,                                                                                           \
   &VelkorAPISvc_##item::typeInfo,                                                                                 \
   nullptr,                                                                                                        \
   [](const APIRecord& r) -> size_t { return static_cast<const C&>(r).m_##f ? 1 : 0; },                            \
   [](const APIRecord& r, size_t) -> const APIRecord* { return static_cast<const C&>(r).m_##f.get(); },            \
   [](APIRecord& r, std::shared_ptr<APIRecord> v) {                                                                \
     static_cast<C&>(r).m_##f = std::static_pointer_cast<VelkorAPISvc_##item>(std::move(v));                       \
   }}
// recordCount is the vector size, and recordAt indexes with operator[], so the index must stay
// below the count. putRecord appends only records that are not null.
#define API_ENTRY_RECORD_LIST(C, f, element, item)                                                                 \
  {#f,                                                                                                             \
   element,                                                                                                        \
   APIFieldKind::RecordList,                                                                                       \
   &VelkorAPISvc_##item::typeInfo,                                                                                 \
   nullptr,                                                                                                        \
   [](const APIRecord& r) -> size_t { return static_cast<const C&>(r).m_##f.size(); },                             \
   [](const APIRecord& r, size_t i) -> const APIRecord* { return static_cast<const C&>(r).m_##f[i].get(); },       \
   [](APIRecord& r, std::shared_ptr<APIRecord> v) {                                                                \
     if (v) static_cast<C&>(r).m_##f.push_back(std::static_pointer_cast<VelkorAPISvc_##item>(std::move(v)));       \
   }}
// The client-side members add nothing to the table, so they are never written or read.
#define API_CLIENT_SIDE(t)
#define API_END(t)                                                                                          \
  }                                                                                                         \
  ;                                                                                                         \
  const APIType& VelkorAPISvc_##t::typeInfo() {                                                             \
    static constexpr APIType type{"VelkorAPISvc_" #t, #t, kFields,                                          \
                                  []() -> std::shared_ptr<APIRecord> { return std::make_shared<VelkorAPISvc_##t>(); }}; \
    return type;                                                                                            \
  }
#include "addition/API/APITypes.def"
#undef API_TYPE
#undef API_FIELD
#undef API_CLIENT_SIDE
#undef API_END

namespace {

#define API_TYPE(t) &VelkorAPISvc_##t::typeInfo(),
#define API_FIELD(t, f, kind, element, accessor, item)
#define API_CLIENT_SIDE(t)
#define API_END(t)
const auto& registry() {
  // std::array deduces its size from the rows, one per API_TYPE, and is built on the first call.
  static const std::array types = {
#include "addition/API/APITypes.def"
  };
  return types;
}
#undef API_TYPE
#undef API_FIELD
#undef API_CLIENT_SIDE
#undef API_END

}  // namespace

std::span<const APIType* const> AllAPITypes() { return registry(); }

const APIType* APITypeNamed(std::string_view className) {
  const auto& types = registry();
  // Linear search; an unknown class name gives null.
  auto it = std::find_if(types.begin(), types.end(), [&](const APIType* t) { return className == t->name; });
  return it == types.end() ? nullptr : *it;
}
