// The firm directory web service under "/api/" (SOAP, and the WSDL on "?wsdl") and its photo host
// under "/photos/", with their storage in the root folder.

#include <memory>

#include "Routes.h"
#include "citykit/FirmService.h"

namespace {

std::shared_ptr<citykit::FirmService> service(const devserver::Options& opt) {
  static std::shared_ptr<citykit::FirmService> shared;
  if (!shared) {
    citykit::FirmServiceOptions o;
    o.root = opt.root;
    o.rsaBits = opt.rsaBits;
    o.clockSkew = opt.clockSkew;
    shared = std::make_shared<citykit::FirmService>(o);
    shared->open();
  }
  return shared;
}

citykit::HttpHandler makeApiRoute(const devserver::Options& opt) {
  auto s = service(opt);
  return [s](const citykit::HttpRequest& r) { return s->handleAPI(r); };
}

citykit::HttpHandler makePhotoRoute(const devserver::Options& opt) {
  auto s = service(opt);
  return [s](const citykit::HttpRequest& r) { return s->handlePhoto(r); };
}

}  // namespace

REGISTER_ROUTE("/api/", makeApiRoute);
REGISTER_ROUTE("/photos/", makePhotoRoute);
