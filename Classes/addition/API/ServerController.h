#pragma once
// The firm directory API client: registration, the request token and the firm requests.

class ServerController {
 public:
  ServerController();
  ~ServerController();
  // Restores the signing key from the configuration or registers the client.
  void GetMyRsaKey();
};
