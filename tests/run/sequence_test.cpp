// The question sequence as a user meets it: which fields are asked, in which
// order, where, and how the gates open their groups.
#include <gtest/gtest.h>

#include <string>

#include "support/replay_run.h"
#include "support/scripts.h"

using namespace test_support;

namespace {

std::string Index(int answer) { return std::to_string(answer); }

TEST(Sequence, AllGatesNoOrEnterAskExactlyThirteenFields) {
  for (const std::string gate : {"n", "N", "<Enter>"}) {
    SCOPED_TRACE(gate);
    ScratchDir dir;
    std::string keys;
    for (int i = 0; i < 8; ++i) keys += "<Enter>";
    for (int i = 0; i < 5; ++i) keys += gate;
    EXPECT_EQ(RunReplay(keys, dir).status, 0);
    // One key fewer leaves the program waiting at the last gate.
    ScratchDir short_dir;
    const ReplayResult shorter = RunReplay(keys.substr(0, keys.size() - gate.size()), short_dir);
    EXPECT_EQ(shorter.status, 124);
    EXPECT_EQ(shorter.dump.cursorColumn, 55);
    EXPECT_EQ(shorter.dump.cursorRow, 19);
  }
}

TEST(Sequence, AllGatesYesAskAllTwentySevenInIndexOrder) {
  ScratchDir dir;
  const std::string keys = AnswerAll(Index, [](int) { return std::string("y"); });
  ASSERT_EQ(RunReplay(keys, dir).status, 0);
  // Each text answer holds its own index, so the file shows that answer i got the
  // i-th text typed.
  EXPECT_EQ(ReadFile(dir.File("3-app.nfo")),
            "------------------- Misc Info ----------------------------\r\n"
            "Handle.....: 1\r\nAge........: 2\r\nAbrevation.: 3\r\nCountry....: 4\r\nReal Name..: 5\r\n"
            "Voice......: 6\r\nData.......: 7\r\nEmail......: 8\r\n"
            "------------------- Artist -----------------\r\nType of artist.: 10\r\nPieces/month...: 11\r\n"
            "------------------- Courier -------------------\r\n1 calls these boards:\r\n[13]\r\n[14]\r\n[15]\r\n"
            "--------------------- Coder -------------------\r\n1 is a coder that programs in 17 (19 hours/week)\r\n"
            "5 likes to code 18\r\n"
            "------------------------ Modder ------------------\r\nSoftware.....: 21\r\nPieces/Month.: 22\r\n"
            "----------------------- Hq/Dist -------------------\r\nName of board.: 24\r\nPhone.........: 25\r\n"
            "Affils.........: \r\n[26]\r\n[27]\r\n"
            "-------------------------------------------------------------\r\n\r\n");
  ScratchDir short_dir;
  EXPECT_EQ(RunReplay(keys.substr(0, keys.size() - std::string("27<Enter>").size()), short_dir).status, 124);
}

TEST(Sequence, LowerCaseYesOpensAGroupLikeUpperCase) {
  ScratchDir lower, upper;
  ASSERT_EQ(RunReplay(AnswerAll(Index, [](int) { return std::string("y"); }), lower).status, 0);
  ASSERT_EQ(RunReplay(AnswerAll(Index, [](int) { return std::string("Y"); }), upper).status, 0);
  EXPECT_EQ(ReadFile(lower.File("3-app.nfo")), ReadFile(upper.File("3-app.nfo")));
}

TEST(Sequence, EachGateOpensOnlyItsOwnGroup) {
  for (int gate : {9, 12, 16, 20, 23}) {
    SCOPED_TRACE(gate);
    ScratchDir dir;
    const std::string keys = AnswerAll(Index, [gate](int g) { return std::string(g == gate ? "y" : "n"); });
    ASSERT_EQ(RunReplay(keys, dir).status, 0);
    const std::string file = ReadFile(dir.File("3-app.nfo"));
    // Only the open group's answers, tagged by their index, reach the file.
    for (const Question& q : QuestionTable) {
      if (q.gate == 0) continue;
      const bool shown = file.find(std::to_string(q.answer)) != std::string::npos;
      EXPECT_EQ(shown, q.gate == gate) << "answer " << q.answer;
    }
  }
}

// Each field is asked at its own cell: the run stopped at a field shows the cursor
// there, and a yes/no field shows its grey dot.
TEST(Sequence, EveryFieldIsAskedAtItsPosition) {
  for (const Question& q : QuestionTable) {
    SCOPED_TRACE(q.answer);
    ScratchDir dir;
    const ReplayResult result = RunReplay(AnswerAll(Index, [](int) { return std::string("y"); }, q.answer), dir);
    ASSERT_EQ(result.status, 124);
    EXPECT_EQ(result.dump.cursorColumn, q.column);
    EXPECT_EQ(result.dump.cursorRow, q.row);
    if (q.kind == kYesNoField) {
      EXPECT_EQ(result.dump.Char(q.column, q.row), '.');
      EXPECT_EQ(result.dump.Attr(q.column, q.row) & 0x0F, 7);
    }
  }
}

}  // namespace
