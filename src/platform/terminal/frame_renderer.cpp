// Frames: the changed cells of the emulated screen, in as few bytes as it takes.
#include "platform/terminal/frame_renderer.h"

#include <stdio.h>

#include "platform/emulated/cp437.h"

namespace terminal {

namespace {

// What a code page 437 terminal gets for the glyphs of the control codes 0-31.
const char kControlLookAlikes[33] = " ooo**** oO*o!!*><|!PS_|^v><L-^v";

}  // namespace

std::string GlyphBytes(uint8_t character, bool utf8) {
  if (character == 0 || character == 255) return " ";
  if (!utf8) {
    if (character < 32) return std::string(1, kControlLookAlikes[character]);
    if (character == 127) return "^";
    return std::string(1, static_cast<char>(character));
  }
  std::string bytes;
  cp437::AppendUtf8(bytes, cp437::Glyph(character));
  return bytes;
}

FrameRenderer::FrameRenderer(ColourMode mode, bool utf8) : mode_(mode) {
  for (int c = 0; c < 256; ++c) glyphs_[c] = GlyphBytes(static_cast<uint8_t>(c), utf8);
}

void FrameRenderer::Resize(int columns, int rows) {
  if (columns == columns_ && rows == rows_) return;
  columns_ = columns;
  rows_ = rows;
  valid_ = false;
  noticeShown_ = false;
}

void FrameRenderer::Invalidate() {
  valid_ = false;
  noticeShown_ = false;
  cursorVisible_ = false;
}

void FrameRenderer::MoveTo(int column, int row, std::string& frame) {
  if (column == cursorColumn_ && row == cursorRow_) return;
  char text[24];
  snprintf(text, sizeof text, "\x1b[%d;%dH", row, column);
  frame += text;
  cursorColumn_ = column;
  cursorRow_ = row;
}

void FrameRenderer::SetPen(uint32_t foreground, uint32_t background, bool blink, std::string& frame) {
  const bool known = penForeground_ != kUnknown && penBackground_ != kUnknown;
  if (known && foreground == penForeground_ && background == penBackground_ && blink == penBlink_) return;
  std::string parameters;
  auto add = [&](auto append) {
    if (!parameters.empty()) parameters += ';';
    append();
  };
  // Blink can only be turned off with a reset (SGR 25 is missing on some terminals).
  const bool reset = !known || (penBlink_ && !blink);
  if (reset) parameters = "0";
  if (blink && (reset || !penBlink_)) add([&] { parameters += '5'; });
  if (reset || foreground != penForeground_) add([&] { AppendColourParameters(parameters, mode_, foreground, false); });
  if (reset || background != penBackground_) add([&] { AppendColourParameters(parameters, mode_, background, true); });
  frame += "\x1b[" + parameters + "m";
  penForeground_ = foreground;
  penBackground_ = background;
  penBlink_ = blink;
}

void FrameRenderer::Notice(std::string& frame) {
  char size[64];
  snprintf(size, sizeof size, "this window is %d x %d.", columns_, rows_);
  const std::string lines[3] = {"morvisk needs a window of at least 80 x 24:", size,
                                "Please make it larger; the program goes on meanwhile."};
  frame += "\x1b[0m\x1b[2J";
  penForeground_ = penBackground_ = kUnknown;
  cursorColumn_ = cursorRow_ = 0;
  const int first = rows_ > 3 ? (rows_ - 3) / 2 + 1 : 1;
  for (int i = 0; i < 3 && first + i <= rows_; ++i) {
    MoveTo(1, first + i, frame);
    frame += lines[i].substr(0, static_cast<size_t>(columns_ > 0 ? columns_ : 0));
    cursorColumn_ = cursorRow_ = 0;
  }
}

void FrameRenderer::Render(const emulated::Machine& pc, bool showCursor, bool bell, std::string& out) {
  std::string frame;
  bool cursorWanted = showCursor;
  if (TooSmall()) {
    if (!noticeShown_) Notice(frame);
    noticeShown_ = true;
    valid_ = false;  // the screen goes on underneath: all of it is drawn once the window is large again
    cursorWanted = false;
  } else {
    noticeShown_ = false;
    if (!valid_) {
      // Everything anew: what the terminal shows, its pen and its cursor are unknown.
      frame += "\x1b[0m\x1b[2J";
      penForeground_ = penBackground_ = kUnknown;
      cursorColumn_ = cursorRow_ = 0;
      for (auto& row : shown_)
        for (Shown& cell : row) cell = Shown{0, false, kUnknown, kUnknown};
      left_ = columns_ > emulated::kColumns ? (columns_ - emulated::kColumns) / 2 + 1 : 1;
      top_ = rows_ > emulated::kRows ? (rows_ - emulated::kRows) / 2 + 1 : 1;
      valid_ = true;
    }
    // The 16 text colours as this frame shows them.
    uint32_t foregrounds[16], backgrounds[8];
    for (int colour = 0; colour < 16; ++colour) {
      uint8_t rgb[3];
      emulated::DisplayedColour(static_cast<uint8_t>(colour), rgb);
      foregrounds[colour] = ColourCode(mode_, rgb, false);
      if (colour < 8) backgrounds[colour] = ColourCode(mode_, rgb, true);
    }
    const int visibleRows = rows_ < emulated::kRows ? rows_ : emulated::kRows;
    for (int row = 0; row < visibleRows; ++row) {
      for (int column = 0; column < emulated::kColumns; ++column) {
        const emulated::Cell& cell = pc.cells[row][column];
        const Shown want{cell.character, (cell.attribute & 0x80) != 0, foregrounds[cell.attribute & 15],
                         backgrounds[cell.attribute >> 4 & 7]};
        Shown& have = shown_[row][column];
        if (have.character == want.character && have.blink == want.blink && have.foreground == want.foreground &&
            have.background == want.background)
          continue;
        if (cursorVisible_) {
          frame += "\x1b[?25l";  // no cursor dancing over the cells as they change
          cursorVisible_ = false;
        }
        MoveTo(left_ + column, top_ + row, frame);
        SetPen(want.foreground, want.background, want.blink, frame);
        frame += glyphs_[want.character];
        have = want;
        if (cursorColumn_ < columns_)
          ++cursorColumn_;
        else
          cursorColumn_ = 0;  // at the margin without wrap: where it stays is the terminal's affair
      }
    }
    cursorWanted = cursorWanted && pc.cursorRow <= visibleRows;
    if (cursorWanted) {
      MoveTo(left_ + pc.cursorColumn - 1, top_ + pc.cursorRow - 1, frame);
      if (!cursorVisible_) frame += "\x1b[?25h";
      cursorVisible_ = true;
    }
  }
  if (!cursorWanted && cursorVisible_) {
    frame += "\x1b[?25l";
    cursorVisible_ = false;
  }
  if (bell) frame += '\a';
  if (frame.empty()) return;
  out += "\x1b[?2026h";
  out += frame;
  out += "\x1b[?2026l";
}

}  // namespace terminal
