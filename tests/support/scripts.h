// Key scripts for whole runs, built from the question table.
#pragma once
#include <functional>
#include <string>

#include "run/questions.h"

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

// The run of the application file's example.
inline std::string ExampleRun() {
  return "Sample<Enter>17<Enter>ab<Enter>Norway<Enter>Jane Doe<Enter><Enter><Enter><Enter>"
         "nny" "asm<Enter>demos<Enter>10<Enter>" "nn";
}

inline const char* ExampleFile() {
  return "------------------- Misc Info ----------------------------\r\n"
         "Handle.....: Sample\r\n"
         "Age........: 17\r\n"
         "Abrevation.: ab\r\n"
         "Country....: Norway\r\n"
         "Real Name..: Jane Doe\r\n"
         "--------------------- Coder -------------------\r\n"
         "Sample is a coder that programs in asm (10 hours/week)\r\n"
         "Jane Doe likes to code demos\r\n"
         "-------------------------------------------------------------\r\n"
         "\r\n";
}

}  // namespace test_support
