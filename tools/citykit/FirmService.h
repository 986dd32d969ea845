#pragma once
// The firm directory web service as the devserver offers it under "/api/": SOAP 1.1
// document/literal on POST, the WSDL of its 12 operations on GET "?wsdl", and the pictures of its
// photos under "/photos/". Requests are read by local name in any prefixes and SOAPAction quoted or
// not; answers are built with libxml2 in a shape of their own (the answer element in a default
// namespace, "SOAP-ENV" for the envelope). Faults are SOAP 1.1 with HTTP 500 and the bare codes the
// client knows: login, decryption, token, timestamp.
//
// Storage is one SQLite file in the root folder: the clients with the public half of the key each
// was issued, site users (salted password hashes), reviews and photos. Safe to call from the
// server's connection threads.

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "citykit/HttpServer.h"

struct sqlite3;
class APIRecord;

namespace citykit {

struct FirmServiceOptions {
  std::string root = ".";
  int rsaBits = 1024;
  double clockSkew = 0;         // seconds the service's clock is ahead of the wall clock
  double tokenTolerance = 300;  // seconds a token's time may differ from the service's clock
  size_t maxPhotoBytes = 2u << 20;
  std::function<double()> clock;  // the wall clock (seconds since 1970) unless set
  // What registration asks of a client (the client's own settings hold the same values).
  std::string clientId = "Arqpdj_vOzqel";
  std::string apiPassword = "Pz4dW8qTn2Ks7xVb3m";
};

class FirmService {
 public:
  static constexpr const char* kDatabaseFile = "firmservice.sqlite";

  explicit FirmService(FirmServiceOptions options);
  ~FirmService();
  FirmService(const FirmService&) = delete;
  FirmService& operator=(const FirmService&) = delete;

  // Opens (creating when needed) the database in the root folder.
  bool open();

  HttpReply handleAPI(const HttpRequest& request);
  HttpReply handlePhoto(const HttpRequest& request);

  // What a request carried, for tests: the operation, the SOAPAction, the body, and the text the
  // token recovered to (empty when none).
  struct Call {
    std::string operation, soapAction, body, tokenText;
  };
  std::vector<Call> calls() const;

  // Seeding (citygen server-root, tests). Ids of what was added; 0 on failure.
  int64_t addSiteUser(const std::string& login, const std::string& password, const std::string& mail);
  int64_t addReview(int64_t firm, int64_t timestamp, const std::string& text, int rating, const std::string& nick,
                    const std::string& address = {});
  int64_t addPhoto(int64_t firm, int64_t timestamp, const std::string& title, const std::string& png, const std::string& nick);
  int64_t reviewCount(int64_t firm) const;
  std::vector<std::string> photoPNGs(int64_t firm) const;

 private:
  double now() const;
  HttpReply wsdl(const std::string& base) const;
  std::string answer(const std::string& operation, const std::string& apiNamespace, const std::string& base,
                     const APIRecord& request, int* status, std::string* tokenText);
  std::optional<std::string> authorise(const APIRecord& request, std::string* tokenText, std::string* message);
  std::optional<int64_t> siteUser(const APIRecord& request, std::string* nick);

  FirmServiceOptions options_;
  mutable std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::vector<Call> calls_;
};

}  // namespace citykit
