#include "addition/API/ServerController.h"

#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cmath>

#include "addition/API/APIGetRequest.h"
#include "addition/API/MBBase64.h"
#include "addition/API/SOAPValueCoding.h"
#include "addition/API/VelkorAPISvc.h"
#include "application/Application.h"
#include "application/Globals.h"
#include "platform/base/DeviceClock.h"
#include "platform/base/DeviceIdentity.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "platform/ui/Alert.h"

using platform::Log;

namespace {

constexpr const char* kLoginFailed = "Неудалось выполнить авторизацию в Велкор";
// A registration answer without a private RSA key that reads.
constexpr const char* kNoKey = "Сервер не выдал ключ для запросов.";
constexpr const char* kCheckAccount = "Проверьте правильность введеных вами логина и пароля в Настройках";
// A fault string is the server's text: a few lines of it are enough for an alert.
constexpr size_t kFaultTextChars = 300;

// An encrypted key would otherwise make OpenSSL ask for its pass phrase on the terminal.
int noPassphrase(char*, int, int, void*) { return -1; }

// A private RSA key from PEM text (PKCS#1 or PKCS#8), or none.
EVP_PKEY* readPrivateKey(const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), int(pem.size()));
  if (!bio) return nullptr;
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, noPassphrase, nullptr);
  BIO_free(bio);
  if (key && !EVP_PKEY_is_a(key, "RSA")) {
    EVP_PKEY_free(key);
    key = nullptr;
  }
  return key;
}

// The page count a review answer implies, when it is a believable number.
std::optional<int> pagesOf(const VelkorAPISvc_getFirmResponsesResponseType& answer) {
  std::optional<double> pages = answer.pages();
  if (!pages && answer.count() && answer.limit() && *answer.limit() >= 1) pages = std::ceil(*answer.count() / *answer.limit());
  if (!pages || !std::isfinite(*pages) || *pages < 0 || *pages > 1e9) return std::nullopt;
  return static_cast<int>(*pages);
}

int64_t deviceSeconds() { return static_cast<int64_t>(platform::DeviceClock::now()); }

}  // namespace

ServerController::ServerController() : service(VelkorAPISvc::VelkorAPISoapBinding()) {}

ServerController::~ServerController() { service->forgetDelegate(this); }

void ServerController::alert(const std::string& message) {
  platform::AlertView::create("VelKor", message, nullptr, {"OK"})->show();
}

// ---- Handshake -------------------------------------------------------------------------------

void ServerController::GetMyRsaKey() {
  if (gApp && gApp->RSAKey && !gApp->RSAKey->empty() && !storedKeyRefused_) {
    CreateRSA();
    if (RSAKey) return;
    // A stored key that does not read is a registration that failed: the next request registers
    // (the text stays in the configuration until a new key replaces it).
    Log("the stored API key does not read; the next request registers the client again");
    storedKeyRefused_ = true;
    return;
  }
  if (RsaRequest && inFlight_.count(RsaRequest.get())) return;  // one registration at a time
  if (!RsaRequest && !pingRequest) handshakeFailureTold_ = false;
  RsaRequest = std::make_shared<VelkorAPISvc_registerClientRequestType>();
  RsaRequest->setApi_pass(apiPassword);
  RsaRequest->setApi_login(clientId);
  RsaRequest->setLogin(platform::deviceUniqueIdentifier() + "_" + std::to_string(deviceSeconds()));
  send(RsaRequest, "registerClient");
}

void ServerController::CreateRSA() {
  RSAKey.reset();
  if (!gApp || !gApp->RSAKey) return;
  RSAKey.reset(readPrivateKey(*gApp->RSAKey));
}

bool ServerController::CheckAllDone() {
  if (!TimeZoneOk) {
    if (!pingRequest) {
      if (!RsaRequest) handshakeFailureTold_ = false;
      pingRequest = std::make_shared<VelkorAPISvc_pingRequestType>();
      pingRequest->setTimestamp(double(deviceSeconds()));
      send(pingRequest, "ping");
    }
    return false;
  }
  if (!RSAKey) {
    GetMyRsaKey();
    return false;
  }
  const std::string login = gApp && gApp->RSAAPILogin ? *gApp->RSAAPILogin : std::string();
  auto renew = [&](auto& request, const char* operation) {
    if (!request || inFlight_.count(request.get())) return;
    // A request made before the key came carries no API login yet.
    request->setLogin(login);
    request->setToken(GetAPIToken());
    send(request, operation);
  };
  renew(FirmRequest, "getFirmResponses");
  renew(PhotosRequest, "getFirmPhotos");
  renew(AddResponseRequest, "addFirmResponse");
  renew(AddPhotoRequest, "addFirmPhoto");
  renew(loginRequest, "getSiteUser");
  return true;
}

