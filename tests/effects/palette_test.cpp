// The palette save and fades, read back through the DAC ports as a VGA gives them.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "effects/palette.h"
#include "platform/emulated/machine.h"
#include "platform/platform.h"
#include "support/test_host.h"
#include "support/test_pc.h"

using test_support::PC;

namespace {

using Rgb = std::array<uint8_t, 3>;

// Calls back at every pause, so a test sees each level of a fade.
struct PauseHost : test_support::TestHost {
  std::function<void()> onPause;
  void Pause(uint16_t ms) override {
    TestHost::Pause(ms);
    if (onPause) onPause();
  }
};

Rgb ReadPort(int entry) {
  PortOut(0x3C7, static_cast<uint8_t>(entry));
  Rgb rgb;
  for (uint8_t& c : rgb) c = PortIn(0x3C9);
  return rgb;
}

class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    emulated::ResetMachine(test_support::PC);
    emulated::Attach(test_support::PC, host_);
    std::memset(SavedPalette, 0, sizeof SavedPalette);  // as at start-up
    // Entries 0 and 1 carry the worked values; the rest differ from each other
    // and from the standard palette, so a swapped or skipped entry shows.
    for (int entry = 0; entry < 256; ++entry)
      for (int c = 0; c < 3; ++c) PC.dac.entries[entry][c] = static_cast<uint8_t>((entry * 3 + c * 17 + 5) & 63);
    Put(0, {42, 21, 63});
    Put(1, {1, 63, 32});
    std::memcpy(start_, PC.dac.entries, sizeof start_);
  }
  // Every operation of the palette leaves entries 64 to 255 as they were.
  void TearDown() override {
    for (int entry = 64; entry < 256; ++entry)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(PC.dac.entries[entry][c], start_[entry][c]) << "entry " << entry;
  }
  static void Put(int entry, Rgb rgb) {
    for (int c = 0; c < 3; ++c) PC.dac.entries[entry][c] = rgb[c];
  }
  Rgb Start(int entry) const { return {start_[entry][0], start_[entry][1], start_[entry][2]}; }
  static bool AllBlack() {
    for (int entry = 0; entry < 64; ++entry)
      if (ReadPort(entry) != Rgb{0, 0, 0}) return false;
    return true;
  }

  PauseHost host_;
  uint8_t start_[256][3];
};

TEST_F(PaletteTest, SavePaletteReadsTheFirst64Entries) {
  SavePalette();
  for (int entry = 0; entry < 64; ++entry) {
    EXPECT_EQ(SavedPalette[entry][0], start_[entry][0]);
    EXPECT_EQ(SavedPalette[entry][1], start_[entry][1]);
    EXPECT_EQ(SavedPalette[entry][2], start_[entry][2]);
  }
  // The read index has stepped past entry 63 and no further: entry 64 was never
  // read, so nothing was stored past the end of SavedPalette.
  EXPECT_EQ(PC.dac.readIndex, 64);
  EXPECT_EQ(PC.dac.readComponent, 0);
}

