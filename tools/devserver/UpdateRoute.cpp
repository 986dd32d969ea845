// The update server: the city list and the city archives under "/upload/iphone/", as files of the
// root folder ("update2.php" holds the city list, "<DBName>.zip" and "<DBName>.update<ver>.zip" the
// archives; `citygen server-root` lays such a folder out).

#include "Routes.h"

namespace {
citykit::HttpHandler makeUpdateRoute(const devserver::Options& opt) { return citykit::serveFolder(opt.root); }
}  // namespace

REGISTER_ROUTE("/upload/iphone/", makeUpdateRoute);
