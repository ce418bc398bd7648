// The application file as a completed run leaves it: its name, its lines byte for
// byte, and an earlier file kept whole when writing fails.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/example_run.h"
#include "support/replay_run.h"
#include "support/scripts.h"

using namespace test_support;

namespace {

const char kMiscRule[] = "------------------- Misc Info ----------------------------\r\n";
const char kClosing[] = "-------------------------------------------------------------\r\n\r\n";

// A run with the given text answers (the rest empty) and the gates answered yes.
std::string Keys(const std::map<int, std::string>& texts, std::initializer_list<int> yes = {}) {
  return AnswerAll(
      [&](int answer) {
        auto found = texts.find(answer);
        return found == texts.end() ? std::string() : found->second;
      },
      [&](int gate) {
        for (int g : yes)
          if (g == gate) return std::string("y");
        return std::string("n");
      });
}

TEST(ApplicationFile, TheExampleByteForByte) {
  ScratchDir dir;
  ASSERT_EQ(RunReplay(ExampleRun(), dir).status, 0);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"ab-app.nfo"});
  EXPECT_EQ(ReadFile(dir.File("ab-app.nfo")), ExampleFile());
}

TEST(ApplicationFile, AllEmptyAndAllNoIsThreeLinesOf125Bytes) {
  ScratchDir dir;
  ASSERT_EQ(RunReplay(AllEmptyAllNo(), dir).status, 0);
  const std::string file = ReadFile(dir.File("-app.nfo"));
  EXPECT_EQ(file, std::string(kMiscRule) + kClosing);
  EXPECT_EQ(file.size(), 125u);
}

TEST(ApplicationFile, BlockLinesWithMissingAnswers) {
  const struct {
    const char* name;
    std::string keys;
    std::string body;  // between the Misc Info rule and the closing rule
  } cases[] = {
      {"courier with an empty handle", Keys({}, {12}),
       "------------------- Courier -------------------\r\n calls these boards:\r\n"},
      {"coder with answer 19 empty", Keys({{1, "Sample"}, {17, "asm"}}, {16}),
       "Handle.....: Sample\r\n--------------------- Coder -------------------\r\n"
       "Sample is a coder that programs in asm ( hours/week)\r\n"},
      {"coder with answer 5 empty", Keys({{18, "demos"}}, {16}),
       "--------------------- Coder -------------------\r\n likes to code demos\r\n"},
      {"affils with only the second line", Keys({{27, "Vesk"}}, {23}),
       "----------------------- Hq/Dist -------------------\r\n[Vesk]\r\n"},
      {"a gate yes with nothing given is its rule alone", Keys({}, {9, 20}),
       "------------------- Artist -----------------\r\n------------------------ Modder ------------------\r\n"},
      {"group answers without their gate stay out", Keys({{10, "x"}}, {}), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    ASSERT_EQ(RunReplay(c.keys, dir).status, 0);
    EXPECT_EQ(ReadFile(dir.File("-app.nfo")), kMiscRule + c.body + kClosing);
  }
}

TEST(ApplicationFile, ASecondRunReplacesTheFirstEntirely) {
  ScratchDir dir;
  ASSERT_EQ(RunReplay(Keys({{1, "a much longer handle"}, {3, "ab"}, {8, "someone@example.org"}}, {9, 12, 16}), dir).status,
            0);
  ASSERT_GT(ReadFile(dir.File("ab-app.nfo")).size(), 300u);
  ASSERT_EQ(RunReplay(Keys({{3, "ab"}}), dir).status, 0);
  EXPECT_EQ(ReadFile(dir.File("ab-app.nfo")), std::string(kMiscRule) + "Abrevation.: ab\r\n" + kClosing);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"ab-app.nfo"});
}

