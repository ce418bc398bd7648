#include "support/terminal_screen.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "platform/codepage/cp437.h"

namespace test_support {

namespace {

// xterm's own 16 colours, which its palette starts with.
const uint8_t kXtermColours[16][3] = {
    {0x00, 0x00, 0x00}, {0xcd, 0x00, 0x00}, {0x00, 0xcd, 0x00}, {0xcd, 0xcd, 0x00}, {0x00, 0x00, 0xee},
    {0xcd, 0x00, 0xcd}, {0x00, 0xcd, 0xcd}, {0xe5, 0xe5, 0xe5}, {0x7f, 0x7f, 0x7f}, {0xff, 0x00, 0x00},
    {0x00, 0xff, 0x00}, {0xff, 0xff, 0x00}, {0x5c, 0x5c, 0xff}, {0xff, 0x00, 0xff}, {0x00, 0xff, 0xff},
    {0xff, 0xff, 0xff}};

// A private mode's state when a terminal starts: wrap and the cursor on, the rest off.
bool DefaultMode(int mode) { return mode == 7 || mode == 25; }

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A component of "rgb:r/g/b", 1-4 hex digits, to 8 bits; -1 when malformed.
int Component(const std::string& text) {
  if (text.empty() || text.size() > 4) return -1;
  unsigned value = 0;
  for (char c : text) {
    if (Hex(c) < 0) return -1;
    value = value * 16 + static_cast<unsigned>(Hex(c));
  }
  const unsigned full = (1u << (4 * text.size())) - 1;
  return static_cast<int>((value * 255 + full / 2) / full);
}

}  // namespace

TerminalScreen::TerminalScreen(int columns, int rows, bool utf8, Palette palette)
    : utf8_(utf8), paletteKind_(palette), columns_(columns), rows_(rows) {
  memcpy(palette_, kXtermColours, sizeof palette_);
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(
      vt_, [](const char* bytes, size_t length, void* user) { static_cast<TerminalScreen*>(user)->answers_.append(bytes, length); },
      this);
  screen_ = vterm_obtain_screen(vt_);
  callbacks_.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
    TerminalScreen* self = static_cast<TerminalScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean;
    if (prop == VTERM_PROP_ALTSCREEN) self->alternateScreen_ = value->boolean;
    return 1;
  };
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_reset(screen_, 1);  // libvterm crashes on a write before a reset
}

int TerminalScreen::Osc(const char* command, size_t length) {
  const std::string text(command, length);
  if (paletteKind_ == Palette::kLinux) {
    if (text == "R") {
      memcpy(palette_, kXtermColours, sizeof palette_);
      ++paletteChanges_;
    } else if (text.size() == 8 && text[0] == 'P' && Hex(text[1]) >= 0) {
      for (int c = 0; c < 3; ++c) {
        const int high = Hex(text[2 + 2 * c]), low = Hex(text[3 + 2 * c]);
        if (high < 0 || low < 0) faults_ += "a malformed ESC ] P; ";
        palette_[Hex(text[1])][c] = static_cast<uint8_t>(high * 16 + low);
      }
      ++paletteChanges_;
    } else {
      faults_ += "the console prints an OSC " + text.substr(0, 12) + "; ";
    }
    return 1;
  }
  if (paletteKind_ == Palette::kSilent) return 1;
  if (text == "104") {
    memcpy(palette_, kXtermColours, sizeof palette_);
    ++paletteChanges_;
    return 1;
  }
  if (text.compare(0, 2, "4;") != 0) return 1;
  // Pairs of index and colour; "?" asks for the colour.
  std::string fields = text.substr(2) + ";";
  std::vector<std::string> parts;
  for (size_t at = 0, next; (next = fields.find(';', at)) != std::string::npos; at = next + 1)
    parts.push_back(fields.substr(at, next - at));
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    const int index = atoi(parts[i].c_str());
    if (index < 0 || index > 15) continue;
    const std::string& colour = parts[i + 1];
    if (colour == "?") {
      char answer[64];
      snprintf(answer, sizeof answer, "\x1b]4;%d;rgb:%02x%02x/%02x%02x/%02x%02x\x1b\\", index, palette_[index][0],
               palette_[index][0], palette_[index][1], palette_[index][1], palette_[index][2], palette_[index][2]);
      answers_ += answer;
      continue;
    }
    const size_t first = colour.find('/', 4), second = first == std::string::npos ? first : colour.find('/', first + 1);
    if (colour.compare(0, 4, "rgb:") != 0 || second == std::string::npos) {
      faults_ += "a malformed OSC 4 colour " + colour + "; ";
      continue;
    }
    const int red = Component(colour.substr(4, first - 4)), green = Component(colour.substr(first + 1, second - first - 1)),
              blue = Component(colour.substr(second + 1));
    if (red < 0 || green < 0 || blue < 0) {
      faults_ += "a malformed OSC 4 colour " + colour + "; ";
      continue;
    }
    palette_[index][0] = static_cast<uint8_t>(red);
    palette_[index][1] = static_cast<uint8_t>(green);
    palette_[index][2] = static_cast<uint8_t>(blue);
    ++paletteChanges_;
  }
  return 1;
}

