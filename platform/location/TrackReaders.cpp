/*
 * Reads recorded tracks into fixes. NMEA text is cut into lines and comma fields; a first pass
 * keeps HDOP values from GGA lines by time text and collects RMC lines, and a second turns each
 * valid RMC into a fix. GPX text is parsed with libxml2, point elements are gathered in document
 * order, and each becomes a fix with its time, accuracy and speed filled in or derived.
 */
#include "platform/location/TrackReaders.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>

namespace platform {

namespace {

// Metres per second in one knot, about 0.514: 10 knots become 5.14 m/s.
constexpr double kKnot = 1852.0 / 3600.0;
// HDOP is scaled to metres by this factor: an HDOP of 1.2 gives an accuracy of 6 m.
constexpr double kMetresPerHdop = 5.0;
constexpr double kDefaultAccuracy = 10.0;

std::vector<std::string> fields(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t at; (at = s.find(',', start)) != std::string::npos; start = at + 1) out.push_back(s.substr(start, at - start));
  out.push_back(s.substr(start));
  return out;
}

bool number(const std::string& t, double* out) {
  if (t.empty()) return false;
  char* end = nullptr;
  *out = std::strtod(t.c_str(), &end);
  return *end == '\0' && std::isfinite(*out);
}

// Reads exactly n decimal digits starting at `from`; too short a text or any non-digit fails, so
// no sign or space is accepted.
bool digits(const std::string& t, size_t from, size_t n, int* out) {
  if (t.size() < from + n) return false;
  int v = 0;
  for (size_t i = from; i < from + n; ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
  }
  *out = v;
  return true;
}

// "ddmm.mmmm" (or "dddmm.mmmm") and a hemisphere letter.
bool angle(const std::string& value, const std::string& hemi, int degreeDigits, char plus, char minus, double limit,
           double* out) {
  int deg = 0;
  double minutes = 0;
  if (!digits(value, 0, static_cast<size_t>(degreeDigits), &deg) ||
      !number(value.substr(static_cast<size_t>(degreeDigits)), &minutes) || minutes < 0 || minutes >= 60)
    return false;
  // Example: '4807.038' with 'N' and two degree digits gives 48 + 7.038/60, about 48.1173; with
  // 'S' the same value turns negative.
  double v = deg + minutes / 60.0;
  if (hemi.size() != 1 || (hemi[0] != plus && hemi[0] != minus) || v > limit) return false;
  *out = hemi[0] == minus ? -v : v;
  return true;
}

// Seconds since the day began, from "hhmmss[.sss]".
bool timeOfDay(const std::string& t, double* out) {
  int h = 0, m = 0;
  double s = 0;
  // Example: '123519' gives 12·3600 + 35·60 + 19 = 45319 s; seconds may reach just under 61,
  // leaving room for a leap second.
  if (!digits(t, 0, 2, &h) || !digits(t, 2, 2, &m) || !number(t.substr(4), &s) || h > 23 || m > 59 || s < 0 || s >= 61)
    return false;
  *out = h * 3600 + m * 60 + s;
  return true;
}

// Midnight UTC of the given day as Unix seconds; timegm reads the fields as UTC, so the local time
// zone plays no part.
double utcSeconds(int year, int month, int day) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  return static_cast<double>(timegm(&tm));
}

// The sentence without "$" and checksum when its checksum (if any) is right.
bool checkedBody(std::string line, std::string* body) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
  const size_t dollar = line.find('$');
  if (dollar == std::string::npos) return false;
  line = line.substr(dollar + 1);
  const size_t star = line.find('*');
  if (star != std::string::npos) {
    // A checksum must be exactly two characters ending the line and equal the XOR of every byte
    // between '$' and '*', read as hex.
    if (line.size() != star + 3) return false;
    unsigned sum = 0;
    for (size_t i = 0; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
    char* end = nullptr;
    const std::string hex = line.substr(star + 1);
    const unsigned long given = std::strtoul(hex.c_str(), &end, 16);
    if (*end != '\0' || given != sum) return false;
    line.resize(star);
  }
  *body = line;
  return true;
}

}  // namespace