std::string ServerController::GetAPIToken() {
  if (!RSAKey) return "";
  const double now = platform::DeviceClock::now() + TimeZoneOffset;
  const std::string login = gApp && gApp->RSAAPILogin ? *gApp->RSAAPILogin : std::string();
  const std::string text = login + ":" + std::to_string(static_cast<long long>(now));
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(RSAKey.get(), nullptr);
  std::vector<unsigned char> signature;
  size_t length = 0;
  bool ok = ctx && EVP_PKEY_sign_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0 &&
            EVP_PKEY_sign(ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(text.data()), text.size()) > 0;
  if (ok) {
    signature.resize(length);
    ok = EVP_PKEY_sign(ctx, signature.data(), &length, reinterpret_cast<const unsigned char*>(text.data()), text.size()) > 0;
  }
  EVP_PKEY_CTX_free(ctx);
  if (!ok) {
    Log("the API token could not be signed (%zu bytes of text for a %d-bit key)", text.size(), EVP_PKEY_get_bits(RSAKey.get()));
    return "";
  }
  signature.resize(length);
  // Base64 broken after every 64 characters with LF, none at the end.
  std::string flat = base64Encoding(Bytes(signature.begin(), signature.end()));
  std::string token;
  for (size_t i = 0; i < flat.size(); i += 64) {
    if (i) token += '\n';
    token += flat.substr(i, 64);
  }
  return token;
}

// ---- Firm requests ---------------------------------------------------------------------------

void ServerController::GetResponces(int firmId, int page) {
  FirmRequest.reset();
  bool ok = CheckAllDone();
  FirmRequest = std::make_shared<VelkorAPISvc_getFirmResponsesRequestType>();
  FirmRequest->setLogin(gApp ? gApp->RSAAPILogin : std::nullopt);
  FirmRequest->setToken(GetAPIToken());
  FirmRequest->setLimit(5);
  FirmRequest->setPage(page);
  FirmRequest->setFirm_id(firmId);
  if (ok) send(FirmRequest, "getFirmResponses");
}

void ServerController::GetPhotos(int firmId) {
  PhotosRequest.reset();
  bool ok = CheckAllDone();
  PhotosRequest = std::make_shared<VelkorAPISvc_getFirmPhotosRequestType>();
  PhotosRequest->setLogin(gApp ? gApp->RSAAPILogin : std::nullopt);
  PhotosRequest->setToken(GetAPIToken());
  PhotosRequest->setFirm_id(firmId);
  if (ok) send(PhotosRequest, "getFirmPhotos");
}

void ServerController::SendResponce(const std::string& text, int rating, int firmId) {
  AddResponseRequest.reset();
  bool ok = CheckAllDone();
  AddResponseRequest = std::make_shared<VelkorAPISvc_addFirmResponseRequestType>();
  AddResponseRequest->setLogin(gApp ? gApp->RSAAPILogin : std::nullopt);
  AddResponseRequest->setToken(GetAPIToken());
  AddResponseRequest->setSite_pass(gApp ? gApp->APIPass : std::nullopt);
  AddResponseRequest->setSite_login(gApp ? gApp->APILogin : std::nullopt);
  AddResponseRequest->setFirm_id(firmId);
  AddResponseRequest->setText(text);
  AddResponseRequest->setRating(rating);
  if (ok) send(AddResponseRequest, "addFirmResponse");
}

void ServerController::SendPhoto(const std::string& base64Image, int firmId) {
  AddPhotoRequest.reset();
  bool ok = CheckAllDone();
  AddPhotoRequest = std::make_shared<VelkorAPISvc_addFirmPhotoRequestType>();
  AddPhotoRequest->setLogin(gApp ? gApp->RSAAPILogin : std::nullopt);
  AddPhotoRequest->setToken(GetAPIToken());
  AddPhotoRequest->setSite_pass(gApp ? gApp->APIPass : std::nullopt);
  AddPhotoRequest->setSite_login(gApp ? gApp->APILogin : std::nullopt);
  AddPhotoRequest->setFirm_id(firmId);
  AddPhotoRequest->setImage_body(base64Image);
  if (ok) send(AddPhotoRequest, "addFirmPhoto");
}

