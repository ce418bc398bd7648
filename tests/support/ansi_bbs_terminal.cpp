// The model of a BBS caller's terminal; see ansi_bbs_terminal.h.
#include "support/ansi_bbs_terminal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace test_support {

namespace {

// The VGA's 16 colours in ANSI order (1 red, 4 blue), 8 bits a component.
const uint8_t kVgaColours[16][3] = {
    {0, 0, 0},     {170, 0, 0},    {0, 170, 0},   {170, 85, 0},   {0, 0, 170},   {170, 0, 170},
    {0, 170, 170}, {170, 170, 170}, {85, 85, 85}, {255, 85, 85},  {85, 255, 85}, {255, 255, 85},
    {85, 85, 255}, {255, 85, 255}, {85, 255, 255}, {255, 255, 255},
};

bool InCtermList(int mode) {
  return mode == 6 || mode == 7 || mode == 9 || mode == 25 || (mode >= 31 && mode <= 35) || mode == 67 ||
         mode == 69 || mode == 80 || (mode >= 1000 && mode <= 1007) || mode == 1015 || mode == 1016 || mode == 2004;
}

std::vector<int> Numbers(const std::string& text, bool* ok) {
  std::vector<int> numbers;
  *ok = true;
  if (text.empty()) return numbers;
  int value = 0;
  bool any = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      if (value > 100000) value = 100000;
      any = true;
    } else if (c == ';') {
      numbers.push_back(any ? value : 0);
      value = 0;
      any = false;
    } else {
      *ok = false;
    }
  }
  numbers.push_back(any ? value : 0);
  return numbers;
}

int Param(const std::vector<int>& numbers, size_t index, int otherwise) {
  return index < numbers.size() && numbers[index] != 0 ? numbers[index] : otherwise;
}

// One component of an OSC 4 colour: one to four hex digits, scaled to 8 bits.
bool HexComponent(const std::string& text, uint8_t* value) {
  if (text.empty() || text.size() > 4) return false;
  unsigned long number = 0;
  for (char c : text) {
    const char* digits = "0123456789abcdef";
    const char* at = strchr(digits, c >= 'A' && c <= 'F' ? c + 32 : c);
    if (at == nullptr || c == 0) return false;
    number = number * 16 + static_cast<unsigned long>(at - digits);
  }
  const unsigned long top = (1ul << (4 * text.size())) - 1;
  *value = static_cast<uint8_t>((number * 255 + top / 2) / top);
  return true;
}

}  // namespace

AnsiBbsTerminal::AnsiBbsTerminal(Style style, int columns, int rows, bool settablePalette)
    : style_(style), columns_(columns), rows_(rows), settablePalette_(settablePalette && style == Style::kCterm),
      cells_(static_cast<size_t>(columns * rows)) {
  memcpy(palette_, kVgaColours, sizeof palette_);
  for (Cell& cell : cells_) Blank(cell);
}

void AnsiBbsTerminal::DefaultColour(int index, uint8_t rgb[3]) { memcpy(rgb, kVgaColours[index & 15], 3); }

void AnsiBbsTerminal::Colour(int index, uint8_t rgb[3]) const { memcpy(rgb, palette_[index & 15], 3); }

bool AnsiBbsTerminal::PaletteIsDefault() const { return memcmp(palette_, kVgaColours, sizeof palette_) == 0; }

std::string AnsiBbsTerminal::TakeAnswers() {
  std::string answers;
  answers.swap(answers_);
  return answers;
}

void AnsiBbsTerminal::Fault(const std::string& what) {
  if (faults_.size() < 20) faults_.push_back(what);
}

void AnsiBbsTerminal::Blank(Cell& cell) const {
  cell = Cell{' ', static_cast<uint8_t>(reverse_ ? background_ : foreground_ + (bold_ ? 8 : 0)),
              static_cast<uint8_t>(reverse_ ? foreground_ : background_), false};
}

void AnsiBbsTerminal::LineFeed() {
  if (row_ < rows_) {
    ++row_;
    return;
  }
  ++scrolls_;
  cells_.erase(cells_.begin(), cells_.begin() + columns_);
  cells_.resize(static_cast<size_t>(columns_ * rows_));
  for (int column = 1; column <= columns_; ++column) Blank(cells_[(rows_ - 1) * columns_ + column - 1]);
}

