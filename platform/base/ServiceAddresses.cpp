/*
 * Holds one process-wide ServiceAddresses, made on first use with the loopback defaults;
 * setServiceAddresses replaces all three at once.
 */
#include "platform/base/ServiceAddresses.h"

namespace platform {

namespace {
ServiceAddresses& current() {
  static ServiceAddresses addresses;
  return addresses;
}
}  // namespace

const ServiceAddresses& serviceAddresses() { return current(); }
void setServiceAddresses(ServiceAddresses addresses) { current() = std::move(addresses); }

}  // namespace platform
