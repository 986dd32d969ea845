// The local server of the outside services, on 127.0.0.1 only.
//   devserver --root DIR [--port N] [--max-requests N] [--rsa-bits B] [--clock-skew S]
// A request goes to the service with the longest matching path prefix; anything else is 404.

#include <csignal>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "Routes.h"
#include "citykit/CommandArgs.h"
#include "platform/base/Log.h"

namespace devserver {
std::vector<Route>& routes() {
  static std::vector<Route> r;
  return r;
}
}  // namespace devserver

namespace {
citykit::HttpServer* gServer = nullptr;
void onSignal(int) {
  // Only flags the stop; the accept loop notices within its poll interval.
  if (gServer) gServer->requestStop();
}

int serve(const citykit::CommandArgs& args) {
  devserver::Options opt;
  opt.root = args.directory("--root");
  opt.port = static_cast<int>(args.integer("--port", 0, 65535, opt.port));
  opt.maxRequests = static_cast<size_t>(args.integer("--max-requests", 1, std::numeric_limits<long long>::max(),
                                                     static_cast<long long>(opt.maxRequests)));
  opt.rsaBits = static_cast<int>(args.integer("--rsa-bits", 512, 8192, opt.rsaBits));
  opt.clockSkew = args.number("--clock-skew", -1e9, 1e9, opt.clockSkew);
  std::vector<std::pair<std::string, citykit::HttpHandler>> handlers;
  citykit::HttpServer server(
      [&](const citykit::HttpRequest& req) {
        const citykit::HttpHandler* best = nullptr;
        size_t bestLen = 0;
        for (const auto& [prefix, h] : handlers)
          if (req.path.compare(0, prefix.size(), prefix) == 0 && prefix.size() >= bestLen) {
            best = &h;
            bestLen = prefix.size();
          }
        auto reply = best ? (*best)(req) : citykit::HttpReply::text(404, "not found\n");
        std::fprintf(stderr, "%s %s -> %d\n", req.method.c_str(), req.target.c_str(), reply.status);
        return reply;
      },
      opt.port, opt.maxRequests);
  gServer = &server;
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  if (!server.bind()) return citykit::CommandArgs::kFailed;
  // Only a server that listens opens its stores: a port that is taken leaves the root as it was.
  for (const auto& r : devserver::routes()) handlers.emplace_back(r.prefix, r.make(opt));
  std::fprintf(stderr, "devserver on http://127.0.0.1:%d, serving %s\n", server.port(), opt.root.c_str());
  if (!server.run()) return citykit::CommandArgs::kFailed;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // What the server cannot do (a port already taken, a store that does not open) is the devserver's
  // line like any of its own.
  platform::setLogSink([](const std::string& line) { std::fprintf(stderr, "devserver: %s\n", line.c_str()); });
  citykit::CommandArgs args("devserver", "--root DIR [--port N] [--max-requests N] [--rsa-bits B] [--clock-skew S]",
                            "The local stand-in for the outside services, on 127.0.0.1 only, serving the folder DIR:\n"
                            "the update service under /upload/iphone/ (the city list update2.php and the archives), and the firm\n"
                            "directory service under /api/ (SOAP; its WSDL at /api/?wsdl) with its photos under /photos/, kept\n"
                            "in DIR/firmservice.sqlite. B is the size of the RSA keys it issues (default 1024), S seconds its\n"
                            "clock runs ahead (default 0).\n"
                            "N is the port (default 8080; 0 lets the system pick one, said on the first line of\n"
                            "standard error); --max-requests ends it after that many requests.");
  return args.run(std::vector<std::string>(argv + 1, argv + argc), serve);
}
