#include "answers/answers.h"

AnswerText Answers[kAnswerCount + 1];

bool IsYes(const AnswerText& answer) { return answer.length > 0 && UpperCase(answer.chars[0]) == 'Y'; }