// ESC [ ? n ; ... h or l, and OSC strings (up to BEL or ESC \\), with the state
// kept between writes: 0 ground, 1 after ESC, 2 after ESC [, 3 in the parameters
// after ESC [ ?, 4 in an OSC, 5 after an ESC in an OSC. libvterm passes on only
// some OSC strings (not ESC ] R), so the model reads them itself.
void TerminalScreen::Scan(const std::string& bytes) {
  for (const char c : bytes) {
    if (scanState_ == 4) {
      if (c == 0x07) {
        Osc(scanText_.data(), scanText_.size());
        scanState_ = 0;
      } else if (c == 0x1b) {
        scanState_ = 5;
      } else {
        scanText_ += c;
      }
      continue;
    }
    if (scanState_ == 5) {
      Osc(scanText_.data(), scanText_.size());
      scanState_ = 0;
      if (c == '\\') continue;
    }
    if (c == 0x1b) {
      scanState_ = 1;
      continue;
    }
    switch (scanState_) {
      case 1:
        scanState_ = c == '[' ? 2 : c == ']' ? 4 : 0;
        scanText_.clear();
        break;
      case 2:
        scanState_ = c == '?' ? 3 : 0;
        break;
      case 3:
        if ((c >= '0' && c <= '9') || c == ';') {
          scanText_ += c;
          break;
        }
        if (c == 'h' || c == 'l') {
          std::string each = scanText_ + ";";
          for (size_t at = 0, next; (next = each.find(';', at)) != std::string::npos; at = next + 1)
            if (next > at) modes_[atoi(each.substr(at, next - at).c_str())] = c == 'h';
        }
        scanState_ = 0;
        break;
      default:
        break;
    }
  }
}

std::string TerminalScreen::TakeAnswers() {
  std::string answers;
  answers.swap(answers_);
  return answers;
}

void TerminalScreen::PaletteColour(int index, uint8_t rgb[3]) const { memcpy(rgb, palette_[index & 15], 3); }

void TerminalScreen::Shown(const VTermColor& colour, bool background, uint8_t rgb[3]) const {
  if (background ? VTERM_COLOR_IS_DEFAULT_BG(&colour) : VTERM_COLOR_IS_DEFAULT_FG(&colour)) {
    PaletteColour(background ? 0 : 7, rgb);
  } else if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    PaletteColour(colour.indexed.idx, rgb);
  } else {
    VTermColor converted = colour;
    vterm_screen_convert_color_to_rgb(screen_, &converted);
    rgb[0] = converted.rgb.red;
    rgb[1] = converted.rgb.green;
    rgb[2] = converted.rgb.blue;
  }
}

std::string TerminalScreen::NotAsAtStart() const {
  std::string differences = faults_;
  for (const auto& [mode, set] : modes_)
    if (set != DefaultMode(mode)) differences += "mode ?" + std::to_string(mode) + (set ? " left set; " : " left reset; ");
  VTermState* state = vterm_obtain_state(vt_);
  VTermValue value;
  for (const VTermAttr attribute : {VTERM_ATTR_BOLD, VTERM_ATTR_BLINK, VTERM_ATTR_REVERSE, VTERM_ATTR_UNDERLINE}) {
    vterm_state_get_penattr(state, attribute, &value);
    if (value.number != 0) differences += "the pen keeps attribute " + std::to_string(attribute) + "; ";
  }
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
  if (!VTERM_COLOR_IS_DEFAULT_FG(&value.color)) differences += "the pen keeps a foreground; ";
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
  if (!VTERM_COLOR_IS_DEFAULT_BG(&value.color)) differences += "the pen keeps a background; ";
  if (!cursorVisible_) differences += "the cursor hidden; ";
  if (alternateScreen_) differences += "on the alternate screen; ";
  for (int index = 0; index < 16; ++index)
    if (memcmp(palette_[index], kXtermColours[index], 3) != 0)
      differences += "palette entry " + std::to_string(index) + " not put back; ";
  return differences;
}

TerminalScreen::~TerminalScreen() { vterm_free(vt_); }

void TerminalScreen::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vt_, rows, columns);
}

void TerminalScreen::Write(const std::string& bytes) {
  Scan(bytes);
  std::string text;
  if (utf8_) {
    text = bytes;
  } else {
    for (unsigned char c : bytes) {
      if (c < 0x80)
        text += static_cast<char>(c);
      else
        cp437::AppendUtf8(text, cp437::Glyph(c));
    }
  }
  // One write of more than about 2 MB crashes libvterm.
  for (size_t at = 0; at < text.size(); at += 65536) {
    const size_t length = text.size() - at < 65536 ? text.size() - at : 65536;
    vterm_input_write(vt_, text.data() + at, length);
  }
}

VTermScreenCell TerminalScreen::Cell(int column, int row) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return cell;
}

void TerminalScreen::Cursor(int* column, int* row) const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  *column = pos.col + 1;
  *row = pos.row + 1;
}

std::string TerminalScreen::RowText(int row, int columns) const {
  std::string text;
  for (int column = 1; column <= columns; ++column) {
    const uint32_t c = Cell(column, row).chars[0];
    text += c == 0 ? ' ' : static_cast<char>(c < 128 ? c : '?');
  }
  return text;
}

int TerminalScreen::RowWith(const std::string& text) const {
  for (int row = 1; row <= rows_; ++row)
    if (RowText(row, columns_).find(text) != std::string::npos) return row;
  return 0;
}

}  // namespace test_support
