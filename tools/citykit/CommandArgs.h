#pragma once
// The command line of one tool or sub-command, read against its usage line. The usage line is the
// only description of the arguments, so the help text and the parser cannot disagree:
//   FILE.db3 ID [WHERE]            placeholders (a capital letter in the word) are positional
//   [--tablet]                     an option without a placeholder after it is a flag
//   --out FILE.png [--zoom Z]      an option followed by a placeholder takes a value
//   [--path X1 Y1 X2 Y2]           ... and followed by several, that many values
//   [--x X --y Y]                  what one pair of brackets holds is given together or not at all
//   full CITY.db3 | update A B     lower-case words are literal; "|" separates alternatives
//   OP [FIELD=VALUE...]            a last placeholder ending in "..." takes every remaining argument
// Everywhere "--help" and "-h" ask for the help text; "--name=value" and "--" work as usual.
// The checks below throw CommandArgs::Error ("NAME: what is wrong"); run() prints it as one line
// after the program's name and exits 2, before the command has written anything.

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace citykit {

class CommandArgs {
 public:
  struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
  };
  // The arguments are right but the work cannot begin (a file the command may not change stands in
  // the way): run() prints it as "PROGRAM: message" and exits kFailed.
  struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
  };
  // The help of a command that takes a text (or a position) says it: a text may well begin with "-",
  // and only "--" before it tells it from an option.
  static constexpr const char* kDashedArgumentHelp =
      "An argument that begins with \"-\" and is no option goes after \"--\", which ends the options\n"
      "(the options go before it).";
  // Exit statuses: done, the work failed, an argument is wrong.
  static constexpr int kOk = 0;
  static constexpr int kFailed = 1;
  static constexpr int kBadArgument = 2;

  // `program`: the words that lead here ("cityctl mapshot"); `synopsis`: the arguments as the usage
  // line shows them; `summary`: what the command does (may run to several lines).
  CommandArgs(std::string program, std::string synopsis, std::string summary = {});

  const std::string& program() const { return program_; }
  const std::string& synopsis() const { return synopsis_; }
  const std::string& summary() const { return summary_; }
  // "PROGRAM ALTERNATIVE", one line for each alternative of the synopsis.
  std::vector<std::string> usageLines() const;
  // "usage: " before the usage lines, then the summary.
  std::string helpText() const;

  // Reads `args`; false when help was asked for. Throws Error when they do not fit the synopsis.
  bool parse(const std::vector<std::string>& args);

  // Parses and runs `body`: help goes to standard output (exit 0), an Error to standard error as
  // "PROGRAM: message" (exit 2); otherwise the body's status.
  int run(const std::vector<std::string>& args, const std::function<int(const CommandArgs&)>& body);

  // What was given, by option ("--zoom"), placeholder ("FILE.db3") or literal word ("full").
  bool has(const std::string& name) const;
  // The text given; empty when absent.
  std::string text(const std::string& name) const;
  // What a placeholder ending in "..." took, in order (empty when absent).
  std::vector<std::string> list(const std::string& name) const;
  // The text given; the name must be present (else "NAME: missing").
  std::string required(const std::string& name) const;

  // A whole number from lo to hi; `fallback` when absent.
  long long integer(const std::string& name, long long lo, long long hi) const;
  long long integer(const std::string& name, long long lo, long long hi, long long fallback) const;
  // A finite number from lo to hi; `fallback` when absent.
  double number(const std::string& name, double lo, double hi) const;
  double number(const std::string& name, double lo, double hi, double fallback) const;
  // Every value of an option that takes several (one for any other name), each finite, lo to hi.
  std::vector<double> numbers(const std::string& name, double lo, double hi) const;
  std::vector<long long> integers(const std::string& name, long long lo, long long hi) const;

  // An existing regular file.
  std::string inputFile(const std::string& name) const;
  // An existing city database: the city file header and a schema that reads. A change to it that
  // was cut short (its journal beside it) is undone first, as the application does at its start,
  // and said on standard error; when the command may not write the file, Failure says what it found.
  // A file another process is writing is waited for as a reader waits (velkor::writerWaitMs); while
  // the writer holds its change in memory the last committed state is read, and a lock still held
  // when the wait ends makes Failure say that the file is being written.
  std::string cityFile(const std::string& name) const;
  // An existing folder.
  std::string directory(const std::string& name) const;
  // A path to write: its folder exists; a file there is replaced only when `replaceable` says so
  // (`what` names the kind the command writes, for the message).
  std::string outputFile(const std::string& name, const std::function<bool(const std::string&)>& replaceable,
                         const std::string& what) const;

  // Throws Error("NAME: problem").
  [[noreturn]] void reject(const std::string& name, const std::string& problem) const;

  // True when `path` starts with the city file header (its schema may still not read).
  static bool hasCityFileHeader(const std::string& path);
  // True when `path` holds a city database (header and readable schema); never creates the file.
  static bool isCityDatabase(const std::string& path);
  // True when `path` starts like a zip archive.
  static bool isZipArchive(const std::string& path);

 private:
  enum class Kind { Word, Positional, Option };
  struct Item {
    Kind kind;
    std::string name;
    std::string metavar;  // options: the placeholders of the values; empty for a flag
    bool optional = false;
    int group = -1;  // the innermost brackets around it
    int valueCount = 0;  // options: how many values follow
  };
  using Alternative = std::vector<Item>;

  void readSynopsis();
  void undoUnfinishedChange(const std::string& path) const;
  const Item* findOption(const Alternative& alt, const std::string& name) const;

  std::string program_, synopsis_, summary_;
  std::vector<Alternative> alternatives_;
  std::vector<int> groupParents_;  // by group: the brackets around it, or -1
  std::map<std::string, std::string> given_;
  std::map<std::string, std::vector<std::string>> lists_;
  std::map<std::string, std::vector<std::string>> values_;  // options with several values
};

}  // namespace citykit
