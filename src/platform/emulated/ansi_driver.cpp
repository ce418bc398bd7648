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
// is consumed up to its final byte without drawing. ESC before anything but "["
// is dropped. Control bytes: 7 bell, 8 back one column, 9 blanks to the next
// multiple of 8, 10 line feed, 13 carriage return.
#include "platform/emulated/ansi_driver.h"

#include "platform/emulated/internal.h"

namespace emulated {

namespace {

constexpr uint8_t kEscapeByte = 27;
constexpr int kMaxParameters = 16;         // further ones are dropped
constexpr uint16_t kMaxParameter = 9999;   // larger values are clamped

enum class Phase : uint8_t { kText, kEscape, kSequence, kQuoted };

struct Driver {
  Phase phase;
  uint16_t parameters[kMaxParameters];
  int parameterCount;  // parameters begun so far, including the one being read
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

uint16_t Parameter(int index) { return index < State.parameterCount ? State.parameters[index] : 0; }

// The count of a move: a missing or zero count is one.
int Count(int index) {
  const int n = Parameter(index);
  return n == 0 ? 1 : n;
}

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

void SelectColours() {
  if (State.parameterCount == 0) ResetColours();  // ESC[m is ESC[0m
  for (int i = 0; i < State.parameterCount; ++i) {
    const uint16_t p = State.parameters[i];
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
  for (auto& row : PC.cells)
    for (Cell& cell : row) cell = Cell{' ', attribute};
  PC.cursorColumn = 1;
  PC.cursorRow = 1;
}

void EraseToEndOfRow() {
  const uint8_t attribute = CurrentAttribute();
  for (int column = PC.cursorColumn; column <= kColumns; ++column)
    PC.cells[PC.cursorRow - 1][column - 1] = Cell{' ', attribute};
}

void Perform(uint8_t command) {
  switch (command) {
    case 'H':
    case 'f':
      PC.cursorRow = static_cast<uint8_t>(Clamp(Count(0), 1, kRows));
      PC.cursorColumn = static_cast<uint8_t>(Clamp(Count(1), 1, kColumns));
      break;
    case 'A':
      PC.cursorRow = static_cast<uint8_t>(Clamp(PC.cursorRow - Count(0), 1, kRows));
      break;
    case 'B':
      PC.cursorRow = static_cast<uint8_t>(Clamp(PC.cursorRow + Count(0), 1, kRows));
      break;
    case 'C':
      PC.cursorColumn = static_cast<uint8_t>(Clamp(PC.cursorColumn + Count(0), 1, kColumns));
      break;
    case 'D':
      PC.cursorColumn = static_cast<uint8_t>(Clamp(PC.cursorColumn - Count(0), 1, kColumns));
      break;
    case 'J':
      ClearWholeScreen();
      break;
    case 'K':
      EraseToEndOfRow();
      break;
    case 's':
      State.savedColumn = PC.cursorColumn;
      State.savedRow = PC.cursorRow;
      break;
    case 'u':
      PC.cursorColumn = State.savedColumn;
      PC.cursorRow = State.savedRow;
      break;
    case 'm':
      SelectColours();
      break;
    default:
      break;  // modes, key redefinitions, anything unknown: consumed
  }
}

void DrawText(uint8_t byte) {
  switch (byte) {
    case 7:
      ++PC.bells;
      CurrentHost().Bell();
      break;
    case 8:
      if (PC.cursorColumn > 1) --PC.cursorColumn;
      break;
    case 9:
      do DrawAtCursor(' ', CurrentAttribute());
      while ((PC.cursorColumn - 1) % 8 != 0);
      break;
    case 10:
      LineFeed(CurrentAttribute());
      break;
    case 13:
      PC.cursorColumn = 1;
      break;
    default:
      DrawAtCursor(byte, CurrentAttribute());
  }
}

void BeginSequence() {
  State.phase = Phase::kSequence;
  State.parameterCount = 0;
}

void TakeParameterByte(uint8_t byte) {
  if (State.parameterCount == 0) {
    State.parameters[0] = 0;
    State.parameterCount = 1;
  }
  // A count one past the limit marks that further parameters are being dropped.
  if (byte == ';') {
    if (State.parameterCount < kMaxParameters) State.parameters[State.parameterCount] = 0;
    if (State.parameterCount <= kMaxParameters) ++State.parameterCount;
    return;
  }
  if (State.parameterCount > kMaxParameters) return;
  uint16_t& p = State.parameters[State.parameterCount - 1];
  const int value = p * 10 + (byte - '0');
  p = static_cast<uint16_t>(value > kMaxParameter ? kMaxParameter : value);
}

}  // namespace

void ResetConsoleDevice() {
  ResetConsoleDeviceFaults();
  State = Driver{};
  State.phase = Phase::kText;
  ResetColours();
  State.savedColumn = 1;
  State.savedRow = 1;
}

void ConsoleDeviceByte(uint8_t byte) {
  switch (State.phase) {
    case Phase::kText:
      if (byte == kEscapeByte)
        State.phase = Phase::kEscape;
      else
        DrawText(byte);
      return;
    case Phase::kEscape:
      if (byte == '[') {
        BeginSequence();
      } else if (byte != kEscapeByte) {
        State.phase = Phase::kText;
        DrawText(byte);
      }
      return;
    case Phase::kQuoted:
      if (byte == '"') State.phase = Phase::kSequence;
      return;
    case Phase::kSequence:
      break;
  }
  if ((byte >= '0' && byte <= '9') || byte == ';') {
    TakeParameterByte(byte);
  } else if (byte == '"') {
    State.phase = Phase::kQuoted;
  } else if (byte >= 0x40 && byte <= 0x7E) {
    State.phase = Phase::kText;
    if (State.parameterCount > kMaxParameters) State.parameterCount = kMaxParameters;
    Perform(byte);
  } else if (byte == kEscapeByte) {
    State.phase = Phase::kEscape;  // a new sequence abandons the unfinished one
  } else if (byte < 0x20) {
    State.phase = Phase::kText;  // so does a control byte, which then acts
    DrawText(byte);
  }
  // other bytes from 0x20 to 0x3F (= ? and the like) only mark the kind of sequence
}

ConsoleDeviceState ReadConsoleDeviceState() {
  return ConsoleDeviceState{CurrentAttribute(), State.background, State.savedColumn, State.savedRow,
                            State.phase != Phase::kText};
}

}  // namespace emulated
