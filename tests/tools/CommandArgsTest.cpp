// The usage-line grammar the tools' arguments are read by, on the cases the tools' own end-to-end
// table does not reach.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "citykit/CommandArgs.h"

namespace {

using citykit::CommandArgs;

// One table row: a usage line, the arguments, and the expected results. Both sides are sorted
// before comparing.
struct Case {
  const char* synopsis;
  std::vector<std::string> args;
  // "name=value" for each argument read, in any order the checks list them; or "error: ..." for the
  // message; or "help".
  std::vector<std::string> expected;
};

// Every name that readBack probes. A name missing here is never read back, so a case expecting it
// would fail.
const char* const kNames[] = {"FILE", "A", "B", "WHERE", "PAGE", "--out", "--x", "--y", "--flag", "--city",
                              "--update", "full", "update", "OLD", "NEW", "OUT", "TEXT"};

// Reports each name that was given as "name=value"; a flag option has empty text, so it reads
// "--flag=".
std::vector<std::string> readBack(const CommandArgs& a) {
  std::vector<std::string> got;
  for (const char* n : kNames)
    if (a.has(n)) got.push_back(std::string(n) + "=" + a.text(n));
  return got;
}

TEST(CommandArgs, ReadsTheArgumentsTheUsageLineDescribes) {
  const Case cases[] = {
      // Optional positionals fill from the left; options go anywhere, also as --name=value.
      {"FILE [WHERE] [PAGE]", {"c.db3"}, {"FILE=c.db3"}},
      {"FILE [WHERE] [PAGE]", {"c.db3", "x", "2"}, {"FILE=c.db3", "WHERE=x", "PAGE=2"}},
      {"FILE [WHERE] [PAGE]", {"c.db3", "x", "2", "3"}, {"error: 3: unexpected argument"}},
      {"FILE --out OUT [--flag]", {"--out=o.png", "c.db3", "--flag"}, {"FILE=c.db3", "--out=o.png", "--flag="}},
      {"FILE --out OUT", {"c.db3", "--out="}, {"FILE=c.db3", "--out="}},
      {"FILE [--flag]", {"c.db3", "--flag=1"}, {"error: --flag: takes no value"}},
      {"FILE --out OUT", {"c.db3", "--out", "a", "--out", "b"}, {"error: --out: given twice"}},
      {"FILE --out OUT", {"c.db3", "--out", "--flag"}, {"error: --out: needs a value (OUT)"}},
      // A negative number is a value, "--" ends the options, and help wins wherever it stands.
      {"A B", {"-5", "-0.5"}, {"A=-5", "B=-0.5"}},
      {"A B", {"-x", "1"}, {"error: -x: unknown option (tool --help lists them)"}},
      {"TEXT [--flag]", {"--", "--flag"}, {"TEXT=--flag"}},
      {"TEXT", {"--", "-h"}, {"TEXT=-h"}},
      {"FILE --out OUT", {"--out", "-h"}, {"help"}},
      {"FILE", {"nonsense", "more", "--help"}, {"help"}},
      // Brackets hold what goes together, and what is inside needs what is around.
      {"[--x A --y B]", {"--y", "1"}, {"error: --x: needed with --y"}},
      {"[--x A --y B]", {"--x", "1", "--y", "2"}, {"--x=1", "--y=2"}},
      {"[--city A [--update]]", {"--update"}, {"error: --city: needed with --update"}},
      {"[--city A [--update]]", {"--city", "3"}, {"--city=3"}},
      // Alternatives are picked by their first word.
      {"full FILE OUT | update OLD NEW OUT", {"update", "o", "n", "z"}, {"update=update", "OLD=o", "NEW=n", "OUT=z"}},
      {"full FILE OUT | update OLD NEW OUT", {"full", "o", "n", "z"}, {"error: z: unexpected argument"}},
      {"full FILE OUT | update OLD NEW OUT", {}, {"error: missing full or update"}},
  };
  for (const Case& c : cases) {
    std::string line;
    // Each argument is wrapped in brackets in the trace, so empty or blank arguments stay visible.
    for (const auto& a : c.args) line += " [" + a + "]";
    SCOPED_TRACE(std::string(c.synopsis) + " <-" + line);
    // A fresh parser for each case, built from that case's usage line.
    CommandArgs a("tool", c.synopsis);
    std::vector<std::string> got;
    try {
      // A false return from parse means help was asked for. Malformed input throws
      // CommandArgs::Error, whose text becomes the "error: ..." entry.
      if (!a.parse(c.args)) got = {"help"};
      else got = readBack(a);
    } catch (const CommandArgs::Error& e) {
      got = {std::string("error: ") + e.what()};
    }
    std::sort(got.begin(), got.end());
    std::vector<std::string> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
  }
}

TEST(CommandArgs, UsageLinesShowEachAlternativeAfterTheProgram) {
  CommandArgs a("citygen archive", "full CITY.db3 OUT.zip | update OLD.db3 NEW.db3 OUT.zip", "Makes archives.");
  // Each alternative separated by "|" gets its own line. Later lines are indented by seven spaces,
  // the length of "usage: ", so the program names line up.
  EXPECT_EQ(a.helpText(),
            "usage: citygen archive full CITY.db3 OUT.zip\n"
            "       citygen archive update OLD.db3 NEW.db3 OUT.zip\n"
            "\n"
            "Makes archives.\n");
}

TEST(CommandArgs, AnOptionWithSeveralPlaceholdersTakesThatManyValues) {
  CommandArgs a("cityctl mapshot", "FILE.db3 [--path X1 Y1 X2 Y2] [--tap X Y] [--zoom Z]");
  // A bracketed option with four placeholders takes the next four words as values, including
  // negative ones such as -2.5.
  ASSERT_TRUE(a.parse({"city.db3", "--path", "1", "-2.5", "3", "4", "--zoom", "5"}));
  EXPECT_EQ(a.numbers("--path", -10, 10), (std::vector<double>{1, -2.5, 3, 4}));
  EXPECT_EQ(a.numbers("--zoom", 0, 9), (std::vector<double>{5}));
  EXPECT_FALSE(a.has("--tap"));
  EXPECT_EQ(a.text("FILE.db3"), "city.db3");
  EXPECT_NE(a.helpText().find("[--path X1 Y1 X2 Y2]"), std::string::npos);

  // Every row must throw. If parse returns instead, the row is recorded as a failure. An option
  // word such as --zoom, or the "=" form, stops --tap at one value.
  struct Row {
    std::vector<std::string> args;
    std::string error;
  } rows[] = {
      {{"city.db3", "--tap", "1"}, "--tap: needs 2 values (X Y)"},
      {{"city.db3", "--tap", "1", "--zoom", "2"}, "--tap: needs 2 values (X Y)"},
      {{"city.db3", "--tap=1"}, "--tap: needs 2 values (X Y)"},
      {{"city.db3", "--tap", "1", "2", "3"}, "3: unexpected argument"},
  };
  for (const Row& r : rows) {
    try {
      a.parse(r.args);
      ADD_FAILURE() << r.error;
    } catch (const CommandArgs::Error& e) {
      EXPECT_EQ(std::string(e.what()), r.error);
    }
  }
  // Outside brackets the placeholders after an option's first are positional, as before.
  CommandArgs b("cityctl bookmarks", "favorite --documents DIR KIND ID");
  // Outside brackets, only DIR belongs to --documents; KIND and ID are still filled by position.
  ASSERT_TRUE(b.parse({"favorite", "--documents", "d", "3", "7"}));
  EXPECT_EQ(b.text("--documents"), "d");
  EXPECT_EQ(b.text("KIND"), "3");
  EXPECT_EQ(b.text("ID"), "7");

  ASSERT_TRUE(a.parse({"city.db3", "--tap", "3", "-4"}));
  // The integers check rejects -4 when the lower bound is 0, and rejects a fractional 1.5 even
  // when it is in range.
  EXPECT_EQ(a.integers("--tap", -10, 10), (std::vector<long long>{3, -4}));
  EXPECT_THROW(a.integers("--tap", 0, 10), CommandArgs::Error);
  ASSERT_TRUE(a.parse({"city.db3", "--tap", "1.5", "2"}));
  EXPECT_THROW(a.integers("--tap", 0, 10), CommandArgs::Error);

  ASSERT_TRUE(a.parse({"city.db3", "--tap", "1", "x"}));
  // The numbers check rejects a word that is not a number, such as x, and a value of 11, which is
  // above the bound of 10.
  EXPECT_THROW(a.numbers("--tap", 0, 10), CommandArgs::Error);
  ASSERT_TRUE(a.parse({"city.db3", "--tap", "1", "11"}));
  EXPECT_THROW(a.numbers("--tap", 0, 10), CommandArgs::Error);
}

}  // namespace
