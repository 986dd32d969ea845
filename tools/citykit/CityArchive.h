#pragma once
// City archives as the update server offers them: the full archive (the city file alone) and the
// incremental archive (numbered update databases with the rows to copy and the deleting statements).

#include <string>

namespace citykit {

// A zip holding `cityDb` under its own file name.
bool writeFullArchive(const std::string& cityDb, const std::string& zipPath);

// An update database that turns the city `oldDb` into `newDb`: every row of a merged table that
// `newDb` has and `oldDb` lacks is copied; for every row that only `oldDb` has, a DELETE naming all
// its values goes into "deleting". The version table is taken from `newDb` as it stands. Identical
// duplicate rows count once.
bool writeUpdateDatabase(const std::string& oldDb, const std::string& newDb, const std::string& updateDb);

// A zip holding that update database as "1.db3".
bool writeUpdateArchive(const std::string& oldDb, const std::string& newDb, const std::string& zipPath);

}  // namespace citykit
