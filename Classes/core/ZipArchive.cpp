/*
 * Writes and reads zip archives through minizip. One archive can be open for writing (_zipFile)
 * and one for reading (_unzFile), and they share the optional _password, which each open sets
 * after its own close and each close clears. Writing goes CreateZipFile2, then addFileToZip or
 * addDataToZip (both through writeEntry), then CloseZipFile2. Reading goes UnzipOpenFile, then
 * UnzipFileTo: it sums the sizes of the entries it would write, checks the free space, and then
 * walks the entries. Unsafe names and links are refused, entries acceptEntry rejects are skipped,
 * and extractCurrent writes each of the rest to a temporary file and renames it into place.
 * extracted_ lists the paths written, and noSpace_ records a failure caused by full storage.
 */
#include "core/ZipArchive.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/base/Files.h"
#include "platform/base/Log.h"

namespace fs = std::filesystem;

namespace {

// The chunk size extractCurrent asks unzReadCurrentFile for, so a single read returns at most this
// many bytes.
constexpr size_t kBufferSize = 4096;

// The entry name made safe to join to the folder, or nothing when it must be refused.
std::optional<std::string> safeEntryName(std::string name) {
  // Backslashes become slashes first, so Windows separators are checked like the others. Names
  // that are empty, absolute, hold control characters, start with a drive letter such as "C:x" or
  // have any ".." segment are refused; "a/../b" is refused, while "a/..b" is kept.
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.empty() || name[0] == '/') return std::nullopt;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return std::nullopt;
  if (name.size() >= 2 && name[1] == ':') return std::nullopt;  // a drive letter
  size_t pos = 0;
  // pos runs up to size inclusive, so the last segment is also examined; "x/.." splits into "x"
  // and "..".
  while (pos <= name.size()) {
    size_t end = name.find('/', pos);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(pos, end - pos);
    if (part == "..") return std::nullopt;
    pos = end + 1;
  }
  return name;
}

// True when `path` (existing) lies in `root` (existing), links resolved.
bool inside(const std::string& root, const std::string& path) {
  // canonical resolves links and fails on paths that do not exist, which count as outside. A '/'
  // must follow the root prefix, so "/d/city2" is not inside "/d/city".
  std::error_code ec1, ec2;
  fs::path r = fs::canonical(root, ec1), p = fs::canonical(path, ec2);
  if (ec1 || ec2) return false;
  auto rs = r.string(), ps = p.string();
  return ps == rs || (ps.size() > rs.size() && ps.compare(0, rs.size(), rs) == 0 && ps[rs.size()] == '/');
}

}  // namespace

// Closing both sides also clears the password.
ZipArchive::~ZipArchive() {
  CloseZipFile2();
  UnzipCloseFile();
}

