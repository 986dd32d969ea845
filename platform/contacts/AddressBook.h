#pragma once
// The user's address book: one vCard 4.0 file (RFC 6350) per person in a contacts folder. A person
// is found by formatted name or organization; a phone is added with the main label. A changed file
// keeps every other property and is written through a temporary file; a file that does not read as
// one vCard is left alone.

#include <optional>
#include <string>
#include <vector>

namespace platform {

class AddressBook {
 public:
  explicit AddressBook(std::string folder);

  // The folder the application keeps contacts in: set by the host; by default "Contacts" beside the
  // Documents folder.
  static void setDefaultFolder(const std::string& folder);
  static std::string defaultFolder();

  struct Person {
    std::string file;  // its path
    std::string formattedName;
    std::string organization;
    std::vector<std::string> phones;
  };
  // The first person (by file name) whose formatted name or organization is `name`, ignoring case.
  std::optional<Person> findByName(const std::string& name) const;

  enum class Result { Added, AlreadyThere, Failed };
  // Adds `phone` with the main label to the person called `name`, making one with that formatted
  // name and organization when there is none. AlreadyThere writes nothing.
  Result addPhone(const std::string& name, const std::string& phone);

  // The text of a new person's file (for tests of the escaping).
  static std::string newCard(const std::string& name, const std::string& phone);

  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

}  // namespace platform
