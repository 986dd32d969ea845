// The API client against the firm directory service on loopback: handshake, token, firm requests,
// answers and alerts.
#include <gtest/gtest.h>
#include <libxml/xmlschemas.h>

#include <cstdio>
#include <functional>
#include <string>

#include "addition/API/Base64.h"
#include "addition/API/SOAPValueCoding.h"
#include "addition/FirmServiceFixture.h"
#include "platform/base/DeviceIdentity.h"
#include "platform/base/Log.h"
#include "platform/graphics/Image.h"
#include "support/FailedRegistration.h"
#include "support/SoapFault.h"

namespace {

using apitest::FirmServiceTest;

std::string textField(const APIRecord& r, const char* name) {
  const APIField* f = r.apiType().field(name);
  return f && r.textField(*f) ? *r.textField(*f) : std::string("(none)");
}
double numberField(const APIRecord& r, const char* name) {
  const APIField* f = r.apiType().field(name);
  return f && r.numberField(*f) ? *r.numberField(*f) : -1;
}

// A SOAP 1.1 fault for every request whose body names `element`; the rest go through.
std::function<std::optional<citykit::HttpReply>(const citykit::HttpRequest&)> faultFor(const std::string& element, const std::string& code, const std::string& text) {
  return [=](const citykit::HttpRequest& r) -> std::optional<citykit::HttpReply> {
    if (r.body.find(element) == std::string::npos) return std::nullopt;
    return testsupport::soapFaultReply(code, text);
  };
}

// Opening the reviews page, on either device, starts the list over from page 1 whatever an earlier
// opening loaded.
TEST_F(FirmServiceTest, ReloadingTheReviewsStartsOverFromTheFirstPage) {
  start();
  for (int i = 1; i <= 7; ++i) service->addReview(77, 1284400000 + i, "отзыв " + std::to_string(i), 4, "anna");
  handshake();
  showFirm(77);
  SearchController& s = *gSearchController;
  s.ReloadResponces();
  ASSERT_TRUE(waitFor([&] { return !s.ResponcesLoading; }));
  s.LoadResponces();
  ASSERT_TRUE(waitFor([&] { return !s.ResponcesLoading; }));
  ASSERT_EQ(s.ResponcesArray.size(), 7u);
  ASSERT_TRUE(s.IsThereMoreResponces);  // the list is complete
  ASSERT_EQ(s.CurrentResponcesPage, 3);

  s.ReloadResponces();
  EXPECT_TRUE(s.ResponcesArray.empty());
  EXPECT_FALSE(s.IsThereMoreResponces);
  EXPECT_TRUE(s.ResponcesLoading);
  ASSERT_TRUE(waitFor([&] { return !s.ResponcesLoading; }));
  auto request = requestOf(service->calls().back());
  ASSERT_TRUE(request);
  EXPECT_EQ(numberField(*request, "page"), 1);
  EXPECT_EQ(s.ResponcesArray.size(), 5u);
  EXPECT_EQ(s.CurrentResponcesPage, 2);
  EXPECT_FALSE(s.IsThereMoreResponces);
}

TEST_F(FirmServiceTest, FirstStartRegistersThenPingsThenSendsTheWaitingPage) {
  start();
  for (int i = 1; i <= 7; ++i) service->addReview(77, 1284400000 + i, "отзыв " + std::to_string(i), 4, "anna");
  gServerController->GetMyRsaKey();  // what start-up does
  showFirm(77);
  gSearchController->ResetResponces();
  gSearchController->CurrentResponcesPage = 2;
  gSearchController->LoadResponces();
  ASSERT_TRUE(waitFor([] { return !gSearchController->ResponcesLoading; }));
  ASSERT_TRUE(settle());

  auto ops = operationsCalled();
  ASSERT_EQ(ops.size(), 3u);
  // Registration and ping run side by side (the service records a call when it has answered it).
  EXPECT_EQ(std::set<std::string>(ops.begin(), ops.begin() + 2), (std::set<std::string>{"registerClient", "ping"}));
  EXPECT_EQ(ops[2], "getFirmResponses");
  auto call = service->calls()[2];
  auto request = requestOf(call);
  ASSERT_TRUE(request);
  EXPECT_EQ(textField(*request, "login"), "dev-1");
  EXPECT_EQ(numberField(*request, "firm_id"), 77);
  EXPECT_EQ(numberField(*request, "limit"), 5);
  EXPECT_EQ(numberField(*request, "page"), 2);
  EXPECT_EQ(textField(*request, "token").size(), 174u);
  EXPECT_EQ(call.tokenText.rfind("dev-1:", 0), 0u) << call.tokenText;
  EXPECT_EQ(app->RSAAPILogin, "dev-1");
  // The registration names the device by its hashed identifier and the device clock.
  auto calls = service->calls();
  auto registration = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.operation == "registerClient"; });
  ASSERT_NE(registration, calls.end());
  auto registered = requestOf(*registration);
  EXPECT_EQ(textField(*registered, "api_login"), ServerController::kClientId);
  const std::string device = textField(*registered, "login");
  EXPECT_EQ(device.rfind(platform::deviceUniqueIdentifier() + "_", 0), 0u) << device;
  EXPECT_NEAR(std::stod(device.substr(device.find('_') + 1)), platform::DeviceClock::now(), 30);
  ASSERT_TRUE(app->RSAKey);
  EXPECT_NE(app->RSAKey->find("PRIVATE KEY"), std::string::npos);

  ASSERT_EQ(gSearchController->ResponcesArray.size(), 2u);
  EXPECT_EQ(gSearchController->ResponcesArray[0]->text(), "отзыв 6");
  EXPECT_EQ(gSearchController->CurrentResponcesPage, 3);
  EXPECT_TRUE(gSearchController->IsThereMoreResponces);
  EXPECT_TRUE(alerts.empty()) << alerts.front();
}

