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
    int column = 0, row = 0;
    if (!Next() || std::sscanf(line_.c_str(), "cursor %d %d", &column, &row) != 2 || column < 1 ||
        column > kColumns || row < 1 || row > kRows)
      return Fail("expected \"cursor COLUMN ROW\" within the screen");
    uint8_t palette[64][3];
    bool hasPalette = at_ < lines_.size() && lines_[at_] == "palette";
    if (hasPalette) {
      Next();
      for (int entry = 0; entry < 64; ++entry) {
        int rgb[3];
        char rest;
        if (!Next() || std::sscanf(line_.c_str(), "%d %d %d %c", &rgb[0], &rgb[1], &rgb[2], &rest) != 3)
          return Fail("expected \"R G B\"");
        for (int c = 0; c < 3; ++c) {
          if (rgb[c] < 0 || rgb[c] > 63) return Fail("a colour component outside 0 to 63");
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
  bool Next() {
    if (at_ >= lines_.size()) return false;
    line_ = lines_[at_++];
    return true;
  }
  bool Fail(const std::string& what) {
    *error_ = "line " + std::to_string(at_) + ": " + what;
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
      unsigned value;
      if (std::sscanf(line_.substr(2 * column, 2).c_str(), "%2x", &value) != 1 ||
          line_.find_first_not_of("0123456789abcdefABCDEF", 2 * column) < static_cast<size_t>(2 * column + 2))
        return Fail("expected 160 hex digits");
      row[column].attribute = static_cast<uint8_t>(value);
    }
    return true;
  }

  std::vector<std::string> lines_;
  size_t at_ = 0;
  std::string line_;
  std::string* error_;
};

}  // namespace

bool LoadScreen(const std::string& text, emulated::Machine& pc, std::string* error) {
  return ScreenReader(text, error).Run(pc);
}

}  // namespace replay
