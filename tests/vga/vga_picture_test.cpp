// The VGA picture: glyph dots, the ninth column, blink, the cursor, and colours
// through the attribute map and the DAC.
#include "platform/vga/vga_picture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/emulated/machine.h"
#include "support/test_pc.h"

namespace {

using vga::DotClock;

struct Picture {
  DotClock dots;
  std::vector<uint8_t> rgba;

  std::array<uint8_t, 3> At(int x, int y) const {
    const size_t at = (static_cast<size_t>(y) * vga::PictureWidth(dots) + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2]};
  }
};

Picture Draw(const emulated::Machine& pc, DotClock dots, vga::Phase phase = {true, true}, bool showCursor = false) {
  Picture picture{dots, std::vector<uint8_t>(static_cast<size_t>(vga::PictureWidth(dots)) * vga::kPictureHeight * 4, 0x5A)};
  vga::DrawPicture(pc, dots, phase, showCursor, picture.rgba.data());
  return picture;
}

// A blank colour text screen: blanks in 07, the standard palette and map.
emulated::Machine BlankPC() {
  emulated::ResetMachine(test_support::PC);
  return test_support::PC;
}

constexpr std::array<uint8_t, 3> kBlack{0, 0, 0}, kBlue{0, 0, 170}, kBrown{170, 85, 0}, kLightGrey{170, 170, 170},
    kYellow{255, 255, 85}, kWhite{255, 255, 255};

int CellWidth(DotClock dots) { return dots == DotClock::kNineDots ? 9 : 8; }

TEST(VgaPicture, SizeAndEveryPixelOpaque) {
  const emulated::Machine pc = BlankPC();
  for (DotClock dots : {DotClock::kEightDots, DotClock::kNineDots}) {
    const Picture picture = Draw(pc, dots);
    EXPECT_EQ(vga::PictureWidth(dots), 80 * CellWidth(dots));
    for (size_t i = 3; i < picture.rgba.size(); i += 4) ASSERT_EQ(picture.rgba[i], 255) << "pixel " << i / 4;
    EXPECT_EQ(picture.At(vga::PictureWidth(dots) - 1, vga::kPictureHeight - 1), kBlack);
  }
}

// Debian's 8x16 "A", row by row, yellow on blue in the last cell of the last row;
// in 9-dot form its ninth column is background.
TEST(VgaPicture, GlyphDotsFromTheConsoleFont) {
  const uint8_t rowsOfA[16] = {0x00, 0x00, 0x10, 0x38, 0x6c, 0xc6, 0xc6, 0xfe,
                               0xc6, 0xc6, 0xc6, 0xc6, 0x00, 0x00, 0x00, 0x00};
  emulated::Machine pc = BlankPC();
  pc.cells[24][79] = {'A', 0x1E};
  for (DotClock dots : {DotClock::kEightDots, DotClock::kNineDots}) {
    const Picture picture = Draw(pc, dots);
    const int left = 79 * CellWidth(dots), top = 24 * 16;
    for (int line = 0; line < 16; ++line) {
      for (int dot = 0; dot < 8; ++dot) {
        const bool set = (rowsOfA[line] >> (7 - dot) & 1) != 0;
        ASSERT_EQ(picture.At(left + dot, top + line), set ? kYellow : kBlue) << "line " << line << " dot " << dot;
      }
      if (dots == DotClock::kNineDots) {
        ASSERT_EQ(picture.At(left + 8, top + line), kBlue) << "line " << line;
      }
    }
    // The cell before it is untouched by it.
    EXPECT_EQ(picture.At(left - 1, top + 7), kBlack);
  }
}

// The ninth column repeats the eighth for 0xC0-0xDF only.
TEST(VgaPicture, NinthColumnOnlyForLineGraphics) {
  struct Case {
    uint8_t character;
    int line;  // a line whose eighth dot is set
    bool ninthSet;
  };
  const Case cases[] = {
      {0xC4, 7, true},   // horizontal line
      {0xC0, 7, true},   // first of the range
      {0xDF, 0, true},   // upper half block, last of the range
      {0xDB, 15, true},  // full block
      {0xB2, 5, false},  // dark shade, the last below the range to reach the eighth dot
      {0xB0, 0, false},  // light shade
      {0xEC, 7, false},  // infinity, the first above the range to reach it
  };
  for (const Case& c : cases) {
    emulated::Machine pc = BlankPC();
    pc.cells[3][10] = {c.character, 0x0F};
    const Picture nine = Draw(pc, DotClock::kNineDots);
    const Picture eight = Draw(pc, DotClock::kEightDots);
    const int top = 3 * 16 + c.line;
    ASSERT_EQ(eight.At(10 * 8 + 7, top), kWhite) << std::hex << int(c.character);
    // The first eight columns are the 8-dot form's.
    for (int dot = 0; dot < 8; ++dot)
      EXPECT_EQ(nine.At(10 * 9 + dot, top), eight.At(10 * 8 + dot, top)) << std::hex << int(c.character);
    EXPECT_EQ(nine.At(10 * 9 + 8, top), c.ninthSet ? kWhite : kBlack) << std::hex << int(c.character);
  }
}

