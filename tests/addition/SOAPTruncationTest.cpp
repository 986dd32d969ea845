// Every prefix of the example answers, and every input the fuzzer kept, through all the readers of
// the SOAP coding: nothing crashes (the sanitizer build watches) and what is read writes back equal.
#include <gtest/gtest.h>

#include <filesystem>

#include "addition/SOAPInputWalk.h"
#include "platform/base/DeviceClock.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"

namespace {

std::vector<std::string> inputsIn(const char* dir, const char* extension = nullptr) {
  std::vector<std::string> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (extension && entry.path().extension() != extension) continue;
    auto bytes = platform::readFile(entry.path().string());
    EXPECT_TRUE(bytes) << entry.path();
    if (bytes) inputs.push_back(std::move(*bytes));
  }
  return inputs;
}

TEST(SOAPTruncation, EveryPrefixOfTheExampleAnswers) {
  platform::ScopedDeviceClock clock(1284451509, "Europe/Moscow");
  platform::LogCapture quiet;
  apitest::prepareWalk();
  auto answers = inputsIn(VELKOR_SOURCE_DIR "/tests/fixtures/soap", ".xml");
  ASSERT_FALSE(answers.empty());
  for (const std::string& answer : answers) {
    // Truncated answers are never documents; the whole one is.
    EXPECT_TRUE(ReadCheckedXML(answer));
    for (size_t n = 0; n <= answer.size(); ++n) {
      std::string problem = apitest::walkInput(std::string_view(answer).substr(0, n));
      ASSERT_EQ(problem, "") << "prefix of " << n << " bytes of:\n" << answer;
    }
  }
}

TEST(SOAPTruncation, InputsTheFuzzerKept) {
  platform::ScopedDeviceClock clock(1284451509, "Europe/Moscow");
  platform::LogCapture quiet;
  apitest::prepareWalk();
  auto inputs = inputsIn(VELKOR_SOURCE_DIR "/tests/fuzz/corpus/soap_answer_fuzz");
  ASSERT_FALSE(inputs.empty());
  for (const std::string& input : inputs) EXPECT_EQ(apitest::walkInput(input), "");
}

}  // namespace
