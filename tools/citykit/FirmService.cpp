/*
 * Serves a small SOAP service for firm reviews, photos, site users and API clients, keeping
 * everything in one SQLite file under the configured root. handleAPI takes a POST, finds the
 * operation from the first element in Body, and checks SOAPAction against that element's
 * namespace. answer() then builds the reply envelope: ping and registerClient need no token, and
 * every other operation first passes authorise(). handlePhoto serves stored PNG bytes by id, and
 * wsdl() describes the operations for a GET with query "wsdl". One mutex guards the connection and
 * the call log, and every method that touches the database calls open() first or returns early
 * while db_ is null.
 */
#include "citykit/FirmService.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <sqlite3.h>
#include <strings.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "addition/API/APIOperation.h"
#include "addition/API/APISchema.h"
#include "addition/API/Base64.h"
#include "addition/API/CheckedXML.h"
#include "addition/API/SOAPFault.h"
#include "addition/API/SOAPValueCoding.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "platform/graphics/Image.h"

namespace citykit {

namespace {

// Casts a C or std::string text to libxml2's xmlChar pointer; the std::string overload points into
// the string, so the string must outlive the call that uses the result.
const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// Every statement uses IF NOT EXISTS, so open() can run this whole text on each new connection
// without harming an existing file.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS clients(login TEXT UNIQUE, device TEXT, public_key TEXT NOT NULL, created REAL);
CREATE TABLE IF NOT EXISTS site_users(id INTEGER PRIMARY KEY, login TEXT UNIQUE NOT NULL, salt BLOB NOT NULL,
  hash BLOB NOT NULL, mail TEXT);
CREATE TABLE IF NOT EXISTS reviews(id INTEGER PRIMARY KEY, firm_id INTEGER NOT NULL, timestamp INTEGER, text TEXT,
  address TEXT, rating INTEGER, answer TEXT, user_id INTEGER, nick TEXT);
CREATE INDEX IF NOT EXISTS reviews_firm ON reviews(firm_id, timestamp, id);
CREATE TABLE IF NOT EXISTS photos(id INTEGER PRIMARY KEY, firm_id INTEGER NOT NULL, timestamp INTEGER, title TEXT,
  png BLOB NOT NULL, user_id INTEGER, nick TEXT);
CREATE INDEX IF NOT EXISTS photos_firm ON photos(firm_id, id);
)";

// A prepared statement with positional binding, finalised on scope exit.
class Statement {
 public:
  // A failed prepare leaves stmt_ null; step() and run() then return false, so callers see one
  // failure path for both bad SQL and a failed execution.
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  explicit operator bool() const { return stmt_ != nullptr; }
  Statement& bind(int i, int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Statement& bind(int i, double v) {
    sqlite3_bind_double(stmt_, i, v);
    return *this;
  }
  Statement& bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so temporaries such as passwordHash's
    // result may be bound and then dropped before step().
    sqlite3_bind_text(stmt_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& blob(int i, const std::string& v) {
    sqlite3_bind_blob(stmt_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // step() is for queries and is true only while a row is ready; run() is for writes and is true
  // only when the statement finished with SQLITE_DONE.
  bool step() { return stmt_ && sqlite3_step(stmt_) == SQLITE_ROW; }
  bool run() { return stmt_ && sqlite3_step(stmt_) == SQLITE_DONE; }
  int64_t integer(int c) const { return sqlite3_column_int64(stmt_, c); }
  bool isNull(int c) const { return sqlite3_column_type(stmt_, c) == SQLITE_NULL; }
  // Reads through sqlite3_column_blob, so TEXT and BLOB columns both come back byte-exact,
  // including embedded zero bytes such as those in salts and hashes; a NULL column gives an empty
  // string.
  std::string text(int c) const {
    const void* p = sqlite3_column_blob(stmt_, c);
    return p ? std::string(static_cast<const char*>(p), size_t(sqlite3_column_bytes(stmt_, c))) : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// PBKDF2-HMAC-SHA256 with 20000 iterations and a 32-byte result. The same salt and password always
// give the same bytes, which is what siteUser() compares against the stored hash.
std::string passwordHash(const std::string& password, const std::string& salt) {
  unsigned char out[32];
  PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), reinterpret_cast<const unsigned char*>(salt.data()), int(salt.size()),
                    20000, EVP_sha256(), sizeof out, out);
  return std::string(reinterpret_cast<char*>(out), sizeof out);
}

// Copies what a memory BIO holds; the BIO keeps ownership of its buffer, so the caller frees the
// BIO after this.
std::string bioText(BIO* bio) {
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  return n > 0 ? std::string(data, size_t(n)) : std::string();
}

// Gives nullopt both when the request type has no such field and when the field is absent, so
// callers treat both cases alike.
std::optional<std::string> textOf(const APIRecord& r, const char* field) {
  const APIField* f = r.apiType().field(field);
  return f ? r.textField(*f) : std::nullopt;
}

std::optional<double> numberOf(const APIRecord& r, const char* field) {
  const APIField* f = r.apiType().field(field);
  return f ? r.numberField(*f) : std::nullopt;
}

xmlNodePtr firstElementChild(xmlNodePtr n) {
  for (xmlNodePtr c = n ? n->children : nullptr; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) return c;
  return nullptr;
}

// Moves the elements the record writer made ("Velkor.API:name", no namespace object) into the
// answer element's default namespace: the same information in another toolkit's shape.
void intoDefaultNamespace(xmlNodePtr node, xmlNsPtr ns) {
  for (xmlNodePtr c = node->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    std::string name = reinterpret_cast<const char*>(c->name);
    size_t colon = name.find(':');
    if (colon != std::string::npos) xmlNodeSetName(c, X(name.substr(colon + 1)));
    xmlSetNs(c, ns);
    intoDefaultNamespace(c, ns);
  }
}

// Serialises the whole document as UTF-8 and frees libxml2's buffer; an empty string means
// serialisation failed.
std::string dump(xmlDocPtr doc) {
  xmlChar* buf = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(doc, &buf, &size, "UTF-8");
  std::string out = buf ? std::string(reinterpret_cast<const char*>(buf), size_t(size)) : std::string();
  xmlFree(buf);
  return out;
}

// Owns the reply document and frees it on destruction, so every caller must dump() the document
// before the Envelope leaves scope.
struct Envelope {
  xmlDocPtr doc;
  xmlNodePtr body;
  xmlNsPtr env;
  Envelope() {
    doc = xmlNewDoc(X("1.0"));
    xmlNodePtr root = xmlNewDocNode(doc, nullptr, X("Envelope"), nullptr);
    xmlDocSetRootElement(doc, root);
    env = xmlNewNs(root, X(kSOAP11EnvelopeNamespace), X("SOAP-ENV"));
    xmlSetNs(root, env);
    body = xmlNewChild(root, env, X("Body"), nullptr);
  }
  ~Envelope() { xmlFreeDoc(doc); }
  // SOAP 1.1 writes the fault's children unqualified; libxml2 would give them the Fault's namespace.
  void addFault(const std::string& code, const std::string& message) {
    xmlNodePtr fault = xmlNewChild(body, env, X("Fault"), nullptr);
    xmlSetNs(xmlNewTextChild(fault, nullptr, X("faultcode"), X(code)), nullptr);
    xmlSetNs(xmlNewTextChild(fault, nullptr, X("faultstring"), X(message)), nullptr);
  }
};

HttpReply xmlReply(int status, std::string body) {
  HttpReply r;
  r.status = status;
  r.headers.emplace_back("Content-Type", "text/xml; charset=utf-8");
  r.body = std::move(body);
  return r;
}

HttpReply faultReply(const std::string& code, const std::string& message) {
  Envelope e;
  e.addFault(code, message);
  return xmlReply(500, dump(e.doc));
}

std::string headerOf(const HttpRequest& r, const char* name) {
  for (const auto& [k, v] : r.headers)
    if (strcasecmp(k.c_str(), name) == 0) return v;
  return {};
}

}  // namespace

// Opening the database is deferred to open(), so a failed open can be retried on a later call.
FirmService::FirmService(FirmServiceOptions options) : options_(std::move(options)) {}

FirmService::~FirmService() {
  if (db_) sqlite3_close(db_);
}

// Takes mutex_ itself, so callers call it before taking that lock. On failure the connection is
// closed and db_ reset to null, so the next call tries again.
bool FirmService::open() {
  std::lock_guard lock(mutex_);
  if (db_) return true;
  const std::string path = platform::joinPath(options_.root, kDatabaseFile);
  // A plain SQLite file: the stock VFS, not the city files' one the process may have made the default.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "unix") != SQLITE_OK ||
      sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    platform::Log("firm service: cannot open %s: %s", path.c_str(), db_ ? sqlite3_errmsg(db_) : "no memory");
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  // Other connections to the same file may hold locks; waiting up to 2000 ms avoids SQLITE_BUSY on
  // short overlaps.
  sqlite3_busy_timeout(db_, 2000);
  return true;
}

// Time in seconds since the epoch, or from options_.clock when one is set, always shifted by
// clockSkew. This is the clock that ping, token checks and new review and photo stamps use.
double FirmService::now() const {
  double wall = options_.clock ? options_.clock()
                               : std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  return wall + options_.clockSkew;
}

// Returns a copy taken under the lock, so the caller can read it while requests keep appending.
std::vector<FirmService::Call> FirmService::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

// Returns the new row id, or 0 when storage is missing or the insert fails, for instance when the
// login already exists and the UNIQUE constraint rejects it.
int64_t FirmService::addSiteUser(const std::string& login, const std::string& password, const std::string& mail) {
  if (!open()) return 0;
  std::lock_guard lock(mutex_);
  // A fresh 16-byte random salt for each user, stored beside the hash.
  std::string salt(16, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size()));
  Statement s(db_, "INSERT INTO site_users(login, salt, hash, mail) VALUES (?1, ?2, ?3, ?4)");
  if (!s.bind(1, login).blob(2, salt).blob(3, passwordHash(password, salt)).bind(4, mail).run()) return 0;
  return sqlite3_last_insert_rowid(db_);
}

int64_t FirmService::addReview(int64_t firm, int64_t timestamp, const std::string& text, int rating, const std::string& nick,
                               const std::string& address) {
  if (!open()) return 0;
  std::lock_guard lock(mutex_);
  Statement s(db_, "INSERT INTO reviews(firm_id, timestamp, text, address, rating, nick) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  if (!s.bind(1, firm).bind(2, timestamp).bind(3, text).bind(4, address).bind(5, int64_t(rating)).bind(6, nick).run()) return 0;
  return sqlite3_last_insert_rowid(db_);
}

int64_t FirmService::addPhoto(int64_t firm, int64_t timestamp, const std::string& title, const std::string& png,
                              const std::string& nick) {
  if (!open()) return 0;
  std::lock_guard lock(mutex_);
  Statement s(db_, "INSERT INTO photos(firm_id, timestamp, title, png, nick) VALUES (?1, ?2, ?3, ?4, ?5)");
  if (!s.bind(1, firm).bind(2, timestamp).bind(3, title).blob(4, png).bind(5, nick).run()) return 0;
  return sqlite3_last_insert_rowid(db_);
}

// Unlike the add methods, this does not open the database: with no connection yet it answers 0.
int64_t FirmService::reviewCount(int64_t firm) const {
  std::lock_guard lock(mutex_);
  if (!db_) return 0;
  Statement s(db_, "SELECT count(*) FROM reviews WHERE firm_id = ?1");
  return s.bind(1, firm).step() ? s.integer(0) : 0;
}

// Photo bytes in insertion order; empty when there is no connection or no photo for the firm.
std::vector<std::string> FirmService::photoPNGs(int64_t firm) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  if (!db_) return out;
  Statement s(db_, "SELECT png FROM photos WHERE firm_id = ?1 ORDER BY id");
  s.bind(1, firm);
  while (s.step()) out.push_back(s.text(0));
  return out;
}

// Both names map to the same id and the same stored bytes, so the preview is the full picture.
HttpReply FirmService::handlePhoto(const HttpRequest& request) {
  // "/photos/<id>.png" is the picture, "/photos/<id>p.png" its preview.
  std::string name = request.path.substr(request.path.find_last_of('/') + 1);
  if (!platform::endsWith(name, ".png")) return HttpReply::text(404, "not found\n");
  name.resize(name.size() - 4);
  // Only one trailing 'p' is dropped, so "42p.png" and "42.png" both give "42", and "42pp.png" is
  // rejected as not numeric.
  if (!name.empty() && name.back() == 'p') name.pop_back();
  // At most 18 digits keeps std::stoll below the int64 limit (about 9.2e18), so it cannot throw on
  // any name that passes this check.
  if (name.empty() || name.size() > 18 || name.find_first_not_of("0123456789") != std::string::npos)
    return HttpReply::text(404, "not found\n");
  if (!open()) return HttpReply::text(500, "no storage\n");
  std::lock_guard lock(mutex_);
  Statement s(db_, "SELECT png FROM photos WHERE id = ?1");
  if (!s.bind(1, int64_t(std::stoll(name))).step()) return HttpReply::text(404, "not found\n");
  HttpReply r;
  r.headers.emplace_back("Content-Type", "image/png");
  r.body = s.text(0);
  return r;
}

HttpReply FirmService::handleAPI(const HttpRequest& request) {
  const std::string host = headerOf(request, "Host");
  const std::string base = "http://" + (host.empty() ? std::string("127.0.0.1") : host) + "/api/";
  if (request.method == "GET") {
    if (request.query == "wsdl" || request.query == "WSDL") return wsdl(base);
    return HttpReply::text(404, "not found\n");
  }
  if (request.method != "POST") return HttpReply::text(405, "method not allowed\n");
  XMLDocPtr doc = ReadCheckedXML(request.body);
  if (!doc) return faultReply("Client", "The request is not an XML document.");
  xmlNodePtr body = nullptr;
  // Body is matched by local name among the root's element children, whatever its namespace; if
  // several match, the last one is used.
  for (xmlNodePtr c = firstElementChild(xmlDocGetRootElement(doc.get())); c; c = xmlNextElementSibling(c))
    if (std::strcmp(reinterpret_cast<const char*>(c->name), "Body") == 0) body = c;
  xmlNodePtr element = firstElementChild(body);
  const APIOperation* op = element ? APIOperationForBodyElement(reinterpret_cast<const char*>(element->name)) : nullptr;
  if (!op) return faultReply("Client", "The Body names no operation of this service.");
  std::string action = platform::trim(headerOf(request, "SOAPAction"));
  // Clients may send SOAPAction quoted or bare; both forms are compared unquoted.
  if (action.size() >= 2 && action.front() == '"' && action.back() == '"') action = action.substr(1, action.size() - 2);
  const std::string apiNamespace = element->ns && element->ns->href ? reinterpret_cast<const char*>(element->ns->href) : "";
  // The action must be the Body element's namespace followed by the operation's soapActionPath,
  // which is the pairing the WSDL advertises with base as the namespace.
  if (apiNamespace.empty() || action != apiNamespace + op->soapActionPath)
    return faultReply("Client", "SOAPAction " + action + " does not name " + op->name + " in the request's namespace.");
  auto record = APIRecord::deserializeNode(op->requestType(), element);
  if (!open()) return faultReply("Server", "The service has no storage.");
  int status = 200;
  // The call is logged only after answer() has run, so tokenText holds the recovered token text
  // when authorisation got that far, and stays empty otherwise.
  Call call{op->name, action, request.body, {}};
  // answer() takes mutex_ itself, so the lock for the log is taken only afterwards, in its own
  // scope.
  std::string reply = answer(op->name, apiNamespace, base, *record, &status, &call.tokenText);
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  return xmlReply(status, std::move(reply));
}

// Runs with mutex_ already held by answer(). It returns nullopt on success, or a fault code with
// *message set. The token is the client's RSA signature over "login:seconds", and it is checked by
// recovering that text with the public key stored at registerClient.
std::optional<std::string> FirmService::authorise(const APIRecord& request, std::string* tokenText, std::string* message) {
  const auto login = textOf(request, "login");
  const auto token = textOf(request, "token");
  std::string publicKey;
  {
    Statement s(db_, "SELECT public_key FROM clients WHERE login = ?1");
    if (!login || !s.bind(1, *login).step()) {
      *message = "Unknown client login.";
      return "login";
    }
    publicKey = s.text(0);
  }
  if (!token || token->empty()) {
    *message = "No token.";
    return "token";
  }
  std::string signature;
  for (uint8_t b : dataFromBase64String(*token)) signature += char(b);
  BIO* bio = BIO_new_mem_buf(publicKey.data(), int(publicKey.size()));
  EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  std::string text;
  bool recovered = false;
  if (key) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
    size_t length = size_t(EVP_PKEY_get_size(key));
    std::string out(length, '\0');
    // With PKCS#1 padding, verify-recover gives back the signed text only when the signature was
    // made with the matching private key; length comes in as the key size and leaves as the
    // recovered length.
    recovered = ctx && EVP_PKEY_verify_recover_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0 &&
                EVP_PKEY_verify_recover(ctx, reinterpret_cast<unsigned char*>(out.data()), &length,
                                        reinterpret_cast<const unsigned char*>(signature.data()), signature.size()) > 0;
    if (recovered) text = out.substr(0, length);
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(key);
  }
  if (!recovered) {
    *message = "The token is not signed with this client's key.";
    return "decryption";
  }
  *tokenText = text;
  // The last colon splits the text, so a login may itself contain colons. With "dev-3:1000", login
  // is "dev-3" and the time is 1000 seconds.
  const size_t colon = text.rfind(':');
  std::optional<double> seconds;
  // Only digits and '-' may follow the colon, so a fraction, an exponent or spaces make the token
  // unreadable.
  if (colon != std::string::npos && colon + 1 < text.size() &&
      text.find_first_not_of("-0123456789", colon + 1) == std::string::npos)
    seconds = SOAPParseNumber(text.substr(colon + 1));
  if (!seconds) {
    *message = "The token holds no login and time.";
    return "token";
  }
  if (text.substr(0, colon) != *login) {
    *message = "The token is another client's.";
    return "login";
  }
  // With a tolerance of 300 and a service clock at 1000, token times from 700 to 1300 pass.
  if (std::fabs(*seconds - now()) > options_.tokenTolerance) {
    *message = "The token's time is too far from the service's clock.";
    return "timestamp";
  }
  return std::nullopt;
}

// Runs under answer()'s lock. It returns the user id and sets *nick to the login only when both
// fields are present and the salted hash of the password matches; any other case gives nullopt
// with *nick untouched.
std::optional<int64_t> FirmService::siteUser(const APIRecord& request, std::string* nick) {
  const auto login = textOf(request, "site_login");
  const auto password = textOf(request, "site_pass");
  if (!login || !password) return std::nullopt;
  Statement s(db_, "SELECT id, salt, hash FROM site_users WHERE login = ?1");
  if (!s.bind(1, *login).step()) return std::nullopt;
  if (passwordHash(*password, s.text(1)) != s.text(2)) return std::nullopt;
  *nick = *login;
  return s.integer(0);
}

// Holds mutex_ for the whole reply, so authorise() and siteUser() run under it as well. Each path
// ends by dumping the envelope once, either with a Fault (status 500) or with one answer element
// in the request's namespace.
std::string FirmService::answer(const std::string& name, const std::string& apiNamespace, const std::string& base,
                                const APIRecord& request, int* status, std::string* tokenText) {
  std::lock_guard lock(mutex_);
  Envelope e;
  xmlNodePtr element = nullptr;
  xmlNsPtr ns = nullptr;
  const APIOperation* op = APIOperationNamed(name);
  // Must be called at most once per reply, because each call adds another answer element to Body.
  auto answerElement = [&]() {
    element = xmlNewChild(e.body, nullptr, X(op->answerElement), nullptr);
    ns = xmlNewNs(element, X(apiNamespace), nullptr);
    xmlSetNs(element, ns);
    return element;
  };
  auto fault = [&](const std::string& code, const std::string& message) {
    *status = 500;
    e.addFault(code, message);
    return dump(e.doc);
  };
  auto text = [&](const std::string& t) {
    xmlNodeAddContent(answerElement(), X(t));
    return dump(e.doc);
  };
  auto record = [&](const APIRecord& r) {
    r.addElementsToNode(answerElement());
    intoDefaultNamespace(element, ns);
    return dump(e.doc);
  };

  // Answers the rounded difference between the service clock and the client's timestamp: sent 1000
  // and now 1005.4 give "5"; a missing timestamp counts as 0.
  if (name == "ping") {
    const double sent = numberOf(request, "timestamp").value_or(0);
    xmlNodeAddContent(answerElement(), X(SOAPNumberText(std::round(now() - sent))));
    return dump(e.doc);
  }
  // Guarded by the configured client id and API password instead of a token, because a client has
  // no key before this call.
  if (name == "registerClient") {
    if (textOf(request, "api_login") != options_.clientId || textOf(request, "api_pass") != options_.apiPassword)
      return fault("login", "Unknown client id or API password.");
    EVP_PKEY* key = EVP_RSA_gen(unsigned(options_.rsaBits));
    if (!key) return fault("Server", "No key could be made.");
    BIO* priv = BIO_new(BIO_s_mem());
    BIO* pub = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey_traditional(priv, key, nullptr, nullptr, 0, nullptr, nullptr);
    PEM_write_bio_PUBKEY(pub, key);
    std::string privatePem = bioText(priv), publicPem = bioText(pub);
    BIO_free(priv);
    BIO_free(pub);
    EVP_PKEY_free(key);
    // The row's login is left empty at first, because "dev-<rowid>" can only be formed once the
    // insert has given the row id.
    Statement s(db_, "INSERT INTO clients(device, public_key, created) VALUES (?1, ?2, ?3)");
    if (!s.bind(1, textOf(request, "login").value_or("")).bind(2, publicPem).bind(3, now()).run())
      return fault("Server", "The client could not be stored.");
    const std::string login = "dev-" + std::to_string(sqlite3_last_insert_rowid(db_));
    Statement named(db_, "UPDATE clients SET login = ?1 WHERE rowid = ?2");
    // An UPDATE does not change sqlite3_last_insert_rowid, so this is still the row just inserted.
    named.bind(1, login).bind(2, int64_t(sqlite3_last_insert_rowid(db_))).run();
    VelkorAPISvc_registerClientResponseType out;
    out.setLogin(login);
    out.setPrivate_key(privatePem);
    // Overwrites privatePem's bytes once the value has been set on the answer record.
    OPENSSL_cleanse(privatePem.data(), privatePem.size());
    return record(out);
  }

  std::string message;
  // Every operation below this point needs a valid client token; a failure answers with the fault
  // code that authorise() returned.
  if (auto code = authorise(request, tokenText, &message)) return fault(*code, message);

  if (name == "getSiteUser") {
    VelkorAPISvc_getSiteUserResponseType out;
    std::string nick;
    // Wrong or missing site credentials still give a normal answer, only with none of its fields
    // set.
    if (auto id = siteUser(request, &nick)) {
      Statement s(db_, "SELECT mail FROM site_users WHERE id = ?1");
      out.setId_(double(*id));
      out.setLogin(nick);
      if (s.bind(1, *id).step() && !s.isNull(0)) out.setMail(s.text(0));
    }
    return record(out);
  }
  // Answers with a status word instead of a fault: "bad_user", "exists", "ok" or "error". The mail
  // address is stored as both login and mail, since ?1 is bound to both columns.
  if (name == "registerSiteUser") {
    const auto login = textOf(request, "mail");
    const auto password = textOf(request, "pass");
    if (!login || login->empty() || !password || password->empty()) return text("bad_user");
    Statement exists(db_, "SELECT 1 FROM site_users WHERE login = ?1");
    if (exists.bind(1, *login).step()) return text("exists");
    std::string salt(16, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size()));
    Statement s(db_, "INSERT INTO site_users(login, salt, hash, mail) VALUES (?1, ?2, ?3, ?1)");
    return text(s.bind(1, *login).blob(2, salt).blob(3, passwordHash(*password, salt)).run() ? "ok" : "error");
  }
  // The firm id must be a whole number from 1 to INT32_MAX; any other value, or an absent one,
  // leaves firm empty.
  const auto firm = SOAPCheckedInteger(numberOf(request, "firm_id"), 1, INT32_MAX);
  if (name == "getFirmResponses") {
    if (!firm) return fault("Client", "No firm.");
    // Defaults are 5 reviews per page and page 1. Out-of-range values fall back to these defaults
    // rather than being clamped.
    const int64_t limit = SOAPCheckedInteger(numberOf(request, "limit"), 1, 50).value_or(5);
    const int64_t page = SOAPCheckedInteger(numberOf(request, "page"), 1, 1000000).value_or(1);
    VelkorAPISvc_getFirmResponsesResponseType out;
    Statement count(db_, "SELECT count(*) FROM reviews WHERE firm_id = ?1");
    const int64_t total = count.bind(1, *firm).step() ? count.integer(0) : 0;
    out.setCount(double(total));
    out.setLimit(double(limit));
    out.setPage(double(page));
    // Ceiling division: 12 reviews at 5 per page give (12+4)/5 = 3 pages, and page 3 starts at
    // offset (3-1)*5 = 10.
    out.setPages(double((total + limit - 1) / limit));
    auto title = std::make_shared<VelkorAPISvc_firm_title>();
    title->setId_(double(*firm));
    out.setFirm(title);
    Statement s(db_, "SELECT timestamp, text, address, rating, answer, user_id, nick FROM reviews WHERE firm_id = ?1 "
                     "ORDER BY timestamp, id LIMIT ?2 OFFSET ?3");
    s.bind(1, *firm).bind(2, limit).bind(3, (page - 1) * limit);
    while (s.step()) {
      auto r = std::make_shared<VelkorAPISvc_response>();
      r->setTimestamp(double(s.integer(0)));
      r->setText(s.text(1));
      if (!s.isNull(2) && !s.text(2).empty()) r->setAddress(s.text(2));
      r->setRating(double(s.integer(3)));
      if (!s.isNull(4)) r->setAnswer(s.text(4));
      auto user = std::make_shared<VelkorAPISvc_user>();
      if (!s.isNull(5)) user->setId_(double(s.integer(5)));
      user->setNick(s.text(6));
      r->setUser(user);
      out.addList(r);
    }
    return record(out);
  }
  if (name == "getFirmPhotos") {
    if (!firm) return fault("Client", "No firm.");
    VelkorAPISvc_getFirmPhotosResponseType out;
    auto title = std::make_shared<VelkorAPISvc_firm_title>();
    title->setId_(double(*firm));
    out.setFirm(title);
    Statement s(db_, "SELECT id, timestamp, title, user_id, nick FROM photos WHERE firm_id = ?1 ORDER BY id");
    s.bind(1, *firm);
    const std::string photos = base.substr(0, base.size() - std::string("api/").size()) + "photos/";
    int64_t n = 0;
    while (s.step()) {
      auto p = std::make_shared<VelkorAPISvc_firmPhoto>();
      const std::string id = std::to_string(s.integer(0));
      p->setId_(double(s.integer(0)));
      p->setTimestamp(double(s.integer(1)));
      if (!s.isNull(2)) p->setTitle(s.text(2));
      p->setPreview(photos + id + "p.png");
      p->setFull(photos + id + ".png");
      auto user = std::make_shared<VelkorAPISvc_user>();
      if (!s.isNull(3)) user->setId_(double(s.integer(3)));
      user->setNick(s.text(4));
      p->setUser(user);
      out.addList(p);
      ++n;
    }
    out.setCount(double(n));
    return record(out);
  }
  // The site user is checked before the firm, so bad credentials answer "site_user_not_valid" even
  // when the firm id is also bad. Stamps are whole seconds, truncated from now().
  if (name == "addFirmResponse" || name == "addFirmPhoto") {
    std::string nick;
    auto user = siteUser(request, &nick);
    if (!user) return text("site_user_not_valid");
    if (!firm) return text("bad_firm");
    const int64_t stamp = static_cast<int64_t>(now());
    if (name == "addFirmResponse") {
      const auto rating = SOAPCheckedInteger(numberOf(request, "rating"), 1, 5);
      const std::string review = platform::trim(textOf(request, "text").value_or(""));
      // Rejects any rating that is not exactly a whole number from 1 to 5, so 4.5 gives
      // "bad_rating" even if SOAPCheckedInteger would accept it.
      if (!rating || numberOf(request, "rating") != double(*rating)) return text("bad_rating");
      // The text is trimmed first, so a review of only spaces is empty. The 4000 limit counts
      // characters as platform::charLength measures them, not bytes.
      if (review.empty() || platform::charLength(review) > 4000) return text("bad_text");
      Statement s(db_, "INSERT INTO reviews(firm_id, timestamp, text, rating, user_id, nick) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
      return text(s.bind(1, *firm).bind(2, stamp).bind(3, review).bind(4, *rating).bind(5, *user).bind(6, nick).run() ? "ok" : "error");
    }
    const auto body = textOf(request, "image_body");
    // Rejects oversized base64 text before decoding it. With maxPhotoBytes 3000 the bound is 4000
    // + 125 + 16 = 4141 characters, a little above base64's 4/3 growth.
    if (!body || body->size() > options_.maxPhotoBytes * 4 / 3 + options_.maxPhotoBytes / 24 + 16) return text("bad_image");
    Bytes png = dataFromBase64String(*body);
    std::string bytes(png.begin(), png.end());
    // The decoded bytes must be within the limit, start with the eight-byte PNG signature, and
    // decode as an image before they are stored.
    if (png.empty() || png.size() > options_.maxPhotoBytes || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        !platform::Image::decode(bytes))
      return text("bad_image");
    Statement s(db_, "INSERT INTO photos(firm_id, timestamp, title, png, user_id, nick) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    return text(s.bind(1, *firm).bind(2, stamp).bind(3, textOf(request, "title").value_or("")).blob(4, bytes).bind(5, *user).bind(6, nick).run()
                    ? "ok"
                    : "error");
  }
  // Reached for any operation known to the API schema that none of the branches above handles.
  return fault("Server", std::string("The operation ") + name + " is not offered here.");
}

// Builds a document/literal WSDL whose targetNamespace and tns prefix are the base address, so the
// soapAction values it lists are base plus soapActionPath, exactly what handleAPI accepts.
HttpReply FirmService::wsdl(const std::string& base) const {
  xmlDocPtr doc = xmlNewDoc(X("1.0"));
  xmlNodePtr defs = xmlNewDocNode(doc, nullptr, X("definitions"), nullptr);
  xmlDocSetRootElement(doc, defs);
  xmlNsPtr w = xmlNewNs(defs, X("http://schemas.xmlsoap.org/wsdl/"), X("wsdl"));
  xmlSetNs(defs, w);
  xmlNsPtr soap = xmlNewNs(defs, X("http://schemas.xmlsoap.org/wsdl/soap/"), X("soap"));
  xmlNewNs(defs, X(base), X("tns"));
  xmlNewProp(defs, X("name"), X("VelkorAPI"));
  xmlNewProp(defs, X("targetNamespace"), X(base));
  xmlNodePtr types = xmlNewChild(defs, w, X("types"), nullptr);
  xmlAddChild(types, NewAPISchemaElement(doc, base));
  // Each operation gets a Request message and a Response message, each with a single "parameters"
  // part naming the element from the API schema.
  for (const APIOperation& op : AllAPIOperations()) {
    for (auto [suffix, element] : {std::pair{"Request", op.bodyElement}, std::pair{"Response", op.answerElement}}) {
      xmlNodePtr message = xmlNewChild(defs, w, X("message"), nullptr);
      xmlNewProp(message, X("name"), X(std::string(op.name) + suffix));
      xmlNodePtr part = xmlNewChild(message, w, X("part"), nullptr);
      xmlNewProp(part, X("name"), X("parameters"));
      xmlNewProp(part, X("element"), X(std::string("tns:") + element));
    }
  }
  xmlNodePtr portType = xmlNewChild(defs, w, X("portType"), nullptr);
  xmlNewProp(portType, X("name"), X("VelkorAPIPortType"));
  xmlNodePtr binding = xmlNewChild(defs, w, X("binding"), nullptr);
  xmlNewProp(binding, X("name"), X("VelkorAPISoapBinding"));
  xmlNewProp(binding, X("type"), X("tns:VelkorAPIPortType"));
  xmlNodePtr soapBinding = xmlNewChild(binding, soap, X("binding"), nullptr);
  xmlNewProp(soapBinding, X("style"), X("document"));
  xmlNewProp(soapBinding, X("transport"), X("http://schemas.xmlsoap.org/soap/http"));
  // Each operation appears twice: as an abstract operation in the port type, and as a concrete
  // SOAP operation with its literal input and output in the binding.
  for (const APIOperation& op : AllAPIOperations()) {
    xmlNodePtr abstract = xmlNewChild(portType, w, X("operation"), nullptr);
    xmlNewProp(abstract, X("name"), X(op.name));
    xmlNewProp(xmlNewChild(abstract, w, X("input"), nullptr), X("message"), X(std::string("tns:") + op.name + "Request"));
    xmlNewProp(xmlNewChild(abstract, w, X("output"), nullptr), X("message"), X(std::string("tns:") + op.name + "Response"));
    xmlNodePtr concrete = xmlNewChild(binding, w, X("operation"), nullptr);
    xmlNewProp(concrete, X("name"), X(op.name));
    xmlNodePtr action = xmlNewChild(concrete, soap, X("operation"), nullptr);
    xmlNewProp(action, X("soapAction"), X(base + op.soapActionPath));
    xmlNewProp(action, X("style"), X("document"));
    for (const char* dir : {"input", "output"})
      xmlNewProp(xmlNewChild(xmlNewChild(concrete, w, X(dir), nullptr), soap, X("body"), nullptr), X("use"), X("literal"));
  }
  xmlNodePtr service = xmlNewChild(defs, w, X("service"), nullptr);
  xmlNewProp(service, X("name"), X("VelkorAPISvc"));
  xmlNodePtr port = xmlNewChild(service, w, X("port"), nullptr);
  xmlNewProp(port, X("name"), X("VelkorAPISoapBinding"));
  xmlNewProp(port, X("binding"), X("tns:VelkorAPISoapBinding"));
  xmlNewProp(xmlNewChild(port, soap, X("address"), nullptr), X("location"), X(base));
  // This document is built here rather than in an Envelope, so it is freed by hand once it has
  // been dumped.
  std::string text = dump(doc);
  xmlFreeDoc(doc);
  return xmlReply(200, std::move(text));
}

}  // namespace citykit
