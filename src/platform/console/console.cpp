// The Windows console, taken and given back; see console.h.
#include "platform/console/console.h"

#include <array>

#include "platform/ansi/colours.h"
#include "platform/ansi/frame_renderer.h"
#include "platform/codepage/cp437.h"
#include "platform/console/console_keys.h"

namespace console {

static HANDLE Input = INVALID_HANDLE_VALUE, Output = INVALID_HANDLE_VALUE;  // the console's own
// Separate from Output, so the text that was on the console before the run is never overwritten.
static HANDLE Screen = INVALID_HANDLE_VALUE;  // the screen buffer of the run
static DWORD SavedInputMode;
// 1 from the end of TakeConsole to the first GiveConsoleBack. It is exchanged atomically because
// Windows calls a control handler on a thread of its own.
static volatile LONG Taken;
// The cells last written, by the PC's rows; they mean something only while ShownValid is true and
// the PC's screen, not the notice, is up.
static CHAR_INFO Shown[emulated::kRows][emulated::kColumns];
static bool ShownValid;
// The window's size at the last Show. Another size moves the centred picture, so it makes
// everything be drawn again.
static int ShownColumns, ShownRows;

bool TakeConsole() {
  // CONIN$ and CONOUT$ name the console itself, whatever the standard handles point to.
  Input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
  // Opened before the run's own buffer is made active: CONOUT$ opens the buffer active at that
  // moment, which is the one GiveConsoleBack has to return to.
  Output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  // The input mode is saved before anything is changed, so a failure up to here leaves nothing to
  // undo.
  if (Input == INVALID_HANDLE_VALUE || Output == INVALID_HANDLE_VALUE || !GetConsoleMode(Input, &SavedInputMode))
    return false;
  Screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (Screen == INVALID_HANDLE_VALUE) return false;
  // Keys as events, Ctrl-C among them, no echo, no line editing, no mouse selection.
  SetConsoleMode(Input, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  SetConsoleActiveScreenBuffer(Screen);
  CONSOLE_CURSOR_INFO cursor = {25, FALSE};
  SetConsoleCursorInfo(Screen, &cursor);
  // Set last, so GiveConsoleBack does nothing after a take that failed.
  InterlockedExchange(&Taken, 1);
  ShownValid = false;
  return true;
}

void GiveConsoleBack() {
  // The exchange returns the old value: one caller gets the 1 and restores, and any other, even at
  // the same time, gets 0 and leaves.
  if (InterlockedExchange(&Taken, 0) == 0) return;
  SetConsoleActiveScreenBuffer(Output);
  SetConsoleMode(Input, SavedInputMode);
}

HANDLE InputHandle() { return Input; }

void WindowSize(int* columns, int* rows) {
  // srWindow's edges both lie inside the window, hence the + 1 below: Left 0 and Right 79 are 80
  // columns.
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(Screen, &info)) {
    *columns = emulated::kColumns;
    *rows = emulated::kRows;
    return;
  }
  *columns = info.srWindow.Right - info.srWindow.Left + 1;
  *rows = info.srWindow.Bottom - info.srWindow.Top + 1;
}

// Keys are appended; emptying the vector is left to the caller.
void ReadKeys(std::vector<emulated::Key>& keys) {
  INPUT_RECORD records[64];
  DWORD count = 0;
  // ReadConsoleInputW waits when there is no event, so the number waiting is asked before each
  // read. More than 64 events take further rounds.
  while (GetNumberOfConsoleInputEvents(Input, &count) && count > 0 &&
         ReadConsoleInputW(Input, records, 64, &count) && count > 0) {
    for (DWORD i = 0; i < count; ++i) {
      // Releases are dropped along with mouse, focus and size events, so a key counts once, when
      // it goes down.
      if (records[i].EventType != KEY_EVENT || !records[i].Event.KeyEvent.bKeyDown) continue;
      const KEY_EVENT_RECORD& event = records[i].Event.KeyEvent;
      emulated::Key key;
      // A Ctrl-C typed as a key is the Ctrl-Break it is on the PC.
      if (event.uChar.UnicodeChar == 3 && (event.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED))) {
        // Raised once for the event, whatever its repeat count, and not added to keys.
        emulated::RaiseBreak();
        continue;
      }
      if (!PcKey(event, &key)) continue;
      // The console may join a held key's repeats in one event: a count of 3 gives three keys, and
      // a count of 0 is taken as 1.
      for (WORD repeat = 0; repeat < (event.wRepeatCount > 0 ? event.wRepeatCount : 1); ++repeat) keys.push_back(key);
    }
  }
}

void Invalidate() { ShownValid = false; }

// The console's colour index (blue 1, green 2, red 4) of an ANSI one (red 1, blue 4).
static WORD ConsoleColour(uint8_t ansi) {
  // Red and blue swap places while green (2) and bright (8) stay: ANSI 1, red, becomes 4, and ANSI
  // 12, bright blue, becomes 9.
  return static_cast<WORD>((ansi & 8) | ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2));
}