TEST_F(PaletteTest, SetBrightnessRoundsDown) {
  SavePalette();
  struct Case {
    uint8_t level;
    int entry;
    Rgb expected;
  };
  const Case cases[] = {
      {32, 0, {21, 10, 32}},  // (42, 21, 63) at 32
      {1, 0, {0, 0, 1}},
      {62, 1, {0, 62, 31}},   // 1 stays 0 below 63; 63 gives the level; 32 at 62 gives 31
      {31, 1, {0, 31, 15}},
      {63, 1, {1, 63, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << int(c.level) << ", entry " << c.entry);
    SetBrightness(c.level);
    EXPECT_EQ(ReadPort(c.entry), c.expected);
  }
  for (int level = 0; level < 63; ++level) {
    SetBrightness(static_cast<uint8_t>(level));
    const Rgb got = ReadPort(1);
    EXPECT_EQ(got[0], 0) << "a component of 1 at level " << level;
    EXPECT_EQ(got[1], level) << "a component of 63 at level " << level;
  }
}

TEST_F(PaletteTest, FullBrightnessIsTheSavedPaletteAndZeroIsBlack) {
  SavePalette();
  SetBrightness(0);
  EXPECT_TRUE(AllBlack());
  SetBrightness(63);
  EXPECT_EQ(PC.dac.writeIndex, 64);  // the last entry written was 63
  for (int entry = 0; entry < 64; ++entry) EXPECT_EQ(ReadPort(entry), Start(entry)) << "entry " << entry;
}

TEST_F(PaletteTest, FadeOutStepsDownToBlackWithAPauseAtEveryLevel) {
  SavePalette();
  std::vector<int> levels;  // green of entry 1 is 63, so it shows the level
  host_.onPause = [&] { levels.push_back(PC.dac.entries[1][1]); };
  FadeOut(3);
  ASSERT_EQ(levels.size(), 64u);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(levels[i], 63 - i);
  EXPECT_EQ(host_.milliseconds, 64u * 3);
  EXPECT_TRUE(AllBlack());
}

TEST_F(PaletteTest, FadeInStepsUpToExactlyTheSavedPalette) {
  SavePalette();
  SetBrightness(0);
  std::vector<int> levels;
  host_.onPause = [&] { levels.push_back(PC.dac.entries[1][1]); };
  FadeIn(1);
  ASSERT_EQ(levels.size(), 64u);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(levels[i], i);
  EXPECT_EQ(host_.milliseconds, 64u);
  for (int entry = 0; entry < 64; ++entry) {
    const Rgb got = ReadPort(entry);
    EXPECT_EQ(0, std::memcmp(got.data(), SavedPalette[entry], 3)) << "entry " << entry;
  }
}

TEST_F(PaletteTest, APauseOfZeroRunsTheLevelsBackToBack) {
  SavePalette();
  int pauses = 0;
  host_.onPause = [&] { ++pauses; };
  FadeOut(0);
  EXPECT_TRUE(AllBlack());
  FadeIn(0);
  EXPECT_EQ(ReadPort(0), Start(0));
  EXPECT_EQ(pauses, 0);
  EXPECT_EQ(host_.milliseconds, 0u);
}

TEST_F(PaletteTest, BeforeSavePaletteEveryFadeHoldsBlack) {
  FadeIn(1);
  EXPECT_TRUE(AllBlack());
  SetBrightness(63);
  EXPECT_TRUE(AllBlack());
}

// Each entry's index goes out before its components, so a DAC left mid-cycle by
// someone else, or an index register left anywhere, does not shift the colours.
TEST_F(PaletteTest, EveryEntryIsAddressedOnItsOwn) {
  PortOut(0x3C7, 200);
  PortIn(0x3C9);
  PortOut(0x3C8, 250);
  PortOut(0x3C9, 9);
  SavePalette();
  EXPECT_EQ(SavedPalette[0][0], 42);
  EXPECT_EQ(SavedPalette[63][2], start_[63][2]);
  PortOut(0x3C8, 250);
  PortOut(0x3C9, 9);
  SetBrightness(63);
  for (int entry = 0; entry < 64; ++entry) EXPECT_EQ(ReadPort(entry), Start(entry)) << "entry " << entry;
}

// The DAC itself, as a VGA behaves: red, green, blue, then the next entry; an
// index write starts the cycle again, and a colour counts only once complete.
TEST_F(PaletteTest, TheDacStepsThroughComponentsAndEntries) {
  PortOut(0x3C8, 10);
  for (uint8_t value : {1, 2, 3, 4, 5, 6}) PortOut(0x3C9, value);
  EXPECT_EQ(ReadPort(10), (Rgb{1, 2, 3}));
  EXPECT_EQ(ReadPort(11), (Rgb{4, 5, 6}));
  PortOut(0x3C7, 10);
  Rgb twoEntries[2];
  for (Rgb& rgb : twoEntries)
    for (uint8_t& c : rgb) c = PortIn(0x3C9);
  EXPECT_EQ(twoEntries[1], (Rgb{4, 5, 6}));

  PortOut(0x3C8, 20);
  PortOut(0x3C9, 33);  // red only: entry 20 keeps its colour
  PortOut(0x3C8, 30);
  for (uint8_t value : {7, 8, 9}) PortOut(0x3C9, value);
  EXPECT_EQ(ReadPort(20), Start(20));
  EXPECT_EQ(ReadPort(30), (Rgb{7, 8, 9}));

  PortOut(0x3C7, 30);
  PortIn(0x3C9);
  PortOut(0x3C7, 11);  // mid-entry: the read starts again at red
  EXPECT_EQ(PortIn(0x3C9), 4);
}

TEST_F(PaletteTest, WrittenComponentsKeepTheirLow6Bits) {
  SetDacEntry(5, 0xFF, 0x40, 0x7F);
  EXPECT_EQ(ReadPort(5), (Rgb{63, 0, 63}));
  uint8_t r, g, b;
  GetDacEntry(5, r, g, b);
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{63, 0, 63}));
}

TEST_F(PaletteTest, TextColoursShowThroughTheAttributeMapAndTheDac) {
  const int map[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  SavePalette();
  SetBrightness(32);
  uint8_t rgb[3];
  for (int colour = 0; colour < 16; ++colour) {
    emulated::DisplayedColour(PC, static_cast<uint8_t>(colour), rgb);
    EXPECT_EQ((Rgb{rgb[0], rgb[1], rgb[2]}), ReadPort(map[colour])) << "colour " << colour;
  }
}

TEST_F(PaletteTest, ColourTextModeStartsWithTheStandardPalette) {
  emulated::ResetMachine(test_support::PC);
  std::memcpy(start_, PC.dac.entries, sizeof start_);
  const struct {
    int colour;
    Rgb rgb;
  } cases[] = {{0, {0, 0, 0}}, {1, {0, 0, 42}}, {6, {42, 21, 0}}, {7, {42, 42, 42}},
               {8, {21, 21, 21}}, {12, {63, 21, 21}}, {15, {63, 63, 63}}};
  uint8_t rgb[3];
  for (const auto& c : cases) {
    emulated::DisplayedColour(PC, static_cast<uint8_t>(c.colour), rgb);
    EXPECT_EQ((Rgb{rgb[0], rgb[1], rgb[2]}), c.rgb) << "colour " << c.colour;
  }
}

}  // namespace