// The name comes from what was typed, but never leaves the folder: '/' and 0
// become '_' in the name only; other code page 437 bytes show as their glyphs.
TEST(ApplicationFile, NameStaysInTheFolderAndShowsTheTypedGlyphs) {
  const struct {
    std::string typed;     // key script for answer 3
    std::string fileName;  // UTF-8
    std::string line;      // the Abrevation line's bytes after ": "
  } cases[] = {
      {"/", "_-app.nfo", "/"},
      {"./", "._-app.nfo", "./"},
      {"..", "..-app.nfo", ".."},
      {"<#0>", "__-app.nfo", std::string(2, '\0')},  // <#0> reads as 0 twice
      {"\xc3\xbc", "\xc3\xbc-app.nfo", "\x81"},       // u-umlaut, byte 0x81
      {"<#1>", "\xe2\x98\xba-app.nfo", "\x01"},       // smiley glyph
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileName);
    ScratchDir dir;
    ASSERT_EQ(RunReplay("<Enter><Enter>" + c.typed + "<Enter><Enter><Enter><Enter><Enter><Enter>nnnnn", dir).status, 0);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{c.fileName});
    EXPECT_NE(ReadFile(dir.File(c.fileName)).find("Abrevation.: " + c.line + "\r\n"), std::string::npos);
  }
}

// A file-size limit makes the writes fail part way (a short write, then EFBIG):
// the run ends with the report and 101, the earlier file is untouched and no
// temporary file is left.
TEST(ApplicationFile, AFailedWriteKeepsTheEarlierFile) {
  ScratchDir dir;
  const std::string earlier = "the applicant's earlier file\r\n";
  WriteFile(dir.File("ab-app.nfo"), earlier);
  std::map<int, std::string> texts = {{3, "ab"}};
  for (int answer : {1, 5, 8, 10, 11, 13, 14, 15, 17, 18}) texts[answer] = std::string(19, 'x');
  ReplayOptions options;
  options.dump = false;
  options.fileSizeLimit = 200;
  const ReplayResult result = RunReplay(Keys(texts, {9, 12, 16}), dir, options);
  EXPECT_EQ(result.status, 101);
  // The write's own place in the report: the limit is passed at the second buffer's write.
  EXPECT_EQ(result.standardOutput, "Runtime error 101 at 0000:0160.\n");
  EXPECT_EQ(ReadFile(dir.File("ab-app.nfo")), earlier);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"ab-app.nfo"});
}

// The file of the example is 359 bytes: its last 103 go to the disk at the close.
// A file-size limit one below makes the close's write fail, one of 200 a write
// before it. Either way the run ends at once with 101: the closing screen stands
// whole, as the applicant last saw it, and no pause of the wipe (26 of 40 ms) or
// the restore (25 of 40 ms) has begun.
TEST(ApplicationFile, AFailedCloseStopsWithTheClosingScreenStanding) {
  ScratchDir complete;
  const ReplayResult whole = RunReplay(ExampleRun(), complete);
  ASSERT_EQ(whole.status, 0);
  ASSERT_EQ(ReadFile(complete.File("ab-app.nfo")).size(), 359u);
  std::vector<std::string> closingLines;
  const std::string words = ExampleClosingWords();
  for (size_t at = 0, end; at < words.size(); at = end + 1) {
    end = words.find('\n', at);
    if (end == std::string::npos) end = words.size();
    if (end > at) closingLines.push_back(words.substr(at, end - at));
  }
  ASSERT_FALSE(closingLines.empty());
  for (long limit : {358L, 200L}) {
    SCOPED_TRACE("file-size limit " + std::to_string(limit));
    ScratchDir dir;
    // The limit holds for the dump's file too: the dump goes down a pipe.
    ReplayOptions options;
    options.fileSizeLimit = limit;
    options.dump = false;
    options.extraArgs = {"--dump", "/dev/stderr"};
    const ReplayResult result = RunReplay(ExampleRun(), dir, options);
    EXPECT_EQ(result.status, 101);
    Dump dump;
    ASSERT_TRUE(ParseDump(result.standardError, &dump));
    EXPECT_EQ(dump.end, "101");
    EXPECT_EQ(dump.milliseconds, whole.dump.milliseconds - 26 * 40 - 25 * 40);
    // The words as a screen reader's text view gives them: runs of blanks as one.
    std::string screen;
    for (int row = 1; row <= 25; ++row) {
      for (char c : dump.Text(1, row, 80))
        if (c != ' ' || (!screen.empty() && screen.back() != ' ')) screen += c;
      screen += '\n';
    }
    for (const std::string& line : closingLines) EXPECT_NE(screen.find(line), std::string::npos) << line;
    EXPECT_TRUE(dir.Names().empty());
  }
}

}  // namespace
