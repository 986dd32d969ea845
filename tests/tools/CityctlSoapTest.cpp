// cityctl soap: request envelopes, answers printed as fields, the schema.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/Files.h"
#include "support/RunTool.h"

namespace {

using testsupport::runTool;
using testsupport::shellQuote;
using testsupport::StdErr;

// Directory of the XML answer files the read test feeds to cityctl; the macro is pasted in front
// of the literal, so the path is absolute.
const std::string kFixtures = VELKOR_SOURCE_DIR "/tests/fixtures/soap/";

TEST(CityctlSoap, WritesTheRequestEnvelopeWithTheFieldsGiven) {
  // The fields come in the order page, firm_id, limit, login, token, but the expected body lists
  // login, token, firm_id, limit, page, so the envelope does not follow the command-line order.
  // The token is shell-quoted so that "<" and "&" reach the tool, which must escape them as &lt;
  // and &amp;.
  auto run = runTool("cityctl", "soap write getFirmResponses http://127.0.0.1:8080/api/ page=2 firm_id=77 limit=5 login=dev-1 "
                                "token=" + shellQuote("a<b&c"), StdErr::Capture);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string expected =
      "  <soap:Body>\n"
      "    <Velkor.API:getFirmResponsesRequestElement>\n"
      "      <Velkor.API:login>dev-1</Velkor.API:login>\n"
      "      <Velkor.API:token>a&lt;b&amp;c</Velkor.API:token>\n"
      "      <Velkor.API:firm_id>77</Velkor.API:firm_id>\n"
      "      <Velkor.API:limit>5</Velkor.API:limit>\n"
      "      <Velkor.API:page>2</Velkor.API:page>\n"
      "    </Velkor.API:getFirmResponsesRequestElement>\n"
      "  </soap:Body>\n";
  // Only the Body is matched exactly. The namespace prefix must be bound to the base address given
  // on the command line, which is checked below.
  EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("xmlns:Velkor.API=\"http://127.0.0.1:8080/api/\""), std::string::npos);

  // With no fields, the request element is written as a self-closing tag.
  auto bare = runTool("cityctl", "soap write ping http://127.0.0.1:8080/api/", StdErr::Capture);
  ASSERT_EQ(bare.status, 0) << bare.err;
  EXPECT_NE(bare.out.find("<Velkor.API:pingRequestElement/>"), std::string::npos) << bare.out;
}

TEST(CityctlSoap, RefusesWhatIsNoRequest) {
  struct Row {
    std::string args, message;
  };
  // Every row is a wrong argument: the exit status is 2, the message goes to stderr and nothing
  // goes to stdout. An unknown field's message names the fields the operation does have (ping has
  // only timestamp).
  const Row rows[] = {
      {"write fly http://x/api/", "OP: fly is no operation"},
      {"write ping x/api/", "BASE: the API base address is an http or https address"},
      {"write ping http://x/api/ when=5", "when is no field of ping (timestamp)"},
      {"write ping http://x/api/ timestamp=soon", "timestamp takes a number: soon"},
      {"write ping http://x/api/ timestamp", "timestamp: no \"=\""},
  };
  for (const Row& row : rows) {
    auto run = runTool("cityctl", "soap " + row.args, StdErr::Capture);
    EXPECT_EQ(run.status, 2) << row.args;
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << row.args;
  }
}

TEST(CityctlSoap, ReadsAnswersAndFaultsAsIndentedFields) {
  // The answer file is passed as an argument here and on stdin for ping below; both ways must be
  // read. Each level of nesting adds two spaces, and a repeated element such as list is printed
  // once per occurrence.
  auto run = runTool("cityctl", "soap read getFirmPhotos " + shellQuote(kFixtures + "photos_aid.xml"), StdErr::Capture);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "getFirmPhotosResponseElement (getFirmPhotosResponseType)\n"
            "  firm:\n    id: 77\n    name: Кафе «Ромашка»\n"
            "  count: 2\n"
            "  list:\n    id: 1\n    timestamp: 1284451509\n    title: Зал\n"
            "    preview: http://127.0.0.1:9/photos/1p.png\n    full: http://127.0.0.1:9/photos/1.png\n"
            "    user:\n      id: 3\n      nick: anna\n"
            "  list:\n    id: 2\n    timestamp: 1284451600\n    title: Вход\n"
            "    preview: http://127.0.0.1:9/photos/2p.png\n    full: http://127.0.0.1:9/photos/2.png\n");

  auto ping = runTool("cityctl", "soap read ping < " + shellQuote(kFixtures + "ping_aid.xml"), StdErr::Capture);
  EXPECT_EQ(ping.status, 0) << ping.err;
  // An element with plain text content prints as a single "name: value" line.
  EXPECT_EQ(ping.out, "pingResponseElement: 30\n");

  // A fault is printed in the same field layout but exits with 1, so callers can tell it apart
  // from a normal answer.
  auto fault = runTool("cityctl", "soap read getSiteUser " + shellQuote(kFixtures + "fault_soap12.xml"), StdErr::Capture);
  EXPECT_EQ(fault.status, 1);
  EXPECT_EQ(fault.out, "Fault\n  faultcode: login\n  faultstring: Bad login\n  faultactor: http://127.0.0.1:9/api/\n"
                       "  detail: no such client\n");

  // Empty input is a failure of the answer (status 1), not a wrong argument (status 2).
  auto broken = runTool("cityctl", "soap read ping < /dev/null", StdErr::Capture);
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.err.find("not an XML document"), std::string::npos) << broken.err;
}

TEST(CityctlSoap, PrintsTheSchemaForABaseAddress) {
  auto run = runTool("cityctl", "soap schema https://api.example.org/api/", StdErr::Capture);
  ASSERT_EQ(run.status, 0) << run.err;
  // The schema's targetNamespace is the base address given. The repeated list element is declared
  // with minOccurs 0 and maxOccurs unbounded.
  EXPECT_NE(run.out.find("targetNamespace=\"https://api.example.org/api/\""), std::string::npos);
  EXPECT_NE(run.out.find("<xsd:element name=\"getFirmPhotosResponseElement\" type=\"tns:getFirmPhotosResponseType\"/>"),
            std::string::npos);
  EXPECT_NE(run.out.find("<xsd:element name=\"list\" type=\"tns:firmPhoto\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>"),
            std::string::npos);
}

}  // namespace
