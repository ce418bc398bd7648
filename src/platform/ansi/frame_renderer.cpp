// Frames: the changed cells of the emulated screen, in as few bytes as it takes.
#include "platform/ansi/frame_renderer.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "platform/codepage/cp437.h"

namespace ansi {

namespace {

// What a code page 437 terminal gets for the glyphs of the control codes 0-31.
const char kControlLookAlikes[33] = " ooo**** oO*o!!*><|!PS_|^v><L-^v";

// A PC text colour's index in ANSI order: red and blue change places.
uint32_t AnsiIndex(int colour) { return static_cast<uint32_t>((colour & 10) | (colour & 1) << 2 | (colour & 4) >> 2); }

// A cell that shows only its background: its foreground cannot be seen.
bool Blank(uint8_t character, bool blink) { return !blink && (character == ' ' || character == 0 || character == 255); }

// The pen of an ANSI-BBS terminal after SGR 0: light grey on black.
constexpr uint32_t kBbsDefaultForeground = 7, kBbsDefaultBackground = 0;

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

FrameRenderer::FrameRenderer(ColourMode mode, bool utf8) : FrameRenderer(XtermProfile(mode, utf8)) {}

FrameRenderer::FrameRenderer(const TerminalProfile& profile) : profile_(profile), mode_(profile.colours) {
  for (int c = 0; c < 256; ++c) glyphs_[c] = GlyphBytes(static_cast<uint8_t>(c), profile.utf8);
  // A caller's terminal shows its cursor until told otherwise.
  cursorVisible_ = Bbs();
}

bool FitsScreen(int columns, int rows) { return columns >= emulated::kColumns && rows >= emulated::kRows - 1; }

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
  cursorVisible_ = Bbs();
  paletteKnown_ = false;
}

void FrameRenderer::Overwritten(int row) {
  if (row >= 1 && row <= emulated::kRows)
    for (Shown& cell : shown_[row - 1]) cell = Shown{0, false, kUnknown, kUnknown};
  penForeground_ = penBackground_ = kUnknown;
  cursorColumn_ = cursorRow_ = 0;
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

// Only SGR 0, 1, 5 and 30-37 40-47: bright foregrounds are bold, and bold and
// blink are turned off by a reset.
void FrameRenderer::SetBbsPen(uint32_t foreground, uint32_t background, bool blink, std::string& frame) {
  const bool known = penForeground_ != kUnknown && penBackground_ != kUnknown;
  if (known && foreground == penForeground_ && background == penBackground_ && blink == penBlink_) return;
  const bool bold = foreground >= 8, penBold = known && penForeground_ >= 8;
  const bool reset = !known || (penBlink_ && !blink) || (penBold && !bold);
  const uint32_t wasForeground = reset ? kBbsDefaultForeground : penForeground_;
  const uint32_t wasBackground = reset ? kBbsDefaultBackground : penBackground_;
  std::string parameters = reset ? "0" : "";
  auto add = [&](const std::string& parameter) {
    if (!parameters.empty()) parameters += ';';
    parameters += parameter;
  };
  if (bold && (reset || !penBold)) add("1");
  if (blink && (reset || !penBlink_)) add("5");
  if ((foreground & 7) != (wasForeground & 7)) add(std::to_string(30 + (foreground & 7)));
  if (background != wasBackground) add(std::to_string(40 + background));
  frame += "\x1b[" + parameters + "m";
  penForeground_ = foreground;
  penBackground_ = background;
  penBlink_ = blink;
}

// The palette whenever any of its entries changed: a fade step is one short
// burst and no cell is redrawn.
void FrameRenderer::SetPalette(const emulated::Machine& pc, std::string& frame) {
  uint8_t palette[16][3];
  for (int colour = 0; colour < 16; ++colour) {
    uint8_t rgb[3];
    emulated::DisplayedColour(pc, static_cast<uint8_t>(colour), rgb);
    for (int component = 0; component < 3; ++component) palette[AnsiIndex(colour)][component] = EightBit(rgb[component]);
  }
  if (paletteKnown_ && memcmp(palette, palette_, sizeof palette) == 0) return;
  AppendPaletteSetting(frame, profile_.palette, palette);
  memcpy(palette_, palette, sizeof palette_);
  paletteKnown_ = true;
}

std::array<std::string, 3> TooSmallNotice(int columns, int rows) {
  char size[64];
  snprintf(size, sizeof size, "this window is %d x %d.", columns, rows);
  return {"morvisk needs a window of at least 80 x 24:", size, "Please make it larger; the program goes on meanwhile."};
}

void FrameRenderer::Notice(std::string& frame) {
  const std::array<std::string, 3> text = TooSmallNotice(columns_, rows_);
  if (OwnPalette()) {
    frame += PaletteResetBytes(profile_.palette);  // a fade may have left it black
    paletteKnown_ = false;
  }
  frame += "\x1b[0m\x1b[2J";
  penForeground_ = penBackground_ = kUnknown;
  cursorColumn_ = cursorRow_ = 0;
  // A terminal that wraps at once would scroll at a line as wide as itself.
  const size_t width = static_cast<size_t>(Bbs() ? columns_ - 1 : columns_ > 1 ? columns_ : 1);
  // Each sentence's words wrapped within the width; a word longer than it is cut.
  std::vector<std::string> lines;
  for (const std::string& sentence : text) {
    std::string line;
    size_t at = 0;
    while (at < sentence.size()) {
      size_t end = sentence.find(' ', at);
      if (end == std::string::npos) end = sentence.size();
      const std::string word = sentence.substr(at, end - at).substr(0, width);
      if (!line.empty() && line.size() + 1 + word.size() > width) {
        lines.push_back(line);
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
      at = end + 1;
    }
    lines.push_back(line);
  }
  const int count = static_cast<int>(lines.size());
  const int first = rows_ > count ? (rows_ - count) / 2 + 1 : 1;
  for (int i = 0; i < count && first + i <= rows_; ++i) {
    MoveTo(1, first + i, frame);
    frame += lines[static_cast<size_t>(i)];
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
    if (!valid_ && Bbs()) {
      // Everything anew, on a terminal whose colours after a reset are known: the
      // erased screen is blanks in light grey on black.
      frame += "\x1b[0m\x1b[?7l\x1b[2J";
      penForeground_ = kBbsDefaultForeground;
      penBackground_ = kBbsDefaultBackground;
      penBlink_ = false;
      cursorColumn_ = cursorRow_ = 0;
      for (auto& row : shown_)
        for (Shown& cell : row) cell = Shown{' ', false, kBbsDefaultForeground, kBbsDefaultBackground};
    } else if (!valid_) {
      // Everything anew: what the terminal shows, its pen and its cursor are unknown.
      frame += "\x1b[0m\x1b[2J";
      penForeground_ = penBackground_ = kUnknown;
      cursorColumn_ = cursorRow_ = 0;
      for (auto& row : shown_)
        for (Shown& cell : row) cell = Shown{0, false, kUnknown, kUnknown};
    }
    if (!valid_) {
      left_ = columns_ > emulated::kColumns ? (columns_ - emulated::kColumns) / 2 + 1 : 1;
      top_ = rows_ > emulated::kRows ? (rows_ - emulated::kRows) / 2 + 1 : 1;
      valid_ = true;
    }
    // The 16 text colours as this frame shows them.
    uint32_t foregrounds[16], backgrounds[8];
    for (int colour = 0; colour < 16; ++colour) {
      uint8_t rgb[3];
      emulated::DisplayedColour(pc, static_cast<uint8_t>(colour), rgb);
      foregrounds[colour] = OwnPalette() ? AnsiIndex(colour) : ColourCode(mode_, rgb, false);
      if (colour < 8) backgrounds[colour] = OwnPalette() ? AnsiIndex(colour) : ColourCode(mode_, rgb, true);
    }
    if (OwnPalette()) SetPalette(pc, frame);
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
        // On a slow link every byte counts: a blank whose unseen foreground
        // changed (most of the screen, at each step of a recoloured fade) stays.
        if (Bbs() && Blank(want.character, want.blink) && Blank(have.character, have.blink) &&
            have.background == want.background)
          continue;
        if (cursorVisible_) {
          frame += "\x1b[?25l";  // no cursor dancing over the cells as they change
          cursorVisible_ = false;
        }
        if (Bbs() && column > 0 && left_ + column == columns_ && top_ + row == rows_) {
          // The bottom-right cell, on a terminal that may scroll when it is
          // written: drawn one column left, pushed right by an inserted blank,
          // and its neighbour drawn again in front of it.
          const Shown& neighbour = shown_[row][column - 1];
          MoveTo(left_ + column - 1, top_ + row, frame);
          SetBbsPen(want.foreground, want.background, want.blink, frame);
          frame += glyphs_[want.character];
          frame += "\x1b[D\x1b[@";
          SetBbsPen(neighbour.foreground, neighbour.background, neighbour.blink, frame);
          frame += glyphs_[neighbour.character];
          have = want;
          cursorColumn_ = left_ + column;
          continue;
        }
        MoveTo(left_ + column, top_ + row, frame);
        if (Bbs())
          SetBbsPen(want.foreground, want.background, want.blink, frame);
        else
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
  if (Bbs()) {
    out += frame;  // no synchronized output on such terminals
    return;
  }
  out += "\x1b[?2026h";
  out += frame;
  out += "\x1b[?2026l";
}

}  // namespace ansi
