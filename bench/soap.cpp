// SOAP coding of firm answers: encoding a record into an envelope and decoding it back into a
// record, beside libxml2's own parse (xmlReadMemory) of the same bytes in the same run.
//
//   bench_soap [benchmark flags]
//
// Two answers: a firm card with ten offices (addresses, rubrics, services with hours, phones, mails)
// and a page of five reviews. Each EncodeDecode benchmark reports `vs_xmlReadMemory`: its time per
// answer divided by the time xmlReadMemory takes to parse the encoded bytes (measured alongside,
// both in processor time).
//
// FlattenHTML: the clean-up of a review author's nickname (drawn in every review cell) on 1 MB of
// markup, distinct self-closing tags between words, as a hostile answer could carry.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <ctime>
#include <memory>
#include <string>

#include "addition/API/APIOperation.h"
#include "addition/API/CheckedXML.h"
#include "addition/API/ServerController.h"
#include "addition/API/SOAPAnswer.h"
#include "addition/API/VelkorAPISoapBinding_envelope.h"

namespace {

const std::string kBase = "http://127.0.0.1:8080/api/";

std::shared_ptr<VelkorAPISvc_value_info> info(const std::string& value, const std::string& note = {}) {
  auto v = std::make_shared<VelkorAPISvc_value_info>();
  v->setValue(value);
  if (!note.empty()) v->setInfo(note);
  return v;
}

std::shared_ptr<VelkorAPISvc_service_mode> hours(const char* begin, const char* end) {
  auto m = std::make_shared<VelkorAPISvc_service_mode>();
  m->setBegin(begin);
  m->setEnd(end);
  m->setDinner_begin("13:00");
  m->setDinner_end("14:00");
  m->setType(1);
  return m;
}

std::shared_ptr<APIRecord> firmCard() {
  auto firm = std::make_shared<VelkorAPISvc_firm>();
  firm->setId_(77);
  firm->setName("Кафе «Ромашка»");
  firm->setInfo("Кофе, выпечка и обеды; доставка по городу & области.");
  for (const char* k : {"кофе", "выпечка", "обеды", "доставка"}) firm->addKeywords(k);
  firm->setRating(4.5);
  firm->setResponses_count(12);
  firm->setPhoto_count(3);
  for (int o = 0; o < 10; ++o) {
    auto office = std::make_shared<VelkorAPISvc_offices>();
    office->setAddress(info("ул. Ленина, " + std::to_string(o + 1), "вход со двора"));
    auto rubric = std::make_shared<VelkorAPISvc_office_rubrics>();
    rubric->setId_(100 + o);
    rubric->setName("Кафе");
    office->addRubrics(rubric);
    auto service = std::make_shared<VelkorAPISvc_office_services>();
    service->setName("Доставка");
    service->addMode(hours("10:00", "22:00"));
    service->addPhones(info("+7 900 000-00-" + std::to_string(10 + o)));
    office->addServices(service);
    office->setRoom(std::to_string(o + 2));
    office->setStatus("open");
    office->setOffice_id(700 + o);
    for (int d = 0; d < 7; ++d) office->addMode(hours("09:00", "21:00"));
    office->addPhones(info("+7 900 000-01-" + std::to_string(10 + o), "касса"));
    office->addPhones(info("+7 900 000-02-" + std::to_string(10 + o)));
    office->addMails(info("cafe" + std::to_string(o) + "@example.org"));
    office->addHttps(info("http://example.org/" + std::to_string(o)));
    firm->addOffices(office);
  }
  return firm;
}

std::shared_ptr<APIRecord> reviewsPage() {
  auto page = std::make_shared<VelkorAPISvc_getFirmResponsesResponseType>();
  page->setCount(12);
  page->setLimit(5);
  page->setPage(2);
  page->setPages(3);
  auto title = std::make_shared<VelkorAPISvc_firm_title>();
  title->setId_(77);
  title->setName("Кафе «Ромашка»");
  page->setFirm(title);
  for (int i = 0; i < 5; ++i) {
    auto r = std::make_shared<VelkorAPISvc_response>();
    r->setTimestamp(1284451509 + i * 86400);
    r->setText("Хорошо & быстро, но к вечеру шумно; десерты <отличные>. Отзыв номер " + std::to_string(i));
    r->setAddress("ул. Ленина, 1");
    r->setRating(4);
    auto user = std::make_shared<VelkorAPISvc_user>();
    user->setId_(3 + i);
    user->setNick("anna<br/>");
    r->setUser(user);
    page->addList(r);
  }
  return page;
}

std::string encode(const APIRecord& record, const APIOperation& op) {
  return VelkorAPISoapBinding_envelope::sharedInstance().serializedFormUsingHeaderElements({}, {{op.answerElement, &record}}, kBase);
}

// Processor time, so that other work on the machine weighs less on the comparison.
double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

double secondsPerParse(const std::string& bytes) {
  int rounds = 0;
  const double start = cpuSeconds();
  do {
    xmlDocPtr doc = xmlReadMemory(bytes.data(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
    ++rounds;
  } while (cpuSeconds() - start < 0.3);
  return (cpuSeconds() - start) / rounds;
}

void encodeDecode(benchmark::State& state, std::shared_ptr<APIRecord> (*make)(), const char* operation) {
  InitXMLOnce();
  const APIOperation& op = *APIOperationNamed(operation);
  auto record = make();
  const std::string bytes = encode(*record, op);
  if (!ReadSOAPAnswer(bytes, op).bodyParts) state.SkipWithError("the encoded answer does not read back");
  const double parse = secondsPerParse(bytes);
  const double start = cpuSeconds();
  int64_t n = 0;
  for (auto _ : state) {
    std::string out = encode(*record, op);
    SOAPAnswer answer = ReadSOAPAnswer(out, op);
    benchmark::DoNotOptimize(answer);
    ++n;
  }
  const double own = (cpuSeconds() - start) / double(n);
  state.counters["bytes"] = double(bytes.size());
  state.counters["vs_xmlReadMemory"] = own / parse;
}

void parseOnly(benchmark::State& state, std::shared_ptr<APIRecord> (*make)(), const char* operation) {
  InitXMLOnce();
  const std::string bytes = encode(*make(), *APIOperationNamed(operation));
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(bytes.data(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
  state.counters["bytes"] = double(bytes.size());
}

void BM_FirmCardEncodeDecode(benchmark::State& s) { encodeDecode(s, firmCard, "getFirmFullInfo"); }
void BM_FirmCardXmlReadMemory(benchmark::State& s) { parseOnly(s, firmCard, "getFirmFullInfo"); }
void BM_ReviewsPageEncodeDecode(benchmark::State& s) { encodeDecode(s, reviewsPage, "getFirmResponses"); }
void BM_ReviewsPageXmlReadMemory(benchmark::State& s) { parseOnly(s, reviewsPage, "getFirmResponses"); }

void BM_FlattenHTML(benchmark::State& state) {
  std::string nick;
  for (int i = 0; nick.size() < (1u << 20); ++i) nick += "слово<br id=\"" + std::to_string(i) + "\"/>";
  for (auto _ : state) benchmark::DoNotOptimize(ServerController::flattenHTML(nick));
  state.counters["bytes"] = double(nick.size());
}

BENCHMARK(BM_FirmCardEncodeDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirmCardXmlReadMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReviewsPageEncodeDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReviewsPageXmlReadMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlattenHTML)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
