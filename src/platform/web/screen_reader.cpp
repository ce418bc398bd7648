// The screen read as text, and what to say of it at each key wait.
#include "platform/web/screen_reader.h"

#include <vector>

#include "platform/codepage/cp437.h"

namespace web {

namespace {

using emulated::kColumns;
using emulated::kRows;
using emulated::Machine;

const emulated::Cell& CellAt(const Machine& pc, int column, int row) { return pc.cells[row - 1][column - 1]; }

bool Blank(uint8_t character) { return character == ' ' || character == 0 || character == 255; }

// The form's own brackets and dots are light grey; what is typed is not.
bool FormCell(const Machine& pc, int column, int row, char character) {
  const emulated::Cell& cell = CellAt(pc, column, row);
  return cell.character == static_cast<uint8_t>(character) && (cell.attribute & 0x0F) == 7;
}

std::string Glyphs(const Machine& pc, int row, int first, int last) {
  std::string text;
  for (int column = first; column <= last; ++column) {
    const uint8_t character = CellAt(pc, column, row).character;
    cp437::AppendUtf8(text, Blank(character) ? U' ' : cp437::Glyph(character));
  }
  return text;
}

// A row cut into fields ([ to ]) and texts (split at runs of two blanks or more).
struct Piece {
  int first, last;
  bool field;
  bool labelsNext;  // a text that ends right before a field's [
};

std::vector<Piece> Pieces(const Machine& pc, int row) {
  std::vector<Piece> pieces;
  int column = 1;
  while (column <= kColumns) {
    if (FormCell(pc, column, row, '[')) {
      int close = column + 1;
      while (close <= kColumns && !FormCell(pc, close, row, ']') && !FormCell(pc, close, row, '[')) ++close;
      if (close <= kColumns && FormCell(pc, close, row, ']')) {
        pieces.push_back({column, close, true, false});
        column = close + 1;
        continue;
      }
    }
    if (Blank(CellAt(pc, column, row).character)) {
      ++column;
      continue;
    }
    const int first = column;
    int last = column;
    while (column <= kColumns && !FormCell(pc, column, row, '[')) {
      if (Blank(CellAt(pc, column, row).character)) {
        if (column + 1 > kColumns || Blank(CellAt(pc, column + 1, row).character)) break;
      } else {
        last = column;
      }
      ++column;
    }
    // A lone [ that closes nowhere is text.
    if (column == first) {
      last = column++;
    }
    pieces.push_back({first, last, false, last + 1 <= kColumns && FormCell(pc, last + 1, row, '[')});
  }
  return pieces;
}

bool Overlap(const Piece& a, const Piece& b) { return a.first <= b.last && b.first <= a.last; }

bool YesNoField(const Piece& piece) { return piece.field && piece.last - piece.first == 2; }

// For a label that another field of the screen has too ("Pieces per month:"
// under both the artist's and the modder's question): the label of the nearest
// yes/no field above whose label starts in the same column, else nothing.
std::string GroupOf(const Machine& pc, int row, const Piece& label, const std::string& text) {
  bool shared = false;
  for (int other = 1; other <= kRows && !shared; ++other) {
    const std::vector<Piece> pieces = Pieces(pc, other);
    for (const Piece& piece : pieces)
      if (piece.labelsNext && (other != row || piece.first != label.first) &&
          Glyphs(pc, other, piece.first, piece.last) == text)
        shared = true;
  }
  if (!shared) return "";
  for (int above = row - 1; above >= 1; --above) {
    const std::vector<Piece> pieces = Pieces(pc, above);
    for (size_t i = 1; i < pieces.size(); ++i)
      if (YesNoField(pieces[i]) && pieces[i - 1].labelsNext && pieces[i - 1].first == label.first)
        return Glyphs(pc, above, pieces[i - 1].first, pieces[i - 1].last);
  }
  return "";
}

ScreenField Describe(const Machine& pc, int row, const std::vector<Piece>& pieces, size_t index) {
  const Piece& field = pieces[index];
  ScreenField out;
  out.found = true;
  out.row = row;
  out.first = field.first + 1;
  out.size = field.last - field.first - 1;
  int shown = field.last - 1;  // the last cell that is not a placeholder dot
  while (shown >= out.first && FormCell(pc, shown, row, '.')) --shown;
  out.text = Glyphs(pc, row, out.first, shown);
  if (index > 0 && pieces[index - 1].labelsNext) {
    out.label = Glyphs(pc, row, pieces[index - 1].first, pieces[index - 1].last);
    out.group = GroupOf(pc, row, pieces[index - 1], out.label);
  } else {
    // A label over rows of fields: the nearest free text above, past fields in the same columns.
    for (int above = row - 1; above >= 1; --above) {
      const std::vector<Piece> up = Pieces(pc, above);
      const Piece* text = nullptr;
      bool sameField = false;
      for (const Piece& piece : up) {
        if (!piece.field && !piece.labelsNext && Overlap(piece, field) && !text) text = &piece;
        if (piece.field && piece.first == field.first) sameField = true;
      }
      if (text) {
        out.label = Glyphs(pc, above, text->first, text->last);
        break;
      }
      if (!sameField) break;
      ++out.line;
    }
    out.lines = out.line;
    for (int below = row + 1; below <= kRows; ++below) {
      const std::vector<Piece> down = Pieces(pc, below);
      bool sameField = false;
      for (size_t i = 0; i < down.size(); ++i)
        sameField = sameField || (down[i].field && down[i].first == field.first && !(i > 0 && down[i - 1].labelsNext));
      if (!sameField) break;
      ++out.lines;
    }
  }
  return out;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A count of at most 80 cells. Not std::to_string, which brings printf and its
// floating point into the page's WebAssembly, a tenth of its size.
std::string Count(int count) {
  std::string digits;
  do digits.insert(digits.begin(), static_cast<char>('0' + count % 10));
  while ((count /= 10) > 0);
  return digits;
}

std::string Question(const ScreenField& field) {
  std::string said = field.label;
  // "Pieces per month, for Apply As Artist:" where two fields have one label.
  if (!field.group.empty() && !said.empty() && said.back() == ':')
    said = said.substr(0, said.size() - 1) + ", for " + field.group;
  if (field.lines > 1) said += (said.empty() ? "Line " : " line ") + Count(field.line) + " of " + Count(field.lines);
  if (!said.empty()) said += said.back() == ':' && field.lines == 1 ? " " : ", ";
  // A field of one cell is a yes/no question: say how to answer it.
  said += field.size == 1 ? std::string("yes or no, y or n, ")
                          : Count(field.size) + " characters, ";
  said += field.text.empty() ? "empty" : "holds " + field.text;
  return said;
}

std::string Say(const std::string& text) { return text == " " ? "space" : text; }

// What a key did to a field's text.
std::string Echo(const std::string& before, const std::string& after) {
  if (after.compare(0, before.size(), before) == 0) return Say(after.substr(before.size()));
  if (before.compare(0, after.size(), after) == 0) return "deleted " + Say(before.substr(after.size()));
  return after.empty() ? "empty" : after;
}

}  // namespace

ScreenField FieldAt(const Machine& pc, int row, int first) {
  if (row < 1 || row > kRows) return {};
  const std::vector<Piece> pieces = Pieces(pc, row);
  for (size_t i = 0; i < pieces.size(); ++i)
    if (pieces[i].field && pieces[i].first + 1 == first) return Describe(pc, row, pieces, i);
  return {};
}

ScreenField FieldAtCursor(const Machine& pc) {
  const int row = pc.cursorRow, column = pc.cursorColumn;
  if (row < 1 || row > kRows) return {};
  const std::vector<Piece> pieces = Pieces(pc, row);
  for (size_t i = 0; i < pieces.size(); ++i)
    if (pieces[i].field && pieces[i].first < column && column <= pieces[i].last) return Describe(pc, row, pieces, i);
  return {};
}

std::string ScreenText(const Machine& pc) {
  std::string text, blankRows;
  for (int row = 1; row <= kRows; ++row) {
    const std::string line = TrimRight(Glyphs(pc, row, 1, kColumns));
    if (line.empty()) {
      blankRows += '\n';
      continue;
    }
    text += blankRows + line + '\n';
    blankRows.clear();
  }
  return text;
}

std::string SpokenText(const Machine& pc) {
  std::string said;
  for (int row = 1; row <= kRows; ++row) {
    bool worthSaying = false;
    std::string line;
    for (int column = 1; column <= kColumns; ++column) {
      const uint8_t character = CellAt(pc, column, row).character;
      const int lower = character | 32;
      worthSaying = worthSaying || (lower >= 'a' && lower <= 'z') || (character >= '0' && character <= '9');
      if (Blank(character)) {
        if (!line.empty() && line.back() != ' ') line += ' ';
      } else {
        cp437::AppendUtf8(line, cp437::Glyph(character));
      }
    }
    if (worthSaying) said += (said.empty() ? "" : "\n") + TrimRight(line);
  }
  return said;
}

std::string ScreenReader::AtKeyWait(const Machine& pc) {
  const ScreenField now = FieldAtCursor(pc);
  const bool sameField = now.found && last_.found && now.row == last_.row && now.first == last_.first;
  std::string said;
  if (!sameField) {
    // Keys typed ahead may have changed the field just left since it was last read.
    said = AfterKeys(pc);
    if (!said.empty()) said += ". ";
  }
  if (sameField) {
    said += now.text == last_.text ? Question(now) : Echo(last_.text, now.text);
  } else if (now.found) {
    said += Question(now);
  } else {
    std::string row;
    for (const char character : TrimRight(Glyphs(pc, pc.cursorRow, 1, kColumns)))
      if (character != ' ' || (!row.empty() && row.back() != ' ')) row += character;
    said += row;
  }
  last_ = now;
  return said;
}

std::string ScreenReader::AfterKeys(const Machine& pc) {
  if (!last_.found) return "";
  const ScreenField left = FieldAt(pc, last_.row, last_.first);
  if (!left.found || left.text == last_.text) return "";
  const std::string said = Echo(last_.text, left.text);
  last_.text = left.text;
  return said;
}

}  // namespace web
