/*
 * Derives the service address from the configured API server and fills the shared namespace table
 * before a binding is handed out.
 */
#include "addition/API/VelkorAPISvc.h"

#include "addition/API/APIRecord.h"
#include "addition/API/USGlobals.h"
#include "addition/API/VelkorAPISoapBinding.h"
#include "platform/base/ServiceAddresses.h"

std::string VelkorAPISvc::apiBaseAddress() {
  std::string server = platform::serviceAddresses().apiServer;
  while (!server.empty() && server.back() == '/') server.pop_back();
  return server + "/api/";
}

void VelkorAPISvc::initialize() {
  auto& table = USGlobals::sharedInstance().wsdlStandardNamespaces;
  table[kXMLSchemaNamespace] = "xsd";
  // Keyed by address, so repeated calls rewrite the same rows; a changed server adds a new row.
  table[apiBaseAddress()] = kAPINamespacePrefix;
}

std::shared_ptr<::VelkorAPISoapBinding> VelkorAPISvc::VelkorAPISoapBinding() {
  initialize();
  return ::VelkorAPISoapBinding::initWithAddress(apiBaseAddress());
}
