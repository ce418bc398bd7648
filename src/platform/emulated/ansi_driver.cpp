// The ANSI console driver behind the console device, as DOS drivers of the kind
// behave. It draws into the same cells and moves the same cursor as the console
// services, in colours of its own.
//
// Sequences (n, r, c missing or 0 count as 1; moves stop at the screen's edge):
//   ESC[r;cH  ESC[r;cf   cursor to row r, column c
//   ESC[nA ESC[nB        cursor up, down n rows
//   ESC[nC ESC[nD        cursor right, left n columns
//   ESC[nJ               clear the screen in the current colours, cursor home
//                        (DOS drivers treat every n as 2)
//   ESC[K                erase from the cursor to the end of its row
//   ESC[s  ESC[u         save the cursor position, go back to it (one slot)
//   ESC[p;...m           colours: 0 reset, 1 bright, 4 underline (nothing on a
//                        colour adapter), 5 blink, 7 reverse, 8 concealed,
//                        30-37 foreground, 40-47 background
// Any other sequence (modes with = or ?, key redefinitions with quoted texts)
// is consumed up to its final byte without drawing; the sequences are cut out by
// the ECMA-48 tokenizer. ESC before anything but "[" is dropped. Control bytes:
// 7 bell, 8 back one column, 9 blanks to the next multiple of 8, 10 line feed, 13
// carriage return.
#include "platform/emulated/ansi_driver.h"

#include "platform/ecma48/tokenizer.h"
#include "platform/emulated/internal.h"

namespace emulated {

namespace {

// A DOS driver knows only "ESC [", skips key redefinitions' quoted texts and
// takes no note of bytes above 127 inside a sequence.
constexpr ecma48::Dialect kDriverDialect = {.quotedTexts = true};

struct Driver {
  ecma48::Tokenizer tokens{kDriverDialect};
  // Colours as the parameters set them; the attribute is made from them at each draw.
  uint8_t foreground;  // 0-7
  uint8_t background;  // 0-7
  bool bright, blink, reverse, concealed;
  uint8_t savedColumn, savedRow;
};

Driver State;

// Colour parameters count colours in ANSI order (red first); the adapter puts
// blue in bit 0.
constexpr uint8_t kAnsiToAdapter[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void ResetColours() {
  State.foreground = 7;
  State.background = 0;
  State.bright = State.blink = State.reverse = State.concealed = false;
}

uint8_t CurrentAttribute() {
  uint8_t front = State.foreground, back = State.background;
  if (State.reverse) {
    front = State.background;
    back = State.foreground;
  }
  if (State.concealed) front = back;
  else if (State.bright) front = static_cast<uint8_t>(front | 8);
  return static_cast<uint8_t>((State.blink ? 0x80 : 0) | back << 4 | front);
}

// The count of a move: a missing or zero count is one.
int Count(const ecma48::Sequence& sequence, int index) {
  const int n = sequence.Parameter(index);
  return n == 0 ? 1 : n;
}

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

void SelectColours(const ecma48::Sequence& sequence) {
  if (sequence.parameterCount == 0) ResetColours();  // ESC[m is ESC[0m
  for (int i = 0; i < sequence.parameterCount; ++i) {
    const uint16_t p = sequence.parameters[i];
    if (p == 0) ResetColours();
    else if (p == 1) State.bright = true;
    else if (p == 5) State.blink = true;
    else if (p == 7) State.reverse = true;
    else if (p == 8) State.concealed = true;
    else if (p >= 30 && p <= 37) State.foreground = kAnsiToAdapter[p - 30];
    else if (p >= 40 && p <= 47) State.background = kAnsiToAdapter[p - 40];
    // 4 (underline) shows only on a monochrome adapter; others are ignored.
  }
}

void ClearWholeScreen() {
  const uint8_t attribute = CurrentAttribute();
  for (auto& row : Pc().cells)
    for (Cell& cell : row) cell = Cell{' ', attribute};
  Pc().cursorColumn = 1;
  Pc().cursorRow = 1;
}

void EraseToEndOfRow() {
  const uint8_t attribute = CurrentAttribute();
  for (int column = Pc().cursorColumn; column <= kColumns; ++column)
    Pc().cells[Pc().cursorRow - 1][column - 1] = Cell{' ', attribute};
}

void Perform(const ecma48::Sequence& sequence) {
  switch (sequence.final) {
    case 'H':
    case 'f':
      Pc().cursorRow = static_cast<uint8_t>(Clamp(Count(sequence, 0), 1, kRows));
      Pc().cursorColumn = static_cast<uint8_t>(Clamp(Count(sequence, 1), 1, kColumns));
      break;
    case 'A':
      Pc().cursorRow = static_cast<uint8_t>(Clamp(Pc().cursorRow - Count(sequence, 0), 1, kRows));
      break;
    case 'B':
      Pc().cursorRow = static_cast<uint8_t>(Clamp(Pc().cursorRow + Count(sequence, 0), 1, kRows));
      break;
    case 'C':
      Pc().cursorColumn = static_cast<uint8_t>(Clamp(Pc().cursorColumn + Count(sequence, 0), 1, kColumns));
      break;
    case 'D':
      Pc().cursorColumn = static_cast<uint8_t>(Clamp(Pc().cursorColumn - Count(sequence, 0), 1, kColumns));
      break;
    case 'J':
      ClearWholeScreen();
      break;
    case 'K':
      EraseToEndOfRow();
      break;
    case 's':
      State.savedColumn = Pc().cursorColumn;
      State.savedRow = Pc().cursorRow;
      break;
    case 'u':
      Pc().cursorColumn = State.savedColumn;
      Pc().cursorRow = State.savedRow;
      break;
    case 'm':
      SelectColours(sequence);
      break;
    default:
      break;  // modes, key redefinitions, anything unknown: consumed
  }
}

void DrawText(uint8_t byte) {
  switch (byte) {
    case 7:
      ++Pc().bells;
      CurrentHost().Bell();
      break;
    case 8:
      if (Pc().cursorColumn > 1) --Pc().cursorColumn;
      break;
    case 9:
      do DrawAtCursor(' ', CurrentAttribute());
      while ((Pc().cursorColumn - 1) % 8 != 0);
      break;
    case 10:
      LineFeed(CurrentAttribute());
      break;
    case 13:
      Pc().cursorColumn = 1;
      break;
    default:
      DrawAtCursor(byte, CurrentAttribute());
  }
}

}  // namespace

void ResetConsoleDevice() {
  ResetConsoleDeviceFaults();
  State = Driver{};
  ResetColours();
  State.savedColumn = 1;
  State.savedRow = 1;
}

void ConsoleDeviceByte(uint8_t byte) {
  switch (State.tokens.Feed(byte)) {
    case ecma48::Event::kText:
    case ecma48::Event::kEscape:  // the Escape is dropped, its byte drawn
      DrawText(byte);
      return;
    case ecma48::Event::kSequence:
      Perform(State.tokens.Last());
      return;
    default:
      return;
  }
}

ConsoleDeviceState ReadConsoleDeviceState() {
  return ConsoleDeviceState{CurrentAttribute(), State.background, State.savedColumn, State.savedRow,
                            State.tokens.Pending()};
}

}  // namespace emulated