// Local midnight on 1 January 1980, the earliest date the zip format's DOS date fields hold;
// tm_isdst -1 lets mktime decide daylight saving.
std::time_t ZipArchive::Date1980() {
  std::tm t{};
  t.tm_year = 80;
  t.tm_mon = 0;
  t.tm_mday = 1;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// ---- writing ----

bool ZipArchive::CreateZipFile2(const std::string& zipFile) {
  // Closing first finishes any earlier archive and clears its password.
  CloseZipFile2();
  _zipFile = zipOpen64(zipFile.c_str(), APPEND_STATUS_CREATE);
  return _zipFile != nullptr;
}

namespace {
// Some builds of minizip leave encryption out on one side (Debian's cannot read encrypted entries):
// find out once by writing a small encrypted entry and reading it back.
bool encryptionAvailable() {
  // -1 means not yet probed, 0 unavailable, 1 available. It is set to 0 before probing, so any
  // failed step counts as unavailable, and the answer is kept for the process.
  static int known = -1;
  if (known >= 0) return known == 1;
  platform::TempDir tmp;
  std::string path = tmp.file("probe.zip");
  known = 0;
  if (zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE)) {
    zip_fileinfo info{};
    const char data[] = "probe";
    // The CRC of the five bytes is given up front because an encrypted entry needs it before its
    // data.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(data), 5);
    if (zipOpenNewFileInZip3(zf, "p", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0,
                             -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, "pw", crc) == ZIP_OK) {
      zipWriteInFileInZip(zf, data, 5);
      zipCloseFileInZip(zf);
    }
    zipClose(zf, nullptr);
    if (unzFile uf = unzOpen64(path.c_str())) {
      unz_file_info64 fi;
      // The write side counts only when the entry carries the encryption flag (bit 0), and the
      // read side only when it accepts the password, so both sides are tested.
      if (unzGoToFirstFile(uf) == UNZ_OK && unzGetCurrentFileInfo64(uf, &fi, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK)
        known = (fi.flag & 1) && unzOpenCurrentFilePassword(uf, "pw") == UNZ_OK ? 1 : 0;
      unzClose(uf);
    }
  }
  return known == 1;
}
}  // namespace

// Checked before opening, so no file is created when passwords cannot be used; the password is set
// after the open, which clears it.
bool ZipArchive::CreateZipFile2(const std::string& zipFile, const std::string& password) {
  if (!encryptionAvailable()) {
    // Better no archive than one that claims a password and holds plain text.
    OutputErrorMessage("this zip library cannot use passwords; no archive written");
    return false;
  }
  bool ok = CreateZipFile2(zipFile);  // forgets any earlier password
  _password = password;
  return ok;
}

bool ZipArchive::EncryptionAvailable() { return encryptionAvailable(); }

namespace {
// Copies the date into the entry (the month stays 0-based, the year becomes the full year) and
// puts the Unix mode in the upper 16 bits of the external attributes. Zip64 is turned on for sizes
// of 0xffffffff and up. feed pushes the data through put, and the entry succeeds only when both
// the feeding and the closing do.
bool writeEntry(void* zf, const std::string& name, const std::optional<std::string>& password, const std::tm& when,
                unsigned unixMode, const std::function<bool(const std::function<bool(const void*, size_t)>&)>& feed,
                uLong crc, uint64_t size) {
  zip_fileinfo info{};
  info.tmz_date.tm_sec = static_cast<uInt>(when.tm_sec);
  info.tmz_date.tm_min = static_cast<uInt>(when.tm_min);
  info.tmz_date.tm_hour = static_cast<uInt>(when.tm_hour);
  info.tmz_date.tm_mday = static_cast<uInt>(when.tm_mday);
  info.tmz_date.tm_mon = static_cast<uInt>(when.tm_mon);
  info.tmz_date.tm_year = static_cast<uInt>(when.tm_year + 1900);
  info.external_fa = static_cast<uLong>(unixMode) << 16;
  // High byte 3 marks Unix, which UnzipFileTo reads back to tell links apart; 20 is format version
  // 2.0.
  const uLong madeByUnix = (3u << 8) | 20u;
  int rc = zipOpenNewFileInZip4_64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                   password ? password->c_str() : nullptr, crc, madeByUnix, 0,
                                   size >= 0xffffffffull ? 1 : 0);
  if (rc != ZIP_OK) return false;
  // The entry is closed even when feeding fails, so the archive can still take further entries.
  bool ok = feed([zf](const void* p, size_t n) {
    return zipWriteInFileInZip(zf, p, static_cast<unsigned>(n)) == ZIP_OK;
  });
  return zipCloseFileInZip(zf) == ZIP_OK && ok;
}
}  // namespace

// Uses the file's modification time in local time and mode 0100644, a regular file with rw-r--r--.
bool ZipArchive::addFileToZip(const std::string& file, const std::string& newname) {
  if (!_zipFile) return false;
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) return false;
  std::tm when{};
  localtime_r(&st.st_mtime, &when);
  // Encryption needs the CRC before the data: read the file once for it.
  uLong crc = crc32(0, nullptr, 0);
  // Without a password this pass is skipped and the empty-data CRC goes to writeEntry, so the file
  // is read once.
  if (_password) {
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    std::vector<unsigned char> buf(1 << 16);
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) crc = crc32(crc, buf.data(), static_cast<uInt>(n));
    std::fclose(f);
  }
  return writeEntry(
      _zipFile, newname, _password, when, 0100644,
      [&](const std::function<bool(const void*, size_t)>& put) {
        FILE* f = std::fopen(file.c_str(), "rb");
        if (!f) return false;
        std::vector<unsigned char> buf(1 << 16);
        size_t n;
        bool ok = true;
        while (ok && (n = std::fread(buf.data(), 1, buf.size(), f)) > 0) ok = put(buf.data(), n);
        // A read error ends the loop just as the end of the file does; ferror tells the two apart
        // and fails the entry.
        ok = ok && !std::ferror(f);
        std::fclose(f);
        return ok;
      },
      crc, static_cast<uint64_t>(st.st_size));
}

