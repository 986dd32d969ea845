/*
 * Formats each Log call into one line and hands it to a single process-wide sink, or prints it to
 * standard error with a newline when the sink is empty. LogCapture swaps in a collecting sink for
 * its lifetime.
 */
#include "platform/base/Log.h"

#include <cstdarg>
#include <cstdio>

#include "platform/base/Strings.h"

namespace platform {

namespace {
LogSink& currentSink() {
  static LogSink sink;
  return sink;
}
}  // namespace

void Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string line = vformat(format, args);
  va_end(args);
  if (currentSink()) {
    currentSink()(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

void setLogSink(LogSink sink) { currentSink() = std::move(sink); }

LogCapture::LogCapture() : previous_(currentSink()) {
  // The lambda holds this, so captures must end in reverse order of creation for each to put back
  // a sink that still exists.
  setLogSink([this](const std::string& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { setLogSink(previous_); }

bool LogCapture::contains(const std::string& fragment) const { return count(fragment) > 0; }

size_t LogCapture::count(const std::string& fragment) const {
  size_t n = 0;
  for (const auto& l : lines_)
    if (l.find(fragment) != std::string::npos) ++n;
  return n;
}

}  // namespace platform