void ServerController::Login() {
  loginRequest.reset();
  bool ok = CheckAllDone();
  loginRequest = std::make_shared<VelkorAPISvc_getSiteUserRequestType>();
  loginRequest->setLogin(gApp ? gApp->RSAAPILogin : std::nullopt);
  loginRequest->setToken(GetAPIToken());
  loginRequest->setSite_pass(gApp ? gApp->APIPass : std::nullopt);
  loginRequest->setSite_login(gApp ? gApp->APILogin : std::nullopt);
  if (ok) send(loginRequest, "getSiteUser");
}

void ServerController::send(const std::shared_ptr<APIRecord>& request, const char* operation) {
  inFlight_.insert(request.get());
  service->performAsynchronousOperation(service->makeOperation(operation, request, this));
}

void ServerController::ShowError(const SOAPFault& fault) {
  const std::string code = fault.faultcode.value_or("");
  if (code == "login") alert("SOAP fault: incorrect login");
  else if (code == "decryption") alert("SOAP fault: token is not decrypted");
  else if (code == "token") alert("SOAP fault: incorrect token");
  else if (code == "timestamp") alert("SOAP fault: incorrect timestamp");
  else {
    // Any other fault is a request that failed: saying nothing would let the user believe it went.
    std::string reason = platform::trim(fault.simpleFaultString());
    if (platform::charLength(reason) > kFaultTextChars) reason = platform::prefixChars(reason, kFaultTextChars) + "…";
    alert(reason.empty() ? std::string("Сервер не выполнил запрос.") : "Сервер не выполнил запрос: " + reason);
  }
}

void ServerController::faultAnswered(const SOAPFault& fault, const APIRecord& request, bool tell) {
  const std::string code = fault.faultcode.value_or("");
  const std::string said = platform::trim(fault.simpleFaultString());
  LastFault = code.empty() || said.empty() ? code + said : code + " (" + said + ")";
  const bool keyRefused = code == "login" || code == "decryption";
  // A request signed with a key already dropped (it was in flight beside the one whose fault
  // dropped it) says nothing new: one alert, one new registration.
  if (keyRefused && !signedWithCurrentKey(request)) return;
  if (tell) ShowError(fault);
  if (keyRefused) forgetKey();
}

bool ServerController::signedWithCurrentKey(const APIRecord& request) const {
  const APIType& type = request.apiType();
  const APIField* login = type.field("login");
  if (!type.field("token") || !login) return true;  // the handshake's own requests carry no key
  const std::string current = gApp && gApp->RSAAPILogin ? *gApp->RSAAPILogin : std::string();
  return RSAKey && request.textField(*login).value_or("") == current;
}

void ServerController::forgetKey() {
  // The service no longer knows this key (its store was reset, or another service answers here):
  // keeping it would refuse every request for good, so the next request registers again.
  Log("the service refused the API key; the next request registers the client again");
  RSAKey.reset();
  storedKeyRefused_ = false;
  if (!gApp) return;
  gApp->RSAKey.reset();
  gApp->RSAAPILogin.reset();
  gApp->SaveConfig();
}

// ---- Answers ---------------------------------------------------------------------------------

namespace {

// The pending slot an operation's answer belongs to, given up when the answer is for it.
template <class T>
bool takeIfSame(std::shared_ptr<T>& slot, const APIRecord* request) {
  if (!slot || slot.get() != request) return false;
  slot.reset();
  return true;
}

}  // namespace

void ServerController::operationCompletedWithResponse(VelkorAPISoapBindingOperation& operation,
                                                      VelkorAPISoapBindingResponse& response) {
  inFlight_.erase(operation.attributes().get());
  // The request stays referenced by the operation while its answer is handled.
  std::shared_ptr<APIRecord> keep = operation.attributes();
  if (response.error) {
    handleError(operation, *response.error);
    return;
  }
  if (!response.bodyParts) return;
  for (const SOAPBodyPart& part : *response.bodyParts) handlePart(operation, part);
}

void ServerController::endWaitingLists() {
  if (FirmRequest && onResponces) onResponces(nullptr);
  if (PhotosRequest && onPhotos) onPhotos(nullptr);
}

