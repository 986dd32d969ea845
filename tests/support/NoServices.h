// The outside services of a test that is given none.
#pragma once

#include <string>
#include <vector>

#include "platform/base/ServiceAddresses.h"

namespace testsupport {

// All three services at one loopback port nothing answers on, the same for the whole run. The
// application's own default is the local devserver's port, where anything may listen on a machine
// that runs tests; a test that sets no service of its own must not reach it. The test program starts
// with these.
const platform::ServiceAddresses& noServices();
// The same as velkor's options, for a velkor a test starts: as words, and as shell text.
std::vector<std::string> noServiceOptions();
std::string noServiceArgs();

}  // namespace testsupport
