// The VGA's text-mode video output: character generator, attribute controller
// and DAC, one scan line at a time as the hardware scans them.
#include "platform/vga/vga_picture.h"

#include <string.h>

namespace vga {

namespace {

constexpr int kCellsWide = emulated::kColumns;
// The BIOS sets mode 3's cursor to scan lines 13 and 14 (from 0) of the 16.
constexpr int kCursorFirstLine = 13;
constexpr int kCursorLastLine = 14;

// 400-line text mode refreshes at about 70.087 Hz (25.175 MHz over 800 x 449 dots
// for 8-dot characters, 28.322 MHz over 900 x 449 for 9-dot ones). The CRT
// controller toggles the cursor every 8 vertical frames (a 16-frame period) and
// blinking characters every 16 (a 32-frame period), each half on and half off;
// see the IBM VGA technical reference, and Intel's 815 graphics manual, whose
// register CR82 gives 8 frames as the VGA default.
constexpr uint64_t kMillihertz = 70087;
constexpr uint64_t kFramesPerCursorHalf = 8;
constexpr uint64_t kFramesPerBlinkHalf = 16;

// A shade of the colour text mode's 16 through the attribute controller's map
// and the DAC.
void ShownColour(const emulated::Machine& pc, int textColour, uint8_t rgba[4]) {
  uint8_t rgb6[3];
  emulated::DisplayedColour(pc, static_cast<uint8_t>(textColour), rgb6);
  for (int c = 0; c < 3; ++c) rgba[c] = emulated::EightBitLevel(rgb6[c]);
  rgba[3] = 255;
}

// Line-graphics characters carry their last dot into the ninth column, so
// box-drawing lines join; every other character has background there.
bool RepeatsLastDot(uint8_t character) { return character >= 0xC0 && character <= 0xDF; }

}  // namespace

int PictureWidth(DotClock dots) { return dots == DotClock::kNineDots ? 720 : 640; }

Phase PhaseAt(uint64_t milliseconds) {
  // In two parts, so that no time overflows.
  const uint64_t frame = milliseconds / 1000000 * kMillihertz + milliseconds % 1000000 * kMillihertz / 1000000;
  return Phase{(frame / kFramesPerBlinkHalf) % 2 == 0, (frame / kFramesPerCursorHalf) % 2 == 0};
}

void DrawPicture(const emulated::Machine& pc, DotClock dots, Phase phase, bool showCursor, uint8_t* rgba) {
  const int cellWidth = dots == DotClock::kNineDots ? 9 : 8;
  const int width = PictureWidth(dots);
  uint8_t colours[16][4];
  for (int c = 0; c < 16; ++c) ShownColour(pc, c, colours[c]);
  const bool cursorShown = showCursor && phase.cursorOn && pc.cursorColumn >= 1 && pc.cursorColumn <= kCellsWide &&
                           pc.cursorRow >= 1 && pc.cursorRow <= emulated::kRows;

  for (int row = 0; row < emulated::kRows; ++row) {
    for (int line = 0; line < kGlyphHeight; ++line) {
      uint8_t* out = rgba + static_cast<size_t>(row * kGlyphHeight + line) * width * 4;
      for (int column = 0; column < kCellsWide; ++column) {
        const emulated::Cell cell = pc.cells[row][column];
        // Bit 7 of the attribute is blink (the mode's blink is enabled), so the
        // background has three bits.
        const uint8_t* foreground = colours[cell.attribute & 15];
        const uint8_t* background = colours[cell.attribute >> 4 & 7];
        // Dot d of the cell is bit 8 - d, so the ninth dot is bit 0.
        unsigned pattern = static_cast<unsigned>(kFont[cell.character][line]) << 1;
        if (cellWidth == 9 && RepeatsLastDot(cell.character)) pattern |= pattern >> 1 & 1;
        if ((cell.attribute & 0x80) != 0 && !phase.blinkOn) pattern = 0;
        if (cursorShown && line >= kCursorFirstLine && line <= kCursorLastLine && row == pc.cursorRow - 1 &&
            column == pc.cursorColumn - 1)
          pattern = 0x1FF;
        for (int dot = 0; dot < cellWidth; ++dot, out += 4)
          memcpy(out, (pattern >> (8 - dot) & 1) != 0 ? foreground : background, 4);
      }
    }
  }
}

}  // namespace vga
