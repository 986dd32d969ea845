// cityctl api: the firm directory API client without the screens, on a Documents folder (its
// config.dat keeps the key, the API login and the site account), printing answers and alerts.

#include <climits>
#include <cstdio>
#include <iostream>
#include <optional>
#include <set>
#include <string>

#include "addition/API/APIGetRequest.h"
#include "addition/API/Base64.h"
#include "addition/API/ISO8601Date.h"
#include "addition/API/ReviewRating.h"
#include "addition/API/SOAPValueCoding.h"
#include "addition/API/ServerController.h"
#include "application/Application.h"
#include "application/Globals.h"
#include "DocumentsHold.h"
#include "citykit/Command.h"
#include "core/SQDB.h"
#include "core/SearchItem.h"
#include "platform/base/Files.h"
#include "platform/base/ServiceAddresses.h"
#include "platform/net/URLConnection.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Alert.h"
#include "search/SearchController.h"

namespace {

using citykit::CommandArgs;

constexpr double kWait = 60;
// `reviews --all` stops here when the service never sends a short page nor says how many there are.
constexpr int kMaxReviewPages = 200;

// The alerts that say something went well; any other one is a failure.
const std::set<std::string> kGoodNews = {"Отзыв добавлен", "Фотография добавлена", "Авторизация прошла успешно"};

class ApiSession {
 public:
  ApiSession(const std::string& server, const std::string& documents) {
    platform::setDocumentsPath(documents);
    platform::ServiceAddresses addresses = platform::serviceAddresses();
    addresses.apiServer = server;
    platform::setServiceAddresses(addresses);
    platform::RunLoop::main().setVirtualClock(false);
    platform::AlertView::setObserver([this](const platform::AlertView& alert, platform::AlertView::Event e) {
      if (e != platform::AlertView::Event::Shown) return;
      std::printf("alert: %s\n", alert.message().c_str());
      std::fflush(stdout);
      if (!kGoodNews.count(alert.message())) failed = true;
    });
    app = std::make_unique<Application>(kDevicePhone);
    app->LoadConfig();  // restores the key or registers, as the application's start does
  }
  ~ApiSession() {
    app.reset();
    platform::AlertView::setObserver({});
    platform::AlertView::resetAll();
  }

  bool waitFor(const std::function<bool()>& done) { return platform::RunLoop::main().runUntil(done, kWait); }
  // Until done, or a failure was shown (a failed handshake leaves the request waiting).
  bool waitForAnswer(const std::function<bool()>& done) {
    if (!waitFor([&] { return failed || done(); })) {
      std::fprintf(stderr, "cityctl api: no answer within %g s\n", kWait);
      failed = true;
    }
    return !failed;
  }
  // Until the key and the clock offset are known, or the registration or the ping failed.
  bool handshake() {
    auto* api = gServerController;
    bool done = false;
    waitFor([&] {
      if (api->RsaRequest || api->pingRequest) return false;
      if (failed || api->RegistrationFailure) return true;
      return done = api->CheckAllDone();
    });
    return done;
  }
  // Why the client holds no key, when the registration said.
  static std::string registrationFailure() {
    const auto& reason = gServerController->RegistrationFailure;
    return reason ? ": " + *reason : std::string();
  }
  // The fault the service answered the last request with, as the command tells it.
  static std::optional<std::string> faultAnswered() {
    const auto& fault = gServerController->LastFault;
    if (!fault) return std::nullopt;
    return fault->empty() ? "a fault" : "the fault " + *fault;
  }
  // What a request that brought nothing got: a fault is an answer too.
  static std::string outcome() {
    const auto fault = faultAnswered();
    return fault ? "refused: the service answered with " + *fault : "not answered";
  }
  void save() {
    app->SaveConfig();
    if (!app->CurrentCity) std::fprintf(stderr, "cityctl api: config.dat is not written: no city is installed in this folder\n");
  }

