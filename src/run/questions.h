// The 27 fields of the form, in asking order, which is also the order of the
// answer indexes.
#pragma once
#include <stdint.h>

enum FieldKind : uint8_t { kTextField, kYesNoField };

struct Question {
  uint8_t answer;      // index into Answers
  FieldKind kind;
  uint8_t column;      // the field's first cell: the first dot of its placeholder
  uint8_t row;
  uint8_t width;       // dots of the placeholder, and the most characters taken
  uint8_t gate;        // the yes/no answer that opens this field, 0 for always
  const char* label;   // the form's label just before the "[", or 0 for none
};

extern const Question QuestionTable[27];

// A text field takes a character while it holds at most this many.
inline uint8_t FieldLimit(const Question& question) { return static_cast<uint8_t>(question.width - 1); }

// Asks the fields in order; a gate answered yes opens the group that follows it.
void AskQuestions();
