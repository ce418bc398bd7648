// Key scripts for whole runs, built from the question table; and the example's.
#pragma once
#include <functional>
#include <string>

#include "run/questions.h"
#include "support/example_run.h"

namespace test_support {

// The keys that answer every asked field: text answers from text(answer) ended by
// Enter, yes/no answers from gate(answer). The fields a gate leaves shut are skipped.
inline std::string AnswerAll(const std::function<std::string(int)>& text, const std::function<std::string(int)>& gate,
                             int stopBefore = 28) {
  std::string script;
  bool open = false;
  for (const Question& q : QuestionTable) {
    if (q.answer >= stopBefore) break;
    if (q.kind == kYesNoField) {
      const std::string key = gate(q.answer);
      script += key;
      open = key == "y" || key == "Y";
    } else if (q.gate == 0 || open) {
      script += text(q.answer) + "<Enter>";
    }
  }
  return script;
}

// Every text field empty and every gate no: a complete run.
inline std::string AllEmptyAllNo() {
  return AnswerAll([](int) { return std::string(); }, [](int) { return std::string("n"); });
}

}  // namespace test_support
