/*
 * Gives the device a stable 32-hex-digit identifier. The machine id is read from /etc/machine-id,
 * else from the D-Bus copy, else taken from 16 random bytes; it is prefixed with a fixed salt,
 * hashed with SHA-256, and the first 16 digest bytes are written as hex. The result is computed
 * once per process and cached, and a non-empty override takes precedence on every call.
 */
#include "platform/base/DeviceIdentity.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "platform/base/Files.h"

namespace platform {

namespace {

std::string& overridden() {
  static std::string id;
  return id;
}

std::string hexOf(const unsigned char* bytes, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    // The high nibble comes first, so byte 0xa5 becomes "a5".
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

std::string machineIdentifier() {
  std::string machine = readFile("/etc/machine-id").value_or("");
  if (machine.empty()) machine = readFile("/var/lib/dbus/machine-id").value_or("");
  if (machine.empty()) {
    // No machine id: an identifier for this process's life is the best there is.
    unsigned char random[16];
    RAND_bytes(random, sizeof random);
    machine = hexOf(random, sizeof random);
  }
  const std::string salted = "velkor device identifier\n" + machine;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(salted.data(), salted.size(), digest, &length, EVP_sha256(), nullptr);
  // Only 16 of the 32 digest bytes are kept, which gives the 32 hex digits.
  return hexOf(digest, 16);
}

}  // namespace

std::string deviceUniqueIdentifier() {
  if (!overridden().empty()) return overridden();
  static const std::string id = machineIdentifier();
  return id;
}

void setDeviceUniqueIdentifier(std::string identifier) { overridden() = std::move(identifier); }

}  // namespace platform
