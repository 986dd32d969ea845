/*
 * Makes a throwaway certificate authority with openssl and issues server certificates signed by
 * it. The constructor writes the authority's key and certificate into the folder. issue() needs
 * that step to have worked, and it writes a key, a request, an extension file and a certificate
 * named after the server.
 */
#include "support/TestAuthority.h"

#include <cstdlib>

#include "platform/base/Files.h"
#include "support/RunTool.h"

namespace testsupport {

namespace {
// Output is discarded; the result is true only when the command exits with status 0.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }
// Elliptic-curve keys: made in milliseconds where RSA takes a noticeable part of a second.
const char* kNewKey = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
}  // namespace

TestAuthority::TestAuthority(std::string folder)
    : folder_(std::move(folder)),
      certificate_(platform::joinPath(folder_, "authority.pem")),
      key_(platform::joinPath(folder_, "authority.key")) {
  // Makes a self-signed CA certificate valid for two days; ok_ records whether openssl succeeded.
  ok_ = run(std::string("openssl req -x509 ") + kNewKey + " -days 2 -subj /CN=Loopback-Test-Authority" +
            " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign" +
            " -keyout " + shellQuote(key_) + " -out " + shellQuote(certificate_));
}

TestAuthority::Issued TestAuthority::issue(const std::string& name, const std::string& subjectAltName) const {
  const std::string base = platform::joinPath(folder_, name);
  Issued issued{base + ".pem", base + ".key"};
  const std::string request = base + ".csr", extensions = base + ".ext";
  // The steps run in order and stop at the first failure; with ok_ false, none of them runs.
  bool made = ok_ &&
              platform::writeFileAtomic(extensions, "subjectAltName=" + subjectAltName +
                                                        "\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n") &&
              run(std::string("openssl req ") + kNewKey + " -subj /CN=" + shellQuote(name) + " -keyout " +
                  shellQuote(issued.key) + " -out " + shellQuote(request)) &&
              run("openssl x509 -req -days 1 -in " + shellQuote(request) + " -CA " + shellQuote(certificate_) +
                  " -CAkey " + shellQuote(key_) + " -CAcreateserial -extfile " + shellQuote(extensions) + " -out " +
                  shellQuote(issued.certificate));
  // Any failed step leaves both paths empty.
  if (!made) issued = {};
  return issued;
}

}  // namespace testsupport
