#pragma once
// The UTM projection of a city's zone, through PROJ: WGS84 degrees to easting and northing in
// metres and back. The zone text comes from outside (the city list, config.dat), so only a zone
// number 1 to 60, optionally followed by the hemisphere letter N or S, makes a projection; nothing
// else from it ever reaches PROJ.

#include <memory>
#include <string>

struct pj_ctx;
struct PJconsts;

class UtmProjection {
 public:
  // Reads "44", "44N" or "44S" (S: the southern hemisphere); false for anything else. The rule is
  // the catalogue's own (City::ParseGpsZone).
  static bool ParseZone(const std::string& zone, int* number, bool* south);
  // None (with a log line) when the zone is not one, or PROJ refuses it.
  static std::unique_ptr<UtmProjection> FromZone(const std::string& zone);
  ~UtmProjection();
  UtmProjection(const UtmProjection&) = delete;
  UtmProjection& operator=(const UtmProjection&) = delete;

  // False when PROJ fails or gives a value that is not finite.
  bool Forward(double latitude, double longitude, double* easting, double* northing) const;
  bool Inverse(double easting, double northing, double* latitude, double* longitude) const;
  const std::string& Definition() const { return definition_; }

 private:
  UtmProjection() = default;
  pj_ctx* ctx_ = nullptr;
  PJconsts* pj_ = nullptr;
  std::string definition_;
};