double GreatCircleMetres(double lat1, double lon1, double lat2, double lon2) {
  constexpr double kR = 6371008.8, kRad = M_PI / 180;
  const double dlat = (lat2 - lat1) * kRad, dlon = (lon2 - lon1) * kRad;
  const double a = std::sin(dlat / 2) * std::sin(dlat / 2) +
                   std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dlon / 2) * std::sin(dlon / 2);
  // Haversine on a sphere of the mean Earth radius; clamping to 1 keeps asin in range when
  // rounding pushes the root past it. One degree of latitude comes to about 111.2 km.
  return 2 * kR * std::asin(std::min(1.0, std::sqrt(a)));
}

std::optional<std::vector<Location>> ParseNmeaTrack(const std::string& text, std::string* error) {
  std::vector<Location> fixes;
  std::map<std::string, double> hdopAt;  // GGA time text -> HDOP
  size_t start = 0;
  std::vector<std::pair<std::string, std::vector<std::string>>> rmc;
  // Every line is read before any fix is made, so a GGA may come before or after its RMC and still
  // lend it its HDOP.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string body;
    if (checkedBody(text.substr(start, end - start), &body) && body.size() > 5) {
      // The sentence type is the three letters after the two-letter talker prefix: 'GPRMC' gives
      // 'RMC'.
      const std::string kind = body.substr(2, 3);
      std::vector<std::string> f = fields(body);
      double hdop = 0;
      // GGA field 1 is the time and field 8 the HDOP; a later GGA with the same time text replaces
      // an earlier one.
      if (kind == "GGA" && f.size() > 8 && number(f[8], &hdop) && hdop > 0) hdopAt[f[1]] = hdop;
      if (kind == "RMC") rmc.emplace_back(f.size() > 1 ? f[1] : std::string(), std::move(f));
    }
    start = end + 1;
  }
  for (const auto& [when, f] : rmc) {
    // time, status, lat, N/S, lon, E/W, speed, course, date
    if (f.size() < 10 || f[2] != "A") continue;
    Location fix;
    double day = 0, knots = 0;
    int dd = 0, mm = 0, yy = 0;
    if (!timeOfDay(f[1], &day) || !digits(f[9], 0, 2, &dd) || !digits(f[9], 2, 2, &mm) || !digits(f[9], 4, 2, &yy) ||
        f[9].size() != 6 || mm < 1 || mm > 12 || dd < 1 || dd > 31)
      continue;
    if (!angle(f[3], f[4], 2, 'N', 'S', 90, &fix.latitude) || !angle(f[5], f[6], 3, 'E', 'W', 180, &fix.longitude))
      continue;
    // Two-digit years under 80 count from 2000 and the rest from 1900; the time of day is added to
    // midnight of that date.
    fix.timestamp = utcSeconds(yy < 80 ? 2000 + yy : 1900 + yy, mm, dd) + day;
    fix.speed = number(f[7], &knots) && knots >= 0 ? knots * kKnot : -1;
    auto h = hdopAt.find(when);
    fix.horizontalAccuracy = h != hdopAt.end() ? h->second * kMetresPerHdop : kDefaultAccuracy;
    fixes.push_back(fix);
  }
  if (fixes.empty()) {
    if (error) *error = "no valid RMC fix in it";
    return std::nullopt;
  }
  return fixes;
}

