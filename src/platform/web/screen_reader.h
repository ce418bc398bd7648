// A text view of the emulated PC's screen for a screen reader: read from the
// cells as a DOS screen reader reads video memory, knowing nothing of the
// program. A field is a row of cells between the form's own [ and ], drawn in
// light grey like its placeholder dots; its label is the text just before its [,
// or else the nearest text above it (a label over several rows of fields).
#pragma once
#include <string>

#include "platform/emulated/machine.h"

namespace web {

struct ScreenField {
  bool found = false;
  int row = 0, first = 0, size = 0;  // 1-based row and first cell; cells between the brackets
  std::string label;                 // UTF-8, as on the screen
  std::string group;                 // where another field has the same label: the
                                     // yes/no question it follows ("Apply As Artist:")
  int line = 1, lines = 1;           // which of the rows of fields under one label
  std::string text;                  // what the field shows, without its placeholder dots
};

// The field the cursor is in (or on the closing bracket of, when full).
ScreenField FieldAtCursor(const emulated::Machine& pc);
// The field whose first cell is at column first of row; found is false when none is.
ScreenField FieldAt(const emulated::Machine& pc, int row, int first);
// Every row as UTF-8, without its trailing blanks, up to the last row that is not blank.
std::string ScreenText(const emulated::Machine& pc);
// The rows that hold a letter or a digit, runs of blanks made one: what is worth
// saying of a screen (the logo's shading is not).
std::string SpokenText(const emulated::Machine& pc);

// What to say at each key wait: the question when the cursor comes to a field,
// then the echo of each key (what the field gained or lost), and the field as a
// whole when a key changed nothing in it.
class ScreenReader {
 public:
  std::string AtKeyWait(const emulated::Machine& pc);
  // What the keys of the last key wait did to its field, once the program has
  // gone on to a pause with no key wait between (the last answer, before the
  // closing screen); empty when nothing changed or it was said.
  std::string AfterKeys(const emulated::Machine& pc);

 private:
  ScreenField last_;  // the field of the last key wait
};

}  // namespace web
