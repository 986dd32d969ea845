// cityctl soap write|read|schema: the firm directory service's messages without a service.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "addition/API/APIOperation.h"
#include "addition/API/APISchema.h"
#include "addition/API/SOAPAnswer.h"
#include "addition/API/SOAPValueCoding.h"
#include "addition/API/USGlobals.h"
#include "addition/API/VelkorAPISoapBinding_envelope.h"
#include "citykit/Command.h"
#include "platform/base/Files.h"
#include "platform/base/Strings.h"

namespace {

using citykit::CommandArgs;

// Maps OP to its operation. An unknown name is rejected along with every known operation name,
// joined by ", ".
const APIOperation& operationArg(const CommandArgs& args) {
  const std::string name = args.required("OP");
  if (const APIOperation* op = APIOperationNamed(name)) return *op;
  std::string names;
  // The empty check keeps a separator from leading the list, so the list reads "ping,
  // getFirmResponses, …".
  for (const auto& op : AllAPIOperations()) names += std::string(names.empty() ? "" : ", ") + op.name;
  args.reject("OP", name + " is no operation (" + names + ")");
}

std::string baseArg(const CommandArgs& args) {
  const std::string base = args.required("BASE");
  if (!(platform::startsWith(base, "http://") || platform::startsWith(base, "https://")) || !platform::endsWith(base, "/"))
    args.reject("BASE", "the API base address is an http or https address ending in \"/\": " + base);
  return base;
}

// A record as indented lines "element: value"; nested records and list items as blocks.
void printRecord(const APIRecord& record, int depth) {
  // Two spaces per level, so the top fields printed by readAnswer at depth 1 get 2 spaces and a
  // nested record's fields get 4.
  const std::string pad(size_t(depth) * 2, ' ');
  // Fields print in the type's own order. An unset text or number field prints nothing, and a text
  // list prints one line per item under the same element name.
  for (const APIField& f : record.apiType().fields) {
    switch (f.kind) {
      case APIFieldKind::Text:
        if (const auto& v = record.textField(f)) std::printf("%s%s: %s\n", pad.c_str(), f.element, v->c_str());
        break;
      case APIFieldKind::Number:
        if (const auto& v = record.numberField(f)) std::printf("%s%s: %s\n", pad.c_str(), f.element, SOAPNumberText(*v).c_str());
        break;
      case APIFieldKind::TextList:
        for (const auto& v : record.textListField(f)) std::printf("%s%s: %s\n", pad.c_str(), f.element, v.c_str());
        break;
      case APIFieldKind::Record:
      case APIFieldKind::RecordList:
        // Record and RecordList fields are handled alike: each of the recordCount records gets a
        // header line and then its own fields one level deeper, recursively.
        for (size_t i = 0, n = f.recordCount(record); i < n; ++i) {
          std::printf("%s%s:\n", pad.c_str(), f.element);
          printRecord(*f.recordAt(record, i), depth + 1);
        }
        break;
    }
  }
}

// Builds a fresh request of OP's request type and fills it from the FIELD=VALUE pairs in the order
// given, so a later pair for the same field overwrites an earlier one. The serialized envelope is
// then written to standard output byte for byte.
int writeRequest(const CommandArgs& args) {
  const APIOperation& op = operationArg(args);
  const std::string base = baseArg(args);
  auto request = op.requestType().make();
  for (const std::string& assignment : args.list("FIELD=VALUE...")) {
    // The split is at the first "=", so a value may itself hold "=": login=a=b sets login to a=b.
    const size_t eq = assignment.find('=');
    if (eq == std::string::npos) args.reject("FIELD=VALUE", assignment + ": no \"=\"");
    const std::string name = assignment.substr(0, eq), value = assignment.substr(eq + 1);
    const APIField* field = request->apiType().field(name);
    // When apiType().field does not find the name, the first field whose element equals it is
    // taken instead.
    for (const APIField& f : request->apiType().fields)
      if (!field && name == f.element) field = &f;
    if (!field) {
      std::string names;
      for (const APIField& f : request->apiType().fields) names += std::string(names.empty() ? "" : ", ") + f.element;
      args.reject("FIELD=VALUE", name + " is no field of " + op.name + " (" + names + ")");
    }
    if (field->kind == APIFieldKind::Number) {
      double number = 0;
      auto res = std::from_chars(value.data(), value.data() + value.size(), number);
      // The whole value must parse as a finite double. "77" gives 77, while "", "7x" (characters
      // left over), "+5", "inf" and "nan" are refused.
      if (value.empty() || res.ec != std::errc() || res.ptr != value.data() + value.size() || !std::isfinite(number))
        args.reject("FIELD=VALUE", name + " takes a number: " + value);
      request->numberField(*field) = number;
    } else {
      request->textField(*field) = value;
    }
  }
  // There are no header elements. The body holds the one request under OP's body element, and BASE
  // is passed to the serializer.
  std::string envelope = VelkorAPISoapBinding_envelope::sharedInstance().serializedFormUsingHeaderElements(
      {}, {{op.bodyElement, request.get()}}, base);
  std::fwrite(envelope.data(), 1, envelope.size(), stdout);
  return CommandArgs::kOk;
}

// Reads the whole answer from FILE or, when FILE is not given, all of standard input. It parses
// the answer for OP and prints each body part in turn.
int readAnswer(const CommandArgs& args) {
  const APIOperation& op = operationArg(args);
  std::string bytes;
  if (args.has("FILE")) {
    auto text = platform::readFile(args.inputFile("FILE"));
    if (!text) {
      std::fprintf(stderr, "cityctl soap read: cannot read %s\n", args.text("FILE").c_str());
      return CommandArgs::kFailed;
    }
    bytes = std::move(*text);
  } else {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  // Registers the prefix xsd for the XML Schema namespace in the process-wide globals before the
  // answer is parsed.
  USGlobals::sharedInstance().wsdlStandardNamespaces[kXMLSchemaNamespace] = "xsd";
  SOAPAnswer answer = ReadSOAPAnswer(bytes, op);
  if (!answer.parsed) {
    std::fprintf(stderr, "cityctl soap read: not an XML document this reader accepts\n");
    return CommandArgs::kFailed;
  }
  // Unreadable XML and a document without a Body get separate messages, and both give kFailed.
  if (!answer.bodyParts) {
    std::fprintf(stderr, "cityctl soap read: the answer has no Body\n");
    return CommandArgs::kFailed;
  }
  bool answered = false;
  for (const SOAPBodyPart& part : *answer.bodyParts) {
    if (auto fault = std::get_if<std::shared_ptr<SOAPFault>>(&part)) {
      std::printf("Fault\n");
      // Only the Fault fields that are present are printed, always in this order.
      const std::pair<const char*, const std::optional<std::string>*> fields[] = {
          {"faultcode", &(*fault)->faultcode}, {"faultstring", &(*fault)->faultstring},
          {"faultactor", &(*fault)->faultactor}, {"detail", &(*fault)->detail}};
      for (const auto& [name, value] : fields)
        if (*value) std::printf("  %s: %s\n", name, (*value)->c_str());
    } else if (auto text = std::get_if<std::string>(&part)) {
      std::printf("%s: %s\n", op.answerElement, text->c_str());
      answered = true;
    } else if (auto number = std::get_if<double>(&part)) {
      std::printf("%s: %s\n", op.answerElement, SOAPNumberText(*number).c_str());
      answered = true;
    } else if (auto record = std::get_if<std::shared_ptr<APIRecord>>(&part)) {
      std::printf("%s (%s)\n", op.answerElement, (*record)->apiType().wireName);
      printRecord(**record, 1);
      answered = true;
    }
  }
  // An empty Body also gets this explanation. A Body holding only Faults prints them and still
  // exits kFailed, because answered stays false.
  if (answer.bodyParts->empty()) std::fprintf(stderr, "cityctl soap read: the Body holds no %s and no Fault\n", op.answerElement);
  return answered ? CommandArgs::kOk : CommandArgs::kFailed;
}

int soapCommand(const CommandArgs& args) {
  // Anything other than write or read is taken as schema, which still requires a valid BASE.
  if (args.has("write")) return writeRequest(args);
  if (args.has("read")) return readAnswer(args);
  std::string schema = APISchemaText(baseArg(args));
  std::fwrite(schema.data(), 1, schema.size(), stdout);
  return CommandArgs::kOk;
}

}  // namespace

REGISTER_COMMAND("soap", "write OP BASE [FIELD=VALUE...] | read OP [FILE] | schema BASE",
                 "The firm directory service's messages, without a service.\n"
                 "write: the request envelope of operation OP (ping, getFirmResponses, ...) for the API base address\n"
                 "BASE, with the fields given (firm_id=77 login=dev-1).\n"
                 "read: the answer of OP in a SOAP answer (FILE or standard input) as indented fields, or its\n"
                 "Fault; exit 1 when it holds no answer.\n"
                 "schema: the XML Schema of the service's messages for the base address BASE.",
                 soapCommand);
