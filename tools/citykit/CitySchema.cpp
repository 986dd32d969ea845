/*
 * Holds the SQL text of the city schema and of the update database's extra table, and builds new,
 * empty city files from it. The column order written here is what the update merge's SELECT *
 * copies and its column-name lookup depend on, so changing a table's columns changes what update
 * databases hold. Full-text tables are fts3 tables with the icu tokenizer. createCityDatabase runs
 * the whole schema as one script inside a single transaction.
 */
#include "citykit/CitySchema.h"

#include "platform/base/Files.h"
#include "platform/base/Log.h"

namespace citykit {

// FTS columns have no affinity: writers must store ids as INTEGER, dv_stops.uuoid as TEXT and
// dv_routes.direction as INTEGER, because the queries compare them with literals of those kinds.
const char* const kCitySchemaSQL = R"SQL(
CREATE TABLE MapInfo (x REAL, y REAL, width REAL, height REAL, ZoomNum INTEGER, ZoomValue REAL);
CREATE TABLE MapTiles (zoom INTEGER, pos INTEGER, HouseData BLOB, StaticData BLOB, RoadData BLOB);
CREATE INDEX MapTiles_zoom_pos ON MapTiles (zoom, pos);
CREATE TABLE HouseInfo (id INTEGER, x REAL, y REAL);
CREATE INDEX HouseInfo_id ON HouseInfo (id);
CREATE TABLE RoadInfo (id INTEGER, goid INTEGER, RoadData BLOB);
CREATE INDEX RoadInfo_id ON RoadInfo (id);
CREATE INDEX RoadInfo_goid ON RoadInfo (goid);
CREATE TABLE Cameras (id INTEGER, name TEXT, x REAL, y REAL);
CREATE TABLE version (ver TEXT, rev INTEGER);
CREATE VIRTUAL TABLE dv_routes USING fts3 (id, name, stops, direction, str_the_geom, tokenize=icu ru_RU);
CREATE VIRTUAL TABLE dv_stops USING fts3 (id, name, x, y, type, uuoid, routes, near_stops, tokenize=icu ru_RU);
CREATE TABLE dv_graph (id INTEGER, cost REAL, direct INTEGER, id_neighbors TEXT, cost_neighbors TEXT, c_x REAL, c_y REAL, str_the_geom TEXT);
CREATE VIRTUAL TABLE db_vchars_adr USING fts3 (id_vchar, vchar, obj_type, id_obj, id_city, tokenize=icu ru_RU);
CREATE VIRTUAL TABLE db_vchars_tsv USING fts3 (tsv, obj_type, id_obj, tokenize=icu ru_RU);
CREATE TABLE db_rub (idr INTEGER, name TEXT, id_parent INTEGER);
CREATE INDEX db_rub_idr ON db_rub (idr);
CREATE INDEX db_rub_parent ON db_rub (id_parent);
CREATE TABLE dbl_office (idr INTEGER, id_office INTEGER, ord INTEGER);
CREATE INDEX dbl_office_idr ON dbl_office (idr);
CREATE INDEX dbl_office_office ON dbl_office (id_office);
CREATE TABLE db_branch (id_branch INTEGER, name TEXT, priority INTEGER);
CREATE INDEX db_branch_id ON db_branch (id_branch);
CREATE TABLE db_office (id_office INTEGER, id_branch INTEGER, id_adress INTEGER, ord INTEGER);
CREATE INDEX db_office_id ON db_office (id_office);
CREATE INDEX db_office_branch ON db_office (id_branch);
CREATE INDEX db_office_adress ON db_office (id_adress);
CREATE TABLE db_service (id_service INTEGER, id_office INTEGER);
CREATE INDEX db_service_office ON db_service (id_office);
CREATE TABLE db_rejime (id_service INTEGER, wbegin INTEGER, wend INTEGER, day INTEGER, id_interval_type INTEGER);
CREATE INDEX db_rejime_service ON db_rejime (id_service);
CREATE TABLE db_email (id_service INTEGER, email TEXT);
CREATE INDEX db_email_service ON db_email (id_service);
CREATE TABLE db_http (id_service INTEGER, http TEXT);
CREATE INDEX db_http_service ON db_http (id_service);
CREATE TABLE db_phones (id_service INTEGER, phone TEXT, type TEXT);
CREATE INDEX db_phones_service ON db_phones (id_service);
CREATE TABLE map_adress (id_adress INTEGER, id_street INTEGER, id_city INTEGER, id_district INTEGER, id_subdistrict INTEGER, type INTEGER);
CREATE INDEX map_adress_id ON map_adress (id_adress);
CREATE INDEX map_adress_street ON map_adress (id_street);
CREATE INDEX map_adress_district ON map_adress (id_district);
CREATE INDEX map_adress_subdistrict ON map_adress (id_subdistrict);
CREATE TABLE map_guids (id_adress INTEGER, uuid INTEGER, goid INTEGER);
CREATE INDEX map_guids_adress ON map_guids (id_adress);
CREATE INDEX map_guids_uuid ON map_guids (uuid);
CREATE TABLE map_street (id_street INTEGER, name TEXT);
CREATE INDEX map_street_id ON map_street (id_street);
CREATE TABLE map_building (id_adress INTEGER, id_house INTEGER, id_house_type INTEGER);
CREATE INDEX map_building_adress ON map_building (id_adress);
CREATE TABLE map_house (id_house INTEGER, name TEXT);
CREATE INDEX map_house_id ON map_house (id_house);
CREATE TABLE map_house_type (id_house_type INTEGER, shortname TEXT);
CREATE TABLE map_city (id_city INTEGER, name TEXT, phonecode INTEGER);
CREATE TABLE db_interval_type (id_interval_type INTEGER, name TEXT);
CREATE TABLE map_district (id_district INTEGER, name TEXT);
CREATE TABLE map_subdistrict (id_subdistrict INTEGER, id_district INTEGER, name TEXT);
)SQL";

// Each row of "deleting" holds one SQL statement that removes a row, made by writeUpdateDatabase.
const char* const kUpdateSchemaSQL = "CREATE TABLE deleting (str TEXT);";

std::unique_ptr<SQDB> createCityDatabase(const std::string& path) {
  // Removing any file already there makes the open below create a new database; CREATE TABLE would
  // fail on a file that already has the tables. A missing file is the normal case.
  platform::removeFile(path);
  // A journal left beside the path would be taken by SQLite as a hot journal and rolled back into
  // the new file, so it goes too.
  platform::removeFile(path + "-journal");
  // The caller takes ownership of the connection.
  auto db = std::make_unique<SQDB>();
  // If the file cannot be opened, null is returned straight away.
  if (!db->openPath(path)) return nullptr;
  // One transaction: each statement on its own would sync the file to disk several times.
  if (!db->executeSimpleQuery(std::string("BEGIN;") + kCitySchemaSQL + "COMMIT;")) {
    // Undoes whichever tables were created before the failing statement, so no half-made schema is
    // committed.
    db->executeSimpleQuery("ROLLBACK");
    platform::Log("cannot create the city tables in %s", path.c_str());
    return nullptr;
  }
  // The connection is still open on the new file, with no transaction pending.
  return db;
}

}  // namespace citykit
