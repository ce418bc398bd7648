// A model of a BBS caller's terminal, for tests: the bytes a door sends in, the
// screen, palette and answers out. Two styles:
//   CTerm (SyncTERM): wraps at once when the last column is written, so writing
//     the bottom-right cell scrolls the whole screen, unless ESC [ ? 7 l turned
//     wrapping off; OSC 4 sets and OSC 104 resets the 16-entry palette (when the
//     model is told the palette can be set); answers ESC [ 6 n, ESC [ 255 n,
//     ESC [ c and ESC [ < c as CTerm does.
//   fTelnet: wraps at once and cannot be told not to; swallows OSC strings;
//     answers ESC [ 6 n and ESC [ 255 n only.
// Both: code page 437, one byte a cell; 16 foregrounds (bold brightens), 8
// backgrounds, blink.
//
// The model is strict about what a door may send such a terminal: anything
// outside CR LF BS BEL, the glyph bytes 32-254, CUP CUU CUD CUF CUB ICH ED EL,
// SGR 0 1 5 7 30-37 40-47, CTerm's private modes, the queries above and OSC 4 /
// OSC 104 is recorded as a fault, as is byte 255 (a telnet IAC to a host).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

class AnsiBbsTerminal {
 public:
  enum class Style { kCterm, kFtelnet };
  struct Cell {
    uint8_t character;   // code page 437
    uint8_t foreground;  // palette index 0-15, ANSI order
    uint8_t background;  // 0-7
    bool blink;
  };

  AnsiBbsTerminal(Style style, int columns, int rows, bool settablePalette = true);

  void Write(const std::string& bytes);
  // What the terminal sent back since the last call.
  std::string TakeAnswers();

  const Cell& At(int column, int row) const { return cells_[(row - 1) * columns_ + column - 1]; }  // 1-based
  // A palette entry as the caller sees it, 8 bits a component.
  void Colour(int index, uint8_t rgb[3]) const;
  bool PaletteIsDefault() const;
  // The VGA's colour of an ANSI index: every palette's start.
  static void DefaultColour(int index, uint8_t rgb[3]);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }
  bool CursorVisible() const { return cursorVisible_; }
  bool Wrapping() const { return wrap_; }
  bool Bold() const { return bold_; }
  bool Blinking() const { return blink_; }
  // Times the screen scrolled up, by a line feed or a wrap on the last row.
  int Scrolls() const { return scrolls_; }
  const std::vector<std::string>& Faults() const { return faults_; }

 private:
  void Glyph(uint8_t byte);
  void LineFeed();
  void ControlSequence();
  void Sgr(const std::vector<int>& parameters);
  void PrivateMode(const std::vector<int>& parameters, bool set);
  void OperatingSystemCommand();
  void Blank(Cell& cell) const;
  void Fault(const std::string& what);

  Style style_;
  int columns_, rows_;
  bool settablePalette_;
  std::vector<Cell> cells_;
  uint8_t palette_[16][3];
  int column_ = 1, row_ = 1;
  uint8_t foreground_ = 7, background_ = 0;
  bool bold_ = false, blink_ = false, reverse_ = false;
  bool wrap_ = true, cursorVisible_ = true;
  int scrolls_ = 0;
  enum class State { kGround, kEscape, kCsi, kString, kStringEscape } state_ = State::kGround;
  std::string sequence_;  // after the introducer
  bool osc_ = false;      // the string is an OSC (others are faults)
  std::string answers_;
  std::vector<std::string> faults_;
};

}  // namespace test_support