TEST_F(FirmServiceTest, LaterStartOnlyPings) {
  start();
  handshake();
  const auto key = app->RSAKey;
  const auto login = app->RSAAPILogin;
  newApp();  // a later start: the key comes from the configuration
  app->RSAKey = key;
  app->RSAAPILogin = login;
  gServerController->GetMyRsaKey();
  EXPECT_TRUE(gServerController->RSAKey);
  const size_t before = service->calls().size();
  gServerController->GetPhotos(5);
  ASSERT_TRUE(settle());
  auto ops = operationsCalled();
  ASSERT_EQ(ops.size(), before + 2);
  EXPECT_EQ(ops[before], "ping");
  EXPECT_EQ(ops[before + 1], "getFirmPhotos");
  EXPECT_TRUE(alerts.empty());
}

TEST_F(FirmServiceTest, LargerKeysSignLongerTokens) {
  citykit::FirmServiceOptions options;
  options.rsaBits = 2048;
  start(options);
  handshake();
  EXPECT_EQ(EVP_PKEY_get_bits(gServerController->RSAKey.get()), 2048);
  std::string token = gServerController->GetAPIToken();
  EXPECT_EQ(token.size(), 344u + 5u);  // 256 bytes: 344 characters in lines of 64
  gServerController->Login();
  ASSERT_TRUE(settle());
  EXPECT_EQ(service->calls().back().operation, "getSiteUser");
  EXPECT_EQ(service->calls().back().tokenText.rfind("dev-1:", 0), 0u);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], "Логин или пароль не верны");
}

TEST_F(FirmServiceTest, PingOffsetIsCheckedAtTheService) {
  citykit::FirmServiceOptions options;
  options.clockSkew = 30;
  start(options);
  handshake();
  EXPECT_NEAR(gServerController->TimeZoneOffset, 30, 1);
  auto call = service->calls();
  auto ping = std::find_if(call.begin(), call.end(), [](const auto& c) { return c.operation == "ping"; });
  ASSERT_NE(ping, call.end());
  EXPECT_EQ(ping->soapAction, server->baseURL() + "/api/service/ping");
  auto request = requestOf(*ping);
  EXPECT_NEAR(numberField(*request, "timestamp"), platform::DeviceClock::now(), 5);
  // The token carries the service's time, not the device's.
  gServerController->Login();
  ASSERT_TRUE(settle());
  const std::string text = service->calls().back().tokenText;
  const double signedAt = std::stod(text.substr(text.find(':') + 1));
  EXPECT_NEAR(signedAt, platform::DeviceClock::now() + 30, 2);
  EXPECT_EQ(alerts, std::vector<std::string>{"Логин или пароль не верны"});
}

TEST(ServerControllerToken, GoldenTokenAsOpensslSignsIt) {
  if (!platform::fileExists("/usr/bin/openssl")) GTEST_SKIP() << "no openssl program";
  const std::string keyFile = VELKOR_SOURCE_DIR "/tests/fixtures/soap/token_key.pem";
  platform::setDocumentsPath("");
  Application app(kDevicePhone);
  app.RSAKey = platform::readFile(keyFile);
  app.RSAAPILogin = "dev-1";
  ASSERT_TRUE(app.RSAKey);
  gServerController->CreateRSA();
  ASSERT_TRUE(gServerController->RSAKey);
  gServerController->TimeZoneOffset = 30;
  platform::ScopedDeviceClock clock(1000.9, "UTC");
  const std::string token = gServerController->GetAPIToken();

  FILE* p = popen(("printf %s 'dev-1:1030' | openssl pkeyutl -sign -inkey '" + keyFile +
                   "' -pkeyopt rsa_padding_mode:pkcs1 | openssl base64").c_str(), "r");
  ASSERT_TRUE(p);
  std::string golden;
  char buf[512];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) golden.append(buf, n);
  pclose(p);
  ASSERT_FALSE(golden.empty());
  golden.pop_back();  // the final line break
  EXPECT_EQ(token, golden);
  EXPECT_EQ(token.size(), 174u);
  EXPECT_EQ(std::count(token.begin(), token.end(), '\n'), 2);
  EXPECT_EQ(token.find('\r'), std::string::npos);

  // A login too long for one block gives no token, and no key gives none.
  app.RSAAPILogin = std::string(118, 'x');
  EXPECT_EQ(gServerController->GetAPIToken(), "");
  gServerController->RSAKey.reset();
  EXPECT_EQ(gServerController->GetAPIToken(), "");
  // An encrypted key reads as no key, without asking for a pass phrase.
  app.RSAKey = "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,00000000000000000000000000000000\n\nAAAA\n-----END RSA PRIVATE KEY-----\n";
  gServerController->CreateRSA();
  EXPECT_FALSE(gServerController->RSAKey);
}

