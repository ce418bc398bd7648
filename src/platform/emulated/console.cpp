// Console services of the emulated PC: cells, cursor and TextAttribute.
#include "platform/emulated/internal.h"
#include "platform/platform.h"

uint8_t TextAttribute;

namespace emulated {

static bool OnScreen(int column, int row) {
  return column >= 1 && column <= kColumns && row >= 1 && row <= kRows;
}

static void BlankRow(int row, uint8_t attribute) {
  for (Cell& cell : Pc().cells[row - 1]) cell = Cell{' ', attribute};
}

void ScrollUp(uint8_t blankAttribute) {
  for (int row = 1; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) Pc().cells[row - 1][column] = Pc().cells[row][column];
  BlankRow(kRows, blankAttribute);
}

void LineFeed(uint8_t blankAttribute) {
  if (Pc().cursorRow < kRows)
    ++Pc().cursorRow;
  else
    ScrollUp(blankAttribute);
}

void DrawAtCursor(uint8_t character, uint8_t attribute) {
  Pc().cells[Pc().cursorRow - 1][Pc().cursorColumn - 1] = Cell{character, attribute};
  if (Pc().cursorColumn < kColumns) {
    ++Pc().cursorColumn;
  } else {
    Pc().cursorColumn = 1;
    LineFeed(attribute);
  }
}

static void ConsoleWrite(uint8_t character) {
  switch (character) {
    case 7:
      ++Pc().bells;
      CurrentHost().Bell();
      break;
    case 8:
      if (Pc().cursorColumn > 1) --Pc().cursorColumn;
      break;
    case 10:
      LineFeed(TextAttribute);
      break;
    case 13:
      Pc().cursorColumn = 1;
      break;
    default:
      DrawAtCursor(character, TextAttribute);
  }
}

void TakeBreakIfPending() {
  if (!BreakPending()) return;
  ResetKeyboard(Pc());
  ConsoleWrite('^');
  ConsoleWrite('C');
  ConsoleWrite(13);
  ConsoleWrite(10);
  ExitProgram(255);
}

}  // namespace emulated

using namespace emulated;

void SetForeground(uint8_t colour) { TextAttribute = static_cast<uint8_t>((TextAttribute & 0x70) | (colour & 0x0F)); }

void ClearScreen() {
  for (int row = 1; row <= kRows; ++row) BlankRow(row, TextAttribute);
  Pc().cursorColumn = 1;
  Pc().cursorRow = 1;
}

void MoveCursor(uint8_t column, uint8_t row) {
  if (!OnScreen(column, row)) return;
  Pc().cursorColumn = column;
  Pc().cursorRow = row;
}

uint8_t CursorColumn() { return Pc().cursorColumn; }
uint8_t CursorRow() { return Pc().cursorRow; }

void InsertLine() {
  for (int row = kRows; row > Pc().cursorRow; --row)
    for (int column = 0; column < kColumns; ++column) Pc().cells[row - 1][column] = Pc().cells[row - 2][column];
  BlankRow(Pc().cursorRow, TextAttribute);
}

void WriteChar(uint8_t character) {
  TakeBreakIfPending();
  ConsoleWrite(character);
}

void WriteText(const uint8_t* chars, uint8_t length) {
  for (int i = 0; i < length; ++i) WriteChar(chars[i]);
}

void WriteLineBreak() {
  TakeBreakIfPending();
  ConsoleWrite(13);
  ConsoleWrite(10);
}

void PlaceCell(uint8_t column, uint8_t row, uint8_t character, uint8_t attribute) {
  TakeBreakIfPending();
  if (OnScreen(column, row)) Pc().cells[row - 1][column - 1] = Cell{character, attribute};
}

void Pause(uint16_t milliseconds) {
  if (milliseconds != 0) CurrentHost().Pause(milliseconds);
}
