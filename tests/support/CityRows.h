// Every row of every table of a database file, as text, to compare a city file row by row with
// what it held before.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// "table|cell|cell|..." per row, tables by name, rows in rowid order; cells keep their storage
// class ("i:", "r:", "t:", "b:" hex, "null"). Empty when the file does not open or read.
std::vector<std::string> cityRows(const std::string& path);

}  // namespace testsupport