void AnsiBbsTerminal::Glyph(uint8_t byte) {
  Cell& cell = cells_[(row_ - 1) * columns_ + column_ - 1];
  Blank(cell);
  cell.character = byte;
  cell.blink = blink_;
  if (column_ < columns_) {
    ++column_;
  } else if (wrap_) {
    // At once, not at the next character: the bottom-right cell scrolls.
    column_ = 1;
    LineFeed();
  }
}

void AnsiBbsTerminal::Write(const std::string& bytes) {
  for (unsigned char byte : bytes) {
    if (byte == 255) Fault("byte 255 (a telnet IAC to the host)");
    switch (state_) {
      case State::kGround:
        if (byte == 27) {
          state_ = State::kEscape;
        } else if (byte == 13) {
          column_ = 1;
        } else if (byte == 10) {
          LineFeed();
        } else if (byte == 8) {
          if (column_ > 1) --column_;
        } else if (byte == 7) {
          // the bell
        } else if (byte < 32 || byte == 127) {
          Fault("control code " + std::to_string(byte));
        } else {
          Glyph(byte);
        }
        break;
      case State::kEscape:
        sequence_.clear();
        if (byte == '[') {
          state_ = State::kCsi;
        } else if (byte == ']') {
          state_ = State::kString;
          osc_ = true;
        } else if (byte == 'P' || byte == '_' || byte == '^' || byte == 'X') {
          state_ = State::kString;
          osc_ = false;
        } else {
          Fault(std::string("ESC ") + static_cast<char>(byte));
          state_ = State::kGround;
        }
        break;
      case State::kCsi:
        sequence_ += static_cast<char>(byte);
        if (byte >= 0x40 && byte <= 0x7E) {
          state_ = State::kGround;
          ControlSequence();
        } else if (byte < 0x20 || byte > 0x7E) {
          Fault("broken control sequence");
          state_ = State::kGround;
        }
        break;
      case State::kString:
        if (byte == 27) {
          state_ = State::kStringEscape;
        } else if (byte == 7) {
          state_ = State::kGround;
          OperatingSystemCommand();
        } else {
          sequence_ += static_cast<char>(byte);
        }
        break;
      case State::kStringEscape:
        state_ = State::kGround;
        if (byte == '\\') {
          OperatingSystemCommand();
        } else {
          Fault("unended string");
        }
        break;
    }
  }
}

void AnsiBbsTerminal::ControlSequence() {
  const char final = sequence_.back();
  std::string middle = sequence_.substr(0, sequence_.size() - 1);
  char marker = 0;
  if (!middle.empty() && (middle[0] == '?' || middle[0] == '<' || middle[0] == '=' || middle[0] == '>')) {
    marker = middle[0];
    middle.erase(0, 1);
  }
  bool ok;
  const std::vector<int> numbers = Numbers(middle, &ok);
  if (!ok) {
    Fault("control sequence ESC [ " + sequence_);
    return;
  }
  if (marker == '?' && (final == 'h' || final == 'l')) {
    PrivateMode(numbers, final == 'h');
    return;
  }
  if (marker == '<' && final == 'c') {
    if (style_ == Style::kCterm) answers_ += settablePalette_ ? "\x1b[<0;2;3;7c" : "\x1b[<0;2;7c";
    return;
  }
  if (marker != 0) {
    Fault("control sequence ESC [ " + sequence_);
    return;
  }
  const int n = Param(numbers, 0, 1);
  switch (final) {
    case 'H':
    case 'f':
      row_ = Param(numbers, 0, 1);
      column_ = Param(numbers, 1, 1);
      if (row_ > rows_) row_ = rows_;
      if (column_ > columns_) column_ = columns_;
      return;
    case 'A': row_ = row_ - n < 1 ? 1 : row_ - n; return;
    case 'B': row_ = row_ + n > rows_ ? rows_ : row_ + n; return;
    case 'C': column_ = column_ + n > columns_ ? columns_ : column_ + n; return;
    case 'D': column_ = column_ - n < 1 ? 1 : column_ - n; return;
    case '@': {
      Cell* line = &cells_[(row_ - 1) * columns_];
      for (int column = columns_; column >= column_; --column) {
        if (column - n >= column_)
          line[column - 1] = line[column - n - 1];
        else
          Blank(line[column - 1]);
      }
      return;
    }
    case 'J': {
      const int how = numbers.empty() ? 0 : numbers[0];
      const int at = (row_ - 1) * columns_ + column_ - 1;
      for (int i = 0; i < columns_ * rows_; ++i)
        if (how == 2 || (how == 0 && i >= at) || (how == 1 && i <= at)) Blank(cells_[i]);
      if (how == 2) row_ = column_ = 1;  // as ANSI.SYS does
      return;
    }
    case 'K': {
      const int how = numbers.empty() ? 0 : numbers[0];
      for (int column = 1; column <= columns_; ++column)
        if (how == 2 || (how == 0 && column >= column_) || (how == 1 && column <= column_))
          Blank(cells_[(row_ - 1) * columns_ + column - 1]);
      return;
    }
    case 'm':
      Sgr(numbers);
      return;
    case 'n':
      if (n == 6) answers_ += "\x1b[" + std::to_string(row_) + ";" + std::to_string(column_) + "R";
      else if (n == 255) answers_ += "\x1b[" + std::to_string(rows_) + ";" + std::to_string(columns_) + "R";
      else Fault("control sequence ESC [ " + sequence_);
      return;
    case 'c':
      if (style_ == Style::kCterm) answers_ += "\x1b[=67;84;101;114;109;1;332c";
      return;
    default:
      Fault("control sequence ESC [ " + sequence_);
  }
}

