/*
 * Thin wrappers over POSIX and std::filesystem that report failure through return values rather
 * than exceptions. They cover existence and size checks, removal, folder creation, whole-file
 * reads, atomic writes and a temporary folder that deletes itself. The Documents path is one
 * process-wide string that stays empty until set.
 */
#include "platform/base/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/base/Log.h"

namespace fs = std::filesystem;

namespace platform {

namespace {
std::string& docsPath() {
  static std::string path;
  return path;
}
}  // namespace

const std::string& documentsPath() { return docsPath(); }
void setDocumentsPath(std::string path) { docsPath() = std::move(path); }

bool fileExists(const std::string& path) {
  std::error_code ec;
  // The error_code overload makes a permission error return false instead of throwing.
  return fs::exists(path, ec);
}

bool isDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

int64_t fileSize(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool removeFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return true;
  // A file that was already missing counts as removed.
  return errno == ENOENT;
}

bool removeTree(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  return !ec;
}

bool makeDirectories(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // Success is judged by whether the folder exists afterwards, so a folder that already existed
  // also gives true.
  return isDirectory(path);
}

std::optional<std::string> readFile(const std::string& path, int* error) {
  auto fail = [&](int code) -> std::optional<std::string> {
    if (error) *error = code;
    return std::nullopt;
  };
  // A folder opens fine as a stream and reads as empty; only regular files have contents.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  struct stat st {};
  // A failed fstat reports its own errno; anything that is not a regular file reports EISDIR.
  int code = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EISDIR;
  if (code != 0) {
    ::close(fd);
    return fail(code);
  }
  std::string out;
  // The stat size is only a reservation hint: reading continues to end of file, so a file whose
  // reported size is 0 is still read whole.
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int code = errno;
      ::close(fd);
      return fail(code);
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

bool writeFileAtomic(const std::string& path, std::string_view data, unsigned mode) {
  // The temporary file sits beside the target so that the rename stays on one file system and
  // replaces the target in one step.
  std::string tmp = path + ".tmp-XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) {
    Log("cannot create a temporary file for %s: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  // mkstemp creates the file as 0600, so the requested mode is applied explicitly.
  bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
  size_t off = 0;
  while (ok && off < data.size()) {
    ssize_t n = ::write(fd, data.data() + off, data.size() - off);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 is treated as failure so that the loop cannot spin forever.
    if (n <= 0) ok = false;
    else off += static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  // The descriptor is closed even after an earlier failure, and a failing close also fails the
  // write.
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
  // On any failure the temporary file is removed; the target changes only if the rename succeeded.
  if (!ok) {
    Log("cannot write %s: %s", path.c_str(), std::strerror(errno));
    ::unlink(tmp.c_str());
  }
  return ok;
}

std::string joinPath(std::string_view a, std::string_view b) {
  // With an empty first part the second is returned as is. Otherwise exactly one slash is ensured,
  // so both ("a", "b") and ("a/", "b") give "a/b".
  if (a.empty()) return std::string(b);
  std::string out(a);
  if (out.back() != '/') out += '/';
  out += b;
  return out;
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // TMPDIR is used only when it is set and non-empty.
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/velkor-XXXXXX";
  if (::mkdtemp(tmpl.data()) == nullptr) {
    Log("cannot create a temporary folder: %s", std::strerror(errno));
    // On failure the path stays empty, so file() returns bare names and the destructor removes
    // nothing.
    tmpl.clear();
  }
  path_ = tmpl;
}

TempDir::~TempDir() {
  if (!path_.empty()) removeTree(path_);
}

}  // namespace platform
