// The local server of the outside services, on 127.0.0.1 only.
//   devserver --root DIR [--port N] [--max-requests N]
// A request goes to the service with the longest matching path prefix; anything else is 404.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Routes.h"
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

int usage() {
  std::fprintf(stderr, "usage: devserver --root DIR [--port N] [--max-requests N]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  devserver::Options opt;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return usage();
    if (a == "--root") opt.root = argv[++i];
    else if (a == "--port") opt.port = std::atoi(argv[++i]);
    else if (a == "--max-requests") opt.maxRequests = std::strtoul(argv[++i], nullptr, 10);
    else return usage();
  }
  std::vector<std::pair<std::string, citykit::HttpHandler>> handlers;
  for (const auto& r : devserver::routes()) handlers.emplace_back(r.prefix, r.make(opt));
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
  if (!server.bind()) return 1;
  std::fprintf(stderr, "devserver on http://127.0.0.1:%d, serving %s\n", server.port(), opt.root.c_str());
  if (!server.run()) return 1;
  return 0;
}
