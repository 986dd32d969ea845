#pragma once
// Files: the Documents folder (a host setting) and writes that never leave a half-written file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The Documents folder. The host sets it at start; tests point it at a temporary folder.
const std::string& documentsPath();
void setDocumentsPath(std::string path);

bool fileExists(const std::string& path);
bool isDirectory(const std::string& path);
int64_t fileSize(const std::string& path);  // -1 when missing
bool removeFile(const std::string& path);  // true when the file is gone afterwards
bool removeTree(const std::string& path);
bool makeDirectories(const std::string& path);
// None when the file cannot be opened or read; `error` then gets the reason (an errno value; EISDIR
// for a folder or anything else that is not a regular file).
std::optional<std::string> readFile(const std::string& path, int* error = nullptr);

// Writes through a temporary file in the same folder, flushed to disk, then renamed over the target.
bool writeFileAtomic(const std::string& path, std::string_view data, unsigned mode = 0644);

std::string joinPath(std::string_view a, std::string_view b);

// A temporary folder removed with everything in it when the object goes (tests, tools).
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return joinPath(path_, name); }

 private:
  std::string path_;
};

}  // namespace platform