// Stamps the current local time. Empty data still makes an entry, just without any write call.
bool ZipArchive::addDataToZip(const std::string& data, const std::string& newname, unsigned unixMode) {
  if (!_zipFile) return false;
  std::time_t now = std::time(nullptr);
  std::tm when{};
  localtime_r(&now, &when);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  return writeEntry(
      _zipFile, newname, _password, when, unixMode,
      [&](const std::function<bool(const void*, size_t)>& put) { return data.empty() || put(data.data(), data.size()); },
      crc, data.size());
}

bool ZipArchive::CloseZipFile2() {
  // The password is cleared even when nothing is open.
  _password.reset();
  if (!_zipFile) return true;
  int rc = zipClose(_zipFile, nullptr);
  // The handle is cleared even when zipClose fails, so it is never closed twice.
  _zipFile = nullptr;
  return rc == ZIP_OK;
}

// ---- reading ----

bool ZipArchive::UnzipOpenFile(const std::string& zipFile) {
  // Closing the earlier archive also clears the password, which is why the password overload sets
  // it only after this call.
  UnzipCloseFile();
  _unzFile = unzOpen64(zipFile.c_str());
  if (!_unzFile) return false;
  return true;
}

bool ZipArchive::UnzipOpenFile(const std::string& zipFile, const std::string& password) {
  bool ok = UnzipOpenFile(zipFile);
  _password = password;
  return ok;
}

bool ZipArchive::UnzipCloseFile() {
  _password.reset();
  if (!_unzFile) return true;
  int rc = unzClose(_unzFile);
  _unzFile = nullptr;
  return rc == UNZ_OK;
}

bool ZipArchive::OverWrite(const std::string& path) {
  // With no delegate an existing file is replaced; otherwise the delegate decides.
  if (delegate) return delegate->OverWriteOperation(path);
  return true;
}

void ZipArchive::OutputErrorMessage(const std::string& message) {
  platform::Log("zip: %s", message.c_str());
  if (delegate) delegate->ErrorMessage(message);
}

// Sums the uncompressed sizes of the entries UnzipFileTo would write: no folders, no names with a
// NUL, only names safeEntryName keeps and acceptEntry allows. It leaves the cursor at the end, and
// UnzipFileTo moves it back to the first entry.
uint64_t ZipArchive::declaredSize() {
  uint64_t total = 0;
  for (int rc = unzGoToFirstFile(_unzFile); rc == UNZ_OK; rc = unzGoToNextFile(_unzFile)) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(_unzFile, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    // The buffer is one byte longer than the name so minizip can end it with a NUL, which resize
    // then drops.
    std::string raw(info.size_filename + 1, '\0');
    unzGetCurrentFileInfo64(_unzFile, &info, raw.data(), static_cast<uLong>(raw.size()), nullptr, 0, nullptr, 0);
    raw.resize(info.size_filename);
    bool isFolder = !raw.empty() && (raw.back() == '/' || raw.back() == '\\');
    // An embedded NUL makes strlen shorter than the declared length, and such a name is refused.
    auto name = std::strlen(raw.c_str()) != raw.size() ? std::nullopt : safeEntryName(raw);
    // Only what would be written counts; the others are refused or skipped below as they come.
    if (isFolder || !name || (acceptEntry && !acceptEntry(*name))) continue;
    // The sum stops at UINT64_MAX instead of wrapping, so the space check still fails.
    total = info.uncompressed_size > UINT64_MAX - total ? UINT64_MAX : total + info.uncompressed_size;
  }
  return total;
}

