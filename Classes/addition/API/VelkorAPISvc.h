#pragma once
// The firm directory service: its base address and the binding to call it.

#include <memory>
#include <string>

class VelkorAPISoapBinding;

class VelkorAPISvc {
 public:
  // The API base address: the host's API server followed by "/api/".
  static std::string apiBaseAddress();
  // Enters the namespace rows of the message coding (once per base address).
  static void initialize();
  static std::shared_ptr<::VelkorAPISoapBinding> VelkorAPISoapBinding();
};