TEST_F(FirmServiceTest, FaultAlertsThenTheListIsHandedOnEmpty) {
  start();
  handshake();
  struct Row {
    const char* code;
    std::vector<std::string> alerts;
  };
  const Row rows[] = {{"login", {"SOAP fault: incorrect login"}},
                      {"decryption", {"SOAP fault: token is not decrypted"}},
                      {"token", {"SOAP fault: incorrect token"}},
                      {"timestamp", {"SOAP fault: incorrect timestamp"}},
                      {"Server", {"Сервер не выполнил запрос: no"}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    alerts.clear();
    setOverride(faultFor("getFirmResponsesRequestElement", row.code, "no"));
    showFirm(77);
    gSearchController->ResetResponces();
    gSearchController->LoadResponces();
    ASSERT_TRUE(waitFor([] { return !gSearchController->ResponcesLoading; }));
    EXPECT_EQ(alerts, row.alerts);
    EXPECT_EQ(gSearchController->CurrentResponcesPage, 1);  // a failed page is asked again
    EXPECT_FALSE(gServerController->FirmRequest);
  }
}

// A fault that names no part of the authorisation is still a request that failed: the user is told
// (in the service's words, without its stack trace), and a loading list ends with its empty row.
TEST_F(FirmServiceTest, AnyOtherFaultIsAFailedRequestAndSaysSo) {
  start();
  service->addSiteUser("ivan@example.org", "secret", "ivan@example.org");
  app->APILogin = "ivan@example.org";
  app->APIPass = "secret";
  handshake();
  showFirm(2);
  struct Row {
    const char* element;
    std::function<void()> ask;
    std::function<bool()> done;
  };
  const Row rows[] = {
      {"addFirmResponseRequestElement", [] { gServerController->SendResponce("Хорошо", 5, 2); },
       [] { return !gServerController->AddResponseRequest; }},
      {"addFirmPhotoRequestElement", [] { gServerController->SendPhoto("iVBORw0KGgo=", 2); },
       [] { return !gServerController->AddPhotoRequest; }},
      {"getSiteUserRequestElement", [] { gServerController->Login(); }, [] { return !gServerController->loginRequest; }},
      {"getFirmResponsesRequestElement",
       [] {
         gSearchController->ResetResponces();
         gSearchController->LoadResponces();
       },
       [] { return !gSearchController->ResponcesLoading; }},
      {"getFirmPhotosRequestElement",
       [] {
         gSearchController->PhotosArray.clear();
         gSearchController->LoadPhotos();
       },
       [] { return !gSearchController->PhotosLoading; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.element);
    alerts.clear();
    app->IsValidAuthentification = true;
    setOverride(faultFor(row.element, "soap:Server",
                         "System.Web.Services.Protocols.SoapException: Database down\n   at Firms.Get()"));
    row.ask();
    ASSERT_TRUE(waitFor(row.done));
    ASSERT_TRUE(settle());
    EXPECT_EQ(alerts, std::vector<std::string>{"Сервер не выполнил запрос: Database down"});
    EXPECT_TRUE(gSearchController->ResponcesArray.empty());
    EXPECT_TRUE(gSearchController->PhotosArray.empty());
  }
  EXPECT_TRUE(app->IsValidAuthentification) << "a fault says nothing about the account";
  EXPECT_TRUE(gServerController->RSAKey) << "nor about the key";
  EXPECT_EQ(service->reviewCount(2), 0);
}

// A fault in the handshake (the ping, the registration) ends the wait of the lists asked for
// meanwhile, with its alert; the next request tries the handshake again and gets its list.
TEST_F(FirmServiceTest, AHandshakeFaultEndsTheWaitingLists) {
  start();
  for (int i = 0; i < 2; ++i) service->addReview(5, 1000 + i, "r", 3, "n");
  for (const char* element : {"pingRequestElement", "registerClientRequestElement"}) {
    SCOPED_TRACE(element);
    newApp();
    alerts.clear();
    setOverride(faultFor(element, "soap:Server", "Database down"));
    showFirm(5);
    gSearchController->ResetResponces();
    gSearchController->LoadResponces();
    gSearchController->PhotosArray.clear();
    gSearchController->LoadPhotos();
    ASSERT_TRUE(waitFor([] { return !gSearchController->ResponcesLoading && !gSearchController->PhotosLoading; }));
    ASSERT_TRUE(waitFor([] { return platform::URLConnection::activeCount() == 0; }));
    EXPECT_EQ(alerts, std::vector<std::string>{"Сервер не выполнил запрос: Database down"});
    EXPECT_FALSE(gServerController->pingRequest);
    EXPECT_FALSE(gServerController->RsaRequest);

    setOverride({});
    gSearchController->LoadResponces();
    ASSERT_TRUE(waitFor([] { return !gSearchController->ResponcesLoading; }));
    EXPECT_EQ(gSearchController->ResponcesArray.size(), 2u);
    EXPECT_EQ(alerts.size(), 1u);
  }
  std::lock_guard lock(mutex);
  const auto pings = std::count_if(requests.begin(), requests.end(),
                                   [](const citykit::HttpRequest& r) { return r.body.find("pingRequestElement") != std::string::npos; });
  EXPECT_EQ(pings, 3) << "the failed ping, the one after it, and the new application's";
}

// A client that nobody listens to drops the answers to the review and photo requests, however they
// end (a list, a fault, a failed transfer, a failed handshake): nothing is handed on, and a review
// answer's page count is not taken; wired, the same answer is taken and handed on.
TEST_F(FirmServiceTest, WithoutListenersTheListAnswersAreDropped) {
  start();
  for (int i = 0; i < 7; ++i) service->addReview(4, 1000 + i, "r", 3, "n");
  struct Row {
    const char* name;
    FirmServiceTest::Override override;
    bool handshakeFails;
  };
  const Row rows[] = {
      {"answered", {}, false},
      {"fault", faultFor("getFirm", "soap:Server", "Database down"), false},
      {"transfer error",
       [](const citykit::HttpRequest& r) -> std::optional<citykit::HttpReply> {
         if (r.body.find("getFirm") == std::string::npos) return std::nullopt;
         return citykit::HttpReply::text(503, "down\n");
       },
       false},
      {"handshake fault", faultFor("pingRequestElement", "soap:Server", "Database down"), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    newApp();
    setOverride({});
    if (!row.handshakeFails) handshake();
    gServerController->onResponces = nullptr;
    gServerController->onPhotos = nullptr;
    setOverride(row.override);
    gSearchController->ResponcesLoading = gSearchController->PhotosLoading = true;  // a card waiting
    gServerController->GetResponces(4, 1);
    gServerController->GetPhotos(4);
    if (row.handshakeFails)
      ASSERT_TRUE(waitFor([] { return !gServerController->pingRequest && platform::URLConnection::activeCount() == 0; }));
    else
      ASSERT_TRUE(settle());
    EXPECT_TRUE(gSearchController->ResponcesLoading);
    EXPECT_TRUE(gSearchController->PhotosLoading);
    EXPECT_FALSE(gServerController->ResponcesPages);
  }

  newApp();
  setOverride({});
  handshake();
  gSearchController->ResponcesLoading = true;
  gServerController->GetResponces(4, 1);
  ASSERT_TRUE(settle());
  EXPECT_FALSE(gSearchController->ResponcesLoading);
  EXPECT_EQ(gServerController->ResponcesPages, 2);
}

// A key the service no longer knows is dropped after its fault, so the next request registers
// again instead of failing for good; the fault's alert is shown once.
TEST_F(FirmServiceTest, ARefusedKeyIsDroppedAndTheNextRequestRegisters) {
  start();
  service->addReview(6, 1000, "r", 3, "n");
  handshake();
  struct Row {
    const char* code;
    const char* alert;
  };
  const Row rows[] = {{"login", "SOAP fault: incorrect login"}, {"decryption", "SOAP fault: token is not decrypted"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    alerts.clear();
    const std::string refusedLogin = app->RSAAPILogin.value_or("");
    ASSERT_FALSE(refusedLogin.empty());
    setOverride(faultFor("getFirmResponsesRequestElement", row.code, "Unknown login"));
    showFirm(6);
    gSearchController->ResetResponces();
    gSearchController->LoadResponces();
    ASSERT_TRUE(waitFor([] { return !gSearchController->ResponcesLoading; }));
    EXPECT_EQ(alerts, std::vector<std::string>{row.alert});
    EXPECT_FALSE(gServerController->RSAKey);
    EXPECT_FALSE(app->RSAKey && !app->RSAKey->empty());
    EXPECT_FALSE(app->RSAAPILogin);

    setOverride({});
    const auto before = operationsCalled();
    const auto registrations = std::count(before.begin(), before.end(), "registerClient");
    gSearchController->LoadResponces();
    ASSERT_TRUE(waitFor([] { return !gSearchController->ResponcesLoading; }));
    ASSERT_TRUE(settle());
    auto ops = operationsCalled();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "registerClient"), registrations + 1);
    EXPECT_EQ(gSearchController->ResponcesArray.size(), 1u);
    EXPECT_NE(app->RSAAPILogin.value_or(""), refusedLogin) << "a new API login was issued";
    EXPECT_EQ(alerts.size(), 1u);
  }

  // Reviews and photos in flight together with the refused key: one alert, one new registration.
  alerts.clear();
  setOverride([](const citykit::HttpRequest& r) -> std::optional<citykit::HttpReply> {
    if (r.body.find("getFirmResponsesRequestElement") == std::string::npos && r.body.find("getFirmPhotosRequestElement") == std::string::npos)
      return std::nullopt;
    return testsupport::soapFaultReply("login", "Unknown login");
  });
  gSearchController->ResetResponces();
  gSearchController->LoadResponces();
  gSearchController->LoadPhotos();
  ASSERT_TRUE(waitFor([] { return !gSearchController->ResponcesLoading && !gSearchController->PhotosLoading; }));
  EXPECT_EQ(alerts, std::vector<std::string>{"SOAP fault: incorrect login"});
  setOverride({});
  const auto before = operationsCalled();
  gSearchController->LoadResponces();
  ASSERT_TRUE(waitFor([] { return !gSearchController->ResponcesLoading; }));
  ASSERT_TRUE(settle());
  const auto after = operationsCalled();
  EXPECT_EQ(std::count(after.begin(), after.end(), "registerClient"), std::count(before.begin(), before.end(), "registerClient") + 1);
  EXPECT_EQ(gSearchController->ResponcesArray.size(), 1u);
}

TEST_F(FirmServiceTest, WriteAnswersAndTheSiteAccount) {
  start();
  service->addSiteUser("ivan@example.org", "secret", "ivan@example.org");
  handshake();
  struct Row {
    const char* login;
    const char* password;
    int rating;
    const char* reviewAlert;
    const char* photoAlert;
  };
  const Row rows[] = {
      {"ivan@example.org", "secret", 4, "Отзыв добавлен", "Фотография добавлена"},
      {"ivan@example.org", "wrong", 4, "Проверьте правильность введеных вами логина и пароля в Настройках",
       "Проверьте правильность введеных вами логина и пароля в Настройках"},
      {"ivan@example.org", "secret", 9, "Ошибка добавления отзыва", nullptr},
  };
  platform::Image picture(8, 6);
  const std::string png = picture.encodePNG();
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.password) + " " + std::to_string(row.rating));
    app->APILogin = row.login;
    app->APIPass = row.password;
    alerts.clear();
    gServerController->SendResponce("Хорошо & быстро", row.rating, 77);
    ASSERT_TRUE(settle());
    EXPECT_EQ(alerts, std::vector<std::string>{row.reviewAlert});
    if (!row.photoAlert) continue;
    alerts.clear();
    gServerController->SendPhoto(base64EncodedString(Bytes(png.begin(), png.end())), 77);
    ASSERT_TRUE(settle());
    EXPECT_EQ(alerts, std::vector<std::string>{row.photoAlert});
  }
  EXPECT_EQ(service->reviewCount(77), 1);
  // The uploaded photo arrives as the same PNG.
  auto stored = service->photoPNGs(77);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0], png);

  // The site account: not valid, then valid.
  alerts.clear();
  app->APIPass = "wrong";
  gServerController->Login();
  ASSERT_TRUE(settle());
  EXPECT_FALSE(app->IsValidAuthentification);
  app->APIPass = "secret";
  gServerController->Login();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(app->IsValidAuthentification);
  EXPECT_EQ(alerts, (std::vector<std::string>{"Логин или пароль не верны", "Авторизация прошла успешно"}));
}