  std::unique_ptr<Application> app;
  bool failed = false;
};

std::string readPassword() {
  std::string line;
  std::getline(std::cin, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void showFirm(int firm) {
  auto item = std::make_shared<SearchItem>();
  item->idnum = platform::Value(int64_t(firm));
  item->Type = "f";
  gSearchController->CurrentSearchItem = item;
}

std::string number(const std::optional<double>& v) { return v ? SOAPNumberText(*v) : std::string("-"); }

int apiCommand(const CommandArgs& args) {
  const std::string server = args.required("--server");
  if (server.rfind("http://", 0) != 0 && server.rfind("https://", 0) != 0)
    args.reject("--server", "not an http or https address: " + server);
  const std::string documents = args.required("--documents");
  if (!platform::isDirectory(documents)) args.reject("--documents", "not a folder: " + documents);
  if (args.has("--ca-file")) platform::URLConnection::setCertificateAuthorityFile(args.inputFile("--ca-file"));
  const int firm = args.has("FIRM") ? static_cast<int>(args.integer("FIRM", 1, INT_MAX)) : 0;
  std::string photoFile, fetchDir;
  if (args.has("FILE.png")) photoFile = args.inputFile("FILE.png");
  if (args.has("--fetch")) fetchDir = args.directory("--fetch");
  const int rating = args.has("RATING") ? static_cast<int>(args.integer("RATING", 1, 5)) : 0;

  // Every sub-command may register and so write config.dat.
  const auto held = cityctl::holdDocuments("api", documents);
  if (!held) return CommandArgs::kFailed;
  ApiSession s(server, documents);
  auto* api = gServerController;
  int status = CommandArgs::kOk;
  // Refused before the service is asked: the registration the start sent goes out only once the
  // run loop runs.
  if (firm && s.app->CurrentCity && gCityDB &&
      gCityDB->resultsOfQuery("SELECT 1 FROM db_branch WHERE id_branch = ?1", {platform::Value(int64_t(firm))}).empty())
    args.reject("FIRM", "no firm " + std::to_string(firm) + " in this city");

  if (args.has("register")) {
    // A stored key proves nothing: the service may have forgotten it (its store laid out again).
    // The command asks the service every time, and a new key replaces the stored one (which stays in
    // config.dat when no answer comes).
    if (!api->RsaRequest) {
      s.app->RSAKey.reset();
      s.app->RSAAPILogin.reset();
      api->CreateRSA();
      api->GetMyRsaKey();
    }
    if (!s.waitFor([&] { return !api->RsaRequest; }) || !api->RSAKey) {
      std::fprintf(stderr, "cityctl api: the client is not registered%s\n", ApiSession::registrationFailure().c_str());
      return CommandArgs::kFailed;
    }
    std::printf("registered as %s\n", s.app->RSAAPILogin.value_or("?").c_str());
  } else if (args.has("ping")) {
    // The ping needs no key: a registration at the start is let end first, silent as in the
    // application; then the ping's failure is the answer, and is told.
    s.waitFor([&] { return !api->RsaRequest; });
    api->HandshakeAwaited = true;
    api->CheckAllDone();
    const bool ended = s.waitFor([&] { return !api->pingRequest; });
    api->HandshakeAwaited = false;
    if (!ended || !api->TimeZoneOk) {
      std::fprintf(stderr, "cityctl api: no ping answer\n");
      return CommandArgs::kFailed;
    }
    std::printf("clock offset: %d s\n", api->TimeZoneOffset);
  } else if (args.has("reviews")) {
    showFirm(firm);
    gSearchController->ResetResponces();
    // No list (the request or the handshake before it failed) is no answer, whatever the alerts said.
    const auto heard = api->onResponces;
    api->onResponces = [&](const auto* list) {
      if (!list) s.failed = true;
      if (heard) heard(list);
    };
    // Each page is printed as it comes and let go: however long the list, one page is held.
    size_t printed = 0;
    auto printPage = [&] {
      for (const auto& r : gSearchController->ResponcesArray) {
        std::string nick = r->user() && r->user()->nick() ? ServerController::flattenHTML(*r->user()->nick()) : "";
        std::printf("%s  %s/5  %s: %s\n", r->timestamp() ? ISO8601DateString(*r->timestamp(), false).c_str() : "-",
                    number(r->rating() ? std::optional(ShownRating(*r->rating())) : std::nullopt).c_str(), nick.c_str(),
                    r->text().value_or("").c_str());
      }
      printed += gSearchController->ResponcesArray.size();
      gSearchController->ResponcesArray = {};
      std::fflush(stdout);
    };
    // --all ends at a short page, at the page count the service gives, or at the bound.
    auto pagesSaid = [&] { return api->ResponcesPages && gSearchController->CurrentResponcesPage > *api->ResponcesPages; };
    do {
      api->LastFault.reset();
      gSearchController->LoadResponces();
      s.waitForAnswer([] { return !gSearchController->ResponcesLoading; });
      printPage();
    } while (args.has("--all") && !gSearchController->IsThereMoreResponces && !s.failed && !pagesSaid() &&
             gSearchController->CurrentResponcesPage <= kMaxReviewPages);
    api->onResponces = heard;
    std::string end;
    if (gSearchController->IsThereMoreResponces) end = ", no more";
    else if (args.has("--all") && pagesSaid())
      end = ", the service counts " + std::to_string(*api->ResponcesPages) + " pages";
    else if (args.has("--all"))
      end = ", stopped at " + std::to_string(kMaxReviewPages) + " pages: the list is longer than " + std::to_string(kMaxReviewPages) +
            " pages";
    if (s.failed)
      std::fprintf(stderr, "cityctl api: page %d of the reviews was %s\n", gSearchController->CurrentResponcesPage,
                   ApiSession::outcome().c_str());
    else
      std::printf("%zu reviews, next page %d%s\n", printed, gSearchController->CurrentResponcesPage, end.c_str());
  } else if (args.has("photos")) {
    showFirm(firm);
    gSearchController->PhotosArray.clear();
    const auto heard = api->onPhotos;
    api->onPhotos = [&](const auto* list) {
      if (!list) s.failed = true;
      if (heard) heard(list);
    };
    api->LastFault.reset();
    gSearchController->LoadPhotos();
    s.waitForAnswer([] { return !gSearchController->PhotosLoading; });
    api->onPhotos = heard;
    if (s.failed) std::fprintf(stderr, "cityctl api: the photo list was %s\n", ApiSession::outcome().c_str());
    int pending = 0;
    for (const auto& p : gSearchController->PhotosArray) {
      std::printf("photo %s  %s  %s\n", number(p->id_()).c_str(), p->title().value_or("").c_str(), p->full().value_or("").c_str());
      if (fetchDir.empty() || !p->full() || !p->id_()) continue;
      const std::string out = platform::joinPath(fetchDir, number(p->id_()) + ".png");
      ++pending;
      ServerController::SendRequest(
          *p->full(),
          [&pending, out](const std::shared_ptr<APIGetRequest>& r) {
            --pending;
            std::printf("fetched %s (%zu bytes)\n", out.c_str(), r->Data.size());
            platform::writeFileAtomic(out, r->Data);
          },
          [&pending, &s](const std::shared_ptr<APIGetRequest>& r) {
            --pending;
            s.failed = true;
            std::fprintf(stderr, "cityctl api: %s could not be fetched\n", r->RequestResource.c_str());
          },
          true);
    }
    if (!s.waitFor([&] { return pending == 0; })) s.failed = true;
  } else if (args.has("review") || args.has("photo")) {
    if (!s.app->APILogin || !s.app->APIPass) std::fprintf(stderr, "cityctl api: no site account yet (cityctl api login USER)\n");
    if (args.has("review")) {
      api->SendResponce(args.required("TEXT"), rating, firm);
    } else {
      auto png = platform::readFile(photoFile);
      if (!png) {
        std::fprintf(stderr, "cityctl api: cannot read %s\n", photoFile.c_str());
        return CommandArgs::kFailed;
      }
      api->SendPhoto(base64EncodedString(Bytes(png->begin(), png->end())), firm);
    }
    s.waitForAnswer([&] { return !api->AddResponseRequest && !api->AddPhotoRequest; });
  } else if (args.has("login")) {
    const auto keptLogin = s.app->APILogin, keptPass = s.app->APIPass;
    s.app->APILogin = args.required("USER");
    s.app->APIPass = readPassword();
    api->Login();
    s.waitForAnswer([&] { return !api->loginRequest; });
    if (s.failed) {  // an account the service did not accept is not kept
      s.app->APILogin = keptLogin;
      s.app->APIPass = keptPass;
    }
  } else if (args.has("site-user")) {
    const std::string password = readPassword();
    api->HandshakeAwaited = true;  // no request of the client's waits on it: the command does
    if (!s.handshake()) {
      std::fprintf(stderr, "cityctl api: the handshake did not complete%s\n", ApiSession::registrationFailure().c_str());
      return CommandArgs::kFailed;
    }
    auto request = std::make_shared<VelkorAPISvc_registerSiteUserRequestType>();
    request->setLogin(s.app->RSAAPILogin);
    request->setToken(api->GetAPIToken());
    request->setMail(args.required("USER"));
    request->setPass(password);
    api->LastFault.reset();
    auto response = api->service->registerSiteUserUsingAttributes(request);
    std::string answer;
    if (response && response->bodyParts)
      for (const auto& part : *response->bodyParts) {
        if (auto text = std::get_if<std::string>(&part)) answer = *text;
        // A key the service refused is dropped as every other request drops it: the next command
        // registers again instead of failing for good.
        if (auto fault = std::get_if<std::shared_ptr<SOAPFault>>(&part)) api->RequestFaulted(**fault, *request);
      }
    if (response && response->error) std::printf("error: %s\n", response->error->localizedDescription.c_str());
    if (auto fault = ApiSession::faultAnswered(); answer.empty() && fault) answer = *fault;
    std::printf("site user: %s\n", answer.empty() ? "(no answer)" : answer.c_str());
    if (answer != "ok") s.failed = true;
  }
  s.save();
  if (s.failed) status = CommandArgs::kFailed;
  return status;
}

}  // namespace

REGISTER_COMMAND("api",
                 "register --server URL --documents DIR [--ca-file FILE] | ping --server URL --documents DIR [--ca-file FILE]"
                 " | reviews FIRM [--all] --server URL --documents DIR [--ca-file FILE] | photos FIRM [--fetch DIR] --server URL --documents DIR [--ca-file FILE]"
                 " | review FIRM RATING TEXT --server URL --documents DIR [--ca-file FILE] | photo FIRM FILE.png --server URL --documents DIR [--ca-file FILE]"
                 " | login USER --server URL --documents DIR [--ca-file FILE] | site-user USER --server URL --documents DIR [--ca-file FILE]",
                 "The firm directory API client without the screens, against the service at URL (its API is URL/api/).\n"
                 "DIR is a Documents folder: its config.dat keeps the key, the API login and the site account.\n"
                 "register: asks the service for a new key every time, which replaces the stored one;\n"
                 "ping: the clock offset to the service;\n"
                 "reviews: a firm's reviews a page of 5 at a time (--all: every page, each printed as it comes, up to the page\n"
                 "count the service gives or 200 pages; the last line says which ended it); photos: its photo list\n"
                 "(--fetch: the pictures into a folder); review and photo: add one with the site account;\n"
                 "login: checks the site account USER (password from standard input) and keeps it;\n"
                 "site-user: makes the site account USER on the service (password from standard input).\n"
                 "--ca-file: a PEM file of certificate authorities an https service may also be signed by.\n"
                 "Alerts are printed as they appear; exit 1 on a failure alert or a failed request.\n" +
                     std::string(citykit::CommandArgs::kDashedArgumentHelp),
                 apiCommand);
