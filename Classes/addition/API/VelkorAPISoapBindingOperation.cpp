/*
 * Runs one service call as its connection's delegate. main() resets the state, writes the
 * envelope, takes a self-reference in keepAlive_ and posts. The callbacks then replace the
 * binding's cookies, answer one authentication challenge, check the content type, buffer the body
 * up to kMaxAnswerBytes and parse it when loading finishes. Every ending goes through failWith or
 * report. finished_ lets report reach the delegate at most once and releases keepAlive_, after
 * which the last owner may destroy the operation.
 */
#include "addition/API/VelkorAPISoapBindingOperation.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

#include "addition/API/VelkorAPISoapBinding.h"
#include "addition/API/VelkorAPISoapBinding_envelope.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "platform/net/URLErrorText.h"

namespace {

// The cast to unsigned char keeps bytes at or above 0x80 out of tolower's undefined negative
// range.
std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

VelkorAPISoapBindingOperation::VelkorAPISoapBindingOperation(std::shared_ptr<VelkorAPISoapBinding> binding,
                                                             VelkorAPISoapBindingResponseDelegate* delegate,
                                                             const APIOperation& operation, std::shared_ptr<APIRecord> attributes)
    : binding_(std::move(binding)), delegate_(delegate), operation_(operation), attributes_(std::move(attributes)) {}

// The connection holds this operation as its delegate, so a transfer still under way is cancelled.
VelkorAPISoapBindingOperation::~VelkorAPISoapBindingOperation() {
  if (urlConnection_) urlConnection_->cancel();
}

// delegate_ is cleared and finished_ set before keepAlive_ is released, so any later callback
// neither reports nor parses.
void VelkorAPISoapBindingOperation::forgetDelegate() {
  delegate_ = nullptr;
  if (urlConnection_) urlConnection_->cancel();
  urlConnection_.reset();
  finished_ = true;
  auto self = std::move(keepAlive_);  // may be the last reference: nothing below touches members
}

void VelkorAPISoapBindingOperation::main() {
  // A fresh response on each run, so a repeated main() carries over no earlier bodyParts or error.
  response_ = std::make_shared<VelkorAPISoapBindingResponse>();
  responseData_.clear();
  finished_ = false;
  triedCredentials_ = false;
  VelkorAPISoapBinding_envelope::Elements body;
  // With a null record the body list is empty, and the envelope then has no Body element.
  if (attributes_) body.emplace_back(operation_.bodyElement, attributes_.get());
  envelope_ = VelkorAPISoapBinding_envelope::sharedInstance().serializedFormUsingHeaderElements({}, body, binding_->address);
  // Needs the operation to be owned by a shared_ptr, as makeOperation does; it keeps the operation
  // alive while the transfer runs.
  keepAlive_ = shared_from_this();
  send(false);
}

void VelkorAPISoapBindingOperation::send(bool withCredentials) {
  // SOAPAction is the base address followed by the row's path.
  binding_->sendHTTPCallUsingBody(envelope_, binding_->address + operation_.soapActionPath, *this, withCredentials);
}

void VelkorAPISoapBindingOperation::connectionDidReceiveResponse(platform::URLConnection&, const platform::URLResponse& response) {
  if (binding_->logXMLInOut) {
    std::string headers;
    for (const auto& [k, v] : response.headers) headers += k + ": " + v + "\n";
    platform::Log("ResponseStatus: %ld\n", response.statusCode);
    platform::Log("ResponseHeaders:\n%s", headers.c_str());
  }
  // Each response replaces the binding's cookies, with an empty list when no Set-Cookie came.
  // "Set-Cookie: sid = ab; Path=/" gives ("sid","ab"), while "=x" or a value without "=" is
  // skipped.
  std::vector<std::pair<std::string, std::string>> cookies;
  for (const auto& [k, v] : response.headers) {
    if (strcasecmp(k.c_str(), "Set-Cookie") != 0) continue;
    std::string pair = v.substr(0, v.find(';'));
    size_t eq = pair.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    cookies.emplace_back(platform::trim(pair.substr(0, eq)), platform::trim(pair.substr(eq + 1)));
  }
  binding_->cookies = std::move(cookies);

  if (response.statusCode == 401 && !response.header("WWW-Authenticate").empty()) {
    // The first challenge is answered with the binding's credentials; without any, or when they
    // were refused, it is the authentication error.
    if (binding_->authUsername && !triedCredentials_) {
      triedCredentials_ = true;
      // The refused transfer is cancelled and its partial body dropped before the resend replaces
      // urlConnection_.
      urlConnection_->cancel();
      responseData_.clear();
      send(true);
      return;
    }
    failWith({kAuthenticationErrorDomain, 0, "Authentication Error"});
    return;
  }
  // Only the lowercased media type before ";" is checked: "Text/XML; charset=utf-8" passes
  // whatever the status, so a 500 carrying a fault is still parsed.
  std::string type = lower(response.header("Content-Type"));
  std::string mime = platform::trim(type.substr(0, type.find(';')));
  if (mime.find("text/xml") == std::string::npos) {
    // Non-XML answers with status 400 or above use the status as code; any other status gets code
    // 1.
    if (response.statusCode >= 400)
      failWith({kSoapHTTPErrorDomain, response.statusCode, platform::localizedStringForStatusCode(response.statusCode)});
    else
      failWith({kSoapHTTPErrorDomain, 1, "Unexpected response MIME type to SOAP call:" + response.header("Content-Type")});
  }
}

void VelkorAPISoapBindingOperation::connectionDidReceiveData(platform::URLConnection&, const uint8_t* data, size_t length) {
  // After a failure, further data is ignored.
  if (finished_) return;
  // The limit is 8u<<20 = 8388608 bytes. The check comes before the append, so the buffer never
  // exceeds it.
  if (responseData_.size() + length > kMaxAnswerBytes) {
    failWith({kSoapHTTPErrorDomain, 2, "Ответ сервера слишком велик."});
    return;
  }
  responseData_.append(reinterpret_cast<const char*>(data), length);
}

void VelkorAPISoapBindingOperation::connectionDidFailWithError(platform::URLConnection&, const platform::URLError& error) {
  if (binding_->logXMLInOut) platform::Log("ResponseError:\n%s", error.message.c_str());
  failWith({kURLErrorDomain, long(error.kind), platform::localizedDescription(error)});
}

void VelkorAPISoapBindingOperation::connectionDidFinishLoading(platform::URLConnection&) {
  // A finish arriving after failWith does nothing.
  if (finished_) return;
  urlConnection_.reset();
  // With no delegate nothing is parsed; the self-reference is just released.
  if (!delegate_) {
    finished_ = true;
    auto self = std::move(keepAlive_);
    return;
  }
  if (binding_->logXMLInOut) platform::Log("ResponseBody:\n%s", RedactSecretsForLog(responseData_).c_str());
  const APIError xmlError{kSoapXMLErrorDomain, 1, "Errors while parsing returned XML"};
  // An empty body and an unparsable one share code 1, and a parsed answer without body parts gets
  // code 2.
  if (responseData_.empty()) {
    failWith(xmlError);
    return;
  }
  SOAPAnswer answer = ReadSOAPAnswer(responseData_, operation_);
  if (!answer.parsed) {
    failWith(xmlError);
    return;
  }
  if (!answer.bodyParts || answer.bodyParts->empty()) {
    failWith({kSoapXMLErrorDomain, 2, "Сервер не прислал ответа на запрос."});
    return;
  }
  response_->bodyParts = std::move(answer.bodyParts);
  report();
}

// The transfer is cancelled and dropped before reporting, so a failure mid-transfer also stops it.
void VelkorAPISoapBindingOperation::failWith(APIError error) {
  if (finished_) return;
  if (urlConnection_) urlConnection_->cancel();
  urlConnection_.reset();
  response_->error = std::move(error);
  report();
}

void VelkorAPISoapBindingOperation::report() {
  if (finished_) return;
  // finished_ is set before the callback, so any re-entry from the delegate is ignored.
  finished_ = true;
  // The delegate may drop every other reference; this one keeps the operation until it returns.
  auto self = std::move(keepAlive_);
  if (delegate_) delegate_->operationCompletedWithResponse(*this, *response_);
}
