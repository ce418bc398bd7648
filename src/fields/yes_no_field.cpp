#include "fields/fields.h"

#include "answers/answers.h"
#include "platform/platform.h"

enum : uint8_t { kEnter = 13, kEscape = 27 };

static bool EndsYesNoField(uint8_t key) {
  const uint8_t upper = UpperCase(key);
  return upper == 'Y' || upper == 'N' || key == kEnter;
}

void ReadYesNoField(uint8_t column, uint8_t row, uint8_t answer) {
  AnswerText& text = Answers[answer];
  for (;;) {
    MoveCursor(column, row);
    SetForeground(kDotColour);
    WriteChar('.');
    MoveCursor(column, row);
    const uint8_t key = ReadKeyChar();
    text.length = 1;
    text.chars[0] = key;
    if (key == kEscape) {
      ClearScreen();
      ExitProgram(0);
    }
    // Shown as typed; a refused key is covered by the dot again.
    SetForeground(kFirstLetterColour);
    WriteText(text.chars, text.length);
    if (EndsYesNoField(key)) break;
  }
  MoveCursor(column, row);
  SetForeground(kFirstLetterColour);
  WriteText(text.chars, text.length);
}
