// A terminal emulator (libvterm) that takes a program's terminal output and shows
// what a user would see: each cell, the cursor and whether it is shown. Tests of
// frames check cells against the emulated PC; tests of a live process wait for
// its screen to show a state.
#pragma once
#include <vterm.h>

#include <string>

namespace test_support {

class TerminalScreen {
 public:
  // utf8: the bytes are UTF-8; otherwise code page 437, drawn by their glyphs as a
  // code page 437 terminal draws them.
  TerminalScreen(int columns, int rows, bool utf8 = true);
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

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_ = {};
  bool utf8_;
  bool cursorVisible_ = true;
  int columns_, rows_;
};

}  // namespace test_support
