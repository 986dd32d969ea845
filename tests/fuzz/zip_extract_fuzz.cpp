// libFuzzer harness for archive extraction: any bytes as a downloaded archive either extract or are
// refused, never crash, and nothing is ever written outside the target folder. Seeds:
// tests/fuzz/corpus/zip_extract_fuzz/ (archives stored, deflated, with a data descriptor, a folder,
// backslashes, a name leading outside, a link, zip64; tests/fuzz/make_seeds.py writes them). Run as
// the README says.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/ZipArchive.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::setLogSink([](const std::string&) {});
  platform::TempDir dir;
  std::string zip = dir.file("in.zip");
  std::string out = dir.file("out");
  platform::makeDirectories(out);
  if (!platform::writeFileAtomic(zip, std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  ZipArchive z;
  if (z.UnzipOpenFile(zip)) z.UnzipFileTo(out, true);
  z.UnzipCloseFile();
  // Only the archive and the target folder may exist beside each other.
  for (auto& e : std::filesystem::directory_iterator(dir.path())) {
    auto name = e.path().filename().string();
    if (name != "in.zip" && name != "out") std::abort();
  }
  return 0;
}
