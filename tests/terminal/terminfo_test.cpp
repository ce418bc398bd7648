// What a terminfo entry tells: the keys it names, as the PC keys they stand for,
// and what the terminal is sent beyond the cursor and the colours; from entries
// that Debian's ncurses-base always installs.
#include "platform/terminal/terminfo.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <string>

#include "platform/terminal/features.h"

namespace {

TEST(Terminfo, XtermsKeysAreThePcKeysTheyName) {
  ASSERT_EQ(setenv("TERM", "xterm", 1), 0);
  const terminal::TerminfoFacts facts = terminal::ReadTerminfo();
  ASSERT_EQ(facts.colours, 8) << "no xterm entry";
  std::map<std::string, int> scanCodes;
  for (const terminal::TerminfoKey& key : facts.keys) scanCodes[key.sequence] = key.scanCode;
  const std::map<std::string, int> kExpected = {
      {"\x1bOA", 72},    {"\x1bOB", 80},    {"\x1bOD", 75},    {"\x1bOC", 77},    {"\x1bOH", 71},
      {"\x1bOF", 79},    {"\x1b[2~", 82},   {"\x1b[3~", 83},   {"\x1b[5~", 73},   {"\x1b[6~", 81},
      {"\x1bOP", 59},    {"\x1bOQ", 60},    {"\x1bOR", 61},    {"\x1bOS", 62},    {"\x1b[15~", 63},
      {"\x1b[17~", 64},  {"\x1b[18~", 65},  {"\x1b[19~", 66},  {"\x1b[20~", 67},  {"\x1b[21~", 68},
      {"\x1b[23~", 133}, {"\x1b[24~", 134}, {"\x1b[Z", 15},
  };
  EXPECT_EQ(scanCodes, kExpected);
}

// Only what the entry has, or the terminal is known to: a VT100 gets none.
TEST(Terminfo, EachTerminalIsSentWhatItHas) {
  const struct {
    const char* term;
    bool alternateScreen, bracketedPaste, palette;
  } kCases[] = {
      {"xterm", true, true, true},           // no initc, but xterm answers the palette query
      {"xterm-256color", true, true, true},
      {"vt100", false, false, false},
      {"linux", false, false, true},         // no alternate screen; ESC ] P for the palette
      {"screen", true, false, false},
      {"no-such-terminal", true, true, true},  // no entry: taken for the xterm it most likely is
  };
  for (const auto& c : kCases) {
    ASSERT_EQ(setenv("TERM", c.term, 1), 0);
    const terminal::TerminalFeatures features = terminal::FeaturesOf(c.term, terminal::ReadTerminfo());
    EXPECT_EQ(features.alternateScreen, c.alternateScreen) << c.term;
    EXPECT_EQ(features.bracketedPaste, c.bracketedPaste) << c.term;
    EXPECT_EQ(features.palette, c.palette) << c.term;
  }
}

}  // namespace