namespace {

// Text of the node and all its descendants, trimmed of spaces, tabs and line ends at both ends;
// empty when libxml gives none.
std::string content(xmlNode* n) {
  xmlChar* c = xmlNodeGetContent(n);
  std::string s = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool attribute(xmlNode* n, const char* name, double* out) {
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  const bool ok = v && number(reinterpret_cast<const char*>(v), out);
  xmlFree(v);
  return ok;
}

bool named(xmlNode* n, const char* name) {
  return n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// "2026-12-12T10:00:00Z", "...T10:00:00.5Z", "...T13:00:00+03:00".
bool isoTime(const std::string& t, double* out) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  if (!digits(t, 0, 4, &y) || t.size() < 19 || t[4] != '-' || !digits(t, 5, 2, &mo) || t[7] != '-' ||
      !digits(t, 8, 2, &d) || (t[10] != 'T' && t[10] != ' ') || !digits(t, 11, 2, &h) || t[13] != ':' ||
      !digits(t, 14, 2, &mi) || t[16] != ':' || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59)
    return false;
  size_t i = 17;
  while (i < t.size() && (std::isdigit(static_cast<unsigned char>(t[i])) || t[i] == '.')) ++i;
  double s = 0;
  if (!number(t.substr(17, i - 17), &s) || s < 0 || s >= 61) return false;
  double offset = 0;
  const std::string zone = t.substr(i);
  if (zone.empty() || zone == "Z") {
    offset = 0;
  } else {
    int oh = 0, om = 0;
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || !digits(zone, 1, 2, &oh) || zone[3] != ':' ||
        !digits(zone, 4, 2, &om))
      return false;
    // Example: '+03:00' gives an offset of 10800 s, subtracted below, so 13:00 with that offset
    // becomes 10:00 UTC.
    offset = (zone[0] == '-' ? -1 : 1) * (oh * 3600 + om * 60);
  }
  *out = utcSeconds(y, mo, d) + h * 3600 + mi * 60 + s - offset;
  return true;
}

// Walks siblings in order and descends into other elements but not into a point, so points come
// out in document order whatever their kind or nesting.
void collectPoints(xmlNode* node, std::vector<xmlNode*>* out) {
  for (xmlNode* n = node; n; n = n->next) {
    if (named(n, "trkpt") || named(n, "rtept") || named(n, "wpt")) out->push_back(n);
    else if (n->type == XML_ELEMENT_NODE) collectPoints(n->children, out);
  }
}

}  // namespace

std::optional<std::vector<Location>> ParseGpxTrack(const std::string& text, std::string* error) {
  // No network, no entities from outside, no DTD: the file is data only.
  xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "track.gpx", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) {
    if (error) *error = "not a readable XML file";
    return std::nullopt;
  }
  xmlNode* root = xmlDocGetRootElement(doc);
  if (!root || !named(root, "gpx")) {
    xmlFreeDoc(doc);
    if (error) *error = "not a GPX file (no <gpx> element)";
    return std::nullopt;
  }
  std::vector<xmlNode*> points;
  collectPoints(root->children, &points);
  std::vector<Location> fixes;
  // Points without a usable lat and lon, or outside ±90 and ±180, are skipped and do not count as
  // the point before.
  for (xmlNode* p : points) {
    Location fix;
    if (!attribute(p, "lat", &fix.latitude) || !attribute(p, "lon", &fix.longitude) || std::fabs(fix.latitude) > 90 ||
        std::fabs(fix.longitude) > 180)
      continue;
    bool timed = false;
    double speed = -1, hdop = 0;
    for (xmlNode* c = p->children; c; c = c->next) {
      if (named(c, "time")) timed = isoTime(content(c), &fix.timestamp);
      else if (named(c, "speed") && number(content(c), &speed) && speed >= 0) fix.speed = speed;
      else if (named(c, "hdop") && number(content(c), &hdop) && hdop > 0) fix.horizontalAccuracy = hdop * kMetresPerHdop;
    }
    // Untimed points count on from the point before, one second at a time; the first starts at 0.
    if (!timed) fix.timestamp = fixes.empty() ? 0 : fixes.back().timestamp + 1;
    if (fix.horizontalAccuracy < 0) fix.horizontalAccuracy = kDefaultAccuracy;
    // Speed from distance over time only when this point is strictly later than the one before:
    // 100 m in 10 s gives 10 m/s.
    if (fix.speed < 0 && !fixes.empty() && fix.timestamp > fixes.back().timestamp)
      fix.speed = GreatCircleMetres(fixes.back().latitude, fixes.back().longitude, fix.latitude, fix.longitude) /
                  (fix.timestamp - fixes.back().timestamp);
    fixes.push_back(fix);
  }
  xmlFreeDoc(doc);
  if (fixes.empty()) {
    if (error) *error = "no point with a usable lat and lon in it";
    return std::nullopt;
  }
  return fixes;
}

}  // namespace platform