TEST_F(FirmServiceTest, SiteAccountTransferErrorShowsOneAlert) {
  start();
  handshake();
  setOverride([](const citykit::HttpRequest& r) -> std::optional<citykit::HttpReply> {
    if (r.body.find("getSiteUserRequestElement") == std::string::npos) return std::nullopt;
    return citykit::HttpReply::text(503, "down\n");
  });
  app->IsValidAuthentification = true;
  gServerController->Login();
  ASSERT_TRUE(settle());
  EXPECT_EQ(alerts, std::vector<std::string>{"Неудалось выполнить авторизацию в Велкор"});
  EXPECT_TRUE(app->IsValidAuthentification);
}

TEST_F(FirmServiceTest, OfTwoQuickPhotoRequestsOnlyTheSecondIsHandedOn) {
  start();
  platform::Image picture(4, 4);
  service->addPhoto(1, 100, "первая", picture.encodePNG(), "anna");
  service->addPhoto(2, 200, "вторая", picture.encodePNG(), "boris");
  handshake();
  showFirm(1);
  gSearchController->LoadPhotos();
  showFirm(2);
  gSearchController->LoadPhotos();
  ASSERT_TRUE(settle());
  ASSERT_EQ(gSearchController->PhotosArray.size(), 1u);
  EXPECT_EQ(gSearchController->PhotosArray[0]->title(), "вторая");
  EXPECT_EQ(gSearchController->PhotosArray[0]->full(), server->baseURL() + "/photos/2.png");
  // Both went out; the first answer no longer matched.
  const auto ops = operationsCalled();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "getFirmPhotos"), 2);
}

