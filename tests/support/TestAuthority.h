// A certificate authority of the test's own, made with the openssl program in a folder, and the
// server certificates it signs.
#pragma once

#include <string>

namespace testsupport {

class TestAuthority {
 public:
  // Makes the authority's key and certificate in `folder`; ok() says whether that worked (it does
  // not without an openssl program).
  explicit TestAuthority(std::string folder);
  bool ok() const { return ok_; }
  // The authority's certificate, for a client to trust.
  const std::string& certificate() const { return certificate_; }

  struct Issued {
    std::string certificate, key;  // empty when signing failed
  };
  // A server key and a certificate signed by the authority for `subjectAltName`
  // ("IP:127.0.0.1,DNS:localhost"), written as NAME.pem and NAME.key.
  Issued issue(const std::string& name, const std::string& subjectAltName) const;

 private:
  std::string folder_, certificate_, key_;
  bool ok_ = false;
};

}  // namespace testsupport
