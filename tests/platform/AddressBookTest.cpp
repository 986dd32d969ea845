// The address book as vCard files: a new person, the same number again, a person's other
// properties, names that need escaping, files that do not read, a folder that cannot be written.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/Files.h"
#include "platform/contacts/AddressBook.h"

using platform::AddressBook;

namespace {

// Lists every entry of the folder, sorted because directory_iterator gives no fixed order.
std::vector<std::string> vcfFiles(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(AddressBook, ANewPersonThenTheSameNumberAgain) {
  platform::TempDir dir;
  const std::string folder = dir.file("Contacts");
  AddressBook book(folder);
  EXPECT_EQ(book.addPhone("Аптека Здоровье", "+73452123456"), AddressBook::Result::Added);
  auto files = vcfFiles(folder);
  ASSERT_EQ(files.size(), 1u);
  // The new card has CRLF line ends, the name as both FN and ORG, and the number as a main TEL.
  const std::string before = *platform::readFile(files[0]);
  EXPECT_EQ(before,
            "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Аптека Здоровье\r\nORG:Аптека Здоровье\r\nTEL;TYPE=main:+73452123456\r\n"
            "END:VCARD\r\n");
  // The name match ignores case, also for Cyrillic, and a number already there rewrites nothing.
  EXPECT_EQ(book.addPhone("аптека здоровье", "+73452123456"), AddressBook::Result::AlreadyThere);
  EXPECT_EQ(*platform::readFile(files[0]), before) << "unchanged byte for byte";
  // A new number for the same person goes into the existing file, not a second one.
  EXPECT_EQ(book.addPhone("Аптека Здоровье", "+78005553535"), AddressBook::Result::Added);
  EXPECT_EQ(vcfFiles(folder).size(), 1u);
  EXPECT_EQ(book.findByName("Аптека Здоровье")->phones, (std::vector<std::string>{"+73452123456", "+78005553535"}));
}

TEST(AddressBook, APersonKeepsItsOtherProperties) {
  platform::TempDir dir;
  // A card made elsewhere, with an ORG of two components, a NOTE folded onto a line that starts
  // with a space, and a grouped TEL written as a tel: URI.
  const std::string person =
      "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Иван Петров\r\nORG:Аптека;Отдел продаж\r\nEMAIL:ivan@apteka.ru\r\n"
      "NOTE:длинная заметка, которая не помещается в одну строку файла и потому перенесена на следу\r\n ющую\r\n"
      "item1.TEL;VALUE=uri;TYPE=\"voice,cell\":tel:+79991234567\r\nEND:VCARD\r\n";
  ASSERT_TRUE(platform::writeFileAtomic(dir.file("ivan.vcf"), person));
  AddressBook book(dir.path());
  // The card is found through its first ORG component, and the number comes back without the tel:
  // prefix.
  auto found = book.findByName("Аптека");
  ASSERT_TRUE(found) << "found by organization";
  EXPECT_EQ(found->phones, std::vector<std::string>{"+79991234567"});
  EXPECT_EQ(book.addPhone("Иван Петров", "+79991234567"), AddressBook::Result::AlreadyThere);
  EXPECT_EQ(book.addPhone("Иван Петров", "+73452123456"), AddressBook::Result::Added);
  const std::string after = *platform::readFile(dir.file("ivan.vcf"));
  for (const char* kept : {"EMAIL:ivan@apteka.ru", "ORG:Аптека;Отдел продаж", "item1.TEL;VALUE=uri", "NOTE:длинная"})
    EXPECT_NE(after.find(kept), std::string::npos) << kept;
  EXPECT_NE(after.find("TEL;TYPE=main:+73452123456\r\nEND:VCARD\r\n"), std::string::npos);
  // Walks each CRLF-terminated line; end - start counts bytes, so each Cyrillic letter counts as
  // two.
  for (size_t start = 0, end; (end = after.find("\r\n", start)) != std::string::npos; start = end + 2)
    EXPECT_LE(end - start, 75u) << "lines are folded";
  EXPECT_EQ(book.findByName("Иван Петров")->phones, (std::vector<std::string>{"+79991234567", "+73452123456"}));
}

TEST(AddressBook, NamesAreEscapedAndFoundAgain) {
  platform::TempDir dir;
  AddressBook book(dir.path());
  // The name holds a quote, a semicolon, a comma, a newline and a backslash.
  const std::string name = "ООО \"Рога; и, копыта\"\nфилиал\\2";
  EXPECT_EQ(book.addPhone(name, "+7"), AddressBook::Result::Added);
  const std::string text = *platform::readFile(vcfFiles(dir.path())[0]);
  // Semicolon, comma, newline and backslash are escaped, while the double quotes are written as
  // they are.
  EXPECT_NE(text.find("FN:ООО \"Рога\\; и\\, копыта\"\\nфилиал\\\\2\r\n"), std::string::npos) << text;
  auto found = book.findByName(name);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->formattedName, name);
  EXPECT_EQ(found->organization, name);
  EXPECT_EQ(book.addPhone(name, "+7"), AddressBook::Result::AlreadyThere);
}

TEST(AddressBook, AFileThatDoesNotReadIsLeftAlone) {
  platform::TempDir dir;
  // The first file has a line without a colon and the second holds two cards. Neither is read, so
  // the search finds nothing and adding writes a third file, leaving both byte for byte as they
  // were.
  const std::string broken = "BEGIN:VCARD\r\nFN:Аптека\r\nэто не свойство\r\nEND:VCARD\r\n";
  const std::string two = "BEGIN:VCARD\r\nFN:Аптека\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Аптека\r\nEND:VCARD\r\n";
  ASSERT_TRUE(platform::writeFileAtomic(dir.file("a.vcf"), broken));
  ASSERT_TRUE(platform::writeFileAtomic(dir.file("b.vcf"), two));
  AddressBook book(dir.path());
  EXPECT_FALSE(book.findByName("Аптека"));
  EXPECT_EQ(book.addPhone("Аптека", "+7"), AddressBook::Result::Added);
  EXPECT_EQ(*platform::readFile(dir.file("a.vcf")), broken);
  EXPECT_EQ(*platform::readFile(dir.file("b.vcf")), two);
  EXPECT_EQ(vcfFiles(dir.path()).size(), 3u);
}

TEST(AddressBook, AFolderThatCannotBeWritten) {
  platform::TempDir dir;
  ASSERT_TRUE(platform::writeFileAtomic(dir.file("file"), "x"));
  // The folder would sit under a regular file, so it cannot be created.
  AddressBook book(dir.file("file/Contacts"));
  EXPECT_EQ(book.addPhone("Аптека", "+7"), AddressBook::Result::Failed);
  // An empty folder path fails as well.
  AddressBook none("");
  EXPECT_EQ(none.addPhone("Аптека", "+7"), AddressBook::Result::Failed);
}
