#pragma once
// A deterministic model of a plausible Russian city, built from (scale, seed). Every table writer
// (directory, addresses, transport, map tiles, route graph) reads this one model, so ids agree across
// tables: a house's `id` is its HouseInfo id and its map_guids uuid; a road's `id` is its RoadInfo id
// and the map_guids uuid of its street's own address; a stop's `markerId` is its dv_stops uuoid and
// the guid of its marker on the map.
//
// Coordinates are map units: metres from the top-left corner of the city map, y pointing down.
// Ids start at 1; 0 means "none" wherever an id field may be empty.
//
// This header is shared by several writers: add fields, never rename or remove them.

#include <cstdint>
#include <string>
#include <vector>

class SQDB;

namespace citykit {

struct SynthPoint {
  double x = 0;
  double y = 0;
};

// A polyline, or a polygon when it is an outline (closed implicitly: the first point is not repeated).
using SynthLine = std::vector<SynthPoint>;

enum class StreetKind : int {
  Street = 0,      // "улица ..."
  Avenue = 1,      // "проспект ...": wide, drawn bolder
  Lane = 2,        // "переулок ...": short and narrow
  Boulevard = 3,   // "бульвар ..."
  Embankment = 4,  // "набережная ...": along the river
  Highway = 5,     // "шоссе ...": the way out of town
};

// A junction or a dead end of the road network.
struct SynthNode {
  SynthPoint p;
  std::vector<int> roads;  // indices into SynthCity::roads of every road that starts or ends here
};

// One piece of a street between two consecutive nodes: one RoadInfo object, and for the route graph
// one edge (two when it is two-way).
struct SynthRoad {
  int64_t id = 0;    // map object id: RoadInfo id, map_guids uuid of the street's address
  int64_t goid = 0;  // road group id: the street's goid
  int street = -1;   // index into SynthCity::streets
  int from = -1;     // node index at points.front()
  int to = -1;       // node index at points.back()
  SynthLine points;  // from `from` to `to`, at least two points
  bool oneWay = false;  // drivable only from `from` to `to`
  bool bridge = false;  // crosses the river
  double width = 0;     // carriageway width in metres
  double speedKmh = 0;  // usual driving speed
  double length = 0;    // polyline length in metres
};

struct SynthStreet {
  int64_t id = 0;         // map_street id_street
  std::string name;       // full name as written on signs: "улица Ленина", "Садовый переулок"
  std::string shortName;  // abbreviated for labels and stop names: "ул. Ленина", "Садовый пер."
  StreetKind kind = StreetKind::Street;
  int64_t goid = 0;       // group id shared by all its roads
  int64_t addressId = 0;  // the street's own address record (no building)
  double width = 0;       // carriageway width in metres
  bool oneWay = false;    // every road of the street is one-way
  std::vector<int> roads; // indices into SynthCity::roads, in order along the street
};

// A house number record (map_house) with its type (map_house_type) as one building row of an address.
struct SynthBuilding {
  int64_t houseId = 0;  // map_house id_house (shared by every building with the same number text)
  int houseType = 0;    // map_house_type id_house_type
  std::string number;   // "7", "07", "12а", "3/1", "2"
};

struct SynthAddress {
  int64_t id = 0;             // map_adress id_adress
  int64_t streetId = 0;       // 0: none (the city's own record)
  int64_t districtId = 0;     // 0: none
  int64_t subdistrictId = 0;  // 0: none
  int type = 0;               // map_adress type: 15 for the city's own record
  std::vector<SynthBuilding> buildings;  // empty for a street's own record and the city's
  std::vector<int64_t> objects;          // map_guids uuids: a house id, or the street's road ids
  int64_t goid = 0;                      // map_guids goid; 0 is written as NULL
  std::string text;  // searchable text (db_vchars_adr vchar); empty: not searchable
  int house = -1;    // index into SynthCity::houses for a house address, else -1
};

struct SynthHouse {
  int64_t id = 0;    // map object id: HouseInfo id, map_guids uuid
  int64_t goid = 0;  // group id of a complex of buildings sharing a number, else 0
  int address = -1;  // index into SynthCity::addresses
  int road = -1;     // index into SynthCity::roads: the road it faces
  SynthPoint center; // HouseInfo x, y
  SynthLine outline; // polygon, at least four points
  int floors = 0;
  std::string label; // what the map prints on it: "12а", "3/1", "12 к2"
};

struct SynthDistrict {
  int64_t id = 0;
  std::string name;  // "Центральный район"
  SynthLine outline;
};

struct SynthSubdistrict {
  int64_t id = 0;
  int64_t districtId = 0;
  std::string name;  // "микрорайон Солнечный"
  SynthLine outline;
};

enum class AreaKind : int { Park = 0, Water = 1, Square = 2, Industrial = 3 };

struct SynthArea {
  AreaKind kind = AreaKind::Park;
  std::string name;  // may be empty
  SynthLine outline;
};

struct SynthRailway {
  std::string name;
  SynthLine line;
};

enum : int { kStopBus = 29, kStopTram = 30, kStopMetro = 31 };

struct SynthStop {
  int64_t id = 0;        // dv_stops id
  std::string name;
  int type = kStopBus;   // 29 bus, 30 tram, 31 metro
  SynthPoint p;
  int64_t markerId = 0;  // dv_stops uuoid: the map marker's guid (unique among map object ids)
  int road = -1;         // the road it stands on; -1 for a metro station
  std::vector<int64_t> routes;     // ids of the routes (directions) that stop here, ascending
  std::vector<int64_t> nearStops;  // ids of other stops within walking reach, ascending
};

// One route in one direction (a dv_routes row).
struct SynthRoute {
  int64_t id = 0;
  std::string name;      // route number as shown: "12", "37к", "М1"
  int type = kStopBus;   // the kind of its stops
  int direction = 0;     // 0 outward, 1 back
  std::vector<int64_t> stops;  // stop ids in travel order
  SynthLine line;              // geometry in travel order
  std::vector<int> roads;      // road indices in travel order (empty for the metro)
};

struct SynthCamera {
  int64_t id = 0;
  std::string name;
  SynthPoint p;
};

struct SynthHouseType {
  int id = 0;
  std::string shortname;  // "д.", "корп.", "стр."
};

struct SynthRubric {
  int64_t id = 0;        // db_rub idr
  std::string name;
  int64_t parentId = 0;  // 0: top level (written as NULL)
  std::vector<std::string> tags;  // other words that find it (db_vchars_tsv 'tag')
};

struct SynthHours {
  int day = 1;    // 1 Monday ... 7 Sunday
  int begin = 0;  // minutes after midnight
  int end = 0;
  int type = 1;   // 1 working time, 2 lunch break, 3 day off
};

struct SynthPhone {
  std::string number;
  std::string type;  // "p" phone, "f" fax
};

struct SynthOffice {
  int64_t id = 0;
  int64_t addressId = 0;     // 0: none
  bool addressNull = false;  // with addressId 0: written as NULL rather than 0
  int ord = 0;
  std::vector<int64_t> rubrics;  // in order (dbl_office ord)
  int64_t serviceId = 0;         // 0: the office has no service row
  std::vector<SynthHours> hours; // in writing order
  std::vector<SynthPhone> phones;
  std::vector<std::string> emails;
  std::vector<std::string> sites;
};

struct SynthFirm {
  int64_t id = 0;  // db_branch id_branch
  std::string name;
  int priority = 0;
  std::vector<SynthOffice> offices;
};

// The UTM zone the synthetic town lies in (its map's corner is at easting 618000, northing 6090000).
inline constexpr const char* kSynthGpsZone = "37";

struct SynthCity {
  int scale = 1;
  uint64_t seed = 0;