TEST_F(FirmServiceTest, PhotosOpenedDuringAReviewPostLeaveOneReview) {
  start();
  service->addSiteUser("ivan", "secret", "");
  app->APILogin = "ivan";
  app->APIPass = "secret";
  handshake();
  gServerController->SendResponce("один раз", 5, 77);
  gServerController->GetPhotos(77);  // runs the handshake's sending again while the review is in flight
  gServerController->Login();
  ASSERT_TRUE(settle());
  EXPECT_EQ(service->reviewCount(77), 1);
  auto ops = operationsCalled();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "addFirmResponse"), 1);
}

TEST_F(FirmServiceTest, PagesOfFiveFiveAndTwoEndTheList) {
  start();
  for (int i = 0; i < 12; ++i) service->addReview(9, 1000 + i, "r" + std::to_string(i), 3, "n");
  handshake();
  showFirm(9);
  gSearchController->ResetResponces();
  for (int page = 1; page <= 3; ++page) {
    ASSERT_FALSE(gSearchController->IsThereMoreResponces);
    gSearchController->LoadResponces();
    ASSERT_TRUE(waitFor([] { return !gSearchController->ResponcesLoading; }));
  }
  EXPECT_EQ(gSearchController->ResponcesArray.size(), 12u);
  EXPECT_EQ(gSearchController->CurrentResponcesPage, 4);
  EXPECT_TRUE(gSearchController->IsThereMoreResponces);
  EXPECT_EQ(gSearchController->ResponcesArray[11]->text(), "r11");
}

