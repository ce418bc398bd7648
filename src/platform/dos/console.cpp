// Console services through the video BIOS, over the whole 80 x 25 screen of page 0.
// The BIOS cursor is the one truth: the console device moves it too.
#include "platform/dos/internal.h"
#include "platform/platform.h"

uint8_t TextAttribute;

namespace dos {

enum : uint8_t { kColumns = 80, kRows = 25 };

static void SetBiosCursor(uint8_t column, uint8_t row) {
  Registers r = {};
  r.ax = 0x0200;
  r.dx = static_cast<uint16_t>((row - 1) << 8 | (column - 1));
  Int10(&r);
}

// Function 06h scrolls up, 07h down; lines = 0 blanks the window.
static void ScrollWindow(uint8_t function, uint8_t lines, uint8_t top, uint8_t bottom) {
  Registers r = {};
  r.ax = static_cast<uint16_t>(function << 8 | lines);
  r.bx = static_cast<uint16_t>(TextAttribute << 8);
  r.cx = static_cast<uint16_t>((top - 1) << 8);
  r.dx = static_cast<uint16_t>((bottom - 1) << 8 | (kColumns - 1));
  Int10(&r);
}

static void LineFeed() {
  const uint8_t row = CursorRow();
  if (row < kRows)
    SetBiosCursor(CursorColumn(), static_cast<uint8_t>(row + 1));
  else
    ScrollWindow(0x06, 1, 1, kRows);
}

// Function 09h writes at the cursor without moving it, and never scrolls.
static void DrawAtCursor(uint8_t character, uint8_t attribute) {
  Registers r = {};
  r.ax = static_cast<uint16_t>(0x0900 | character);
  r.bx = attribute;
  r.cx = 1;
  Int10(&r);
}

void ConsoleWrite(uint8_t character) {
  const uint8_t column = CursorColumn();
  switch (character) {
    case 7: {
      Registers r = {};
      r.ax = 0x0E07;  // the teletype sounds the bell and leaves the cursor
      Int10(&r);
      break;
    }
    case 8:
      if (column > 1) SetBiosCursor(static_cast<uint8_t>(column - 1), CursorRow());
      break;
    case 10:
      LineFeed();
      break;
    case 13:
      SetBiosCursor(1, CursorRow());
      break;
    default:
      DrawAtCursor(character, TextAttribute);
      if (column < kColumns) {
        SetBiosCursor(static_cast<uint8_t>(column + 1), CursorRow());
      } else {
        SetBiosCursor(1, CursorRow());
        LineFeed();
      }
  }
}

}  // namespace dos

using namespace dos;

void SetForeground(uint8_t colour) { TextAttribute = static_cast<uint8_t>((TextAttribute & 0x70) | (colour & 0x0F)); }

void ClearScreen() {
  ScrollWindow(0x06, 0, 1, kRows);
  SetBiosCursor(1, 1);
}

void MoveCursor(uint8_t column, uint8_t row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  SetBiosCursor(column, row);
}

static uint16_t BiosCursor() {
  Registers r = {};
  r.ax = 0x0300;
  Int10(&r);
  return r.dx;  // DH row, DL column, 0-based
}

uint8_t CursorColumn() { return static_cast<uint8_t>((BiosCursor() & 0xFF) + 1); }
uint8_t CursorRow() { return static_cast<uint8_t>((BiosCursor() >> 8) + 1); }

void InsertLine() { ScrollWindow(0x07, 1, CursorRow(), kRows); }

void WriteChar(uint8_t character) {
  TakeBreakIfPending();
  ConsoleWrite(character);
}

void WriteText(const uint8_t* chars, uint8_t length) {
  for (uint8_t i = 0; i < length; ++i) WriteChar(chars[i]);
}

void WriteLineBreak() {
  TakeBreakIfPending();
  ConsoleWrite(13);
  ConsoleWrite(10);
}

void PlaceCell(uint8_t column, uint8_t row, uint8_t character, uint8_t attribute) {
  TakeBreakIfPending();
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  const uint16_t cursor = BiosCursor();
  SetBiosCursor(column, row);
  DrawAtCursor(character, attribute);
  SetBiosCursor(static_cast<uint8_t>((cursor & 0xFF) + 1), static_cast<uint8_t>((cursor >> 8) + 1));
}
