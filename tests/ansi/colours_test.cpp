// Which colours a terminal is told, by mode.
#include "platform/ansi/colours.h"

#include <gtest/gtest.h>

#include "platform/emulated/machine.h"

namespace {

using ansi::ColourMode;

TEST(ColourMode, FromTheEnvironmentAndTerminfo) {
  struct Case {
    const char* colorterm;
    const char* term;
    int terminfoColours;
    ColourMode mode;
  };
  const Case cases[] = {
      {"truecolor", "xterm-256color", 256, ColourMode::kTrueColour},
      {"24bit", "linux", 8, ColourMode::kTrueColour},
      {"yes", "xterm-256color", 256, ColourMode::kIndexed256},
      {nullptr, "tmux-256color", 256, ColourMode::kIndexed256},
      {nullptr, "linux", 8, ColourMode::kStandard16},
      {nullptr, "xterm-16color", 16, ColourMode::kStandard16},
      {nullptr, "vt100", -1, ColourMode::kStandard16},
      {nullptr, "foo-256color", -2, ColourMode::kIndexed256},  // no entry: the name decides
      {nullptr, nullptr, -2, ColourMode::kStandard16},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ansi::ChooseColourMode(c.colorterm, c.term, c.terminfoColours), c.mode)
        << (c.colorterm ? c.colorterm : "-") << " " << (c.term ? c.term : "-");
}

// The standard text palette, in the 16-colour mode, lands on the ANSI colour of
// the same name (ANSI orders red and blue the other way round from the VGA).
TEST(ColourMode, StandardPaletteGivesTheNamedAnsiColours) {
  emulated::ResetMachine();
  const uint32_t ansiOfVga[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int colour = 0; colour < 16; ++colour) {
    uint8_t rgb[3];
    emulated::DisplayedColour(emulated::PC, static_cast<uint8_t>(colour), rgb);
    EXPECT_EQ(ansi::ColourCode(ColourMode::kStandard16, rgb, false), ansiOfVga[colour]) << colour;
    if (colour < 8) {
      EXPECT_EQ(ansi::ColourCode(ColourMode::kStandard16, rgb, true), ansiOfVga[colour]) << colour;
    }
  }
  uint8_t brown[3];
  emulated::DisplayedColour(emulated::PC, 6, brown);  // through DAC entry 20: 42, 21, 0
  EXPECT_EQ(ansi::ColourCode(ColourMode::kTrueColour, brown, false), 0xAA5500u);
  EXPECT_EQ(ansi::ColourCode(ColourMode::kIndexed256, brown, false), 130u);  // 175, 95, 0
}

TEST(ColourMode, SixBitToEightBit) {
  EXPECT_EQ(ansi::EightBit(0), 0);
  EXPECT_EQ(ansi::EightBit(21), 85);
  EXPECT_EQ(ansi::EightBit(42), 170);
  EXPECT_EQ(ansi::EightBit(63), 255);
}

// A bright background has no code of its own in the 16-colour mode.
TEST(ColourMode, BrightBackgroundFallsToTheNearestDarkOne) {
  const uint8_t white[3] = {63, 63, 63};
  EXPECT_EQ(ansi::ColourCode(ColourMode::kStandard16, white, false), 15u);
  EXPECT_EQ(ansi::ColourCode(ColourMode::kStandard16, white, true), 7u);
}

}  // namespace