// A screen whose reload asks for the next page at once, as a table's "more" row does.
struct EagerScreen : SearchScreen {
  int reloads = 0;
  std::string whatText() const override { return {}; }
  std::string whereText() const override { return {}; }
  std::string rubricText() const override { return {}; }
  void setWhatText(const std::string&) override {}
  void setWhereText(const std::string&) override {}
  void resignWhatKeyboard() override {}
  void resignWhereKeyboard() override {}
  void showSearchView() override {}
  void reloadSearchTable() override {}
  void scrollSearchTableToTop() override {}
  void resetSearchTableOffset() override {}
  void reloadRubricTable() override {}
  void setNextPageIndicator(bool) override {}
  void setRubricIndicator(bool) override {}
  void showFirmCard(const std::string&, bool) override {}
  void setFirmRubrics(const std::string&) override {}
  void reloadInformationTable() override {}
  void reloadResponsesTable() override {
    if (++reloads == 1 && !gSearchController->IsThereMoreResponces) gSearchController->LoadResponces();
  }
};

TEST_F(FirmServiceTest, ANextPageAskedFromTheReloadIsKept) {
  start();
  for (int i = 0; i < 7; ++i) service->addReview(3, 1000 + i, "r", 3, "n");
  handshake();
  EagerScreen screen;
  gSearchController->Screen = &screen;
  showFirm(3);
  gSearchController->ResetResponces();
  gSearchController->LoadResponces();
  ASSERT_TRUE(waitFor([&] { return screen.reloads == 2; }));
  gSearchController->Screen = nullptr;
  EXPECT_EQ(gSearchController->ResponcesArray.size(), 7u);
  EXPECT_FALSE(gServerController->FirmRequest);
}

TEST_F(FirmServiceTest, AKeyThatDoesNotReadIsAFailedRegistration) {
  start();
  std::atomic<int> registrations{0};
  setOverride([&](const citykit::HttpRequest& r) -> std::optional<citykit::HttpReply> {
    if (r.body.find("registerClientRequestElement") == std::string::npos) return std::nullopt;
    ++registrations;
    citykit::HttpReply reply;
    reply.headers.emplace_back("Content-Type", "text/xml");
    reply.body = "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><registerClientResponseElement>"
                 "<login>dev-9</login><private_key>not a key</private_key></registerClientResponseElement></e:Body></e:Envelope>";
    return reply;
  });
  gServerController->GetMyRsaKey();
  ASSERT_TRUE(waitFor([] { return !gServerController->RsaRequest; }));
  ASSERT_TRUE(settle());
  EXPECT_EQ(registrations, 1);  // no loop on its own answer
  EXPECT_FALSE(app->RSAKey);
  EXPECT_FALSE(gServerController->RSAKey);
  // The next firm request registers again; the screens waiting for it stop waiting.
  showFirm(4);
  gSearchController->LoadPhotos();
  ASSERT_TRUE(waitFor([] { return !gSearchController->PhotosLoading; }));
  ASSERT_TRUE(waitFor([] { return platform::URLConnection::activeCount() == 0; }));
  EXPECT_EQ(registrations, 2);
  EXPECT_TRUE(gServerController->PhotosRequest);  // still waiting for a key
}

