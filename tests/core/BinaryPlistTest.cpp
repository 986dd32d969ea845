/*
 * Checks two pieces against the plist library. BinaryPlistWriter's output must parse back value
 * for value, widen its reference and offset fields as the object count grows, and store equal
 * scalars once. CheckBinaryPlist must sort raw bytes into fitting, too deep, too large or
 * malformed without parsing them. The rawplist helpers build files by hand, so that deep nesting,
 * cycles, shared references and broken tables can be made that the writer never produces. Whatever
 * CheckBinaryPlist passes is then parsed by the library to show it is readable.
 */
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <limits>
#include <string>
#include <vector>

#include "core/BinaryPlistShape.h"
#include "core/BinaryPlistWriter.h"
#include "core/ConfigArchive.h"
#include "core/RawPlist.h"

namespace {

// Owns the tree that plist_from_bin builds and frees it on scope exit; root stays null when the
// bytes do not parse, which the tests assert on. Copying is deleted so the tree is freed only
// once.
struct Parsed {
  plist_t root = nullptr;
  explicit Parsed(const std::string& bytes) { plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root); }
  ~Parsed() { plist_free(root); }
  Parsed(const Parsed&) = delete;
  Parsed& operator=(const Parsed&) = delete;
};

// Gives a marker text when the node holds no text, so a wrong node type shows as an unequal string
// instead of being read through a null pointer.
std::string textOf(plist_t node) {
  uint64_t length = 0;
  const char* p = plist_get_string_ptr(node, &length);
  return p ? std::string(p, length) : std::string("<not a text>");
}

// Reads the integer as unsigned and casts it back, so a negative value stored in 64 bits, such as
// -1 with all bits set, compares equal to what was written.
int64_t intOf(plist_t node) {
  uint64_t v = 0;
  plist_get_uint_val(node, &v);
  return static_cast<int64_t>(v);
}

