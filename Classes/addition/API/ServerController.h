#pragma once
// The firm directory API client: registration, the request token, and the firm requests (reviews,
// photos, the site account) with the alerts that tell the user how they went.
//
// One request of each kind is pending at a time; an answer counts only when it is for that very
// request, which is given up before its answer is acted on. A request already sent is never sent
// again while it is in flight, so a review or photo is posted once. The handshake (a ping for the
// clock offset, the key from registration) completes once per process, unless the service refuses
// the key: then it is dropped and the next request registers again.

#include <openssl/evp.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "addition/API/APITypes.h"
#include "addition/API/VelkorAPISoapBinding.h"

class APIGetRequest;

class ServerController : public VelkorAPISoapBindingResponseDelegate {
 public:
  ServerController();
  ~ServerController() override;
  ServerController(const ServerController&) = delete;
  ServerController& operator=(const ServerController&) = delete;

  static constexpr const char* kClientId = "Arqpdj_vOzqel";
  static constexpr const char* kAPIPassword = "Pz4dW8qTn2Ks7xVb3m";
  // A ping answer further off than this is not believed.
  static constexpr double kMaxClockOffset = 10 * 366 * 86400.0;

  // What registration presents; the same for every installation unless the host sets others.
  std::string clientId = kClientId;
  std::string apiPassword = kAPIPassword;