// Bit 7 is blink: the foreground shows in the on half only, and the background
// has three bits, so F0 is white on light grey (blinking), never on white.
TEST(VgaPicture, BlinkAttribute) {
  struct Case {
    uint8_t attribute;
    bool blinkOn;
    std::array<uint8_t, 3> blockDot, blankDot;
  };
  const Case cases[] = {
      {0x1E, true, kYellow, kBlue},       {0x1E, false, kYellow, kBlue},      // no blink bit
      {0x9E, true, kYellow, kBlue},       {0x9E, false, kBlue, kBlue},
      {0xF0, true, kBlack, kLightGrey},   {0xF0, false, kLightGrey, kLightGrey},
  };
  for (const Case& c : cases) {
    emulated::Machine pc = BlankPC();
    pc.cells[0][0] = {0xDB, c.attribute};
    pc.cells[0][1] = {' ', c.attribute};
    const Picture picture = Draw(pc, DotClock::kNineDots, {c.blinkOn, true});
    EXPECT_EQ(picture.At(4, 8), c.blockDot) << std::hex << int(c.attribute) << " on " << c.blinkOn;
    EXPECT_EQ(picture.At(9 + 4, 8), c.blankDot) << std::hex << int(c.attribute) << " on " << c.blinkOn;
  }
}

// The cursor: the foreground over the whole cell's width on scan lines 13 and 14
// (from 0), only while a key is awaited and in the cursor's on half.
TEST(VgaPicture, CursorLines) {
  struct Case {
    bool showCursor, cursorOn, blinkOn;
    bool drawn;
  };
  const Case cases[] = {
      {true, true, true, true},    {true, false, true, false}, {false, true, true, false},
      {true, true, false, true},  // a character's blink leaves the cursor alone
  };
  for (DotClock dots : {DotClock::kEightDots, DotClock::kNineDots}) {
    for (const Case& c : cases) {
      emulated::Machine pc = BlankPC();
      pc.cursorColumn = 80;
      pc.cursorRow = 12;
      pc.cells[11][79] = {' ', 0x9E};
      const Picture picture = Draw(pc, dots, {c.blinkOn, c.cursorOn}, c.showCursor);
      const int left = 79 * CellWidth(dots), top = 11 * 16;
      for (int line = 0; line < 16; ++line) {
        const bool cursorLine = c.drawn && (line == 13 || line == 14);
        for (int dot = 0; dot < CellWidth(dots); ++dot)
          ASSERT_EQ(picture.At(left + dot, top + line), cursorLine ? kYellow : kBlue)
              << "line " << line << " dot " << dot << " show " << c.showCursor << " on " << c.cursorOn;
      }
      // Nothing of it in the row below or the cell before.
      EXPECT_EQ(picture.At(left, top + 16), kBlack);
      EXPECT_EQ(picture.At(left - 1, top + 13), kBlack);
    }
  }
}

// Colours come through the attribute controller's map and then the DAC.
TEST(VgaPicture, ColoursThroughMapAndDac) {
  struct Case {
    const char* what;
    uint8_t textColour;
    int mapTo;           // -1: the standard map
    int dacEntry;        // -1: the standard palette
    uint8_t rgb6[3];
    std::array<uint8_t, 3> shown;
  };
  const Case cases[] = {
      {"brown is DAC entry 20", 6, -1, -1, {}, kBrown},
      {"white is DAC entry 63", 15, -1, -1, {}, kWhite},
      {"a DAC change shows", 1, -1, 1, {63, 0, 32}, {255, 0, 130}},
      {"a faded entry", 7, -1, 7, {1, 2, 3}, {4, 8, 12}},
      {"another DAC entry under the map", 4, 9, 9, {10, 20, 30}, {40, 81, 121}},
      {"a change to an unmapped entry shows nowhere", 1, -1, 40, {63, 63, 63}, kBlue},
  };
  for (const Case& c : cases) {
    emulated::Machine pc = BlankPC();
    if (c.mapTo >= 0) pc.attributeMap[c.textColour] = static_cast<uint8_t>(c.mapTo);
    if (c.dacEntry >= 0)
      for (int k = 0; k < 3; ++k) pc.dac.entries[c.dacEntry][k] = c.rgb6[k];
    pc.cells[5][5] = {0xDB, static_cast<uint8_t>(c.textColour)};  // foreground
    pc.cells[5][6] = {' ', static_cast<uint8_t>(c.textColour << 4 & 0x70)};  // background, where it can be
    const Picture picture = Draw(pc, DotClock::kEightDots);
    EXPECT_EQ(picture.At(5 * 8 + 3, 5 * 16 + 3), c.shown) << c.what;
    if (c.textColour < 8) {
      EXPECT_EQ(picture.At(6 * 8 + 3, 5 * 16 + 3), c.shown) << c.what << " (background)";
    }
  }
}

TEST(VgaPicture, EightBitLevels) {
  const uint8_t levels[][2] = {{0, 0}, {1, 4}, {21, 85}, {32, 130}, {42, 170}, {62, 251}, {63, 255}, {127, 255}};
  for (const auto& level : levels) EXPECT_EQ(emulated::EightBitLevel(level[0]), level[1]) << int(level[0]);
}

// About 70.09 frames a second; the cursor changes every 8 frames, blink every 16.
TEST(VgaPicture, PhaseAtTime) {
  struct Case {
    uint64_t milliseconds;
    bool blinkOn, cursorOn;
  };
  const Case cases[] = {
      {0, true, true},       {114, true, true},     {115, true, false},  // frame 7, frame 8
      {228, true, false},    {229, false, true},                         // frame 15, frame 16
      {456, false, false},   {457, true, true},                          // frame 31, frame 32
      {3600000, false, false},  // an hour in: frame 252313, still on the same clock
      {3600115, true, true},    // frame 252321
      {UINT64_MAX, true, true},  // frame 1292876951894081344: the product does not wrap
  };
  for (const Case& c : cases) {
    const vga::Phase phase = vga::PhaseAt(c.milliseconds);
    EXPECT_EQ(phase.blinkOn, c.blinkOn) << c.milliseconds;
    EXPECT_EQ(phase.cursorOn, c.cursorOn) << c.milliseconds;
  }
}

}  // namespace
