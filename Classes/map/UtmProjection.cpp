/*
 * Makes a PROJ transformation for one UTM zone and converts coordinates with it. FromZone checks
 * the zone text by the city rule and builds the definition only from the parsed number and
 * hemisphere. It then creates a context and the transformation; when either cannot be made it
 * returns null. The object owns both handles, and Forward and Inverse refuse non-finite input or
 * output.
 */
#include "map/UtmProjection.h"

#include <proj.h>

#include <cmath>

#include "core/City.h"
#include "platform/base/Log.h"

using platform::Log;

bool UtmProjection::ParseZone(const std::string& zone, int* number, bool* south) {
  return City::ParseGpsZone(zone, number, south);
}

std::unique_ptr<UtmProjection> UtmProjection::FromZone(const std::string& zone) {
  int number = 0;
  bool south = false;
  if (!ParseZone(zone, &number, &south)) {
    Log("GPS zone \"%s\" is not a UTM zone (1 to 60, optionally N or S); the city has no GPS position", zone.c_str());
    return nullptr;
  }
  std::unique_ptr<UtmProjection> p(new UtmProjection);
  // Example: "44S" gives "+proj=utm +zone=44 +south" followed by the WGS84 terms.
  p->definition_ = "+proj=utm +zone=" + std::to_string(number) + (south ? " +south" : "") +
                   " +ellps=WGS84 +datum=WGS84 +units=m +no_defs";
  p->ctx_ = proj_context_create();
  if (p->ctx_) {
    // PROJ's own database has the stock SQLite header, which the city file layer refuses; it is
    // read through SQLite's plain file layer.
    proj_context_set_sqlite3_vfs_name(p->ctx_, "unix");
    proj_log_level(p->ctx_, PJ_LOG_NONE);
  }
  // When the context could not be made, no transformation is attempted.
  p->pj_ = p->ctx_ ? proj_create(p->ctx_, p->definition_.c_str()) : nullptr;
  if (!p->pj_) {
    Log("GPS zone %s: the projection cannot be made", zone.c_str());
    // Returning here destroys p, whose destructor frees the context already created.
    return nullptr;
  }
  return p;
}

UtmProjection::~UtmProjection() {
  // The transformation is freed before the context it was made in.
  if (pj_) proj_destroy(pj_);
  if (ctx_) proj_context_destroy(ctx_);
}

bool UtmProjection::Forward(double latitude, double longitude, double* easting, double* northing) const {
  if (!std::isfinite(latitude) || !std::isfinite(longitude)) return false;
  constexpr double kRad = 0.017453292519943295;
  // PROJ takes longitude first, in radians; kRad is pi/180.
  PJ_COORD out = proj_trans(pj_, PJ_FWD, proj_coord(longitude * kRad, latitude * kRad, 0, 0));
  if (!std::isfinite(out.xy.x) || !std::isfinite(out.xy.y) || std::fabs(out.xy.x) >= HUGE_VAL / 2) return false;
  *easting = out.xy.x;
  *northing = out.xy.y;
  return true;
}

bool UtmProjection::Inverse(double easting, double northing, double* latitude, double* longitude) const {
  if (!std::isfinite(easting) || !std::isfinite(northing)) return false;
  PJ_COORD out = proj_trans(pj_, PJ_INV, proj_coord(easting, northing, 0, 0));
  if (!std::isfinite(out.lp.lam) || !std::isfinite(out.lp.phi)) return false;
  *longitude = proj_todeg(out.lp.lam);
  *latitude = proj_todeg(out.lp.phi);
  return true;
}
