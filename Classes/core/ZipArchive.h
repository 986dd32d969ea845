#pragma once
// Reads (and, for tools and tests, writes) zip archives with minizip.
//
// Extraction is careful with what an archive may contain, since archives come from the network:
// an entry is written only inside the target folder (no absolute names, no "..", no links, and no
// path through a link that leads out), first to a temporary name, and renamed into place only once
// it was read completely and its CRC matched. A file in place is therefore either the old one or
// the complete new one. An entry is read no further than the size it declares, and an archive whose
// entries together declare more than the storage has free is refused as a full storage, unwritten.

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class ZipArchiveDelegate {
 public:
  virtual ~ZipArchiveDelegate() = default;
  virtual void ErrorMessage(const std::string& message) = 0;
  // Asked before an existing file is replaced when overwriting was not requested.
  virtual bool OverWriteOperation(const std::string& path) = 0;
};

class ZipArchive {
 public:
  ZipArchive() = default;
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  // Writing.
  bool CreateZipFile2(const std::string& zipFile);
  bool CreateZipFile2(const std::string& zipFile, const std::string& password);
  // Adds the file under `newname` (deflated, with the file's modification time).
  bool addFileToZip(const std::string& file, const std::string& newname);
  // Adds bytes as an entry; `unixMode` may mark a link or a folder (fixtures of hostile archives).
  bool addDataToZip(const std::string& data, const std::string& newname, unsigned unixMode = 0100644);
  bool CloseZipFile2();

  // Reading.
  bool UnzipOpenFile(const std::string& zipFile);
  bool UnzipOpenFile(const std::string& zipFile, const std::string& password);
  // Extracts every entry under `folder`. False when an entry could not be opened or read, was
  // refused, or failed its check; entries that passed are in place either way.
  bool UnzipFileTo(const std::string& folder, bool overWrite);
  bool UnzipCloseFile();

  // Entries for which this answers false are skipped (logged, not written, not an error); empty
  // takes every entry. Names that lead outside are refused whatever it answers.
  std::function<bool(const std::string& name)> acceptEntry;
  // The last UnzipFileTo failed because the storage had no room left.
  bool noSpace() const { return noSpace_; }
  // Files put in place by the last UnzipFileTo, as full paths.
  const std::vector<std::string>& extractedFiles() const { return extracted_; }

  ZipArchiveDelegate* delegate = nullptr;

  static std::time_t Date1980();
  // Whether the minizip in use can write and read encrypted entries.
  static bool EncryptionAvailable();

 private:
  bool OverWrite(const std::string& path);
  // The sizes the entries that would be written declare, together.
  uint64_t declaredSize();
  void OutputErrorMessage(const std::string& message);
  bool extractCurrent(const std::string& folder, const std::string& name, bool isFolder, bool overWrite,
                      unsigned long long size, const std::tm& date);

  void* _zipFile = nullptr;
  void* _unzFile = nullptr;
  std::optional<std::string> _password;
  std::vector<std::string> extracted_;
  bool noSpace_ = false;
};
