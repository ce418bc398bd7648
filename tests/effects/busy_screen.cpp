/*
 * Computes a screen and a palette from cell positions and entry numbers, so a test can work out
 * the expected value again instead of keeping a copy. LoadBusyScreen writes them into the shared
 * emulated PC along with the cursor. BusyScreenFile resets that PC first, so anything a test had
 * set up there is lost.
 */
#include "busy_screen.h"

#include "platform/replay/dump.h"
#include "support/test_pc.h"

using test_support::PC;

namespace effects_test {

uint8_t BusyChar(int column, int row) {
  // 2000 cells run through 0 to 255 nearly eight times; row 1 holds 7, 8, 10 and
  // 13 at columns 8, 9, 11 and 14, mid-row with glyphs after them.
  return static_cast<uint8_t>((row - 1) * 80 + column - 1);
}

uint8_t BusyAttr(int column, int row) {
  if ((column + row) % 9 == 0) return 0x8F;  // blink bit, bright white on black
  return static_cast<uint8_t>(column * 7 + row * 29 + 1);
}

const uint8_t* BusyPaletteEntry(int entry) {
  static uint8_t palette[64][3];
  for (int i = 0; i < 64; ++i) {
    palette[i][0] = static_cast<uint8_t>((i * 5 + 1) & 63);
    palette[i][1] = static_cast<uint8_t>((i * 11 + 2) & 63);
    // Blue runs down and wraps: entry 21 gives 0, entry 22 gives -3 & 63 = 61.
    palette[i][2] = static_cast<uint8_t>((63 - i * 3) & 63);
  }
  return palette[entry];
}

void LoadBusyScreen() {
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      PC.cells[row - 1][column - 1] = emulated::Cell{BusyChar(column, row), BusyAttr(column, row)};
  PC.cursorColumn = kCursorColumn;
  PC.cursorRow = kCursorRow;
  for (int entry = 0; entry < 64; ++entry)
    for (int c = 0; c < 3; ++c) PC.dac.entries[entry][c] = BusyPaletteEntry(entry)[c];
}

std::string BusyScreenFile() {
  emulated::ResetMachine(test_support::PC);
  LoadBusyScreen();
  return replay::FormatDump(test_support::PC, 0, 0);
}

}  // namespace effects_test
