// The message records: what a new record holds, the accessors, the registry of the 31 types.
#include <gtest/gtest.h>

#include <set>

#include "addition/API/APITypes.h"
#include "platform/graphics/Image.h"

namespace {

// Checks a new firm field by field. Record fields count with the scalars and RecordList fields
// with the lists, so the totals of 10 and 9 pin the shape of the firm's field table: adding,
// removing or changing the kind of a field fails this test even when its accessor still reads
// empty.
TEST(APITypes, NewFirmHasTenEmptyListsAndNineEmptyFields) {
  VelkorAPISvc_firm firm;
  int lists = 0, scalars = 0;
  for (const APIField& f : firm.apiType().fields) {
    switch (f.kind) {
      case APIFieldKind::Text: EXPECT_FALSE(firm.textField(f)) << f.name; ++scalars; break;
      case APIFieldKind::Number: EXPECT_FALSE(firm.numberField(f)) << f.name; ++scalars; break;
      case APIFieldKind::Record: EXPECT_EQ(f.recordCount(firm), 0u) << f.name; ++scalars; break;
      case APIFieldKind::TextList: EXPECT_TRUE(firm.textListField(f).empty()) << f.name; ++lists; break;
      case APIFieldKind::RecordList: EXPECT_EQ(f.recordCount(firm), 0u) << f.name; ++lists; break;
    }
  }
  EXPECT_EQ(lists, 10);
  EXPECT_EQ(scalars, 9);
  EXPECT_TRUE(firm.keywords().empty());
  EXPECT_EQ(firm.id_(), std::nullopt);
  EXPECT_EQ(firm.response(), nullptr);
}

// Setters take std::nullopt and clear the value, while adders skip nullptr and nullopt. So three
// addPhones calls leave two phones, in call order, and the empty second record still counts
// because only a null pointer is skipped.
TEST(APITypes, SettersTakeEmptyValuesAndAddersIgnoreThem) {
  VelkorAPISvc_firm firm;
  firm.setId_(77);
  EXPECT_EQ(firm.id_(), 77);
  firm.setId_(std::nullopt);
  EXPECT_EQ(firm.id_(), std::nullopt);

  auto first = std::make_shared<VelkorAPISvc_value_info>();
  first->setValue("+7 900");
  auto second = std::make_shared<VelkorAPISvc_value_info>();
  firm.addPhones(first);
  firm.addPhones(nullptr);
  firm.addPhones(second);
  ASSERT_EQ(firm.phones().size(), 2u);
  EXPECT_EQ(firm.phones()[0], first);
  EXPECT_EQ(firm.phones()[1], second);

  firm.addKeywords("кофе");
  firm.addKeywords(std::nullopt);
  EXPECT_EQ(firm.keywords(), std::vector<std::string>{"кофе"});

  // The last setter call decides: a set value followed by nullopt reads as no value.
  auto request = std::make_shared<VelkorAPISvc_registerClientResponseType>();
  request->setPrivate_key("pem");
  request->setPrivate_key(std::nullopt);
  EXPECT_EQ(request->private_key(), std::nullopt);
  EXPECT_TRUE(request->attributes().empty());
}

// Each registered type makes records that report that same type. Its name is "VelkorAPISvc_" plus
// its wire name, and lookup is by that full name only, so the bare wire name "firm" finds nothing.
// The set catches duplicate names, which would make the count fall short of 31.
TEST(APITypes, RegistryMakesEveryTypeByItsName) {
  std::set<std::string> names;
  for (const APIType* type : AllAPITypes()) {
    names.insert(type->name);
    EXPECT_EQ(APITypeNamed(type->name), type);
    auto record = type->make();
    ASSERT_TRUE(record);
    EXPECT_EQ(&record->apiType(), type);
    EXPECT_EQ(std::string(type->name), std::string("VelkorAPISvc_") + type->wireName);
    EXPECT_FALSE(type->fields.empty()) << type->name;
  }
  EXPECT_EQ(names.size(), 31u);
  EXPECT_EQ(APITypeNamed("VelkorAPISvc_nothing"), nullptr);
  EXPECT_EQ(APITypeNamed("firm"), nullptr);
}

// The table lists fields in declared order, and `element` holds the wire name. field() looks up by
// member name, so "id_" is found with element "id", while "id" itself is not a member name and
// gives nullptr.
TEST(APITypes, FieldTableFollowsDeclaredOrderAndWireNames) {
  const auto& fields = VelkorAPISvc_getFirmResponsesRequestType::typeInfo().fields;
  std::vector<std::string> order;
  for (const auto& f : fields) order.push_back(f.element);
  EXPECT_EQ(order, (std::vector<std::string>{"login", "token", "firm_id", "limit", "page"}));
  const APIField* id = VelkorAPISvc_user::typeInfo().field("id_");
  ASSERT_TRUE(id);
  EXPECT_STREQ(id->element, "id");
  EXPECT_EQ(VelkorAPISvc_user::typeInfo().field("id"), nullptr);
}

// Moving the image in leaves the photo's field as its only strong owner (use count 1), so
// destroying the photo at the end of the block frees the picture.
TEST(APITypes, PhotoRecordOwnsItsPictures) {
  std::weak_ptr<platform::Image> watch;
  {
    auto photo = std::make_shared<VelkorAPISvc_firmPhoto>();
    EXPECT_FALSE(photo->loading);
    auto image = std::make_shared<platform::Image>();
    watch = image;
    photo->previewImage = std::move(image);
    EXPECT_EQ(watch.use_count(), 1);
  }
  EXPECT_TRUE(watch.expired());
}

}  // namespace
