// morvisk-replay as a tool: its statuses, the dump, standard input, --screen.
#include <gtest/gtest.h>

#include <string>

#include "support/child_run.h"
#include "support/replay_run.h"
#include "support/scripts.h"

using namespace test_support;

namespace {

TEST(ReplayTool, BadScriptsAndArgumentsExit125WithAMessage) {
  ScratchDir dir;
  const struct {
    std::string script;
    ReplayOptions options;
    const char* message;
  } cases[] = {
      {"<Bad>", {}, "unknown key <Bad>"},
      {"", {{"--frobnicate"}}, "unknown option --frobnicate"},
      {"", {{"--screen", "/nonexistent/screen"}}, "cannot read screen /nonexistent/screen: no such file"},
      {"", {{"--dir"}}, "no script"},  // --dir takes the script's path as its folder
      {"", {{"--png", "/nonexistent/picture.png"}}, "cannot write picture /nonexistent/picture.png"},
      {"", {{"--cast", "/nonexistent/run.cast"}}, "cannot write recording /nonexistent/run.cast"},
      {"", {{"--png-scale", "0"}}, "--png-scale needs a number from 1 to 8"},
      {"", {{"--png-scale", "9"}}, "--png-scale needs a number from 1 to 8"},
      {"", {{"--png-scale", "2x"}}, "--png-scale needs a number from 1 to 8"},
      {"", {{"--png-dots", "16"}}, "--png-dots needs 8 or 9"},
      {"", {{"--png-time", "-5"}}, "--png-time needs a number of milliseconds"},
      {"", {{"--png-time", "99999999999999999999"}}, "--png-time needs a number of milliseconds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const ReplayResult result = RunReplay(c.script, dir, c.options);
    EXPECT_EQ(result.status, 125);
    EXPECT_NE(result.standardError.find(c.message), std::string::npos) << result.standardError;
    EXPECT_FALSE(result.dumped);
  }
  EXPECT_TRUE(dir.Names().empty());
}

// A folder where a file is read, given as the script or the screen: the fault
// named, 125, never an abort.
TEST(ReplayTool, AFolderGivenAsAFileToReadExits125) {
  ScratchDir dir;
  const std::string folder = dir.path();
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{MORVISK_REPLAY, "--dir", folder, folder}, "morvisk-replay: cannot read script " + folder + ": Is a directory\n"},
      {{MORVISK_REPLAY, "--dir", folder, "--screen", folder, "/dev/null"},
       "morvisk-replay: cannot read screen " + folder + ": Is a directory\n"},
  };
  for (const auto& c : cases) {
    const ChildResult result = RunChild(c.args);
    EXPECT_EQ(result.status, 125);
    EXPECT_EQ(result.standardError, c.message);
  }
  EXPECT_TRUE(dir.Names().empty());
}

TEST(ReplayTool, AScriptThatEndsAtAKeyWaitExits124AndDumpsWaiting) {
  ScratchDir dir;
  const ReplayResult result = RunReplay("Sam", dir);
  EXPECT_EQ(result.status, 124);
  EXPECT_EQ(result.dump.end, "waiting");
  EXPECT_EQ(result.dump.Text(9, 9, 3), "Sam");
  EXPECT_EQ(result.dump.Attr(9, 9) & 0x0F, 15);
}

TEST(ReplayTool, ACompletedRunDumpsItsStatus) {
  ScratchDir dir;
  const ReplayResult result = RunReplay(AllEmptyAllNo(), dir);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.dump.end, "0");
}

TEST(ReplayTool, ReadsTheScriptFromStandardInput) {
  ScratchDir dir;
  const ChildResult result = RunChild({MORVISK_REPLAY, "--dir", dir.path(), "-"}, {}, AllEmptyAllNo());
  EXPECT_EQ(result.status, 0) << result.standardError;
  EXPECT_TRUE(FileExists(dir.File("-app.nfo")));
}

// --screen starts the PC from a dump's screen; the console then starts in the
// colours under the cursor without blink, as a clear after Escape shows.
TEST(ReplayTool, ScreenStartsThePCAndSetsTheStartingAttribute) {
  ScratchDir dir;
  std::string screen = "screen\n";
  for (int row = 0; row < 25; ++row) screen += std::string(80, 'x') + "\n";
  screen += "attributes\n";
  for (int row = 0; row < 25; ++row) screen += (row == 8 ? std::string(32, '1') + "ce" + std::string(126, '1') : std::string(160, '2')) + "\n";
  screen += "cursor 17 9\n";
  WriteFile(dir.File("start"), screen);
  const ReplayResult result = RunReplay("<Esc>", dir, {{"--screen", dir.File("start")}});
  EXPECT_EQ(result.status, 1);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(result.dump.Char(column, row), ' ');
      ASSERT_EQ(result.dump.Attr(column, row), 0x4E);
    }
}

// A screen of blanks in 07 with the cursor at 1,1 and the palette all 0, one of
// whose lines is replaced: line 1 is "screen", 2-26 the glyphs, 27 "attributes",
// 28-52 the attributes, 53 the cursor, 54 "palette", 55-118 the entries.
std::string ScreenWithLine(int number, const std::string& line) {
  std::vector<std::string> lines = {"screen"};
  for (int row = 0; row < 25; ++row) lines.push_back(std::string(80, ' '));
  lines.push_back("attributes");
  for (int row = 0; row < 25; ++row) lines.push_back(std::string(160, '0').replace(1, 1, "7"));
  lines.push_back("cursor 1 1");
  lines.push_back("palette");
  for (int entry = 0; entry < 64; ++entry) lines.push_back("0 0 0");
  lines[number - 1] = line;
  std::string text;
  for (const std::string& each : lines) text += each + "\n";
  return text;
}

// Numbers are read whole and refused outside their range, however many digits
// they have (4294967303 is 7 more than 2^32).
TEST(ReplayTool, AMalformedScreenExits125NamingItsLine) {
  const std::string kCursor = "expected \"cursor COLUMN ROW\" within the screen";
  const struct {
    int line;
    std::string text;
    std::string message;
  } cases[] = {
      {5, std::string(79, ' '), "fewer than 80 glyphs"},
      {30, std::string(159, '0') + "g", "expected 160 hex digits"},
      {53, "cursor 4294967303 4294967299", kCursor},
      {53, "cursor 81 1", kCursor},
      {53, "cursor 1 26", kCursor},
      {53, "cursor 0 1", kCursor},
      {53, "cursor -1 1", kCursor},
      {53, "cursor +1 1", kCursor},
      {53, "cursor 1  1", kCursor},
      {53, "cursor 1 1 x", kCursor},
      {53, "cursor 1", kCursor},
      {60, "63 63 64", "a colour component outside 0 to 63"},
      {60, "4294967359 0 0", "a colour component outside 0 to 63"},
      {60, "1 2", "expected \"R G B\""},
      {60, "1 2 3 ", "expected \"R G B\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ScratchDir dir;
    WriteFile(dir.File("start"), ScreenWithLine(c.line, c.text));
    const ReplayResult result = RunReplay("", dir, {{"--screen", dir.File("start")}});
    EXPECT_EQ(result.status, 125);
    EXPECT_NE(result.standardError.find("line " + std::to_string(c.line) + ": " + c.message), std::string::npos)
        << result.standardError;
  }
  // The screen they are cut from loads: a run on it waits at the first field.
  ScratchDir dir;
  WriteFile(dir.File("start"), ScreenWithLine(60, "63 0 9"));
  EXPECT_EQ(RunReplay("", dir, {{"--screen", dir.File("start")}}).status, 124);
}

}  // namespace
