// Single values through libxml2: what is written, what the serialiser makes of it, and what a
// reader gets back.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "addition/API/SOAPValueCoding.h"
#include "addition/API/XMLEscaping.h"
#include "addition/APITestSupport.h"
#include "platform/base/DeviceClock.h"

namespace {

// Writes `text` as an element, serialises the document, parses it back and reads the text.
struct TextTrip {
  std::string serialised;
  std::optional<std::string> readBack;
};

TextTrip throughLibxml(const std::string& text) {
  auto doc = apitest::wrapperDoc();
  xmlNodePtr root = xmlDocGetRootElement(doc.get());
  xmlAddChild(root, SOAPValue<std::string>::xmlNodeForDoc(doc.get(), text, "text", "Velkor.API"));
  TextTrip trip;
  trip.serialised = apitest::dump(doc.get());
  auto back = apitest::parse(trip.serialised);
  EXPECT_TRUE(back) << trip.serialised;
  if (back) trip.readBack = SOAPValue<std::string>::deserializeNode(apitest::firstElement(xmlDocGetRootElement(back.get())));
  return trip;
}

TEST(SOAPTextCoding, TextSurvivesTheSerialiserAndTheParser) {
  struct Row {
    std::string text, serialisedPart, readBack;
  };
  const Row rows[] = {
      {"a<b&c", ">a&lt;b&amp;c<", "a<b&c"},
      {"\"quotes\" 'and' >", "\"quotes\" 'and' &gt;", "\"quotes\" 'and' >"},
      {"line\r\nnext", "line&#13;\nnext", "line\r\nnext"},
      // A literal entity text stays literal: escaped once on the way out, unescaped once on the way in.
      {"x &amp;lt; y", "x &amp;amp;lt; y", "x &amp;lt; y"},
      {"x &lt; y", "x &amp;lt; y", "x &lt; y"},
      // A stray control character would make libxml2 drop the whole text; it becomes U+FFFD.
      {"good\x01review", "good\xEF\xBF\xBDreview", "good\xEF\xBF\xBDreview"},
      {"bad \xC3 utf8 \xF8", "bad \xEF\xBF\xBD utf8 \xEF\xBF\xBD", "bad \xEF\xBF\xBD utf8 \xEF\xBF\xBD"},
      {"Кафе «Ромашка» 😀", "Кафе «Ромашка» 😀", "Кафе «Ромашка» 😀"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    TextTrip trip = throughLibxml(row.text);
    EXPECT_NE(trip.serialised.find(row.serialisedPart), std::string::npos) << trip.serialised;
    EXPECT_EQ(trip.readBack, row.readBack);
  }
}

TEST(SOAPTextCoding, AnswerTextIsUnescapedOnce) {
  auto doc = apitest::parse("<a><t>x &amp;lt; y</t><u>&lt;b&gt; &#1040;<![CDATA[<raw>]]><!-- note --></u></a>");
  ASSERT_TRUE(doc);
  xmlNodePtr t = apitest::firstElement(xmlDocGetRootElement(doc.get()));
  EXPECT_EQ(SOAPValue<std::string>::deserializeNode(t), "x &lt; y");
  EXPECT_EQ(SOAPValue<std::string>::deserializeNode(xmlNextElementSibling(t)), "<b> А<raw>");
}

TEST(SOAPTextCoding, EscapingTables) {
  EXPECT_EQ(stringByEscapingXML("a<b&c \"d\" 'e' >"), "a&lt;b&amp;c &quot;d&quot; &apos;e&apos; &gt;");
  EXPECT_EQ(stringByUnescapingXML("a&lt;b&amp;c &quot;d&quot; &apos;e&apos; &gt;"), "a<b&c \"d\" 'e' >");
  // "&amp;" goes last, so an escaped reference survives as a reference.
  EXPECT_EQ(stringByUnescapingXML("&amp;lt;"), "&lt;");
  EXPECT_EQ(XMLSafeText("tab\tlf\ncr\r\x7f ok"), "tab\tlf\ncr\r\x7f ok");
  EXPECT_EQ(XMLSafeText("\xEF\xBF\xBE|\xED\xA0\x80|\xC0\xAF"), "\xEF\xBF\xBD|\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(SOAPValueKinds, AnEmptyElementReadsNilTextZeroNumberNilBooleanNilBytes) {
  auto doc = apitest::parse("<a><e/></a>");
  ASSERT_TRUE(doc);
  xmlNodePtr e = apitest::firstElement(xmlDocGetRootElement(doc.get()));
  EXPECT_EQ(SOAPValue<std::string>::deserializeNode(e), std::nullopt);
  EXPECT_EQ(SOAPValue<double>::deserializeNode(e), 0);
  EXPECT_EQ(SOAPValue<USBoolean>::deserializeNode(e), std::nullopt);
  EXPECT_EQ(SOAPValue<Bytes>::deserializeNode(e), std::nullopt);
  EXPECT_EQ(SOAPValue<Bytes>::deserializeNode(nullptr), std::nullopt);
  EXPECT_EQ(SOAPValue<SOAPDate>::deserializeNode(e), std::nullopt);
}

TEST(SOAPValueKinds, NumbersAreWrittenWithoutLocaleOrNeedlessFraction) {
  // A Russian numeric locale (comma as the decimal sign) must not leak into the wire.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = previous ? previous : "C";
  std::setlocale(LC_NUMERIC, "ru_RU.UTF-8");
  struct Row {
    double value;
    const char* text;
  };
  const Row rows[] = {{77, "77"},
                      {-5, "-5"},
                      {0.5, "0.5"},
                      {1284451509, "1284451509"},
                      {9007199254740992.0, "9007199254740992"},
                      {9007199254740994.0, "9007199254740994"},
                      {1e21, "1e+21"},
                      {0.1, "0.1"},
                      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
                      {HUGE_VAL, "INF"},
                      {-HUGE_VAL, "-INF"}};
  for (const Row& row : rows) {
    std::string text = SOAPNumberText(row.value);
    EXPECT_EQ(text, row.text);
    auto back = SOAPParseNumber(text);
    ASSERT_TRUE(back) << text;
    EXPECT_TRUE(*back == row.value || (std::isnan(*back) && std::isnan(row.value))) << text;
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(SOAPValueKinds, NumberTextsReadAsTheirLeadingNumber) {
  struct Row {
    const char* text;
    double value;
  };
  const Row rows[] = {{"  42", 42},  {"+7", 7},   {"1.5e3", 1500}, {"12abc", 12},       {"abc", 0},
                      {"", 0},       {"-0.25", -0.25}, {"1e400", HUGE_VAL}, {"-1e400", -HUGE_VAL}, {"+-3", 0}};
  for (const Row& row : rows) {
    auto doc = apitest::parse(std::string("<n>") + row.text + "</n>");
    ASSERT_TRUE(doc);
    EXPECT_EQ(SOAPValue<double>::deserializeNode(xmlDocGetRootElement(doc.get())), row.value) << row.text;
  }
}

TEST(SOAPValueKinds, CheckedIntegerRefusesWhatAnIntCannotHold) {
  struct Row {
    std::optional<double> value;
    std::optional<int64_t> expected;
  };
  const Row rows[] = {{77.0, 77},
                      {-3.9, -3},
                      {std::nullopt, std::nullopt},
                      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
                      {HUGE_VAL, std::nullopt},
                      {2147483648.0, std::nullopt},
                      {-2147483648.0, -2147483648LL},
                      {1e300, std::nullopt}};
  for (const Row& row : rows) EXPECT_EQ(SOAPCheckedInteger(row.value, INT32_MIN, INT32_MAX), row.expected);
  EXPECT_EQ(SOAPCheckedInteger(9.3e18, INT64_MIN, INT64_MAX), std::nullopt);
}

TEST(SOAPValueKinds, BooleansDatesAndBytesRoundTrip) {
  auto doc = apitest::wrapperDoc();
  xmlNodePtr root = xmlDocGetRootElement(doc.get());
  xmlAddChild(root, SOAPValue<USBoolean>::xmlNodeForDoc(doc.get(), USBoolean(true), "b", ""));
  xmlAddChild(root, SOAPValue<SOAPDate>::xmlNodeForDoc(doc.get(), SOAPDate{1284451509}, "d", "Velkor.API"));
  xmlAddChild(root, SOAPValue<Bytes>::xmlNodeForDoc(doc.get(), Bytes{'a', 'b', 'c', 0, 255}, "x", "Velkor.API"));
  std::string text = apitest::dump(doc.get());
  EXPECT_NE(text.find("<b>true</b>"), std::string::npos) << text;
  EXPECT_NE(text.find("<Velkor.API:d>2010-09-14T08:05:09Z</Velkor.API:d>"), std::string::npos) << text;
  auto back = apitest::parse(text);
  ASSERT_TRUE(back);
  xmlNodePtr b = apitest::firstElement(xmlDocGetRootElement(back.get()));
  xmlNodePtr d = xmlNextElementSibling(b);
  xmlNodePtr x = xmlNextElementSibling(d);
  ASSERT_TRUE(SOAPValue<USBoolean>::deserializeNode(b));
  EXPECT_TRUE(SOAPValue<USBoolean>::deserializeNode(b)->boolValue());
  EXPECT_EQ(SOAPValue<SOAPDate>::deserializeNode(d), SOAPDate{1284451509});
  EXPECT_EQ(SOAPValue<Bytes>::deserializeNode(x), (Bytes{'a', 'b', 'c', 0, 255}));

  for (const char* t : {"false", "1", "TRUE", " true"}) {
    auto one = apitest::parse(std::string("<b>") + t + "</b>");
    auto v = SOAPValue<USBoolean>::deserializeNode(xmlDocGetRootElement(one.get()));
    if (std::string(t) == "false") {
      ASSERT_TRUE(v);
      EXPECT_FALSE(v->boolValue());
    } else {
      EXPECT_EQ(v, std::nullopt) << t;
    }
  }
}

}  // namespace
