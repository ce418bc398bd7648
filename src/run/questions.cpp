#include "run/questions.h"

#include "answers/answers.h"
#include "fields/fields.h"

const Question QuestionTable[27] = {
    {1, kTextField, 9, 9, 21, 0, "Handle:"},
    {2, kTextField, 36, 9, 3, 0, "Age:"},
    {3, kTextField, 13, 10, 2, 0, "Abrevation:"},
    {4, kTextField, 25, 10, 14, 0, "Country:"},
    {5, kTextField, 11, 11, 28, 0, "RealName:"},
    {6, kTextField, 8, 12, 12, 0, "Voice:"},
    {7, kTextField, 27, 12, 12, 0, "Data:"},
    {8, kTextField, 9, 13, 30, 0, "E-Mail:"},
    {9, kYesNoField, 18, 15, 1, 0, "Apply As Artist:"},
    {10, kTextField, 23, 16, 16, 9, "Type(Ans/Vga/Asc/Rip:"},
    {11, kTextField, 19, 17, 20, 9, "Pieces per month:"},
    {12, kYesNoField, 19, 19, 1, 0, "Apply As Courier:"},
    {13, kTextField, 2, 21, 37, 12, 0},
    {14, kTextField, 2, 22, 37, 12, 0},
    {15, kTextField, 2, 23, 37, 12, 0},
    {16, kYesNoField, 58, 9, 1, 0, "Apply As Coder:"},
    {17, kTextField, 53, 10, 27, 16, "Languages:"},
    {18, kTextField, 62, 11, 18, 16, "Type(demo/utils..):"},
    {19, kTextField, 75, 12, 5, 16, "How many hours/week do you code:"},
    {20, kYesNoField, 59, 14, 1, 0, "Apply As Modder:"},
    {21, kTextField, 43, 16, 37, 20, 0},
    {22, kTextField, 60, 17, 20, 20, "Pieces per month:"},
    {23, kYesNoField, 55, 19, 1, 0, "Apply As Hq:"},
    {24, kTextField, 49, 20, 31, 23, "Board:"},
    {25, kTextField, 49, 21, 12, 23, "Phone:"},
    {26, kTextField, 43, 22, 37, 23, 0},
    {27, kTextField, 43, 23, 37, 23, 0},
};

void AskQuestions() {
  bool groupOpen = false;  // each gate is tested once, right after its own field
  for (const Question& question : QuestionTable) {
    if (question.kind == kYesNoField) {
      ReadYesNoField(question.column, question.row, question.answer);
      groupOpen = IsYes(Answers[question.answer]);
    } else if (question.gate == 0 || groupOpen) {
      ReadTextField(question.column, question.row, FieldLimit(question), question.answer);
    }
  }
}