void AnsiBbsTerminal::Sgr(const std::vector<int>& parameters) {
  const std::vector<int> all = parameters.empty() ? std::vector<int>{0} : parameters;
  for (int p : all) {
    if (p == 0) {
      foreground_ = 7;
      background_ = 0;
      bold_ = blink_ = reverse_ = false;
    } else if (p == 1) {
      bold_ = true;
    } else if (p == 5) {
      blink_ = true;
    } else if (p == 7) {
      reverse_ = true;
    } else if (p >= 30 && p <= 37) {
      foreground_ = static_cast<uint8_t>(p - 30);
    } else if (p >= 40 && p <= 47) {
      background_ = static_cast<uint8_t>(p - 40);
    } else {
      Fault("SGR " + std::to_string(p));
    }
  }
}

void AnsiBbsTerminal::PrivateMode(const std::vector<int>& parameters, bool set) {
  for (int mode : parameters) {
    if (!InCtermList(mode)) {
      Fault("private mode " + std::to_string(mode) + ", which CTerm drops");
      continue;
    }
    if (mode == 25) cursorVisible_ = set;
    if (mode == 7 && style_ == Style::kCterm) wrap_ = set;  // fTelnet cannot stop wrapping
  }
}

void AnsiBbsTerminal::OperatingSystemCommand() {
  if (!osc_) {
    Fault("string ESC ... " + sequence_);
    return;
  }
  if (!settablePalette_) return;  // swallowed
  if (sequence_ == "104") {
    memcpy(palette_, kVgaColours, sizeof palette_);
    return;
  }
  if (sequence_.rfind("4;", 0) != 0) {
    Fault("OSC " + sequence_);
    return;
  }
  // 4;index;rgb:R/G/B[;index;rgb:R/G/B...]
  std::vector<std::string> parts;
  size_t start = 2;
  for (size_t at = start; at <= sequence_.size(); ++at) {
    if (at == sequence_.size() || sequence_[at] == ';') {
      parts.push_back(sequence_.substr(start, at - start));
      start = at + 1;
    }
  }
  if (parts.size() % 2 != 0) {
    Fault("OSC " + sequence_);
    return;
  }
  for (size_t i = 0; i < parts.size(); i += 2) {
    char* end = nullptr;
    const long index = strtol(parts[i].c_str(), &end, 10);
    const std::string& colour = parts[i + 1];
    const size_t slash1 = colour.find('/', 4), slash2 = colour.find('/', slash1 + 1);
    uint8_t rgb[3];
    if (end == parts[i].c_str() || *end != 0 || index < 0 || index > 15 || colour.rfind("rgb:", 0) != 0 ||
        slash1 == std::string::npos || slash2 == std::string::npos ||
        !HexComponent(colour.substr(4, slash1 - 4), &rgb[0]) ||
        !HexComponent(colour.substr(slash1 + 1, slash2 - slash1 - 1), &rgb[1]) ||
        !HexComponent(colour.substr(slash2 + 1), &rgb[2])) {
      Fault("OSC 4 entry " + parts[i] + ";" + colour);
      continue;
    }
    memcpy(palette_[index], rgb, 3);
  }
}

}  // namespace test_support