bool ServerController::requestWaiting() const {
  return HandshakeAwaited || FirmRequest || PhotosRequest || AddResponseRequest || AddPhotoRequest || loginRequest;
}

void ServerController::handshakeFailed(const std::string& reason, const SOAPFault* fault, const APIRecord* request) {
  // Left silent, a failed handshake reads as a firm without reviews or a review that went. But one
  // that nobody waits for (the registration at start-up, a page the person has left) stays silent:
  // the guide works offline, and an alert would come up over another firm's card.
  const bool tell = requestWaiting() && !handshakeFailureTold_;
  if (tell) handshakeFailureTold_ = true;
  if (fault && request) faultAnswered(*fault, *request, tell);
  else if (tell) alert(reason);
  endWaitingLists();
  // A review that waited for the handshake did not go: it goes back to its writer for another try,
  // and so is not sent later behind the person's back as well.
  if (AddResponseRequest && !inFlight_.count(AddResponseRequest.get())) {
    AddResponseRequest.reset();
    responceAnswered(false);
  }
}

void ServerController::registrationFailed(const std::string& reason) {
  RegistrationFailure = reason;
  handshakeFailed(reason);
}

void ServerController::responceAnswered(bool taken) {
  if (onResponceAnswered) onResponceAnswered(taken);
}

void ServerController::handleError(VelkorAPISoapBindingOperation& operation, const APIError& error) {
  const std::string name = operation.name();
  const APIRecord* request = operation.attributes().get();
  if (name == "ping") {
    if (!takeIfSame(pingRequest, request)) return;
    handshakeFailed(error.localizedDescription);
  } else if (name == "registerClient") {
    if (!takeIfSame(RsaRequest, request)) return;
    registrationFailed(error.localizedDescription);
  } else if (name == "getFirmResponses") {
    if (!takeIfSame(FirmRequest, request)) return;
    if (onResponces) onResponces(nullptr);
    alert(error.localizedDescription);
  } else if (name == "getFirmPhotos") {
    if (!takeIfSame(PhotosRequest, request)) return;
    if (onPhotos) onPhotos(nullptr);
    alert(error.localizedDescription);
  } else if (name == "addFirmResponse") {
    if (!takeIfSame(AddResponseRequest, request)) return;
    alert(error.localizedDescription);
    responceAnswered(false);
  } else if (name == "addFirmPhoto") {
    if (!takeIfSame(AddPhotoRequest, request)) return;
    alert(error.localizedDescription);
  } else if (name == "getSiteUser") {
    if (!takeIfSame(loginRequest, request)) return;
    alert(kLoginFailed);
  } else {
    alert(error.localizedDescription);
  }
}

