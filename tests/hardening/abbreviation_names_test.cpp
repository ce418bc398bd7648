// Every possible answer 3, the empty one, every single byte and every pair of
// bytes (65,793 in all), written as the application file's name: each must give
// exactly one file, in the run's folder and nowhere else, under the name that an
// independent builder expects, with the content the answers imply. None may fail:
// the platform takes every name that it can be given.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answers/answers.h"
#include "appfile/application_file.h"
#include "fuzz/expected_application_file.h"
#include "fuzz/run_folder.h"
#include "platform/emulated/machine.h"
#include "support/test_host.h"
#include "support/test_pc.h"

namespace {

// Writes the file with only answer 3 given; false, with the report, when the
// program ended instead.
bool WriteWithAbbreviation(const AnswerText& abbreviation) {
  for (AnswerText& answer : Answers) answer.length = 0;
  Answers[3] = abbreviation;
  try {
    WriteApplicationFile();
  } catch (const emulated::ProgramExit&) {
    return false;
  }
  return true;
}

TEST(AbbreviationNames, EveryPossibleAnswerGivesOneFileInTheFolder) {
  fuzz_support::RunFolder folder;
  test_support::TestHost host;
  emulated::Attach(test_support::PC, host, folder.folder());

  std::vector<AnswerText> answers;
  answers.push_back(AnswerText{});
  for (int a = 0; a < 256; ++a) {
    AnswerText one{};
    one.length = 1;
    one.chars[0] = static_cast<uint8_t>(a);
    answers.push_back(one);
  }
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      AnswerText two{};
      two.length = 2;
      two.chars[0] = static_cast<uint8_t>(a);
      two.chars[1] = static_cast<uint8_t>(b);
      answers.push_back(two);
    }
  ASSERT_EQ(answers.size(), 65793u);

  int failures = 0;
  for (const AnswerText& abbreviation : answers) {
    const std::string bytes(reinterpret_cast<const char*>(abbreviation.chars), abbreviation.length);
    const std::string expected = fuzz_support::ExpectedFileName(abbreviation);
    const bool written = WriteWithAbbreviation(abbreviation);
    const std::vector<std::string> names = folder.Names();
    const std::vector<std::string> strays = folder.StrayNames();
    bool right = written && strays.empty() && names == std::vector<std::string>{expected};
    if (right) right = folder.Read(expected) == fuzz_support::ExpectedApplicationFile(Answers);
    if (!right && ++failures <= 10) {
      ADD_FAILURE() << "answer 3 of " << bytes.size() << " bytes " << testing::PrintToString(bytes)
                    << (written ? "" : ": the run ended with " + host.standardOutput) << ", files: "
                    << testing::PrintToString(names) << ", beside the folder: " << testing::PrintToString(strays)
                    << ", expected " << expected;
    }
    host.standardOutput.clear();
    folder.Empty();
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