  std::shared_ptr<VelkorAPISoapBinding> service;
  struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  };
  std::unique_ptr<EVP_PKEY, KeyFree> RSAKey;
  int TimeZoneOffset = 0;
  bool TimeZoneOk = false;
  std::shared_ptr<VelkorAPISvc_getFirmResponsesRequestType> FirmRequest;
  std::shared_ptr<VelkorAPISvc_getFirmPhotosRequestType> PhotosRequest;
  std::shared_ptr<VelkorAPISvc_registerClientRequestType> RsaRequest;
  std::shared_ptr<VelkorAPISvc_addFirmResponseRequestType> AddResponseRequest;
  std::shared_ptr<VelkorAPISvc_addFirmPhotoRequestType> AddPhotoRequest;
  std::shared_ptr<VelkorAPISvc_pingRequestType> pingRequest;
  std::shared_ptr<VelkorAPISvc_getSiteUserRequestType> loginRequest;
  // How many pages of reviews the last review answer said the firm has (its `pages`, else its
  // `count` over its `limit`); none when it said neither.
  std::optional<int> ResponcesPages;
  // Why the last registration failed (the error's description), until one succeeds.
  std::optional<std::string> RegistrationFailure;
  // What the service said in the last fault it answered with ("CODE (its words)"), for a caller that
  // tells the outcome itself: a fault is an answer, not a request left unanswered.
  std::optional<std::string> LastFault;
  // A caller waits on the handshake itself (a tool's ping): a failure of it is told, as to a person
  // whose request waits on it.
  bool HandshakeAwaited = false;

  // Who hears the answers to GetResponces and GetPhotos: the list, or null when there is none (the
  // request, or the handshake before it, failed). The application points them at the firm card's
  // controller; while one is unset its answers are dropped, and a review answer leaves ResponcesPages
  // as it was.
  using ResponcesListener = std::function<void(const std::vector<std::shared_ptr<VelkorAPISvc_response>>*)>;
  using PhotosListener = std::function<void(const std::vector<std::shared_ptr<VelkorAPISvc_firmPhoto>>*)>;
  ResponcesListener onResponces;
  PhotosListener onPhotos;
  // Who hears how the review sent ended: taken (the service answered "ok"), or not (any other
  // answer, a fault, a failed transfer, or a handshake that failed while it waited for it). Told
  // once per review, after its alert.
  std::function<void(bool taken)> onResponceAnswered;

  // ---- Handshake ----
  // Restores the key from the configuration, or registers the device.
  void GetMyRsaKey();
  // The stored PEM text as the signing key (none when it is not a private RSA key).
  void CreateRSA();
  // True when the handshake is complete and the pending requests went out; false while the ping
  // or the key is still awaited (and has been asked for).
  bool CheckAllDone();
  // The signed token, or "" without a key (or when the text does not fit the key).
  std::string GetAPIToken();

  // ---- Firm requests ----
  void GetResponces(int firmId, int page);
  void GetPhotos(int firmId);
  void SendResponce(const std::string& text, int rating, int firmId);
  void SendPhoto(const std::string& base64Image, int firmId);
  void Login();
  // The screen that asked for the reviews / the photos went: the request is given up, so its answer
  // is dropped and it no longer waits on the handshake (whose failure is then told to nobody for it).
  void CancelResponces() { FirmRequest.reset(); }
  void CancelPhotos() { PhotosRequest.reset(); }
  // The alert for a fault: the four authorisation codes by name, any other as a failed request
  // with the service's own words.
  void ShowError(const SOAPFault& fault);
  // A fault in the answer to a request sent outside the pending ones (a tool's own): told, and a key
  // the service refused dropped, as for the pending ones.
  void RequestFaulted(const SOAPFault& fault, const APIRecord& request) { faultAnswered(fault, request); }

  void operationCompletedWithResponse(VelkorAPISoapBindingOperation& operation, VelkorAPISoapBindingResponse& response) override;

  // ---- Plain HTTP fetches (APIGetRequest) ----
  using RequestHandler = std::function<void(const std::shared_ptr<APIGetRequest>&)>;
  static std::shared_ptr<APIGetRequest> BuildAPIRequest(const std::string& address, const std::optional<std::string>& body,
                                                        RequestHandler finish, RequestHandler error);
  static std::shared_ptr<APIGetRequest> SendRequest(const std::string& address, const std::optional<std::string>& body,
                                                    RequestHandler finish, RequestHandler error, bool start);
  static std::shared_ptr<APIGetRequest> SendRequest(const std::string& address, RequestHandler finish, RequestHandler error,
                                                    bool start);
  // Every stretch from "<" to the next "/>" becomes one blank (line breaks in nicknames).
  static std::string flattenHTML(const std::string& text);

 private:
  void send(const std::shared_ptr<APIRecord>& request, const char* operation);
  void handleError(VelkorAPISoapBindingOperation& operation, const APIError& error);
  void handlePart(VelkorAPISoapBindingOperation& operation, const SOAPBodyPart& part);
  void pingAnswered(double offset);
  void registrationAnswered(const VelkorAPISvc_registerClientResponseType& answer);
  // The screens waiting for lists stop waiting (the requests stay pending).
  void endWaitingLists();
  // The registration brought no key: a handshake failure, and why is kept.
  void registrationFailed(const std::string& reason);
  // Every failure of the ping or the registration (a failed transfer, a fault, an answer that is no
  // use) ends here. Its alert (`reason`, or the fault's) goes only to a person who waits on the
  // handshake, and once a round (from a ping or registration sent while none was in flight): a ping
  // and a registration that fail side by side are one failure; a screen left no longer waits, and
  // nothing comes up over what the person went on to. The lists stop waiting, and a review that
  // waited is given back to its writer.
  void handshakeFailed(const std::string& reason, const SOAPFault* fault = nullptr, const APIRecord* request = nullptr);
  // A request of the person's (or the caller that set HandshakeAwaited) waits for the handshake.
  bool requestWaiting() const;
  // A fault in an answer: its alert (unless `tell` is false), and a key the service refused
  // ("login", "decryption") dropped.
  void faultAnswered(const SOAPFault& fault, const APIRecord& request, bool tell = true);
  // The review sent has its outcome: it is no longer pending, and its writer hears.
  void responceAnswered(bool taken);
  bool signedWithCurrentKey(const APIRecord& request) const;
  // Drops the key and the API login (and saves that), so the next request registers again.
  void forgetKey();
  static void alert(const std::string& message);

  // Requests sent whose answer has not come yet.
  std::set<const APIRecord*> inFlight_;
  // The stored key did not read: registration is due.
  bool storedKeyRefused_ = false;
  // A failure of the handshake's current round was told.
  bool handshakeFailureTold_ = false;
};
