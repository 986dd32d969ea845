#pragma once
// The platform log: one line per call, printf-style, to standard error unless a sink is set.

#include <functional>
#include <string>
#include <vector>

namespace platform {

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces where log lines go (tests collect them); an empty function restores standard error.
using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);

// Collects log lines for the lifetime of the object, restoring the previous sink afterwards.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(const std::string& fragment) const;
  size_t count(const std::string& fragment) const;

 private:
  std::vector<std::string> lines_;
  LogSink previous_;
};

}  // namespace platform
