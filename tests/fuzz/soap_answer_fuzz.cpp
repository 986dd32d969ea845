// libFuzzer harness for SOAP answers: bytes into the answer reader, every message type, the fault
// reader, the ISO 8601 parser and both Base64 decoders. A record read from any input must write
// and read back equal; the process must never crash.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "addition/SOAPInputWalk.h"
#include "platform/base/DeviceClock.h"
#include "platform/base/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    platform::setLogSink([](const std::string&) {});
    platform::DeviceClock::set([] { return 1284451509.0; }, "Europe/Moscow");
    apitest::prepareWalk();
    return true;
  }();
  (void)ready;
  std::string problem = apitest::walkInput(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
