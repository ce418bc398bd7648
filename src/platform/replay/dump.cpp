#include "platform/replay/dump.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "platform/codepage/cp437.h"
#include "platform/emulated/machine.h"

namespace replay {

using emulated::kColumns;
using emulated::kRows;

std::string FormatDump(const emulated::Machine& pc, uint64_t milliseconds, int status) {
  std::string out = "screen\n";
  for (const auto& row : pc.cells) {
    for (const emulated::Cell& cell : row) cp437::AppendUtf8(out, cp437::Glyph(cell.character));
    out += '\n';
  }
  out += "attributes\n";
  for (const auto& row : pc.cells) {
    for (const emulated::Cell& cell : row) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", cell.attribute);
      out += hex;
    }
    out += '\n';
  }
  char line[64];
  std::snprintf(line, sizeof line, "cursor %d %d\npalette\n", pc.cursorColumn, pc.cursorRow);
  out += line;
  for (int entry = 0; entry < 64; ++entry) {
    const uint8_t* rgb = pc.dac.entries[entry];
    std::snprintf(line, sizeof line, "%d %d %d\n", rgb[0], rgb[1], rgb[2]);
    out += line;
  }
  std::snprintf(line, sizeof line, "time %llu\n", static_cast<unsigned long long>(milliseconds));
  out += line;
  if (status == emulated::kStoppedWaiting)
    out += "end waiting\n";
  else
    out += "end " + std::to_string(status) + "\n";
  return out;
}

namespace {

class ScreenReader {
 public:
  ScreenReader(const std::string& text, std::string* error) : error_(error) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(line);
    }
  }

  bool Run(emulated::Machine& pc) {
    emulated::Cell cells[kRows][kColumns];
    if (!Expect("screen")) return false;
    for (int row = 0; row < kRows; ++row)
      if (!ReadGlyphRow(cells[row])) return false;
    if (!Expect("attributes")) return false;
    for (int row = 0; row < kRows; ++row)
      if (!ReadAttributeRow(cells[row])) return false;
    int cursor[2];
    if (!Next() || line_.compare(0, 7, "cursor ") != 0 || !ReadNumbers(7, cursor, 2) || cursor[0] < 1 ||
        cursor[0] > kColumns || cursor[1] < 1 || cursor[1] > kRows)
      return Fail("expected \"cursor COLUMN ROW\" within the screen");
    const int column = cursor[0], row = cursor[1];
    uint8_t palette[64][3];
    bool hasPalette = at_ < lines_.size() && lines_[at_] == "palette";
    if (hasPalette) {
      Next();
      for (int entry = 0; entry < 64; ++entry) {
        int rgb[3];
        if (!Next() || !ReadNumbers(0, rgb, 3)) return Fail("expected \"R G B\"");
        for (int c = 0; c < 3; ++c) {
          if (rgb[c] > 63) return Fail("a colour component outside 0 to 63");
          palette[entry][c] = static_cast<uint8_t>(rgb[c]);
        }
      }
    }
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) pc.cells[r][c] = cells[r][c];
    pc.cursorColumn = static_cast<uint8_t>(column);
    pc.cursorRow = static_cast<uint8_t>(row);
    if (hasPalette)
      for (int entry = 0; entry < 64; ++entry)
        for (int c = 0; c < 3; ++c) pc.dac.entries[entry][c] = palette[entry][c];
    return true;
  }

 private:
  // The next line; false past the last, which then counts as the line missing.
  bool Next() {
    ++number_;
    if (at_ >= lines_.size()) return false;
    line_ = lines_[at_++];
    return true;
  }
  bool Fail(const std::string& what) {
    *error_ = "line " + std::to_string(number_) + ": " + what;
    return false;
  }
  bool Expect(const char* heading) {
    if (!Next() || line_ != heading) return Fail(std::string("expected \"") + heading + "\"");
    return true;
  }
  bool ReadGlyphRow(emulated::Cell* row) {
    if (!Next()) return Fail("expected a row of 80 glyphs");
    size_t at = 0;
    int column = 0;
    while (at < line_.size()) {
      long cp = cp437::DecodeUtf8(line_, &at);
      int byte = cp < 0 ? -1 : cp437::FromCodePoint(static_cast<char32_t>(cp));
      if (byte < 0) return Fail("a character with no code page 437 glyph");
      if (column == kColumns) return Fail("more than 80 glyphs");
      row[column++].character = static_cast<uint8_t>(byte);
    }
    if (column != kColumns) return Fail("fewer than 80 glyphs");
    return true;
  }
  bool ReadAttributeRow(emulated::Cell* row) {
    if (!Next() || line_.size() != 2 * kColumns) return Fail("expected 160 hex digits");
    for (int column = 0; column < kColumns; ++column) {
      const int high = HexDigit(line_[2 * column]), low = HexDigit(line_[2 * column + 1]);
      if (high < 0 || low < 0) return Fail("expected 160 hex digits");
      row[column].attribute = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
  }
  static int HexDigit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  }
  // count decimal numbers from line_[at] on, one space between each, nothing after
  // the last; a number past kTooLarge reads as kTooLarge, so that none can
  // overflow on its way in and every one outside its range is refused.
  static constexpr int kTooLarge = 1000;
  bool ReadNumbers(size_t at, int* numbers, int count) const {
    for (int n = 0; n < count; ++n) {
      if (n > 0 && (at >= line_.size() || line_[at++] != ' ')) return false;
      const size_t start = at;
      int value = 0;
      for (; at < line_.size() && line_[at] >= '0' && line_[at] <= '9'; ++at) {
        value = value * 10 + (line_[at] - '0');
        if (value > kTooLarge) value = kTooLarge;
      }
      if (at == start) return false;
      numbers[n] = value;
    }
    return at == line_.size();
  }

  std::vector<std::string> lines_;
  size_t at_ = 0;
  size_t number_ = 0;  // of the line read last, from 1
  std::string line_;
  std::string* error_;
};

}  // namespace

bool LoadScreen(const std::string& text, emulated::Machine& pc, std::string* error) {
  return ScreenReader(text, error).Run(pc);
}

}  // namespace replay