bool ZipArchive::UnzipFileTo(const std::string& folder, bool overWrite) {
  // Both are reset on each call, so they describe this extraction only.
  extracted_.clear();
  noSpace_ = false;
  if (!_unzFile) return false;
  // An archive may expand to far more than it takes to download. Each entry is read no further
  // than the size it declares, and all of them together must fit the room there is before any is
  // written: a full storage would fail the writes of everything else meanwhile.
  const uint64_t needed = declaredSize();
  struct statvfs fs;
  // The check is skipped when nothing would be written or statvfs fails. Free bytes are the blocks
  // open to unprivileged use times the fragment size: 1000 blocks of 4096 give 4096000.
  if (needed > 0 && ::statvfs(folder.c_str(), &fs) == 0) {
    const uint64_t available = static_cast<uint64_t>(fs.f_bavail) * static_cast<uint64_t>(fs.f_frsize);
    if (needed > available) {
      noSpace_ = true;
      OutputErrorMessage("the archive unpacks to " + std::to_string(needed) + " bytes, more than the " +
                         std::to_string(available) + " bytes free in " + folder);
      return false;
    }
  }
  bool allGood = true;
  if (unzGoToFirstFile(_unzFile) != UNZ_OK) OutputErrorMessage("Failed");
  for (;;) {
    // The password only applies to encrypted entries.
    unz_file_info64 peek{};
    // The encryption flag is read before opening, so unencrypted entries in a password archive
    // open without the password.
    bool encrypted = unzGetCurrentFileInfo64(_unzFile, &peek, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK && (peek.flag & 1);
    int rc = _password && encrypted ? unzOpenCurrentFilePassword(_unzFile, _password->c_str()) : unzOpenCurrentFile(_unzFile);
    // An entry that cannot be opened, such as one with a wrong password, ends the whole
    // extraction; the entries already written stay.
    if (rc != UNZ_OK) {
      OutputErrorMessage("Error occurs");
      return false;
    }
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(_unzFile, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
      OutputErrorMessage("Error occurs while getting file info");
      unzCloseCurrentFile(_unzFile);
      return false;
    }
    std::string raw(info.size_filename + 1, '\0');
    unzGetCurrentFileInfo64(_unzFile, &info, raw.data(), static_cast<uLong>(raw.size()), nullptr, 0, nullptr, 0);
    raw.resize(info.size_filename);
    bool hasNul = std::strlen(raw.c_str()) != raw.size();
    bool isFolder = !raw.empty() && (raw.back() == '/' || raw.back() == '\\');
    // Only when the high byte of version made-by is 3 (Unix) do the upper 16 bits of the external
    // attributes hold a mode whose S_IFLNK type marks a link.
    bool madeOnUnix = (info.version >> 8) == 3;
    unsigned mode = static_cast<unsigned>(info.external_fa >> 16);
    bool isLink = madeOnUnix && (mode & S_IFMT) == S_IFLNK;
    auto name = hasNul ? std::nullopt : safeEntryName(raw);
    // A refused entry clears allGood, but the walk goes on to the next entry.
    if (!name || isLink) {
      OutputErrorMessage("refused entry \"" + std::string(raw.c_str()) + "\": its name leads outside or it is a link");
      allGood = false;
    } else if (acceptEntry && !acceptEntry(*name)) {
      platform::Log("zip: skipped entry \"%s\": not used from this archive", name->c_str());
    } else {
      // minizip gives the full year while std::tm counts years since 1900; daylight saving is left
      // to mktime.
      std::tm date{};
      date.tm_sec = static_cast<int>(info.tmu_date.tm_sec);
      date.tm_min = static_cast<int>(info.tmu_date.tm_min);
      date.tm_hour = static_cast<int>(info.tmu_date.tm_hour);
      date.tm_mday = static_cast<int>(info.tmu_date.tm_mday);
      date.tm_mon = static_cast<int>(info.tmu_date.tm_mon);
      date.tm_year = static_cast<int>(info.tmu_date.tm_year) - 1900;
      date.tm_isdst = -1;
      if (!extractCurrent(folder, *name, isFolder, overWrite, info.uncompressed_size, date)) allGood = false;
    }
    if (unzCloseCurrentFile(_unzFile) == UNZ_CRCERROR) allGood = false;  // already handled for files
    rc = unzGoToNextFile(_unzFile);
    if (rc == UNZ_END_OF_LIST_OF_FILE) return allGood;
    if (rc != UNZ_OK) {
      OutputErrorMessage("Failed");
      return false;
    }
  }
}

bool ZipArchive::extractCurrent(const std::string& folder, const std::string& name, bool isFolder, bool overWrite,
                                unsigned long long size, const std::tm& date) {
  // Trailing slashes are dropped so that a folder entry's target is the folder itself.
  std::string target = folder + "/" + name;
  while (!target.empty() && target.back() == '/') target.pop_back();
  std::string parent = isFolder ? target : fs::path(target).parent_path().string();
  // The parent is made first and then resolved, so a link already inside the folder that leads
  // elsewhere is caught.
  if (!platform::makeDirectories(parent) || !inside(folder, parent)) {
    OutputErrorMessage("refused entry \"" + name + "\": its folder lies outside");
    return false;
  }
  if (isFolder) return true;
  std::error_code ec;
  // symlink_status does not follow links, so a link at the target counts as existing, and the
  // later rename replaces the link itself.
  auto status = fs::symlink_status(target, ec);
  bool exists = !ec && fs::exists(status);
  if (exists && fs::is_directory(status)) {
    OutputErrorMessage("cannot replace the folder " + target);
    return false;
  }
  // A declined overwrite is a success; the entry is just not written.
  if (exists && !overWrite && !OverWrite(target)) return true;

  std::string base = fs::path(target).filename().string();
  // The temporary name is hidden in the same folder, so the rename stays on one file system;
  // "a/b.txt" gets "a/.b.txt.part-" followed by six characters mkostemp chooses.
  std::string tmp = parent + "/." + base + ".part-XXXXXX";
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOSPC || errno == EDQUOT) noSpace_ = true;
    OutputErrorMessage("cannot create " + tmp + ": " + std::strerror(errno));
    return false;
  }
  unsigned char buf[kBufferSize];
  unsigned long long total = 0;
  bool ok = true;
  for (;;) {
    int n = unzReadCurrentFile(_unzFile, buf, sizeof buf);
    if (n < 0) {
      OutputErrorMessage("Failed to reading zip file");
      ok = false;
      break;
    }
    if (n == 0) break;
    total += static_cast<unsigned>(n);
    // The running total is checked before the chunk is written, so no byte beyond the declared
    // size reaches the file.
    if (total > size) {  // more than the entry announced
      OutputErrorMessage("entry \"" + name + "\" is longer than announced");
      ok = false;
      break;
    }
    size_t off = 0;
    // write may take only part of the chunk, so it loops until all is written and retries after
    // EINTR.
    while (off < static_cast<size_t>(n)) {
      ssize_t w = ::write(fd, buf + off, static_cast<size_t>(n) - off);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        if (w < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) noSpace_ = true;
        OutputErrorMessage("cannot write " + target + ": " + std::strerror(errno));
        ok = false;
        break;
      }
      off += static_cast<size_t>(w);
    }
    if (!ok) break;
  }
  if (ok && total != size) {
    OutputErrorMessage("entry \"" + name + "\" is shorter than announced");
    ok = false;
  }
  if (ok && unzCloseCurrentFile(_unzFile) != UNZ_OK) {  // the CRC check happens here
    OutputErrorMessage("entry \"" + name + "\" failed its CRC check");
    ok = false;
  }
  // Both times come from the entry's date, and the mode is always 0644. fsync comes before the
  // rename so the data is stored before the name appears.
  if (ok) {
    std::tm d = date;
    std::time_t t = std::mktime(&d);
    timespec times[2] = {{t, 0}, {t, 0}};
    if (t == static_cast<std::time_t>(-1) || ::futimens(fd, times) != 0) platform::Log("Failed to set attributes");
    ::fchmod(fd, 0644);
    if (::fsync(fd) != 0) {
      if (errno == ENOSPC || errno == EDQUOT) noSpace_ = true;
      ok = false;
    }
  }
  // The descriptor is closed once on every path after mkostemp, and a close error fails the entry
  // too.
  if (::close(fd) != 0) {
    if (errno == ENOSPC || errno == EDQUOT) noSpace_ = true;
    ok = false;
  }
  if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
    OutputErrorMessage("cannot put " + target + " in place: " + std::strerror(errno));
    ok = false;
  }
  // On failure the temporary file is removed, and any earlier file at the target keeps its
  // content.
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Only files renamed into place are listed; folders and skipped entries are not.
  extracted_.push_back(target);
  return true;
}
