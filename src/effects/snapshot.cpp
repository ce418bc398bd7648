// Snapshot of the text screen through the video BIOS, the two-phase wipe, and the
// row-by-row restore.
#include "effects/snapshot.h"

#include "platform/platform.h"

constexpr uint16_t kRowPause = 40;     // milliseconds after each step of the wipe and restore
constexpr uint8_t kWipeMiddleRow = 12;  // the lower half, from here down, slides off first
constexpr uint8_t kWipeInserts = 14;    // rows 12 to 25
// Rows 1 to 11 are gone after 11; the twelfth scrolls a blank screen, and keeps its pause.
constexpr uint8_t kWipeLineBreaks = 12;

uint8_t SavedChars[kScreenRows][kScreenColumns];
uint16_t SavedAttrs[kScreenColumns][kScreenRows];
ScreenPosition SavedCursor;

uint8_t ReadCell() {
  const uint16_t reply = BiosReadCell();
  // The cell is the one under the cursor, so its place comes from the cursor itself.
  SavedAttrs[CursorColumn() - 1][CursorRow() - 1] = static_cast<uint16_t>(reply >> 8);
  return static_cast<uint8_t>(reply & 0xFF);
}

void SaveScreen() {
  SavedCursor.column = CursorColumn();
  SavedCursor.row = CursorRow();
  for (uint8_t column = 1; column <= kScreenColumns; ++column) {
    for (uint8_t row = 1; row <= kScreenRows; ++row) {
      MoveCursor(column, row);
      SavedChars[row - 1][column - 1] = ReadCell();
    }
  }
}

void WipeScreen() {
  MoveCursor(1, kWipeMiddleRow);
  for (uint8_t step = 0; step < kWipeInserts; ++step) {
    InsertLine();
    Pause(kRowPause);
  }
  MoveCursor(1, kScreenRows);
  for (uint8_t step = 0; step < kWipeLineBreaks; ++step) {
    WriteLineBreak();
    CheckIO();
    Pause(kRowPause);
  }
}

static void RestoreRow(uint8_t row) {
  MoveCursor(1, row);
  for (uint8_t column = 1; column <= kScreenColumns; ++column) {
    TextAttribute = static_cast<uint8_t>(SavedAttrs[column - 1][row - 1] & 0xFF);
    // Placed, not written: codes 7, 8, 10 and 13 are glyphs here, and the
    // bottom-right cell must not scroll the screen.
    PlaceCell(column, row, SavedChars[row - 1][column - 1], TextAttribute);
    CheckIO();
    // Past column 80 the move is ignored, so the cursor never wraps.
    MoveCursor(static_cast<uint8_t>(column + 1), row);
  }
  Pause(kRowPause);
}

void RestoreScreen() {
  for (uint8_t row = kScreenRows; row >= kWipeMiddleRow; --row) RestoreRow(row);
  for (uint8_t row = 1; row < kWipeMiddleRow; ++row) RestoreRow(row);
  MoveCursor(static_cast<uint8_t>(SavedCursor.column), static_cast<uint8_t>(SavedCursor.row));
}
