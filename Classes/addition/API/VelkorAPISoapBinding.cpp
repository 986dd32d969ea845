/*
 * Holds one endpoint's transfer settings and runs operations against it. makeOperation finds the
 * operation's row by name, builds an operation that shares ownership of this binding, and tracks
 * it weakly in live_. The asynchronous path only starts the operation. The synchronous forms pass
 * the binding itself as delegate and spin the main run loop until operationCompletedWithResponse
 * sets the flag. Each operation calls back into sendHTTPCallUsingBody to post its envelope with
 * the binding's cookies and credentials. forgetDelegate walks live_ to silence operations
 * reporting to an owner that is leaving.
 */
#include "addition/API/VelkorAPISoapBinding.h"

#include <regex>

#include "addition/API/Base64.h"
#include "platform/base/Log.h"
#include "platform/runloop/RunLoop.h"

// Built with new because the constructor is private; being held by a shared_ptr is what lets
// makeOperation call shared_from_this.
std::shared_ptr<VelkorAPISoapBinding> VelkorAPISoapBinding::initWithAddress(const std::string& address) {
  std::shared_ptr<VelkorAPISoapBinding> binding(new VelkorAPISoapBinding);
  binding->address = address;
  return binding;
}

VelkorAPISoapBinding::~VelkorAPISoapBinding() = default;

// An empty optional is ignored, and the first cookie creates the list.
void VelkorAPISoapBinding::addCookie(std::optional<std::pair<std::string, std::string>> cookie) {
  if (!cookie) return;
  if (!cookies) cookies.emplace();
  cookies->push_back(std::move(*cookie));
}

std::shared_ptr<VelkorAPISoapBindingOperation> VelkorAPISoapBinding::makeOperation(
    const char* name, std::shared_ptr<APIRecord> attributes, VelkorAPISoapBindingResponseDelegate* delegate) {
  // Precondition: the name matches a row of the operation table, since the row pointer is
  // dereferenced directly.
  const APIOperation* op = APIOperationNamed(name);
  auto operation = std::make_shared<VelkorAPISoapBindingOperation>(shared_from_this(), delegate, *op, std::move(attributes));
  // Expired entries are pruned on each new operation, so live_ only grows with operations someone
  // still holds.
  std::erase_if(live_, [](const auto& w) { return w.expired(); });
  live_.push_back(operation);
  return operation;
}

void VelkorAPISoapBinding::performAsynchronousOperation(const std::shared_ptr<VelkorAPISoapBindingOperation>& operation) {
  operation->main();
}

std::shared_ptr<VelkorAPISoapBindingResponse> VelkorAPISoapBinding::performSynchronousOperation(
    const std::shared_ptr<VelkorAPISoapBindingOperation>& operation) {
  // The flag is reset before starting because main() can end in failWith and report at once, and a
  // flag left true by an earlier call would skip the wait.
  synchronousOperationComplete = false;
  // With the default 10 s time-out the loop waits at most 10*3+5 = 35 s; after that the response
  // may hold neither bodyParts nor error.
  operation->main();
  // Bounded: a transfer that never ends is cut by its own time-out; this is only the last guard.
  platform::RunLoop::main().runUntil([this] { return synchronousOperationComplete; }, defaultTimeout * 3 + 5);
  return operation->response();
}

void VelkorAPISoapBinding::operationCompletedWithResponse(VelkorAPISoapBindingOperation&, VelkorAPISoapBindingResponse&) {
  synchronousOperationComplete = true;
}

void VelkorAPISoapBinding::sendHTTPCallUsingBody(const std::string& body, const std::string& soapAction,
                                                 VelkorAPISoapBindingOperation& operation, bool withCredentials) {
  platform::URLRequest request;
  request.url = address;
  request.method = "POST";
  request.body = body;
  request.timeoutInterval = defaultTimeout;
  // Cookies are joined in list order: ("a","1"),("b","2") gives "Cookie: a=1; b=2".
  if (cookies && !cookies->empty()) {
    std::string header;
    for (const auto& [name, value] : *cookies) header += (header.empty() ? "" : "; ") + name + "=" + value;
    request.headers.emplace_back("Cookie", header);
  }
  request.headers.emplace_back("User-Agent", "wsdl2objc");
  request.headers.emplace_back("SOAPAction", soapAction);
  request.headers.emplace_back("Content-Type", "text/xml; charset=utf-8");
  // Credentials are sent only on the retry after a challenge and only with a user name; a missing
  // password gives "user:" before Base64.
  if (withCredentials && authUsername) {
    std::string pair = *authUsername + ":" + authPassword.value_or("");
    request.headers.emplace_back("Authorization", "Basic " + base64Encoding(Bytes(pair.begin(), pair.end())));
  }
  // Content-Length and Host (with the port) come from the transfer itself.
  if (logXMLInOut) {
    std::string headers;
    // The Authorization value is logged as *** and the body passes through RedactSecretsForLog.
    for (const auto& [k, v] : request.headers) headers += k + ": " + (k == "Authorization" ? std::string("***") : v) + "\n";
    platform::Log("OutputHeaders:\n%s", headers.c_str());
    platform::Log("OutputBody:\n%s", RedactSecretsForLog(body).c_str());
  }
  // The operation keeps the connection so it can cancel it, and is the connection's delegate by
  // plain pointer, held alive by its own keepAlive_.
  operation.urlConnection_ = platform::URLConnection::start(std::move(request), &operation);
}

void VelkorAPISoapBinding::forgetDelegate(VelkorAPISoapBindingResponseDelegate* delegate) {
  // lock keeps each matching operation alive through its forgetDelegate, which may release the
  // operation's own last reference.
  for (const auto& weak : std::vector(live_))
    if (auto op = weak.lock(); op && op->delegate() == delegate) op->forgetDelegate();
  std::erase_if(live_, [](const auto& w) { return w.expired(); });
}

std::string RedactSecretsForLog(const std::string& text) {
  // Group 1 is the opening tag, with an optional prefix and attributes, and group 3 is "</". Text
  // and CDATA between them become ***. For example, <x:pass a="1">s</x:pass> becomes <x:pass
  // a="1">***</x:pass>.
  static const std::regex secret(
      R"((<(?:[A-Za-z_][\w.\-]*:)?(token|site_pass|api_pass|pass|private_key)(?:\s[^>]*)?>)(?:[^<]|<!\[CDATA\[[\s\S]*?\]\]>)*(</))");
  return std::regex_replace(text, secret, "$1***$3");
}
