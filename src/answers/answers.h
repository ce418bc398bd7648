// The answer table, written by the field editors and read by the question
// sequence and the application file.
#pragma once
#include "text/text.h"

using AnswerText = Text<40>;

constexpr uint8_t kAnswerCount = 27;

// Indexes 1 to 27; entry 0 is unused. Zero at start, so every answer is empty.
extern AnswerText Answers[kAnswerCount + 1];

// A yes/no answer is yes when its first character, upper-cased, is 'Y'.
bool IsYes(const AnswerText& answer);
