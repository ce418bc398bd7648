// Which colours a terminal is told, by mode.
#include "platform/ansi/colours.h"

#include <gtest/gtest.h>

#include "platform/emulated/machine.h"
#include "support/test_pc.h"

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
  emulated::ResetMachine(test_support::PC);
  const uint32_t ansiOfVga[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int colour = 0; colour < 16; ++colour) {
    uint8_t rgb[3];
    emulated::DisplayedColour(test_support::PC, static_cast<uint8_t>(colour), rgb);
    EXPECT_EQ(ansi::ColourCode(ColourMode::kStandard16, rgb, false), ansiOfVga[colour]) << colour;
    if (colour < 8) {
      EXPECT_EQ(ansi::ColourCode(ColourMode::kStandard16, rgb, true), ansiOfVga[colour]) << colour;
    }
  }
  uint8_t brown[3];
  emulated::DisplayedColour(test_support::PC, 6, brown);  // through DAC entry 20: 42, 21, 0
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

namespace fade {

int Luma(uint8_t index) {
  uint8_t rgb[3];
  ansi::StandardColour(index, rgb);
  return 299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2];
}

// Whether two standard colours (ANSI indices) have one hue: the greys, brown,
// and each other colour with its bright form.
bool SameHue(uint8_t a, uint8_t b) {
  const int kHue[16] = {-1, 1, 2, 3, 4, 5, 6, -1, -1, 1, 2, 11, 4, 5, 6, -1};
  return kHue[a] == kHue[b];
}

}  // namespace fade

// In the 16-colour fallback a fade recolours each cell level by level, as the
// palette code scales a DAC entry (entry * level / 63): from each level to the
// next the colour shown is never darker, and of the same hue unless it comes
// from black. Each of the 16 text colours of colour text mode, where every run
// starts and every fade ends, at every level, as a foreground (16 colours) and
// as a background (8). The nearest of all 16 fails here: a fading bright red
// passes through brown, which xterm shows as yellow, and light blue flickers
// between dark grey and blue.
TEST(ColourMode, FadeStepsNeverBrightenOnTheWayDownNorChangeHue) {
  emulated::ResetMachine(test_support::PC);
  int faults = 0;
  for (int colour = 0; colour < 16; ++colour)
    for (const bool background : {false, true}) {
      if (background && colour >= 8) continue;
      uint8_t full[3];
      emulated::DisplayedColour(test_support::PC, static_cast<uint8_t>(colour), full);
      uint32_t before = 0;
      for (int level = 0; level <= 63; ++level) {
        const uint8_t rgb6[3] = {static_cast<uint8_t>(full[0] * level / 63), static_cast<uint8_t>(full[1] * level / 63),
                                 static_cast<uint8_t>(full[2] * level / 63)};
        const uint32_t code = ansi::ColourCode(ColourMode::kStandard16, rgb6, background);
        const bool darker = fade::Luma(static_cast<uint8_t>(code)) < fade::Luma(static_cast<uint8_t>(before));
        const bool otherHue = before != 0 && !fade::SameHue(static_cast<uint8_t>(code), static_cast<uint8_t>(before));
        if ((darker || otherHue) && ++faults <= 5)
          ADD_FAILURE() << "text colour " << colour << (background ? " as a background" : "") << ": level "
                        << level - 1 << " shows " << before << ", level " << level << " " << code;
        before = code;
      }
      // The fade ends where the colour itself is shown.
      EXPECT_EQ(before, ansi::ColourCode(ColourMode::kStandard16, full, background)) << colour;
    }
  EXPECT_EQ(faults, 0);
}
