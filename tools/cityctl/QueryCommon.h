#pragma once
// What the query sub-commands (search, firm) share: opening the city file named on the command line.

#include <memory>
#include <string>

#include "core/City.h"
#include "core/SQDB.h"

namespace cityctl::query {

// Opens a city file (checked to be one beforehand) and makes it the current city database. Null on
// failure, with the reason printed.
std::unique_ptr<SQDB> openCityFile(const std::string& path);

// The city the file describes (the one with the city's own address record), loaded as the
// application loads its current city; null when the file names none.
CityPtr loadFileCity();

}  // namespace cityctl::query
