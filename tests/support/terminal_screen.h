// A terminal emulator (libvterm) that takes a program's terminal output and shows
// what a user would see: each cell, the cursor and whether it is shown. Tests of
// frames check cells against the emulated PC; tests of a live process wait for
// its screen to show a state.
//
// Beside libvterm's own state it keeps what a program must give back: every
// private mode (ESC [ ? n h / l) the output set or reset, and a 16-entry palette
// as a terminal of the chosen kind keeps it:
//   kXterm    OSC 4 sets entries and answers "?" queries (16 bits a component,
//             as xterm does), OSC 104 resets
//   kSilent   a terminal without a settable palette: OSC 4 and 104 ignored
//   kLinux    the Linux console: ESC ] P n rrggbb sets, ESC ] R resets; any
//             other OSC would be printed by the console, and is a fault
// In every kind ESC [ c is answered (libvterm's answer).
#pragma once
#include <vterm.h>

#include <cstdint>
#include <map>
#include <string>

namespace test_support {

class TerminalScreen {
 public:
  enum class Palette { kXterm, kSilent, kLinux };

  // utf8: the bytes are UTF-8; otherwise code page 437, drawn by their glyphs as a
  // code page 437 terminal draws them.
  TerminalScreen(int columns, int rows, bool utf8 = true, Palette palette = Palette::kXterm);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  void Resize(int columns, int rows);
  void Write(const std::string& bytes);

  VTermScreenCell Cell(int column, int row) const;  // 1-based
  bool CursorVisible() const { return cursorVisible_; }
  void Cursor(int* column, int* row) const;  // 1-based
  // The text of a row, blanks as spaces and glyphs outside ASCII as '?'.
  std::string RowText(int row, int columns) const;
  // The row (1-based) whose text holds text, or 0.
  int RowWith(const std::string& text) const;

  // What the terminal answered since the last call, for the program's input.
  std::string TakeAnswers();
  // A palette entry (ANSI index 0-15) as it shows now, 8 bits a component.
  void PaletteColour(int index, uint8_t rgb[3]) const;
  // The colour a cell's foreground or background shows, through the palette.
  void Shown(const VTermColor& colour, bool background, uint8_t rgb[3]) const;
  // Times the palette was set or reset.
  int PaletteChanges() const { return paletteChanges_; }
  // What differs from the terminal as it started: a private mode left set or
  // reset, the pen, the cursor hidden, the palette, a fault. Empty when nothing.
  std::string NotAsAtStart() const;
  bool AlternateScreen() const { return alternateScreen_; }

 private:
  void Scan(const std::string& bytes);
  int Osc(const char* command, size_t length);
  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_ = {};
  bool utf8_;
  Palette paletteKind_;
  bool cursorVisible_ = true;
  bool alternateScreen_ = false;
  int columns_, rows_;
  uint8_t palette_[16][3];
  int paletteChanges_ = 0;
  std::string answers_;
  std::string faults_;
  // Private modes: the last value the output gave each; and the scan of one
  // sequence, which may be split between writes.
  std::map<int, bool> modes_;
  int scanState_ = 0;
  std::string scanText_;
};

}  // namespace test_support
