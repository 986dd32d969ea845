// The message records as XML: the one writer and the one reader over the field tables, the
// envelope, the schema, and answers written by other SOAP toolkits.
#include <gtest/gtest.h>
#include <libxml/xmlschemas.h>

#include <functional>
#include <random>

#include "addition/API/APIOperation.h"
#include "addition/API/APISchema.h"
#include "addition/API/SOAPAnswer.h"
#include "addition/API/USGlobals.h"
#include "addition/API/VelkorAPISoapBinding_envelope.h"
#include "addition/APITestSupport.h"
#include "platform/base/Files.h"

namespace {

using apitest::firstElement;

// Qualified names of the element children only; text and comments are skipped. The writer names
// its nodes with the prefix inside the name, so names here read like "Velkor.API:login".
std::vector<std::string> childNames(xmlNodePtr node) {
  std::vector<std::string> names;
  for (xmlNodePtr c = node->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) names.push_back(reinterpret_cast<const char*>(c->name));
  return names;
}

// Reads from the source tree's SOAP fixtures. A missing file fails the expectation but returns an
// empty string, so the test goes on and fails again where the answer is read, instead of stopping
// here.
std::string fixture(const std::string& name) {
  auto text = platform::readFile(std::string(VELKOR_SOURCE_DIR "/tests/fixtures/soap/") + name);
  EXPECT_TRUE(text) << name;
  return text.value_or("");
}

// Writes into the process-wide USGlobals table, mapping each namespace URI to its prefix. The
// entries stay for later tests in the same run.
void registerNamespaces() {
  auto& table = USGlobals::sharedInstance().wsdlStandardNamespaces;
  table[kXMLSchemaNamespace] = "xsd";
  table[apitest::kBase] = kAPINamespacePrefix;
}

// The setters are called in reverse of the declared order; the checks below show the writer
// ignores call order and follows the field table.
TEST(APIXmlWriting, FieldsInDeclaredOrderEachWithTheServicePrefix) {
  VelkorAPISvc_getFirmResponsesRequestType request;
  request.setPage(2);
  request.setFirm_id(77);
  request.setLimit(5);
  request.setToken("tok");
  request.setLogin("dev-1");
  auto doc = apitest::wrapperDoc();
  // An empty prefix argument gives the outer element the service prefix, as the name check below
  // shows.
  xmlNodePtr node = request.xmlNodeForDoc(doc.get(), "getFirmResponsesRequestElement", "");
  xmlAddChild(xmlDocGetRootElement(doc.get()), node);
  EXPECT_STREQ(reinterpret_cast<const char*>(node->name), "Velkor.API:getFirmResponsesRequestElement");
  EXPECT_EQ(childNames(node), (std::vector<std::string>{"Velkor.API:login", "Velkor.API:token", "Velkor.API:firm_id",
                                                         "Velkor.API:limit", "Velkor.API:page"}));
  std::string text = apitest::dump(doc.get());
  EXPECT_NE(text.find("<Velkor.API:firm_id>77</Velkor.API:firm_id>"), std::string::npos) << text;

  // Empty fields write nothing; a custom prefix changes only the outer element.
  VelkorAPISvc_addFirmPhotoRequestType photo;
  photo.setFirm_id(3);
  // With "ns9" only the outer element takes the given prefix; children keep the service prefix.
  xmlNodePtr custom = photo.xmlNodeForDoc(doc.get(), "body", "ns9");
  xmlAddChild(xmlDocGetRootElement(doc.get()), custom);
  EXPECT_STREQ(reinterpret_cast<const char*>(custom->name), "ns9:body");
  EXPECT_EQ(childNames(custom), std::vector<std::string>{"Velkor.API:firm_id"});
  VelkorAPISvc_firm empty;
  // A record with no field set writes an element with no children at all.
  xmlNodePtr bare = empty.xmlNodeForDoc(doc.get(), "firm");
  xmlAddChild(xmlDocGetRootElement(doc.get()), bare);
  EXPECT_EQ(bare->children, nullptr);
}

TEST(APIXmlWriting, EnvelopeDeclaresTheNamespacesAndHoldsTheBody) {
  VelkorAPISvc_pingRequestType ping;
  ping.setTimestamp(1700000000);
  std::string text = VelkorAPISoapBinding_envelope::sharedInstance().serializedFormUsingHeaderElements(
      {}, {{"pingRequestElement", &ping}}, apitest::kBase);
  // rfind with position 0 checks only that the text starts with the XML declaration.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\"", 0), 0u) << text;
  EXPECT_NE(text.find("xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                      "xmlns:Velkor.API=\"http://127.0.0.1:9/api/\" xsl:version=\"1.0\""),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Header"), std::string::npos);
  // The serialized envelope has to pass the checked reader too, or the checks below would not run.
  auto doc = apitest::parse(text);
  ASSERT_TRUE(doc);
  // The Envelope's first element child has to be the Body.
  xmlNodePtr body = firstElement(xmlDocGetRootElement(doc.get()));
  ASSERT_STREQ(reinterpret_cast<const char*>(body->name), "Body");
  xmlNodePtr element = firstElement(body);
  ASSERT_TRUE(element);
  EXPECT_STREQ(reinterpret_cast<const char*>(element->name), "pingRequestElement");
  ASSERT_TRUE(element->ns);
  // The body element resolves to the service URI through the prefix the envelope declares, not
  // through any prefix text in its name.
  EXPECT_STREQ(reinterpret_cast<const char*>(element->ns->href), apitest::kBase.c_str());
  auto back = VelkorAPISvc_pingRequestType::deserializeNode(element);
  EXPECT_EQ(back->timestamp(), 1700000000);
}

// A getFirmResponses answer element and a check of what it reads into.
struct ReadRow {
  const char* what;
  const APIType& type;
  std::string xml;  // children of the element
  std::function<void(const APIRecord&)> check;
};

// Wraps the children in an <r> root that declares v (service namespace), xsi, xsd and an unrelated
// "other" prefix, then reads the root itself as a record of `type`. If parsing fails, a fresh
// empty record of the right type comes back, so the row's check reports its fields instead of
// dereferencing null.
std::shared_ptr<APIRecord> readElement(const APIType& type, const std::string& children) {
  std::string text = "<r xmlns:v=\"" + apitest::kBase + "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" " +
                     "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:other=\"urn:other\">" + children + "</r>";
  auto doc = apitest::parse(text);
  EXPECT_TRUE(doc) << text;
  if (!doc) return type.make();
  return APIRecord::deserializeNode(type, xmlDocGetRootElement(doc.get()));
}

// An unchecked downcast: the row's check must name the same type as the row's `type`.
template <class T>
const T& as(const APIRecord& r) {
  return static_cast<const T&>(r);
}

// Each row is read into its type and checked; SCOPED_TRACE names the row in any failure.
TEST(APIXmlReading, OneTableOfShapes) {
  registerNamespaces();
  using Photo = VelkorAPISvc_firmPhoto;
  using Responses = VelkorAPISvc_getFirmResponsesResponseType;
  using Firm = VelkorAPISvc_firm;
  const ReadRow rows[] = {
      {"children out of order", Photo::typeInfo(),
       "<v:user><v:nick>anna</v:nick></v:user><v:full>f.png</v:full><v:title>Зал</v:title><v:id>5</v:id>",
       [](const APIRecord& r) {
         // Children in any order still fill their fields, and the nested user element becomes a
         // nested record.
         const auto& p = as<Photo>(r);
         EXPECT_EQ(p.id_(), 5);
         EXPECT_EQ(p.title(), "Зал");
         EXPECT_EQ(p.full(), "f.png");
         ASSERT_TRUE(p.user());
         EXPECT_EQ(p.user()->nick(), "anna");
         EXPECT_FALSE(p.loading);
       }},
      {"three list children in document order", Responses::typeInfo(),
       "<v:list><v:text>a</v:text></v:list><v:count>3</v:count><v:list><v:text>b</v:text></v:list><v:list><v:text>c</v:text></v:list>",
       [](const APIRecord& r) {
         // Children of a list field collect in document order, even with another field between
         // them: a, count, b, c gives list a, b, c.
         const auto& list = as<Responses>(r).list();
         ASSERT_EQ(list.size(), 3u);
         EXPECT_EQ(list[0]->text(), "a");
         EXPECT_EQ(list[1]->text(), "b");
         EXPECT_EQ(list[2]->text(), "c");
         EXPECT_EQ(as<Responses>(r).count(), 3);
       }},
      {"no list children", Responses::typeInfo(), "<v:count>0</v:count>",
       [](const APIRecord& r) { EXPECT_TRUE(as<Responses>(r).list().empty()); }},
      {"id fills id_, id_ is nobody's", VelkorAPISvc_user::typeInfo(), "<v:id_>9</v:id_><v:nick>n</v:nick>",
       [](const APIRecord& r) { EXPECT_EQ(as<VelkorAPISvc_user>(r).id_(), std::nullopt); }},
      {"id fills id_", VelkorAPISvc_user::typeInfo(), "<v:id>9</v:id>",
       [](const APIRecord& r) { EXPECT_EQ(as<VelkorAPISvc_user>(r).id_(), 9); }},
      {"any prefix or none", VelkorAPISvc_user::typeInfo(), "<other:id>4</other:id><nick>x</nick><v:avatar>a.png</v:avatar>",
       [](const APIRecord& r) {
         const auto& u = as<VelkorAPISvc_user>(r);
         EXPECT_EQ(u.id_(), 4);
         EXPECT_EQ(u.nick(), "x");
         EXPECT_EQ(u.avatar(), "a.png");
       }},
      {"the last of two names decides", Firm::typeInfo(), "<v:name>first</v:name><v:name>second</v:name><v:name/>"
                                                          "<v:info>kept</v:info><v:info>again</v:info>",
       [](const APIRecord& r) {
         // Repeated scalar elements overwrite one another, so "kept" gives way to "again" for
         // info.
         EXPECT_EQ(as<Firm>(r).name(), std::nullopt);  // an empty last one empties the field
         EXPECT_EQ(as<Firm>(r).info(), "again");
       }},
      {"an empty keyword adds nothing, an empty phone an empty record", Firm::typeInfo(),
       "<v:keywords/><v:keywords>кофе</v:keywords><v:phones/>",
       [](const APIRecord& r) {
         // An empty text-list element adds nothing, while an empty record-list element still adds
         // one record with every field empty.
         EXPECT_EQ(as<Firm>(r).keywords(), std::vector<std::string>{"кофе"});
         ASSERT_EQ(as<Firm>(r).phones().size(), 1u);
         EXPECT_EQ(as<Firm>(r).phones()[0]->value(), std::nullopt);
       }},
      {"an empty number reads 0", Firm::typeInfo(), "<v:rating/><v:id></v:id>",
       [](const APIRecord& r) {
         // An empty number element, whether self-closed or open and closed, reads as 0, not as no
         // value.
         EXPECT_EQ(as<Firm>(r).rating(), 0);
         EXPECT_EQ(as<Firm>(r).id_(), 0);
       }},
      {"unknown elements and text are ignored", VelkorAPISvc_user::typeInfo(), "stray<v:shoe>1</v:shoe><!-- c --><v:nick>n</v:nick>",
       [](const APIRecord& r) { EXPECT_EQ(as<VelkorAPISvc_user>(r).nick(), "n"); }},
      {"a firm with offices, services and modes", Firm::typeInfo(),
       "<v:offices><v:address><v:value>ул. Ленина, 1</v:value></v:address>"
       "<v:services><v:name>Доставка</v:name><v:mode><v:begin>10:00</v:begin><v:type>1</v:type></v:mode></v:services>"
       "<v:mode><v:begin>09:00</v:begin><v:end>21:00</v:end></v:mode><v:mode><v:begin>10:00</v:begin></v:mode>"
       "<v:phones><v:value>1</v:value></v:phones></v:offices><v:offices><v:office_id>2</v:office_id></v:offices>",
       [](const APIRecord& r) {
         // Nested records read at every depth: two offices, the first with an address, one service
         // holding one mode, two modes of its own and one phone.
         const auto& offices = as<Firm>(r).offices();
         ASSERT_EQ(offices.size(), 2u);
         ASSERT_TRUE(offices[0]->address());
         EXPECT_EQ(offices[0]->address()->value(), "ул. Ленина, 1");
         ASSERT_EQ(offices[0]->services().size(), 1u);
         ASSERT_EQ(offices[0]->services()[0]->mode().size(), 1u);
         EXPECT_EQ(offices[0]->services()[0]->mode()[0]->type(), 1);
         ASSERT_EQ(offices[0]->mode().size(), 2u);
         EXPECT_EQ(offices[0]->mode()[0]->end(), "21:00");
         EXPECT_EQ(offices[0]->phones().size(), 1u);
         EXPECT_EQ(offices[1]->office_id(), 2);
       }},
      {"xsi:type of xsd text and numbers", Firm::typeInfo(),
       "<v:name xsi:type=\"xsd:string\">n</v:name><v:id xsi:type=\"xsd:int\">7</v:id><v:rating xsi:type=\"xsd:double\">4.5</v:rating>"
       "<v:keywords xsi:type=\"xsd:string\">k</v:keywords>",
       [](const APIRecord& r) {
         // An xsi:type from the xsd namespace that fits the field's kind is accepted, for both
         // text and number fields.
         EXPECT_EQ(as<Firm>(r).name(), "n");
         EXPECT_EQ(as<Firm>(r).id_(), 7);
         EXPECT_EQ(as<Firm>(r).rating(), 4.5);
         EXPECT_EQ(as<Firm>(r).keywords().size(), 1u);
       }},
      {"xsi:type in the service namespace or by class name", Firm::typeInfo(),
       "<v:response xsi:type=\"v:response\"><v:text>t</v:text></v:response>"
       "<v:phones xsi:type=\"VelkorAPISvc_value_info\"><v:value>1</v:value></v:phones>",
       [](const APIRecord& r) {
         // A record's xsi:type is accepted either as the wire name in the service namespace or as
         // the class name with no prefix.
         ASSERT_TRUE(as<Firm>(r).response());
         EXPECT_EQ(as<Firm>(r).response()->text(), "t");
         ASSERT_EQ(as<Firm>(r).phones().size(), 1u);
       }},
      {"xsi:type that does not fit, is unknown or has no prefix in scope gives no value", Firm::typeInfo(),
       "<v:name xsi:type=\"xsd:int\">7</v:name><v:id xsi:type=\"xsd:string\">7</v:id>"
       "<v:response xsi:type=\"v:user\"><v:text>t</v:text></v:response>"
       "<v:phones xsi:type=\"v:nothing\"><v:value>1</v:value></v:phones>"
       "<v:mails xsi:type=\"nope:value_info\"><v:value>1</v:value></v:mails>"
       "<v:keywords xsi:type=\"other:string\">k</v:keywords>",
       [](const APIRecord& r) {
         // A mismatched xsd type, a record type other than the field's, an unknown type and an
         // undeclared prefix each leave their field empty, and so does a text type in a namespace
         // other than xsd's.
         const auto& f = as<Firm>(r);
         EXPECT_EQ(f.name(), std::nullopt);
         EXPECT_EQ(f.id_(), std::nullopt);
         EXPECT_EQ(f.response(), nullptr);
         EXPECT_TRUE(f.phones().empty());
         EXPECT_TRUE(f.mails().empty());
         EXPECT_TRUE(f.keywords().empty());
       }},
      {"xsi:nil leaves the field empty", Firm::typeInfo(),
       "<v:name>n</v:name><v:name xsi:nil=\"true\"/><v:id xsi:nil=\"true\"/><v:response xsi:nil=\"1\"/><v:phones xsi:nil=\"true\"/>",
       [](const APIRecord& r) {
         // xsi:nil empties a field set earlier: name reads "n" first and then nothing. The value
         // "1" counts as nil just as "true" does.
         const auto& f = as<Firm>(r);
         EXPECT_EQ(f.name(), std::nullopt);
         EXPECT_EQ(f.id_(), std::nullopt);
         EXPECT_EQ(f.response(), nullptr);
         EXPECT_TRUE(f.phones().empty());
       }},
  };
  for (const ReadRow& row : rows) {
    SCOPED_TRACE(row.what);
    auto record = readElement(row.type, row.xml);
    // The record always has the row's type, even when the wrapped text failed to parse.
    ASSERT_EQ(&record->apiType(), &row.type);
    row.check(*record);
  }
}

// The reading aid's form and the shapes other toolkits write read into the same records.
TEST(APIXmlReading, OtherToolkitsShapesReadTheSame) {
  // One operation supplies the expected answer shape for the aid fixture and for all the others.
  const APIOperation* op = APIOperationNamed("getFirmResponses");
  ASSERT_TRUE(op);
  // The aid's answer serves as the reference the other fixtures are compared against.
  SOAPAnswer reference = ReadSOAPAnswer(fixture("responses_aid.xml"), *op);
  ASSERT_TRUE(reference.bodyParts);
  ASSERT_EQ(reference.bodyParts->size(), 1u);
  // Each body part is a variant; this fixture's single part has to be a record.
  auto expected = std::get<std::shared_ptr<APIRecord>>(reference.bodyParts->front());
  const auto& answer = static_cast<const VelkorAPISvc_getFirmResponsesResponseType&>(*expected);
  ASSERT_EQ(answer.list().size(), 2u);
  // Escaped characters in the fixture come back decoded, and "&lt;" survives as literal text, so
  // the raw fixture must escape it once more.
  EXPECT_EQ(answer.list()[0]->text(), "Хорошо & быстро");
  // The nick holds "<br/>" as text, not as markup.
  EXPECT_EQ(answer.list()[0]->user()->nick(), "anna<br/>");
  EXPECT_EQ(answer.list()[1]->text(), "x &lt; y");
  EXPECT_EQ(answer.firm()->name(), "Кафе «Ромашка»");
  EXPECT_EQ(answer.pages(), 2);

  // Each fixture must read into a record structurally equal to the reference; `where` names the
  // first Type.field that differs.
  for (const char* name : {"responses_default_ns.xml", "responses_other_prefixes.xml", "responses_cdata.xml"}) {
    SCOPED_TRACE(name);
    SOAPAnswer other = ReadSOAPAnswer(fixture(name), *op);
    ASSERT_TRUE(other.parsed);
    ASSERT_TRUE(other.bodyParts);
    ASSERT_EQ(other.bodyParts->size(), 1u);
    std::string where;
    EXPECT_TRUE(apitest::sameRecord(*expected, *std::get<std::shared_ptr<APIRecord>>(other.bodyParts->front()), &where)) << where;
  }
}

TEST(APIXmlReading, AnswersByKindAndFaultsOfBothVersions) {
  // The lambda dereferences the operation lookup, so every name passed to it must be registered.
  auto read = [](const char* file, const char* op) { return ReadSOAPAnswer(fixture(file), *APIOperationNamed(op)); };
  auto ping = read("ping_aid.xml", "ping");
  ASSERT_TRUE(ping.bodyParts);
  ASSERT_EQ(ping.bodyParts->size(), 1u);
  // A ping answer is a plain number, held as a double in the variant.
  EXPECT_EQ(std::get<double>(ping.bodyParts->front()), 30);
  auto ok = read("addresponse_aid.xml", "addFirmResponse");
  ASSERT_EQ(ok.bodyParts->size(), 1u);
  // A text answer is held as a std::string.
  EXPECT_EQ(std::get<std::string>(ok.bodyParts->front()), "ok");
  // The same bytes read for another operation hold nothing of its.
  auto wrongOp = read("addresponse_aid.xml", "ping");
  ASSERT_TRUE(wrongOp.bodyParts);
  EXPECT_TRUE(wrongOp.bodyParts->empty());

  // SOAP 1.1 fault: faultcode is read as given, and simpleFaultString gives the short message.
  auto fault11 = read("fault_soap11.xml", "getFirmResponses");
  ASSERT_EQ(fault11.bodyParts->size(), 1u);
  auto f = std::get<std::shared_ptr<SOAPFault>>(fault11.bodyParts->front());
  EXPECT_EQ(f->faultcode, "token");
  EXPECT_EQ(f->simpleFaultString(), "Bad token");

  // SOAP 1.2 fault: Code/Value fills faultcode, and the Reason, Role and Detail parts fill the
  // other fields.
  auto fault12 = read("fault_soap12.xml", "ping");
  ASSERT_EQ(fault12.bodyParts->size(), 1u);
  auto g = std::get<std::shared_ptr<SOAPFault>>(fault12.bodyParts->front());
  EXPECT_EQ(g->faultcode, "login");
  EXPECT_EQ(g->faultstring, "Bad login");
  EXPECT_EQ(g->faultactor, "http://127.0.0.1:9/api/");
  EXPECT_EQ(g->detail, "no such client");

  // A Fault in another namespace than the Body's is not a fault; in the same namespace under
  // another prefix it is. Answer and fault both come, in document order.
  const std::string mixed =
      "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:f=\"http://schemas.xmlsoap.org/soap/envelope/\">"
      "<e:Body><x:Fault xmlns:x=\"urn:x\"/><f:Fault><faultcode>login</faultcode></f:Fault>"
      "<pingResponseElement>5</pingResponseElement><Fault><faultcode>timestamp</faultcode></Fault></e:Body></e:Envelope>";
  // Of the four Body children, x:Fault is in another namespace and is skipped, f:Fault shares the
  // Body's URI and is a fault, the ping answer reads as 5, and the unprefixed Fault has no
  // namespace and is skipped. That leaves two parts.
  auto parts = ReadSOAPAnswer(mixed, *APIOperationNamed("ping"));
  ASSERT_TRUE(parts.bodyParts);
  ASSERT_EQ(parts.bodyParts->size(), 2u);
  EXPECT_EQ(std::get<std::shared_ptr<SOAPFault>>((*parts.bodyParts)[0])->faultcode, "login");
  EXPECT_EQ(std::get<double>((*parts.bodyParts)[1]), 5);

  // A well-formed envelope without a Body still counts as parsed, but bodyParts stays unset, which
  // is not the same as an empty list.
  auto noBody = ReadSOAPAnswer("<e:Envelope xmlns:e=\"urn:e\"><e:Header/></e:Envelope>", *APIOperationNamed("ping"));
  EXPECT_TRUE(noBody.parsed);
  EXPECT_FALSE(noBody.bodyParts);
  // Text that does not parse is marked unparsed.
  EXPECT_FALSE(ReadSOAPAnswer("<e:Envelope", *APIOperationNamed("ping")).parsed);
}

TEST(SOAPFaultReading, ThreeNamespacesAndTheShortString) {
  // Builds a lone Fault element in namespace `ns` and reads it directly, outside any envelope.
  auto faultIn = [](const std::string& ns, const std::string& children) {
    auto doc = apitest::parse("<F:Fault xmlns:F=\"" + ns + "\">" + children + "</F:Fault>");
    return SOAPFault::deserializeNode(xmlDocGetRootElement(doc.get()));
  };
  // SOAP 1.1 children are unqualified and map one to one onto the fields.
  auto v11 = faultIn(kSOAP11EnvelopeNamespace,
                     "<faultcode>token</faultcode><faultstring>s</faultstring><faultactor>a</faultactor><detail>d</detail>");
  EXPECT_EQ(v11->faultcode, "token");
  EXPECT_EQ(v11->faultstring, "s");
  EXPECT_EQ(v11->faultactor, "a");
  EXPECT_EQ(v11->detail, "d");
  // SOAP 1.2 Reason texts are joined as written: "one" and " two" give "one two", with no
  // separator added.
  auto v12 = faultIn(kSOAP12EnvelopeNamespace,
                     "<F:Code><F:Value>login</F:Value></F:Code><F:Reason><F:Text>one</F:Text><F:Text> two</F:Text></F:Reason>");
  EXPECT_EQ(v12->faultcode, "login");
  EXPECT_EQ(v12->faultstring, "one two");
  // A Fault in any other namespace leaves every field empty, even when the child names match SOAP
  // 1.1.
  auto other = faultIn("urn:other", "<faultcode>token</faultcode>");
  EXPECT_EQ(other->faultcode, std::nullopt);
  EXPECT_EQ(other->faultstring, std::nullopt);

  // simpleFaultString cuts a long message like this down to "Bad token", returns a plain message
  // whole, and gives "" when there is no faultstring.
  SOAPFault f;
  f.setFaultstring("System.Web.Services.Protocols.SoapException: Bad token\n   at Api.Check()\n   at Api.Run()");
  EXPECT_EQ(f.simpleFaultString(), "Bad token");
  f.setFaultstring("plain");
  EXPECT_EQ(f.simpleFaultString(), "plain");
  f.setFaultstring(std::nullopt);
  EXPECT_EQ(f.simpleFaultString(), "");
}

// The checked reader refuses empty, malformed and undefined-entity input, and any document type
// declaration.
TEST(CheckedXML, RefusesWhatASOAPPeerMustNotSend) {
  EXPECT_TRUE(ReadCheckedXML("<a>1</a>"));
  EXPECT_FALSE(ReadCheckedXML(""));
  EXPECT_FALSE(ReadCheckedXML("<a><b></a>"));
  EXPECT_FALSE(ReadCheckedXML("<a>&undefined;</a>"));
  // Entities of any kind need a document type declaration, and none is accepted.
  EXPECT_FALSE(ReadCheckedXML("<!DOCTYPE a [<!ENTITY x \"xx\"><!ENTITY y \"&x;&x;&x;&x;\">]><a>&y;</a>"));
  EXPECT_FALSE(ReadCheckedXML("<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a/>"));
  EXPECT_FALSE(ReadCheckedXML("<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><a>&x;</a>"));
  std::string big = "<a>" + std::string(100, 'x') + "</a>";
  // The second argument is a size limit in bytes: text of exactly that size is accepted, and one
  // byte more is refused.
  EXPECT_TRUE(ReadCheckedXML(big, big.size()));
  EXPECT_FALSE(ReadCheckedXML(big, big.size() - 1));
}

// Every request type filled at random validates against the generated schema as its body element.
TEST(APISchema, EveryRequestValidatesAsItsBodyElement) {
  // The schema is generated for the same service URI the envelopes are written with.
  std::string schemaText = APISchemaText(apitest::kBase);
  xmlSchemaParserCtxtPtr parser = xmlSchemaNewMemParserCtxt(schemaText.data(), int(schemaText.size()));
  xmlSchemaPtr schema = xmlSchemaParse(parser);
  xmlSchemaFreeParserCtxt(parser);
  ASSERT_TRUE(schema) << schemaText;
  xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
  // Validation messages go to a sink that drops them; the return codes alone decide.
  xmlSchemaSetValidStructuredErrors(valid, [](void*, xmlErrorPtr) {}, nullptr);
  // A fixed seed keeps the random requests the same from run to run, so a failure can be repeated.
  std::mt19937 rng(12);
  for (const APIOperation& op : AllAPIOperations()) {
    SCOPED_TRACE(op.name);
    for (int round = 0; round < 3; ++round) {
      auto request = op.requestType().make();
      apitest::fillRandom(*request, rng);
      std::string text = VelkorAPISoapBinding_envelope::sharedInstance().serializedFormUsingHeaderElements(
          {}, {{op.bodyElement, request.get()}}, apitest::kBase);
      auto doc = apitest::parse(text);
      ASSERT_TRUE(doc);
      // Envelope, then Body, then the request element: validation starts at that element, not at
      // the envelope.
      xmlNodePtr element = firstElement(firstElement(xmlDocGetRootElement(doc.get())));
      ASSERT_TRUE(element);
      // A return of 0 means the element is valid; the whole envelope is printed on failure.
      EXPECT_EQ(xmlSchemaValidateOneElement(valid, element), 0) << text;
    }
  }
  // The schema does catch what is not a request: a text where a number belongs, an unknown child.
  for (const char* bad : {"<v:pingRequestElement xmlns:v=\"http://127.0.0.1:9/api/\"><v:timestamp>soon</v:timestamp></v:pingRequestElement>",
                          "<v:pingRequestElement xmlns:v=\"http://127.0.0.1:9/api/\"><v:when>1</v:when></v:pingRequestElement>"}) {
    // Each bad element is validated on its own, as the root of its document.
    auto doc = apitest::parse(bad);
    EXPECT_NE(xmlSchemaValidateOneElement(valid, xmlDocGetRootElement(doc.get())), 0) << bad;
  }
  // Freed by hand, since these libxml2 handles are raw pointers, not owning wrappers.
  xmlSchemaFreeValidCtxt(valid);
  xmlSchemaFree(schema);
  // 24 elements: a body and an answer element per operation.
  auto schemaDoc = apitest::parse(schemaText);
  int elements = 0;
  // Counts only top-level xsd element children of the schema root, leaving out type definitions
  // and other declarations.
  for (xmlNodePtr c = xmlDocGetRootElement(schemaDoc.get())->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, BAD_CAST "element")) ++elements;
  EXPECT_EQ(elements, 24);
}

// Each type filled at random is written and read back equal.
TEST(APIXmlRoundTrip, EveryTypeReadsBackWhatWasWritten) {
  // Fixed seed: the four rounds per type give the same records on every run.
  std::mt19937 rng(2026);
  for (const APIType* type : AllAPITypes()) {
    SCOPED_TRACE(type->name);
    for (int round = 0; round < 4; ++round) {
      auto record = type->make();
      apitest::fillRandom(*record, rng);
      auto doc = apitest::wrapperDoc();
      // The wire name serves as the element name with the default prefix, inside a wrapper that
      // declares the service namespace.
      xmlAddChild(xmlDocGetRootElement(doc.get()), record->xmlNodeForDoc(doc.get(), type->wireName));
      std::string text = apitest::dump(doc.get());
      auto back = apitest::parse(text);
      ASSERT_TRUE(back) << text;
      // Reads the written element back as the same type, then compares it field by field with the
      // original.
      auto read = APIRecord::deserializeNode(*type, firstElement(xmlDocGetRootElement(back.get())));
      std::string where;
      EXPECT_TRUE(apitest::sameRecord(*record, *read, &where)) << where << "\n" << text;
    }
  }
}

}  // namespace
