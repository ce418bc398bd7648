#include "fields/fields.h"

#include "answers/answers.h"
#include "platform/platform.h"

enum : uint8_t { kBackspace = 8, kEnter = 13, kEscape = 27 };

// Shows an appended character: a word's first letter upper-cased in white, its
// second in light cyan (which wins over white), the rest in cyan.
static void EchoAppended(const LongText& working) {
  const uint8_t n = working.length;
  const uint8_t character = working.chars[n - 1];
  uint8_t colour = kPlainColour;
  const bool beginsWord = n == 1 || working.chars[n - 2] == ' ';
  if (beginsWord) colour = kFirstLetterColour;
  if (n == 2 || (n >= 3 && working.chars[n - 3] == ' ')) colour = kSecondLetterColour;
  SetForeground(colour);
  WriteChar(beginsWord ? UpperCase(character) : character);
}

void ReadTextField(uint8_t column, uint8_t row, uint8_t limit, uint8_t answer) {
  static const uint8_t kRubOut[3] = {kBackspace, '.', kBackspace};
  MoveCursor(column, row);
  LongText working;
  working.length = 0;
  for (;;) {
    const uint8_t key = ReadKeyChar();
    if (key == kBackspace) {
      if (working.length > 0) {
        SetForeground(kDotColour);
        --working.length;
        WriteText(kRubOut, 3);
      }
    } else if (key == kEscape) {
      // A key typed ahead behind Escape takes its place: both are dropped, an
      // extended key whole (its 0, then its scan code, always waiting by then).
      if (KeyWaiting()) {
        if (ReadKeyChar() == 0) ReadKeyChar();
      } else {
        ClearScreen();
        ExitProgram(1);
      }
    } else if (key == kEnter) {
      break;
    } else if (working.length <= limit && working.length < 255) {
      working.chars[working.length++] = key;
      EchoAppended(working);
    }
  }
  AssignText(Answers[answer], working);
}