// A registration that brings no key is told, in the error's words, to the person waiting on it,
// whether they wait for a list or for a review to go; the one at start-up that nobody waits for
// stays silent. Offline, the ping and the registration fail side by side: one alert for one action.
TEST_F(FirmServiceTest, AFailedRegistrationIsToldOnceToWhoWaitsOnIt) {
  start();
  for (int i = 0; i < 2; ++i) service->addReview(5, 1000 + i, "r", 3, "n");
  auto noConnection = [] { return platform::URLConnection::activeCount() == 0; };
  for (const auto& failure : testsupport::failedRegistrations()) {
    SCOPED_TRACE(failure.name);
    newApp();
    alerts.clear();
    setOverride([reply = failure.reply](const citykit::HttpRequest& r) -> std::optional<citykit::HttpReply> {
      if (r.body.find("registerClientRequestElement") == std::string::npos) return std::nullopt;
      return reply;
    });
    gServerController->GetMyRsaKey();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(alerts.empty()) << alerts.front();
    EXPECT_EQ(gServerController->RegistrationFailure, failure.alert);

    showFirm(5);
    gSearchController->ResetResponces();
    gSearchController->LoadResponces();
    ASSERT_TRUE(waitFor([] { return !gSearchController->ResponcesLoading; }));
    ASSERT_TRUE(waitFor(noConnection));
    EXPECT_EQ(alerts, std::vector<std::string>{failure.alert});
    EXPECT_TRUE(gSearchController->ResponcesArray.empty());

    alerts.clear();
    std::vector<bool> answered;
    gServerController->onResponceAnswered = [&](bool taken) { answered.push_back(taken); };
    gServerController->SendResponce("Хорошо", 5, 5);
    ASSERT_TRUE(waitFor([&] { return !alerts.empty(); }));
    ASSERT_TRUE(waitFor(noConnection));
    EXPECT_EQ(alerts, std::vector<std::string>{failure.alert});
    // Not sent, it goes back to its writer, and no later handshake sends it behind the person's back.
    EXPECT_EQ(answered, std::vector<bool>{false});
    EXPECT_FALSE(gServerController->AddResponseRequest);
  }

  SCOPED_TRACE("offline");
  newApp();
  alerts.clear();
  setOverride([](const citykit::HttpRequest&) -> std::optional<citykit::HttpReply> {
    citykit::HttpReply dropped;
    dropped.headers.emplace_back("Content-Type", "text/xml");
    dropped.body = "<";
    dropped.dropAfter = 0;
    return dropped;
  });
  gServerController->GetMyRsaKey();  // in flight while the card asks for its lists
  showFirm(5);
  gSearchController->ResetResponces();
  gSearchController->LoadResponces();
  gSearchController->PhotosArray.clear();
  gSearchController->LoadPhotos();
  ASSERT_TRUE(waitFor([] { return !gServerController->RsaRequest && !gServerController->pingRequest; }));
  ASSERT_TRUE(waitFor(noConnection));
  EXPECT_FALSE(gSearchController->ResponcesLoading || gSearchController->PhotosLoading);
  EXPECT_EQ(alerts, std::vector<std::string>{"Соединение с сервером было прервано."});
}

// An answer is for the firm it was asked for: one that comes once another firm's card is up is
// kept out of that card, whether the card was opened over the request or set in its place.
TEST_F(FirmServiceTest, AListAnswerForAFirmNoLongerOnTheCardIsDropped) {
  start();
  service->addReview(5, 1000, "r", 3, "n");
  service->addPhoto(5, 1000, "фото", platform::Image(2, 2).encodePNG(), "n");
  handshake();
  auto otherCard = [](bool opened) {
    auto item = std::make_shared<SearchItem>();
    item->idnum = platform::Value(int64_t(6));
    item->Type = "f";
    if (opened) gSearchController->ShowInformation(item, false, 0, false);
    else gSearchController->CurrentSearchItem = item;
  };
  struct Case {
    const char* name;
    std::function<void()> load;
    std::function<bool()> loaded;  // the list holds anything
  } lists[] = {
      {"reviews",
       [] {
         gSearchController->ResetResponces();
         gSearchController->LoadResponces();
       },
       [] { return !gSearchController->ResponcesArray.empty(); }},
      {"photos",
       [] {
         gSearchController->PhotosArray.clear();
         gSearchController->LoadPhotos();
       },
       [] { return !gSearchController->PhotosArray.empty(); }},
  };
  for (const Case& list : lists) {
    for (bool opened : {false, true}) {
      SCOPED_TRACE(std::string(list.name) + (opened ? ", the other card opened" : ", the other card set"));
      showFirm(5);
      list.load();
      otherCard(opened);
      ASSERT_TRUE(settle());
      EXPECT_FALSE(list.loaded());
      EXPECT_FALSE(gSearchController->ResponcesLoading || gSearchController->PhotosLoading);
    }
    // The firm it was asked for gets it.
    showFirm(5);
    list.load();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(list.loaded());
  }
  EXPECT_TRUE(alerts.empty()) << alerts.front();
}

TEST_F(FirmServiceTest, AStoredKeyThatDoesNotReadRegistersAtTheNextRequest) {
  start();
  app->RSAKey = "-----BEGIN RSA PRIVATE KEY-----\nnot a key\n-----END RSA PRIVATE KEY-----\n";
  gServerController->GetMyRsaKey();  // start-up: nothing is sent for it
  EXPECT_FALSE(gServerController->RSAKey);
  EXPECT_FALSE(gServerController->RsaRequest);
  gServerController->GetPhotos(4);
  ASSERT_TRUE(settle());
  auto ops = operationsCalled();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "registerClient"), 1);
  EXPECT_EQ(ops.back(), "getFirmPhotos");
  ASSERT_TRUE(app->RSAKey);
  EXPECT_EQ(app->RSAKey->find("not a key"), std::string::npos);
}

