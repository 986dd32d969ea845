// libFuzzer harness for the config.dat reader (corpus: tests/fuzz/corpus/config_fuzz/, with files
// nested deeper and referencing more than the reader keeps): any bytes must decode or be refused,
// never crash (run it with the stack limit of a normal start), nothing beyond the reader's limits is
// ever parsed, and whatever decodes obeys the reading rules and writes out to a file that reads back
// the same. The bookmarks read go through the bookmark store: loaded, listed a page at a time with
// their cells, a row moved, and saved; every record comes back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "application/Application.h"
#include "application/Globals.h"
#include "core/ConfigArchive.h"
#include "platform/base/Log.h"
#include "search/Bookmark.h"
#include "search/BookmarkController.h"

using platform::Value;

namespace {

// One application for the run: a page lists the bookmarks of the current city.
Application& app() {
  static Application* a = [] {
    platform::setLogSink([](const std::string&) {});
    auto* made = new Application(kDevicePhone);
    made->CurrentCity = std::make_shared<City>();
    return made;
  }();
  return *a;
}

// Equal values, a NaN being equal to itself: a value is kept, not computed with.
bool same(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Value::Type::Double: return a.asDouble() == b.asDouble() || (a.asDouble() != a.asDouble() && b.asDouble() != b.asDouble());
    case Value::Type::Array: {
      const auto &x = a.array(), &y = b.array();
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i)
        if (!same(x[i], y[i])) return false;
      return true;
    }
    default: return a == b;
  }
}

// A record as the store keeps it: everything but its version and its place.
bool sameBookmark(const Bookmark& a, const Bookmark& b) {
  return a.Type == b.Type && a.Name == b.Name && a.Key == b.Key && same(Value(a.Parameters), Value(b.Parameters)) &&
         a.CityId == b.CityId;
}

void checkBookmarks(const Value::Array& input) {
  Application& a = app();
  BookmarkController store;
  store.LoadConfig(input);
  int city = 0;
  for (const Value& record : input) {
    Bookmark b;
    if (record.isArray() && b.Load(record.array())) {
      city = b.CityId;
      break;
    }
  }
  a.CurrentCity->idnum = city;
  for (int page : {0, 1}) {
    store.Page = page;
    store.UpdatePage();
    const int rows = static_cast<int>(store.mList.size());
    for (int row = 0; row < rows; ++row)
      if (!store.GetCellFor(row)) std::abort();
    if (rows > 1 && !store.MoveBookmark(0, rows - 1)) std::abort();
  }

  Value::Array output = store.SaveConfig();
  if (output.size() != input.size()) std::abort();
  for (const Value& record : input) {
    Bookmark in;
    const bool readable = record.isArray() && in.Load(record.array());
    bool found = false;
    for (auto it = output.begin(); it != output.end() && !found; ++it) {
      Bookmark out;
      if (same(*it, record) || (readable && it->isArray() && out.Load(it->array()) && sameBookmark(in, out))) {
        output.erase(it);
        found = true;
      }
    }
    if (!found) std::abort();
  }
}

bool sameNumber(double a, double b) { return a == b || (a != a && b != b); }

// What was read writes again, and reads back as the same configuration (texts may come back with
// malformed UTF-8 replaced, so only their presence is compared).
void checkWritesBack(const ConfigData& config) {
  std::string bytes = EncodeConfig(config);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  // Replacing malformed UTF-8 can grow a text past the size limit; such a file is not written.
  if (CheckConfigShape(data, bytes.size()) == BinaryPlistShape::TooLarge) return;
  auto back = DecodeConfig(data, bytes.size());
  if (!back) std::abort();
  if (back->City != config.City || back->Zoom != config.Zoom || !sameNumber(back->PosX, config.PosX) ||
      !sameNumber(back->PosY, config.PosY))
    std::abort();
  auto size = [](const auto& list) { return list ? static_cast<long>(list->size()) : -1L; };
  if (size(back->SearchCache) != size(config.SearchCache) || size(back->CityArray) != size(config.CityArray) ||
      size(back->Bookmarks) != size(config.Bookmarks))
    std::abort();
  if (back->APILogin.has_value() != config.APILogin.has_value() ||
      back->APIPass.has_value() != config.APIPass.has_value() || back->RSAKey.has_value() != config.RSAKey.has_value() ||
      back->RSAAPILogin.has_value() != config.RSAAPILogin.has_value())
    std::abort();
  if (config.CityArray)
    for (size_t i = 0; i < config.CityArray->size(); ++i) {
      const City &a = *config.CityArray->at(i), &b = *back->CityArray->at(i);
      if (a.idnum != b.idnum || a.SizeDownloaded != b.SizeDownloaded || a.GpsZone != b.GpsZone ||
          a.version.has_value() != b.version.has_value())
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool fits = CheckConfigShape(data, size) == BinaryPlistShape::Fits;
  auto config = DecodeConfig(data, size);
  if (!config) return 0;
  if (!fits) std::abort();  // the parser was handed something beyond the limits
  if (config->CityArray) {
    for (const auto& city : *config->CityArray) {
      int zone = 0;
      bool south = false;
      if (!City::ParseGpsZone(city->GpsZone, &zone, &south)) std::abort();
    }
  }
  if (config->Bookmarks) checkBookmarks(*config->Bookmarks);
  checkWritesBack(*config);
  return 0;
}