  int64_t cityId = 1;
  std::string name;        // map_city name
  int phoneCode = 0;       // map_city phonecode
  std::string dbName;      // file base name ("%s.db3")
  std::string version;     // version ver
  int64_t cityAddressId = 0;  // the address of type 15
  double width = 0;        // extent of the map in metres
  double height = 0;
  std::string riverName;

  std::vector<SynthNode> nodes;
  std::vector<SynthRoad> roads;
  std::vector<SynthStreet> streets;
  std::vector<SynthDistrict> districts;
  std::vector<SynthSubdistrict> subdistricts;
  std::vector<SynthAddress> addresses;
  std::vector<SynthHouse> houses;
  std::vector<SynthHouseType> houseTypes;
  std::vector<SynthArea> areas;
  std::vector<SynthRailway> railways;
  std::vector<SynthStop> stops;
  std::vector<SynthRoute> routes;
  std::vector<SynthCamera> cameras;
  std::vector<SynthRubric> rubrics;
  std::vector<SynthFirm> firms;
};

// Builds the city. The same (scale, seed) always gives the same model, on any machine.
// Scale 1 is a small town for tests (a few hundred houses); the size grows about linearly with scale.
SynthCity makeSynthCity(int scale, uint64_t seed);

// Writes every table of a city database created by createCityDatabase, in one transaction.
// Returns false (logged) when a write fails; the transaction is then rolled back.
bool writeSynthCity(SQDB& db, const SynthCity& city);

// The map tables (MapInfo, MapTiles, HouseInfo, RoadInfo) from the model.
void writeSynthMap(SQDB& db, const SynthCity& city);
// The route graph (dv_graph) from the model.
void writeSynthGraph(SQDB& db, const SynthCity& city);
// The transit tables (dv_stops, dv_routes) alone, for planner fixtures that need nothing else.
bool writeSynthTransport(SQDB& db, const SynthCity& city);

}  // namespace citykit
