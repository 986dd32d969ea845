// A whole application talking to the firm directory service on loopback: the service's storage in
// a temporary folder, an HTTP server in front of it (with a hook that answers in its place), the
// alerts recorded, and the run loop on the real clock.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "addition/API/APIOperation.h"
#include "addition/API/CheckedXML.h"
#include "addition/API/ServerController.h"
#include "addition/API/VelkorAPISvc.h"
#include "application/Application.h"
#include "application/Globals.h"
#include "citykit/FirmService.h"
#include "citykit/HttpServer.h"
#include "core/SearchItem.h"
#include "platform/base/DeviceClock.h"
#include "platform/base/Files.h"
#include "platform/base/ServiceAddresses.h"
#include "platform/net/URLConnection.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Alert.h"
#include "search/SearchController.h"
#include "support/NoServices.h"

namespace apitest {

class FirmServiceTest : public ::testing::Test {
 protected:
  using Override = std::function<std::optional<citykit::HttpReply>(const citykit::HttpRequest&)>;

  void SetUp() override {
    platform::setDocumentsPath(docs.path());
    platform::RunLoop::main().reset();
    platform::RunLoop::main().setVirtualClock(false);
    platform::AlertView::resetAll();
    platform::AlertView::setObserver([this](const platform::AlertView& a, platform::AlertView::Event e) {
      if (e == platform::AlertView::Event::Shown) alerts.push_back(a.message());
    });
  }

  void TearDown() override {
    app.reset();
    platform::RunLoop::main().runUntil([] { return platform::URLConnection::activeCount() == 0; }, 5);
    server.reset();
    platform::RunLoop::main().reset();
    platform::AlertView::setObserver({});
    platform::AlertView::resetAll();
    platform::DeviceClock::reset();
  }

  // The service and its server, and an application whose API server they are.
  void start(citykit::FirmServiceOptions options = {}) {
    options.root = root.path();
    service = std::make_unique<citykit::FirmService>(options);
    ASSERT_TRUE(service->open());
    server = std::make_unique<citykit::HttpServer>(
        [this](const citykit::HttpRequest& r) -> citykit::HttpReply {
          {
            std::lock_guard lock(mutex);
            requests.push_back(r);
            if (override)
              if (auto reply = override(r)) return *reply;
          }
          if (r.path.rfind("/photos/", 0) == 0) return service->handlePhoto(r);
          if (r.path.rfind("/api/", 0) == 0) return service->handleAPI(r);
          return citykit::HttpReply::text(404, "not found\n");
        },
        0, 500);
    ASSERT_TRUE(server->start());
    platform::ServiceAddresses addresses = testsupport::noServices();
    addresses.apiServer = server->baseURL();
    platform::setServiceAddresses(addresses);
    newApp();
  }

  void newApp() {
    app.reset();
    app = std::make_unique<Application>(kDevicePhone);
  }

  void setOverride(Override o) {
    std::lock_guard lock(mutex);
    override = std::move(o);
  }

  bool waitFor(const std::function<bool()>& done, double seconds = 15) {
    return platform::RunLoop::main().runUntil(done, seconds);
  }
  // Until no transfer runs and nothing is pending at the client.
  bool settle(double seconds = 15) {
    return waitFor(
        [] {
          auto* s = gServerController;
          return platform::URLConnection::activeCount() == 0 &&
                 !(s->pingRequest || s->RsaRequest || s->FirmRequest || s->PhotosRequest || s->AddResponseRequest ||
                   s->AddPhotoRequest || s->loginRequest);
        },
        seconds);
  }

  // Registration and ping done: the client holds a key and knows the offset.
  void handshake() {
    gServerController->GetMyRsaKey();
    gServerController->CheckAllDone();
    ASSERT_TRUE(waitFor([] { return gServerController->RSAKey && gServerController->TimeZoneOk && !gServerController->RsaRequest; }));
  }

  std::vector<std::string> operationsCalled() const {
    std::vector<std::string> ops;
    for (const auto& c : service->calls()) ops.push_back(c.operation);
    return ops;
  }

  // The fields of a request body as the service read them.
  static std::shared_ptr<APIRecord> requestOf(const citykit::FirmService::Call& call) {
    XMLDocPtr doc = ReadCheckedXML(call.body);
    if (!doc) return nullptr;
    xmlNodePtr body = xmlDocGetRootElement(doc.get())->children;
    while (body && body->type != XML_ELEMENT_NODE) body = body->next;
    xmlNodePtr element = body ? xmlFirstElementChild(body) : nullptr;
    const APIOperation* op = APIOperationNamed(call.operation);
    return element && op ? APIRecord::deserializeNode(op->requestType(), element) : nullptr;
  }

  void showFirm(int id) {
    auto item = std::make_shared<SearchItem>();
    item->idnum = platform::Value(int64_t(id));
    item->Type = "f";
    gSearchController->CurrentSearchItem = item;
  }

  platform::TempDir docs, root;
  std::unique_ptr<citykit::FirmService> service;
  std::unique_ptr<citykit::HttpServer> server;
  std::unique_ptr<Application> app;
  std::vector<std::string> alerts;
  std::mutex mutex;
  std::vector<citykit::HttpRequest> requests;
  Override override;
};

}  // namespace apitest