// The library that reads config.dat reads back what the writer wrote, value for value.
TEST(BinaryPlistWriter, TheLibraryReadsBackEveryKindOfValue) {
  // Pairs of written and expected-read text: invalid UTF-8 must come back with replacement bytes
  // in place of each bad sequence, and an embedded NUL ends the text on reading.
  const struct {
    std::string in, out;
  } texts[] = {
      {"", ""},
      {"a", "a"},
      {"fifteen or more ASCII characters", "fifteen or more ASCII characters"},
      {"Кафе «Ёлка»", "Кафе «Ёлка»"},
      {"emoji \xF0\x9F\x98\x80 outside the basic plane", "emoji \xF0\x9F\x98\x80 outside the basic plane"},
      {std::string("nul\0inside", 10), "nul"},  // the library ends a text at NUL when it reads it
      {"\xFF\xFE bad", "\xEF\xBF\xBD\xEF\xBF\xBD bad"},                            // not UTF-8 at all
      {"\xE0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                    // overlong
      {"\xED\xA0\x80x", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx"},                  // a lone surrogate
      {"ends cut \xD0", "ends cut \xEF\xBF\xBD"},
  };
  // Values on each side of the 1, 2, 4 and 8 byte widths, plus negatives and both int64 extremes.
  const int64_t ints[] = {0,     1,          255,        256, 65535, 65536, 4294967295LL, 4294967296LL,
                          -1,    -65536,     std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()};
  // Compared exactly, including negative infinity, so the writer must keep every bit of the
  // double.
  const double reals[] = {0.0, -2.25, 1e300, 1234.5, -std::numeric_limits<double>::infinity()};
  const std::vector<uint8_t> bytes(20, 0xAB);

  BinaryPlistWriter w;
  std::vector<BinaryPlistWriter::Ref> items;
  for (const auto& t : texts) items.push_back(w.text(t.in));
  for (int64_t v : ints) items.push_back(w.integer(v));
  for (double v : reals) items.push_back(w.real(v));
  items.push_back(w.boolean(true));
  items.push_back(w.boolean(false));
  items.push_back(w.data(bytes.data(), bytes.size()));
  // A null pointer with length zero must still make a data object, read back with length 0.
  items.push_back(w.data(nullptr, 0));
  items.push_back(w.uid(0));
  items.push_back(w.uid(300));
  std::pair<BinaryPlistWriter::Ref, BinaryPlistWriter::Ref> entries[] = {{w.text("k1"), w.integer(5)},
                                                                          {w.text("k2"), w.array({})}};
  items.push_back(w.dict(entries));
  // All items go into one root array, so its order is the order in which they are read back below
  // through the running index i.
  Parsed p(w.finish(w.array(items)));
  ASSERT_NE(p.root, nullptr);
  ASSERT_EQ(plist_get_node_type(p.root), PLIST_ARRAY);
  ASSERT_EQ(plist_array_get_size(p.root), items.size());

  uint32_t i = 0;
  for (const auto& t : texts) {
    plist_t node = plist_array_get_item(p.root, i++);
    ASSERT_EQ(plist_get_node_type(node), PLIST_STRING);
    EXPECT_EQ(textOf(node), t.out) << t.in;
  }
  for (int64_t v : ints) EXPECT_EQ(intOf(plist_array_get_item(p.root, i++)), v);
  for (double v : reals) {
    double back = 0;
    plist_get_real_val(plist_array_get_item(p.root, i++), &back);
    EXPECT_EQ(back, v);
  }
  uint8_t b = 0;
  plist_get_bool_val(plist_array_get_item(p.root, i++), &b);
  EXPECT_EQ(b, 1);
  plist_get_bool_val(plist_array_get_item(p.root, i++), &b);
  EXPECT_EQ(b, 0);
  uint64_t n = 0;
  const char* d = plist_get_data_ptr(plist_array_get_item(p.root, i++), &n);
  ASSERT_EQ(n, bytes.size());
  EXPECT_EQ(std::vector<uint8_t>(d, d + n), bytes);
  plist_get_data_ptr(plist_array_get_item(p.root, i++), &n);
  EXPECT_EQ(n, 0u);
  for (uint64_t expected : {0u, 300u}) {
    plist_t node = plist_array_get_item(p.root, i++);
    ASSERT_EQ(plist_get_node_type(node), PLIST_UID);
    uint64_t uid = 99;
    plist_get_uid_val(node, &uid);
    EXPECT_EQ(uid, expected);
  }
  plist_t dict = plist_array_get_item(p.root, i++);
  ASSERT_EQ(plist_get_node_type(dict), PLIST_DICT);
  EXPECT_EQ(intOf(plist_dict_get_item(dict, "k1")), 5);
  EXPECT_EQ(plist_get_node_type(plist_dict_get_item(dict, "k2")), PLIST_ARRAY);
}

// Past 255 and 65 535 objects the references and offsets need wider fields.
TEST(BinaryPlistWriter, ManyObjectsWidenTheReferences) {
  BinaryPlistWriter w;
  std::vector<BinaryPlistWriter::Ref> items;
  // 70 000 objects pass both 255 and 65 535, so neither one-byte nor two-byte references and
  // offsets are enough.
  const int count = 70000;
  for (int i = 0; i < count; ++i) items.push_back(w.integer(1000000 + i));
  Parsed p(w.finish(w.array(items)));
  ASSERT_NE(p.root, nullptr);
  ASSERT_EQ(plist_array_get_size(p.root), static_cast<uint32_t>(count));
  // Indices on each side of both width boundaries, plus the first and last item.
  for (int i : {0, 255, 256, 65535, 65536, count - 1}) EXPECT_EQ(intOf(plist_array_get_item(p.root, i)), 1000000 + i);
}

TEST(BinaryPlistWriter, EqualScalarsAreWrittenOnce) {
  const std::string text(100, 'x');
  BinaryPlistWriter w;
  std::vector<BinaryPlistWriter::Ref> items;
  for (int i = 0; i < 1000; ++i) items.push_back(w.text(text));
  for (int i = 0; i < 1000; ++i) items.push_back(w.integer(-7));
  // Only two objects exist before the array is made, so the writer returned the same Ref for every
  // equal text and every equal integer.
  EXPECT_EQ(w.objectCount(), 2u);
  std::string bytes = w.finish(w.array(items));
  // 2 000 references and one copy of the text fit in under 2 500 bytes; 1 000 copies of the text
  // alone would take 100 000.
  EXPECT_LT(bytes.size(), 2500u) << "each copy would take 100 bytes";
  Parsed p(bytes);
  ASSERT_NE(p.root, nullptr);
  ASSERT_EQ(plist_array_get_size(p.root), 2000u);
  EXPECT_EQ(textOf(plist_array_get_item(p.root, 999)), text);
  EXPECT_EQ(intOf(plist_array_get_item(p.root, 1999)), -7);
}

// Arrays nested `depth` deep, the innermost empty.
std::string nested(int depth) {
  int w = rawplist::widthFor(static_cast<uint64_t>(depth));
  std::vector<std::string> objects;
  for (int i = 0; i < depth; ++i)
    objects.push_back(i + 1 < depth ? rawplist::array({static_cast<uint64_t>(i) + 1}, w) : rawplist::array({}, w));
  return rawplist::file(objects, 0, w);
}

TEST(BinaryPlistShape, DepthAndSizeAreFoundWithoutParsing) {
  const BinaryPlistLimits limits{.maxBytes = 1u << 20, .maxDepth = 32, .maxObjects = 100000};
  std::string written = EncodeConfig(ConfigData{});
  // A single array whose only reference is object 0, that is, itself.
  std::vector<std::string> cycle = {rawplist::array({0}, 1)};
  // 15 or more items: the count follows the marker.
  std::vector<std::string> wide = {rawplist::array(std::vector<uint64_t>(20, 1), 1), rawplist::uint8(3)};
  // An object marker claiming a count of 1 000 followed by only three bytes.
  std::string lying = rawplist::file({rawplist::marker(0xA0, 1000) + std::string(3, '\0')}, 0, 1);
  std::string deep = nested(100000);
  std::string badOffset = nested(3);
  badOffset[badOffset.size() - 33] = '\x7F';  // the last entry of the offset table, past the objects
  std::string outside = nested(3);
  outside[outside.size() - 1] = '\xF0';  // the offset table said to be elsewhere

  // 32 levels is the depth limit and 33 is one over. The oversize file is twice maxBytes of zeros
  // after the header, and its expected TooLarge rather than Malformed means the size limit wins.
  const struct {
    const char* name;
    std::string bytes;
    BinaryPlistShape expected;
  } cases[] = {
      {"a configuration as this system writes it", written, BinaryPlistShape::Fits},
      {"32 levels", nested(32), BinaryPlistShape::Fits},
      {"33 levels", nested(33), BinaryPlistShape::TooDeep},
      {"100 000 levels", deep, BinaryPlistShape::TooDeep},
      {"an array that holds itself", rawplist::file(cycle, 0, 1), BinaryPlistShape::TooDeep},
      {"references that multiply", rawplist::multiplyingConfig(25), BinaryPlistShape::TooLarge},
      {"more bytes than allowed", std::string("bplist00") + std::string(2u << 20, '\0'), BinaryPlistShape::TooLarge},
      {"a long array", rawplist::file(wide, 0, 1), BinaryPlistShape::Fits},
      {"a count beyond the bytes", lying, BinaryPlistShape::Malformed},
      {"a reference to no object", rawplist::file({rawplist::array({5}, 1)}, 0, 1), BinaryPlistShape::Malformed},
      {"an object offset past the objects", badOffset, BinaryPlistShape::Malformed},
      {"an offset table outside the file", outside, BinaryPlistShape::Malformed},
      {"cut short", written.substr(0, written.size() - 1), BinaryPlistShape::Malformed},
      {"not a property list", "plain text, long enough to have a trailer of 32 bytes and more", BinaryPlistShape::Malformed},
      {"empty", "", BinaryPlistShape::Malformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
    EXPECT_EQ(CheckBinaryPlist(data, c.bytes.size(), limits), c.expected) << DescribeBinaryPlistShape(c.expected);
    if (c.expected == BinaryPlistShape::Fits) {
      // What passes is something the library parses (with a shallow stack to spare).
      Parsed p(c.bytes);
      EXPECT_NE(p.root, nullptr);
    }
  }
}

// The multiplying file is small and shallow: only counting what references expand to catches it.
TEST(BinaryPlistShape, SharedReferencesCountEveryTimeTheyAreMet) {
  std::string bytes = rawplist::multiplyingConfig(10);  // 2^10 leaves
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  // Counting each visit: root, two keys and a number make 4, a full binary tree adds 1 023 arrays
  // and 1 024 leaves, 2 051 in all.
  const int64_t objects = 4 + (1 << 10) - 1 + (1 << 10);  // root, 2 keys, a number; 1023 arrays; 1024 leaves
  EXPECT_EQ(CheckBinaryPlist(data, bytes.size(), {.maxBytes = 4096, .maxDepth = 32, .maxObjects = objects}),
            BinaryPlistShape::Fits);
  // One below that count already makes the file too large, so the limit is exact and shared
  // references are counted on each visit.
  EXPECT_EQ(CheckBinaryPlist(data, bytes.size(), {.maxBytes = 4096, .maxDepth = 32, .maxObjects = objects - 1}),
            BinaryPlistShape::TooLarge);
}

}  // namespace
