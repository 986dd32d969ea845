#pragma once
// The 31 message types of the firm directory service, VelkorAPISvc_<type>, made from the list in
// APITypes.def. Each field that is not a list has a getter named like the field and a setter
// (set + the capitalised name) that takes an empty value to empty it; each list field has a
// read-only getter and an adder (add + the capitalised name) that ignores an empty value. A new
// record has every field empty and every list empty.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addition/API/APIRecord.h"

namespace platform {
class Image;
}

#define API_TYPE(t) class VelkorAPISvc_##t;
#define API_FIELD(t, f, kind, element, accessor, item)
#define API_CLIENT_SIDE(t)
#define API_END(t)
#include "addition/API/APITypes.def"
#undef API_TYPE
#undef API_FIELD
#undef API_CLIENT_SIDE
#undef API_END

#define API_TYPE(t)                                                                                   \
  class VelkorAPISvc_##t final : public APIRecord {                                                   \
   public:                                                                                            \
    static const APIType& typeInfo();                                                                 \
    const APIType& apiType() const override { return typeInfo(); }                                    \
    static std::shared_ptr<VelkorAPISvc_##t> deserializeNode(xmlNodePtr node) {                       \
      return std::static_pointer_cast<VelkorAPISvc_##t>(APIRecord::deserializeNode(typeInfo(), node)); \
    }                                                                                                 \
    static const APIField kFields[];
#define API_FIELD(t, f, kind, element, accessor, item) API_MEMBER_##kind(f, accessor, item)
#define API_MEMBER_TEXT(f, accessor, item)                                     \
 public:                                                                       \
  const std::optional<std::string>& f() const { return m_##f; }               \
  void accessor(std::optional<std::string> value) { m_##f = std::move(value); } \
                                                                               \
 private:                                                                      \
  std::optional<std::string> m_##f;
#define API_MEMBER_NUMBER(f, accessor, item)                \
 public:                                                    \
  std::optional<double> f() const { return m_##f; }         \
  void accessor(std::optional<double> value) { m_##f = value; } \
                                                            \
 private:                                                   \
  std::optional<double> m_##f;
#define API_MEMBER_RECORD(f, accessor, item)                                          \
 public:                                                                              \
  const std::shared_ptr<VelkorAPISvc_##item>& f() const { return m_##f; }             \
  void accessor(std::shared_ptr<VelkorAPISvc_##item> value) { m_##f = std::move(value); } \
                                                                                      \
 private:                                                                             \
  std::shared_ptr<VelkorAPISvc_##item> m_##f;
#define API_MEMBER_TEXT_LIST(f, accessor, item)              \
 public:                                                     \
  const std::vector<std::string>& f() const { return m_##f; } \
  void accessor(std::optional<std::string> value) {          \
    if (value) m_##f.push_back(std::move(*value));           \
  }                                                          \
                                                             \
 private:                                                    \
  std::vector<std::string> m_##f;
#define API_MEMBER_RECORD_LIST(f, accessor, item)                                  \
 public:                                                                           \
  const std::vector<std::shared_ptr<VelkorAPISvc_##item>>& f() const { return m_##f; } \
  void accessor(std::shared_ptr<VelkorAPISvc_##item> value) {                      \
    if (value) m_##f.push_back(std::move(value));                                  \
  }                                                                                \
                                                                                   \
 private:                                                                          \
  std::vector<std::shared_ptr<VelkorAPISvc_##item>> m_##f;
// The photo screens' own state: whether the preview was asked for, whether it will not come (its
// fetch failed, or what came is no picture), and the pictures once fetched.
#define API_CLIENT_SIDE(t)      \
 public:                        \
  bool loading = false;         \
  bool previewFailed = false;   \
  std::shared_ptr<platform::Image> previewImage, fullImage;
#define API_END(t) \
  }                \
  ;
#include "addition/API/APITypes.def"
#undef API_TYPE
#undef API_FIELD
#undef API_CLIENT_SIDE
#undef API_END
#undef API_MEMBER_TEXT
#undef API_MEMBER_NUMBER
#undef API_MEMBER_RECORD
#undef API_MEMBER_TEXT_LIST
#undef API_MEMBER_RECORD_LIST
