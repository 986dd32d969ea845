#pragma once
// Where the outside services are: the update server (city list and archives), the map web server
// (live camera pictures) and the firm directory API. They are the host's choice (the app binary's
// options); the system asks here and has no settings of its own.

#include <string>

namespace platform {

// The local devserver, which serves all three on loopback.
inline constexpr const char* kDefaultServiceAddress = "http://127.0.0.1:8080";

struct ServiceAddresses {
  std::string updateServer = kDefaultServiceAddress;
  std::string mapServer = kDefaultServiceAddress;
  std::string apiServer = kDefaultServiceAddress;
};

const ServiceAddresses& serviceAddresses();
void setServiceAddresses(ServiceAddresses addresses);

}  // namespace platform
