#include "support/terminal_screen.h"

#include "platform/emulated/cp437.h"

namespace test_support {

TerminalScreen::TerminalScreen(int columns, int rows, bool utf8) : utf8_(utf8), columns_(columns), rows_(rows) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  callbacks_.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<TerminalScreen*>(user)->cursorVisible_ = value->boolean;
    return 1;
  };
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_reset(screen_, 1);  // libvterm crashes on a write before a reset
}

TerminalScreen::~TerminalScreen() { vterm_free(vt_); }

void TerminalScreen::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vt_, rows, columns);
}

void TerminalScreen::Write(const std::string& bytes) {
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
