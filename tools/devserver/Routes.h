#pragma once
// The devserver's services, each under its own path prefix, each in its own file: a service
// registers a factory that makes its handler from the server's options.

#include <map>
#include <string>
#include <vector>

#include "citykit/HttpServer.h"

namespace devserver {

struct Options {
  std::string root = ".";  // the folder the services serve from
  int port = 8080;
  size_t maxRequests = 1000000;
  int rsaBits = 1024;      // the size of the keys the firm directory service issues
  double clockSkew = 0;    // seconds the firm directory service's clock is ahead
};

using RouteFactory = citykit::HttpHandler (*)(const Options& options);

struct Route {
  std::string prefix;
  RouteFactory make;
};

std::vector<Route>& routes();

struct RouteRegistrar {
  RouteRegistrar(const char* prefix, RouteFactory make) { routes().push_back({prefix, make}); }
};

}  // namespace devserver

#define REGISTER_ROUTE(prefix, factory) static ::devserver::RouteRegistrar route_##factory(prefix, factory)
