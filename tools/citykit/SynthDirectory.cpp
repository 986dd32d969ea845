// Writers of the synthetic city's own tables: the firm directory, the addresses, the transport
// network, the cameras, the city record and the version. Values are always bound, and the storage
// class of every full-text column is chosen for the queries that read it (ids INTEGER, the stop
// marker id TEXT), because full-text columns have no affinity to convert them.

#include <cmath>
#include <cstdio>
#include <string>

#include "citykit/SynthCity.h"
#include "core/SQDB.h"
#include "platform/base/Log.h"

namespace citykit {
namespace {

// One prepared INSERT run for many rows.
class Inserter {
 public:
  // Prepares the statement once; on failure it logs the SQL and the SQLite message and keeps stmt_
  // null, so every later call returns false without touching the database.
  Inserter(SQDB& db, const char* sql) : db_(db), sql_(sql) {
    if (sqlite3_prepare_v2(db.db(), sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      platform::Log("error at: %s", sql);
      platform::Log("%s", sqlite3_errmsg(db.db()));
      stmt_ = nullptr;
    }
  }
  // sqlite3_finalize accepts a null statement, so an Inserter whose prepare failed is destroyed
  // without effect.
  ~Inserter() { sqlite3_finalize(stmt_); }
  Inserter(const Inserter&) = delete;
  Inserter& operator=(const Inserter&) = delete;

  // Binds values to ?1, ?2, ... in order and runs the statement once; after any row has failed it
  // keeps returning false, so a caller may check just ok() after its loop.
  bool operator()(const SQParams& values) {
    // Assigns and returns false in one step, so ok() reports the failure too.
    if (!stmt_) return ok_ = false;
    // Reset and clear come before binding so a row with fewer values never inherits the previous
    // row's values; an unbound parameter reads as NULL.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    for (size_t i = 0; i < values.size(); ++i) SQBind(stmt_, static_cast<int>(i + 1), values[i]);
    if (sqlite3_step(stmt_) != SQLITE_DONE) {
      if (ok_) {  // the first failure says why; the rest would repeat it
        platform::Log("error at: %s", sql_);
        platform::Log("%s", sqlite3_errmsg(db_.db()));
      }
      // ok_ stays false for the rest of the Inserter's life; later rows are still attempted but no
      // longer logged.
      ok_ = false;
    }
    return ok_;
  }
  // False both when a row failed and when preparing failed, even if no row was ever run.
  bool ok() const { return ok_ && stmt_; }

 private:
  SQDB& db_;
  const char* sql_;
  sqlite3_stmt* stmt_ = nullptr;
  bool ok_ = true;
};

Value id(int64_t v) { return Value(v); }
// An optional id: 0 is written as NULL.
Value idOrNull(int64_t v) { return v ? Value(v) : Value(); }

// Joins with commas and no spaces: {3, 7, 12} gives "3,7,12"; an empty list gives an empty string.
std::string joinIds(const std::vector<int64_t>& ids) {
  std::string s;
  for (int64_t v : ids) {
    if (!s.empty()) s += ',';
    s += std::to_string(v);
  }
  return s;
}

// Coordinates keep two decimals: enough for metres, and the text stays the same on every run.
double round2(double v) { return std::round(v * 100.0) / 100.0; }

// Formats a coordinate with at most two decimals and no trailing zeros: 12.5 prints as "12.50" and
// ends as "12.5", 3.0 ends as "3".
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", round2(v));
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  // Because "%.2f" always prints a dot, the zero stripping above stops at it, and a bare dot left
  // at the end is dropped.
  if (s.back() == '.') s.pop_back();
  // A small negative such as -0.001 rounds to "-0.00", which the steps above cut to "-0"; it is
  // written as "0" so the text is the same on every run.
  if (s == "-0") s = "0";
  return s;
}

// Writes the single version row, with rev fixed at 1, and the city row; both inserts run before
// either result is checked.
bool writeVersionAndCity(SQDB& db, const SynthCity& c) {
  Inserter version(db, "INSERT INTO version (ver, rev) VALUES (?1, ?2)");
  version({c.version, 1});
  Inserter city(db, "INSERT INTO map_city (id_city, name, phonecode) VALUES (?1, ?2, ?3)");
  city({id(c.cityId), c.name, c.phoneCode});
  return version.ok() && city.ok();
}

// Writes the address tables and their search index: house types, districts, subdistricts and
// streets first, then each address with its object guids, buildings and houses.
bool writeAddresses(SQDB& db, const SynthCity& c) {
  Inserter adress(db,
                  "INSERT INTO map_adress (id_adress, id_street, id_city, id_district, id_subdistrict, type) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  Inserter guids(db, "INSERT INTO map_guids (id_adress, uuid, goid) VALUES (?1, ?2, ?3)");
  Inserter street(db, "INSERT INTO map_street (id_street, name) VALUES (?1, ?2)");
  Inserter building(db, "INSERT INTO map_building (id_adress, id_house, id_house_type) VALUES (?1, ?2, ?3)");
  Inserter house(db, "INSERT INTO map_house (id_house, name) VALUES (?1, ?2)");
  Inserter houseType(db, "INSERT INTO map_house_type (id_house_type, shortname) VALUES (?1, ?2)");
  Inserter district(db, "INSERT INTO map_district (id_district, name) VALUES (?1, ?2)");
  Inserter subdistrict(db, "INSERT INTO map_subdistrict (id_subdistrict, id_district, name) VALUES (?1, ?2, ?3)");
  Inserter vchars(db, "INSERT INTO db_vchars_adr (id_vchar, vchar, obj_type, id_obj, id_city) VALUES (?1, ?2, ?3, ?4, ?5)");

  // Search rows get their own running id from 1, in the order the calls below make them.
  int64_t nextVchar = 1;
  auto searchable = [&](const std::string& text, const char* type, int64_t obj) {
    vchars({id(nextVchar++), text, type, id(obj), id(c.cityId)});
  };
  for (const auto& t : c.houseTypes) houseType({t.id, t.shortname});
  for (const auto& d : c.districts) {
    district({id(d.id), d.name});
    searchable(d.name, "district", d.id);
  }
  for (const auto& s : c.subdistricts) {
    subdistrict({id(s.id), id(s.districtId), s.name});
    searchable(s.name, "subdistrict", s.id);
  }
  for (const auto& s : c.streets) {
    street({id(s.id), s.name});
    searchable(s.name, "street", s.id);
  }
  // Indexed by house id, so a house shared by several addresses is written to map_house once;
  // house ids must be non-negative.
  std::vector<bool> houseWritten;
  for (const auto& a : c.addresses) {
    adress({id(a.id), id(a.streetId), id(c.cityId), id(a.districtId), id(a.subdistrictId), a.type});
    // One guid row per object of the address; a goid of 0 is stored as NULL.
    for (int64_t uuid : a.objects) guids({id(a.id), id(uuid), idOrNull(a.goid)});
    for (const auto& b : a.buildings) {
      building({id(a.id), id(b.houseId), b.houseType});
      if (houseWritten.size() <= static_cast<size_t>(b.houseId)) houseWritten.resize(b.houseId + 1, false);
      if (!houseWritten[b.houseId]) {
        house({id(b.houseId), b.number});
        houseWritten[b.houseId] = true;
      }
    }
    // Only addresses that have buildings and a non-empty text become searchable.
    if (!a.buildings.empty() && !a.text.empty()) searchable(a.text, "adress", a.id);
  }
  return adress.ok() && guids.ok() && street.ok() && building.ok() && house.ok() && houseType.ok() &&
         district.ok() && subdistrict.ok() && vchars.ok();
}

// Writes the rubric tree, the firm names and rubric tags into the full-text table, and each firm's
// offices with their rubrics, service, hours and contacts.
bool writeDirectory(SQDB& db, const SynthCity& c) {
  Inserter rub(db, "INSERT INTO db_rub (idr, name, id_parent) VALUES (?1, ?2, ?3)");
  Inserter tsv(db, "INSERT INTO db_vchars_tsv (tsv, obj_type, id_obj) VALUES (?1, ?2, ?3)");
  Inserter branch(db, "INSERT INTO db_branch (id_branch, name, priority) VALUES (?1, ?2, ?3)");
  Inserter office(db, "INSERT INTO db_office (id_office, id_branch, id_adress, ord) VALUES (?1, ?2, ?3, ?4)");
  Inserter officeRub(db, "INSERT INTO dbl_office (idr, id_office, ord) VALUES (?1, ?2, ?3)");
  Inserter service(db, "INSERT INTO db_service (id_service, id_office) VALUES (?1, ?2)");
  Inserter rejime(db, "INSERT INTO db_rejime (id_service, wbegin, wend, day, id_interval_type) VALUES (?1, ?2, ?3, ?4, ?5)");
  Inserter email(db, "INSERT INTO db_email (id_service, email) VALUES (?1, ?2)");
  Inserter http(db, "INSERT INTO db_http (id_service, http) VALUES (?1, ?2)");
  Inserter phone(db, "INSERT INTO db_phones (id_service, phone, type) VALUES (?1, ?2, ?3)");
  Inserter interval(db, "INSERT INTO db_interval_type (id_interval_type, name) VALUES (?1, ?2)");

  // Ids 1 (working time), 2 (break) and 3 (day off) are the type values the hours rows carry.
  interval({1, "рабочее время"});
  interval({2, "перерыв"});
  interval({3, "выходной"});
  for (const auto& r : c.rubrics) {
    // A top-level rubric has parentId 0 and is stored with a NULL parent.
    rub({id(r.id), r.name, idOrNull(r.parentId)});
    // Rubric names and their tags share the full-text table, told apart by obj_type "rub" and
    // "tag" and keyed by the rubric id.
    tsv({r.name, "rub", id(r.id)});
    for (const auto& t : r.tags) tsv({t, "tag", id(r.id)});
  }
  for (const auto& f : c.firms) {
    branch({id(f.id), f.name, f.priority});
    tsv({f.name, "branch", id(f.id)});
    for (const auto& o : f.offices) {
      // A nonzero address id is written as is; an office without one gets NULL when addressNull is
      // set and a literal 0 otherwise.
      Value adr = o.addressId ? Value(o.addressId) : (o.addressNull ? Value() : Value(0));
      office({id(o.id), id(f.id), adr, o.ord});
      // Rubric order within an office starts at 1 and follows the office's rubric list.
      int ord = 1;
      for (int64_t r : o.rubrics) officeRub({id(r), id(o.id), ord++});
      // An office without a service id gets no service, hours, e-mail, site or phone rows.
      if (!o.serviceId) continue;
      service({id(o.serviceId), id(o.id)});
      for (const auto& h : o.hours) rejime({id(o.serviceId), h.begin, h.end, h.day, h.type});
      for (const auto& e : o.emails) email({id(o.serviceId), e});
      for (const auto& s : o.sites) http({id(o.serviceId), s});
      for (const auto& p : o.phones) phone({id(o.serviceId), p.number, p.type});
    }
  }
  return rub.ok() && tsv.ok() && branch.ok() && office.ok() && officeRub.ok() && service.ok() && rejime.ok() &&
         email.ok() && http.ok() && phone.ok() && interval.ok();
}

// Writes stops and routes; stop coordinates are rounded to two decimals and their route and
// neighbour lists stored as comma-joined ids.
bool writeTransport(SQDB& db, const SynthCity& c) {
  Inserter stop(db,
                "INSERT INTO dv_stops (id, name, x, y, type, uuoid, routes, near_stops) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  Inserter route(db, "INSERT INTO dv_routes (id, name, stops, direction, str_the_geom) VALUES (?1, ?2, ?3, ?4, ?5)");
  for (const auto& s : c.stops) {
    // uuoid is compared with a quoted number, so it is stored as text.
    stop({id(s.id), s.name, round2(s.p.x), round2(s.p.y), s.type, std::to_string(s.markerId), joinIds(s.routes),
          joinIds(s.nearStops)});
  }
  for (const auto& r : c.routes) {
    // Geometry is "x y" pairs joined by commas: points (10.5, 20) and (11.25, 20.004) give "10.5
    // 20,11.25 20".
    std::string geom;
    for (const auto& p : r.line) {
      if (!geom.empty()) geom += ',';
      geom += number(p.x) + " " + number(p.y);
    }
    route({id(r.id), r.name, joinIds(r.stops), r.direction, geom});
  }
  return stop.ok() && route.ok();
}

bool writeCameras(SQDB& db, const SynthCity& c) {
  Inserter cam(db, "INSERT INTO Cameras (id, name, x, y) VALUES (?1, ?2, ?3, ?4)");
  for (const auto& k : c.cameras) cam({id(k.id), k.name, round2(k.p.x), round2(k.p.y)});
  return cam.ok();
}

}  // namespace

bool writeSynthTransport(SQDB& db, const SynthCity& city) { return writeTransport(db, city); }

// Writes every table of the city inside one transaction and commits only if each checked writer
// succeeded.
bool writeSynthCity(SQDB& db, const SynthCity& city) {
  if (!db.db()) {
    platform::Log("cannot write the synthetic city: the database is not open");
    return false;
  }
  // Without a transaction each insert would commit on its own and a failure could not be undone.
  if (!db.executeSimpleQuery("BEGIN")) return false;
  bool ok = writeVersionAndCity(db, city);
  // The writer is called before ok is tested, so every writer runs and logs its own errors even
  // after an earlier one failed.
  ok = writeAddresses(db, city) && ok;
  ok = writeDirectory(db, city) && ok;
  ok = writeTransport(db, city) && ok;
  ok = writeCameras(db, city) && ok;
  // The map and graph writers run inside the same transaction, but their outcome does not take
  // part in ok.
  writeSynthMap(db, city);
  writeSynthGraph(db, city);
  if (!ok) {
    // Discards everything since BEGIN, the map and graph rows included.
    db.executeSimpleQuery("ROLLBACK");
    platform::Log("the synthetic city %s was not written", city.name.c_str());
    return false;
  }
  // The result of COMMIT is the result of the whole write.
  return db.executeSimpleQuery("COMMIT");
}

}  // namespace citykit
