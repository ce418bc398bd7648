// Console services of the emulated PC: cells, cursor and TextAttribute.
#include "platform/emulated/internal.h"
#include "platform/platform.h"

uint8_t TextAttribute;

namespace emulated {

Machine PC;

static bool OnScreen(int column, int row) {
  return column >= 1 && column <= kColumns && row >= 1 && row <= kRows;
}

static void BlankRow(int row, uint8_t attribute) {
  for (Cell& cell : PC.cells[row - 1]) cell = Cell{' ', attribute};
}

void ScrollUp(uint8_t blankAttribute) {
  for (int row = 1; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) PC.cells[row - 1][column] = PC.cells[row][column];
  BlankRow(kRows, blankAttribute);
}

void LineFeed(uint8_t blankAttribute) {
  if (PC.cursorRow < kRows)
    ++PC.cursorRow;
  else
    ScrollUp(blankAttribute);
}

void DrawAtCursor(uint8_t character, uint8_t attribute) {
  PC.cells[PC.cursorRow - 1][PC.cursorColumn - 1] = Cell{character, attribute};
  if (PC.cursorColumn < kColumns) {
    ++PC.cursorColumn;
  } else {
    PC.cursorColumn = 1;
    LineFeed(attribute);
  }
}

static void ConsoleWrite(uint8_t character) {
  switch (character) {
    case 7:
      ++PC.bells;
      CurrentHost().Bell();
      break;
    case 8:
      if (PC.cursorColumn > 1) --PC.cursorColumn;
      break;
    case 10:
      LineFeed(TextAttribute);
      break;
    case 13:
      PC.cursorColumn = 1;
      break;
    default:
      DrawAtCursor(character, TextAttribute);
  }
}

void TakeBreakIfPending() {
  if (!BreakPending()) return;
  ResetKeyboard();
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
  PC.cursorColumn = 1;
  PC.cursorRow = 1;
}

void MoveCursor(uint8_t column, uint8_t row) {
  if (!OnScreen(column, row)) return;
  PC.cursorColumn = column;
  PC.cursorRow = row;
}

uint8_t CursorColumn() { return PC.cursorColumn; }
uint8_t CursorRow() { return PC.cursorRow; }

void InsertLine() {
  for (int row = kRows; row > PC.cursorRow; --row)
    for (int column = 0; column < kColumns; ++column) PC.cells[row - 1][column] = PC.cells[row - 2][column];
  BlankRow(PC.cursorRow, TextAttribute);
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
  if (OnScreen(column, row)) PC.cells[row - 1][column - 1] = Cell{character, attribute};
}

void Pause(uint16_t milliseconds) {
  if (milliseconds != 0) CurrentHost().Pause(milliseconds);
}