// The terminal's notice, a sentence a row (cut at the window's edge) in the middle.
static void ShowNotice(int columns, int rows) {
  // The grid covers the whole window in grey on black, so writing it also wipes whatever stood
  // there.
  std::vector<CHAR_INFO> cells(static_cast<size_t>(columns) * rows, CHAR_INFO{{L' '}, 0x07});
  const std::array<std::string, 3> text = ansi::TooSmallNotice(columns, rows);
  for (int line = 0; line < 3; ++line) {
    // With 10 rows the sentences take rows 4 to 6, counted from 0; with a single row only the
    // second one lands inside.
    const int row = rows / 2 - 1 + line, length = static_cast<int>(text[line].size());
    if (row < 0 || row >= rows) continue;
    const int left = columns > length ? (columns - length) / 2 : 0;
    for (int i = 0; i < length && left + i < columns; ++i)
      cells[static_cast<size_t>(row * columns + left + i)].Char.UnicodeChar = static_cast<WCHAR>(text[line][i]);
  }
  SMALL_RECT area = {0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
  WriteConsoleOutputW(Screen, cells.data(), COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)}, COORD{0, 0},
                      &area);
}

void Show(const emulated::Machine& pc, bool showCursor) {
  int columns = 0, rows = 0;
  WindowSize(&columns, &rows);
  // Done before the test for a small window, so that the notice too is centred again after a
  // resize.
  if (columns != ShownColumns || rows != ShownRows) ShownValid = false;
  ShownColumns = columns;
  ShownRows = rows;
  if (columns < emulated::kColumns || rows < emulated::kRows - 1) {
    // Here ShownValid says that the notice is already up, which saves writing it at every frame.
    if (!ShownValid) ShowNotice(columns, rows);
    ShownValid = true;
    return;
  }
  // Worked out once a frame for the 16 colours, so a cell costs two lookups and a fade shows up as
  // changed attributes.
  WORD foreground[16], background[16];
  for (uint8_t colour = 0; colour < 16; ++colour) {
    uint8_t rgb[3];
    emulated::DisplayedColour(pc, colour, rgb);
    const uint8_t red = ansi::EightBit(rgb[0]), green = ansi::EightBit(rgb[1]), blue = ansi::EightBit(rgb[2]);
    foreground[colour] = ConsoleColour(ansi::NearestStandard(red, green, blue, 16));
    // A console attribute holds the background in bits 4 to 7: blue, console colour 1, becomes
    // 0x10.
    background[colour] = static_cast<WORD>(ConsoleColour(ansi::NearestStandard(red, green, blue, 8)) << 4);
  }
  CHAR_INFO cells[emulated::kRows][emulated::kColumns];
  for (int row = 0; row < emulated::kRows; ++row)
    for (int column = 0; column < emulated::kColumns; ++column) {
      const emulated::Cell& cell = pc.cells[row][column];
      // Both bytes look blank on a PC, but Glyph gives byte 0 the visible U+2400, so a space takes
      // their place.
      const uint8_t character = cell.character == 0 || cell.character == 255 ? ' ' : cell.character;
      cells[row][column].Char.UnicodeChar = static_cast<WCHAR>(cp437::Glyph(character));
      // Attribute 0x1E takes foreground 14 and background 1. Bit 7 is masked off, so it never
      // reaches the background's index.
      cells[row][column].Attributes = foreground[cell.attribute & 0x0F] | background[(cell.attribute >> 4) & 0x07];
    }
  // At 24 rows, rows 1 to 24 show, as in a terminal.
  const int shownRows = rows < emulated::kRows ? rows : emulated::kRows;
  // An odd column left over goes to the right: 120 columns give a left of 20, and 121 give 20 too.
  const SHORT left = static_cast<SHORT>((columns - emulated::kColumns) / 2);
  const SHORT top = static_cast<SHORT>((rows - shownRows) / 2);
  // The rows below are written only 80 columns wide, so the margins, and any notice or picture
  // placed elsewhere, have to be cleared here.
  if (!ShownValid) {
    std::vector<CHAR_INFO> blank(static_cast<size_t>(columns) * rows, CHAR_INFO{{L' '}, 0x07});
    SMALL_RECT all = {0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    WriteConsoleOutputW(Screen, blank.data(), COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)},
                        COORD{0, 0}, &all);
  }
  for (int row = 0; row < shownRows; ++row) {
    // A row is the unit of change: one differing cell writes all 80 again.
    if (ShownValid && memcmp(cells[row], Shown[row], sizeof cells[row]) == 0) continue;
    SMALL_RECT line = {left, static_cast<SHORT>(top + row), static_cast<SHORT>(left + emulated::kColumns - 1),
                       static_cast<SHORT>(top + row)};
    WriteConsoleOutputW(Screen, cells[row], COORD{emulated::kColumns, 1}, COORD{0, 0}, &line);
    memcpy(Shown[row], cells[row], sizeof cells[row]);
  }
  // Only after the loop, which needs the old value for each row.
  ShownValid = true;
  CONSOLE_CURSOR_INFO cursor = {25, showCursor ? TRUE : FALSE};
  SetConsoleCursorInfo(Screen, &cursor);
  if (showCursor)
    SetConsoleCursorPosition(Screen, COORD{static_cast<SHORT>(left + pc.cursorColumn - 1),
                                           static_cast<SHORT>(top + pc.cursorRow - 1)});
}

}  // namespace console
