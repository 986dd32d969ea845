/*
 * Picks one closed loopback port for all the services and offers it both as addresses and as
 * velkor options. It also installs those addresses before any test through a gtest environment.
 */
#include "support/NoServices.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Loopback.h"

namespace testsupport {

const platform::ServiceAddresses& noServices() {
  // Built on the first call only, so every caller sees the same port.
  static const platform::ServiceAddresses none = [] {
    const std::string closed = "http://127.0.0.1:" + std::to_string(closedLoopbackPort());
    return platform::ServiceAddresses{.updateServer = closed, .mapServer = closed, .apiServer = closed};
  }();
  return none;
}

std::vector<std::string> noServiceOptions() {
  const auto& none = noServices();
  return {"--update-server", none.updateServer, "--map-server", none.mapServer, "--api-server", none.apiServer};
}

std::string noServiceArgs() {
  std::string text;
  for (const auto& word : noServiceOptions()) text += " " + word;
  return text;
}

namespace {

class NoServicesAtStart : public ::testing::Environment {
 public:
  void SetUp() override { platform::setServiceAddresses(noServices()); }
};

// Registered during static initialization, so gtest runs SetUp before the first test.
[[maybe_unused]] ::testing::Environment* const kNoServices = ::testing::AddGlobalTestEnvironment(new NoServicesAtStart);

}  // namespace

}  // namespace testsupport
