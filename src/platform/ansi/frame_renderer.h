// Draws the emulated screen on a terminal: each frame is the bytes that bring the
// terminal from what it shows to what the PC shows now. No I/O of its own.
//
// Sequences used (xterm, VTE, tmux, kitty, the Linux console):
//   ESC [ row ; column H   cursor position
//   ESC [ ... m            colours: 0 reset, 5 blink, 30-37 90-97 40-47, 38;5;n 48;5;n,
//                          38;2;r;g;b 48;2;r;g;b
//   ESC [ 2 J              erase the screen, before a frame that draws everything
//   ESC [ ? 25 l / h       cursor hidden / shown
//   ESC [ ? 2026 h / l     synchronized output around each frame
//   the palette sequences of terminal_profile.h, with 16 colours where the
//   palette can be set
// Automatic wrap is off while the program owns the terminal (its owner,
// platform/terminal/terminal.h, turns it off), so the cursor stays at the last
// column after a cell is drawn there.
//
// The ANSI-BBS profile draws with its own smaller set instead: see
// terminal_profile.h.
#pragma once
#include <stdint.h>

#include <array>
#include <string>

#include "platform/ansi/colours.h"
#include "platform/ansi/terminal_profile.h"
#include "platform/emulated/machine.h"

namespace ansi {

// The glyph bytes of a code page 437 byte: its Unicode form in UTF-8, or in the
// code page 437 output the byte itself. 0 and 255 are blanks either way, and the
// control codes, which a code page 437 terminal would act on, become look-alikes.
std::string GlyphBytes(uint8_t character, bool utf8);

// Whether a terminal of that size shows the screen: 80 x 24 at least (a 24-row
// terminal shows rows 1 to 24). Smaller ones are shown the notice instead.
bool FitsScreen(int columns, int rows);

// The notice shown instead of the screen in a window smaller than 80 x 24: three
// sentences, for the front end to wrap.
std::array<std::string, 3> TooSmallNotice(int columns, int rows);

class FrameRenderer {
 public:
  FrameRenderer(ColourMode mode, bool utf8);  // the xterm-like profile
  explicit FrameRenderer(const TerminalProfile& profile);

  // The terminal's size; a change draws everything anew at the next frame.
  void Resize(int columns, int rows);
  // The terminal was taken (again): it may show anything and its palette may be
  // its own, and its cursor is hidden (ANSI-BBS: shown).
  void Invalidate();
  // Someone else drew over the screen's row (1-based): its cells, the pen and the
  // cursor's place are unknown, so the next frame draws that row again. Row 0:
  // only the pen and the cursor's place are unknown.
  void Overwritten(int row);
  // Smaller than 80 x 24: the notice is shown instead of the screen, its words
  // wrapped within the terminal's width.
  bool TooSmall() const { return !FitsScreen(columns_, rows_); }
  // Where the screen's column 1, row 1 is on the terminal (1-based).
  int Left() const { return left_; }
  int Top() const { return top_; }

  // Appends the frame that shows pc: only the cells that changed, one
  // synchronized update, nothing at all when nothing changed. With showCursor the
  // terminal's cursor ends visible at the PC's cursor; otherwise it is hidden.
  // bell sounds the terminal's bell.
  void Render(const emulated::Machine& pc, bool showCursor, bool bell, std::string& out);

 private:
  struct Shown {
    uint8_t character;
    bool blink;
    uint32_t foreground;
    uint32_t background;
  };
  static constexpr uint32_t kUnknown = 0xFFFFFFFF;

  void MoveTo(int column, int row, std::string& frame);
  void SetPen(uint32_t foreground, uint32_t background, bool blink, std::string& frame);
  void SetBbsPen(uint32_t foreground, uint32_t background, bool blink, std::string& frame);
  void SetPalette(const emulated::Machine& pc, std::string& frame);
  void DrawCell(int column, int row, std::string& frame);
  void Notice(std::string& frame);
  bool Bbs() const { return profile_.style == TerminalStyle::kAnsiBbs; }
  // A settable palette: cells keep their colours' indices.
  bool OwnPalette() const { return profile_.palette != PaletteControl::kNone; }

  TerminalProfile profile_;
  ColourMode mode_;
  std::string glyphs_[256];
  int columns_ = emulated::kColumns, rows_ = emulated::kRows;
  int left_ = 1, top_ = 1;
  bool valid_ = false;       // the terminal shows what shown_ says
  bool noticeShown_ = false;
  Shown shown_[emulated::kRows][emulated::kColumns];
  // The terminal's pen and cursor; kUnknown or 0 when it cannot be known.
  uint32_t penForeground_ = kUnknown, penBackground_ = kUnknown;
  bool penBlink_ = false;
  int cursorColumn_ = 0, cursorRow_ = 0;
  bool cursorVisible_ = false;
  uint8_t palette_[16][3];  // a settable palette: what it was last set to
  bool paletteKnown_ = false;
};

}  // namespace ansi