void ServerController::handlePart(VelkorAPISoapBindingOperation& operation, const SOAPBodyPart& part) {
  const std::string name = operation.name();
  const APIRecord* request = operation.attributes().get();
  auto fault = std::get_if<std::shared_ptr<SOAPFault>>(&part);
  auto record = std::get_if<std::shared_ptr<APIRecord>>(&part);
  auto text = std::get_if<std::string>(&part);
  if (name == "ping") {
    if (!takeIfSame(pingRequest, request)) return;
    // As after a failed transfer: the next request pings again.
    if (fault) return handshakeFailed("", fault->get(), request);
    auto number = std::get_if<double>(&part);
    if (!number || !std::isfinite(*number) || std::fabs(*number) > kMaxClockOffset) {
      Log("the ping answer is no usable clock offset");
      return handshakeFailed("Сервер сообщил неверное время.");
    }
    pingAnswered(*number);
  } else if (name == "registerClient") {
    if (!takeIfSame(RsaRequest, request)) return;
    if (fault) {
      const std::string said = platform::trim((*fault)->simpleFaultString());
      RegistrationFailure = said.empty() ? (*fault)->faultcode.value_or("SOAP fault") : said;
      return handshakeFailed("", fault->get(), request);
    }
    if (!record) return registrationFailed(kNoKey);
    registrationAnswered(static_cast<const VelkorAPISvc_registerClientResponseType&>(**record));
  } else if (name == "getFirmResponses") {
    if (!takeIfSame(FirmRequest, request)) return;
    if (fault) faultAnswered(**fault, *request);
    if (!onResponces) return;
    if (record) {
      const auto& answer = static_cast<const VelkorAPISvc_getFirmResponsesResponseType&>(**record);
      ResponcesPages = pagesOf(answer);
      onResponces(&answer.list());
    } else {
      onResponces(nullptr);
    }
  } else if (name == "getFirmPhotos") {
    if (!takeIfSame(PhotosRequest, request)) return;
    if (fault) faultAnswered(**fault, *request);
    if (!onPhotos) return;
    if (record) {
      const auto& list = static_cast<const VelkorAPISvc_getFirmPhotosResponseType&>(**record).list();
      onPhotos(&list);
    } else {
      onPhotos(nullptr);
    }
  } else if (name == "addFirmResponse" || name == "addFirmPhoto") {
    const bool review = name == "addFirmResponse";
    if (!(review ? takeIfSame(AddResponseRequest, request) : takeIfSame(AddPhotoRequest, request))) return;
    const std::string answer = text && !fault ? *text : std::string();
    if (fault) faultAnswered(**fault, *request);
    else if (answer == "ok") alert(review ? "Отзыв добавлен" : "Фотография добавлена");
    else if (answer == "site_user_not_valid") alert(kCheckAccount);
    else alert(review ? "Ошибка добавления отзыва" : "Ошибка добавления фотографии");
    if (review) responceAnswered(answer == "ok");
  } else if (name == "getSiteUser") {
    if (!takeIfSame(loginRequest, request)) return;
    if (fault) return faultAnswered(**fault, *request);
    if (!gApp) return;
    gApp->IsValidAuthentification = false;
    const auto* user = record ? static_cast<const VelkorAPISvc_getSiteUserResponseType*>(record->get()) : nullptr;
    if (user && user->login() && !user->login()->empty()) {
      gApp->IsValidAuthentification = true;
      alert("Авторизация прошла успешно");
    } else {
      alert("Логин или пароль не верны");
    }
  }
}

void ServerController::pingAnswered(double offset) {
  TimeZoneOffset = static_cast<int>(*SOAPCheckedInteger(offset, INT32_MIN, INT32_MAX));
  TimeZoneOk = true;
  CheckAllDone();
}

void ServerController::registrationAnswered(const VelkorAPISvc_registerClientResponseType& answer) {
  // The key is checked before it is stored: one that does not read is a failed registration, and
  // the next request registers again (never the answer itself, which would loop on a bad server).
  std::unique_ptr<EVP_PKEY, KeyFree> key(answer.private_key() ? readPrivateKey(*answer.private_key()) : nullptr);
  if (!key) {
    Log("the registration answer holds no usable key");
    return registrationFailed(kNoKey);
  }
  if (gApp) {
    gApp->RSAKey = answer.private_key();
    gApp->RSAAPILogin = answer.login();
    gApp->SaveConfig();
  }
  RSAKey = std::move(key);
  storedKeyRefused_ = false;
  RegistrationFailure.reset();
  CheckAllDone();
}

// ---- Plain HTTP fetches ----------------------------------------------------------------------

std::shared_ptr<APIGetRequest> ServerController::BuildAPIRequest(const std::string& address, const std::optional<std::string>& body,
                                                                 RequestHandler finish, RequestHandler error) {
  auto request = std::make_shared<APIGetRequest>();
  request->FinishSelector = std::move(finish);
  request->ErrorSelector = std::move(error);
  request->CreateRequest(address, body);
  return request;
}

std::shared_ptr<APIGetRequest> ServerController::SendRequest(const std::string& address, const std::optional<std::string>& body,
                                                             RequestHandler finish, RequestHandler error, bool start) {
  auto request = BuildAPIRequest(address, body, std::move(finish), std::move(error));
  request->InitRequest(start);
  return request;
}

std::shared_ptr<APIGetRequest> ServerController::SendRequest(const std::string& address, RequestHandler finish, RequestHandler error,
                                                             bool start) {
  return SendRequest(address, std::nullopt, std::move(finish), std::move(error), start);
}

std::string ServerController::flattenHTML(const std::string& text) {
  // One pass: a nickname of the size an answer may carry must not stall the list it is drawn in.
  std::string result;
  result.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t open = text.find('<', pos);
    const size_t close = open == std::string::npos ? std::string::npos : text.find("/>", open);
    if (close == std::string::npos) break;  // an unclosed stretch stays as it is
    result.append(text, pos, open - pos);
    result += ' ';
    pos = close + 2;
  }
  result.append(text, pos, std::string::npos);
  return result;
}