TEST_F(FirmServiceTest, APingAnswerOutOfRangeIsAFailedPing) {
  start();
  for (const char* answer : {"NaN", "INF", "1e12"}) {
    SCOPED_TRACE(answer);
    alerts.clear();
    std::string text = answer;
    setOverride([text](const citykit::HttpRequest& r) -> std::optional<citykit::HttpReply> {
      if (r.body.find("pingRequestElement") == std::string::npos) return std::nullopt;
      citykit::HttpReply reply;
      reply.headers.emplace_back("Content-Type", "text/xml");
      reply.body = "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><pingResponseElement>" + text +
                   "</pingResponseElement></e:Body></e:Envelope>";
      return reply;
    });
    gServerController->GetPhotos(5);  // a list waits on the ping
    ASSERT_TRUE(waitFor([] { return !gServerController->pingRequest; }));
    EXPECT_FALSE(gServerController->TimeZoneOk);
    EXPECT_EQ(gServerController->TimeZoneOffset, 0);
    EXPECT_EQ(alerts, std::vector<std::string>{"Сервер сообщил неверное время."});
    gServerController->CancelPhotos();
  }
}

TEST_F(FirmServiceTest, TheLogKeepsNoSecret) {
  start();
  service->addSiteUser("ivan", "site-secret-77", "");
  gServerController->service->logXMLInOut = true;
  platform::LogCapture log;
  handshake();
  app->APILogin = "ivan";
  app->APIPass = "site-secret-77";
  gServerController->SendResponce("отзыв", 5, 1);
  gServerController->Login();
  const std::string token = gServerController->GetAPIToken();
  ASSERT_TRUE(settle());
  ASSERT_FALSE(log.lines().empty());
  EXPECT_TRUE(log.contains("OutputBody:"));
  EXPECT_TRUE(log.contains("ResponseBody:"));
  const std::string keyLine = app->RSAKey->substr(app->RSAKey->find('\n') + 1, 40);
  for (const std::string& secret : {std::string(ServerController::kAPIPassword), std::string("site-secret-77"), keyLine,
                                    token.substr(0, 40)}) {
    EXPECT_FALSE(log.contains(secret)) << secret;
  }
}

TEST_F(FirmServiceTest, EveryRequestSentValidatesAgainstTheWSDLSchema) {
  start();
  service->addSiteUser("ivan", "secret", "");
  app->APILogin = "ivan";
  app->APIPass = "secret";
  handshake();
  gServerController->GetResponces(1, 1);
  gServerController->GetPhotos(1);
  gServerController->SendResponce("текст", 5, 1);
  gServerController->SendPhoto(base64EncodedString(Bytes{1, 2, 3}), 1);
  gServerController->Login();
  ASSERT_TRUE(settle());

  citykit::HttpRequest get;
  get.method = "GET";
  get.path = "/api/";
  get.query = "wsdl";
  get.headers.emplace_back("Host", server->baseURL().substr(7));
  auto wsdl = service->handleAPI(get);
  ASSERT_EQ(wsdl.status, 200);
  XMLDocPtr doc = ReadCheckedXML(wsdl.body);
  ASSERT_TRUE(doc);
  xmlNodePtr types = xmlFirstElementChild(xmlDocGetRootElement(doc.get()));
  ASSERT_TRUE(types);
  XMLDocPtr schemaDoc(xmlNewDoc(BAD_CAST "1.0"));
  xmlDocSetRootElement(schemaDoc.get(), xmlDocCopyNode(xmlFirstElementChild(types), schemaDoc.get(), 1));
  xmlSchemaParserCtxtPtr parser = xmlSchemaNewDocParserCtxt(schemaDoc.get());
  xmlSchemaPtr schema = xmlSchemaParse(parser);
  xmlSchemaFreeParserCtxt(parser);
  ASSERT_TRUE(schema);
  xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
  std::set<std::string> seen;
  for (const auto& call : service->calls()) {
    XMLDocPtr body = ReadCheckedXML(call.body);
    ASSERT_TRUE(body);
    xmlNodePtr element = xmlFirstElementChild(xmlFirstElementChild(xmlDocGetRootElement(body.get())));
    EXPECT_EQ(xmlSchemaValidateOneElement(valid, element), 0) << call.body;
    seen.insert(call.operation);
  }
  xmlSchemaFreeValidCtxt(valid);
  xmlSchemaFree(schema);
  EXPECT_EQ(seen.size(), 7u);
  // The WSDL names every operation with its SOAPAction.
  EXPECT_NE(wsdl.body.find("soapAction=\"" + server->baseURL() + "/api/firm/getFirmPhotos\""), std::string::npos);
}

}  // namespace
