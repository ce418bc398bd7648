// The text field editor as the applicant sees it: the echo's colours and
// upper-casing, the width limit, Backspace and Escape.
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage/cp437.h"
#include "support/replay_run.h"
#include "support/scripts.h"

using namespace test_support;

namespace {

constexpr int kHandleColumn = 9, kHandleRow = 9;

// Keys typed into the first field (Handle); the run stops there.
ReplayResult TypeIntoHandle(const std::string& keys) {
  ScratchDir dir;
  ReplayResult result = RunReplay(keys, dir);
  EXPECT_EQ(result.status, 124);
  return result;
}

struct EchoCase {
  const char* typed;
  const char* shown;    // the glyphs from the field's first cell
  const char* colours;  // each cell's foreground: w white, l light cyan, c cyan
};

TEST(TextField, EchoShadesWordsAndUpperCasesTheirFirstLetter) {
  const EchoCase cases[] = {
      {"big red fox", "Big Red Fox", "wlccwlccwlc"},
      {" ab", " Ab", "wll"},  // A is upper-cased after the space, light cyan as the second character
      {"a  b", "A  B", "wlwl"},
      {"x.y-z", "X.y-z", "wlccc"},  // only a space ends a word
      {"\xc3\xa4pfel", "\xc3\xa4pfel", "wlccc"},  // code page 437 letters stay as typed
  };
  for (const EchoCase& c : cases) {
    SCOPED_TRACE(c.typed);
    const ReplayResult result = TypeIntoHandle(c.typed);
    const std::string colours = c.colours;
    for (size_t i = 0; i < colours.size(); ++i) {
      const int column = kHandleColumn + static_cast<int>(i);
      const int expected = colours[i] == 'w' ? 15 : colours[i] == 'l' ? 11 : 3;
      EXPECT_EQ(result.dump.Attr(column, kHandleRow) & 0x0F, expected) << "column " << column;
    }
    // The expected glyphs as code page 437 bytes.
    std::string expected;
    for (size_t at = 0; at < std::string(c.shown).size();) {
      long cp = cp437::DecodeUtf8(c.shown, &at);
      expected += static_cast<char>(cp437::FromCodePoint(static_cast<char32_t>(cp)));
    }
    EXPECT_EQ(result.dump.Text(kHandleColumn, kHandleRow, static_cast<int>(expected.size())), expected);
    EXPECT_EQ(result.dump.cursorColumn, kHandleColumn + static_cast<int>(expected.size()));
  }
}

TEST(TextField, AnswerKeepsWhatWasTypedExactly) {
  ScratchDir dir;
  ASSERT_EQ(RunReplay("big red fox<Enter>" + AllEmptyAllNo().substr(7), dir).status, 0);
  EXPECT_NE(ReadFile(dir.File("-app.nfo")).find("Handle.....: big red fox\r\n"), std::string::npos);
}

TEST(TextField, WidthLimitAndBackspace) {
  // Age is 3 wide: a fourth character is ignored; Backspace puts a grey dot back
  // under the cursor, and the field takes a character again.
  const std::string toAge = "<Enter>";
  ReplayResult full = TypeIntoHandle(toAge + "1234");
  EXPECT_EQ(full.dump.Text(36, 9, 3), "123");
  EXPECT_EQ(full.dump.cursorColumn, 39);
  ReplayResult back = TypeIntoHandle(toAge + "1234<BS>");
  EXPECT_EQ(back.dump.Text(36, 9, 3), "12.");
  EXPECT_EQ(back.dump.Attr(38, 9) & 0x0F, 7);
  EXPECT_EQ(back.dump.cursorColumn, 38);
  ScratchDir dir;
  ASSERT_EQ(RunReplay(toAge + "1234<BS>95<Enter>" + "<Enter><Enter><Enter><Enter><Enter><Enter>nnnnn", dir).status, 0);
  EXPECT_NE(ReadFile(dir.File("-app.nfo")).find("Age........: 129\r\n"), std::string::npos);
}

TEST(TextField, BackspaceToEmptyAndOnEmpty) {
  ReplayResult empty = TypeIntoHandle("abc<BS><BS><BS><BS>");
  EXPECT_EQ(empty.dump.cursorColumn, kHandleColumn);
  for (int column = kHandleColumn; column < kHandleColumn + 3; ++column) {
    EXPECT_EQ(empty.dump.Char(column, kHandleRow), '.');
    EXPECT_EQ(empty.dump.Attr(column, kHandleRow) & 0x0F, 7);
  }
  // The next character begins the text again: upper-cased and white.
  ReplayResult again = TypeIntoHandle("abc<BS><BS><BS><BS>q");
  EXPECT_EQ(again.dump.Char(kHandleColumn, kHandleRow), 'Q');
  EXPECT_EQ(again.dump.Attr(kHandleColumn, kHandleRow) & 0x0F, 15);
  // Enter on the emptied field stores nothing.
  ScratchDir dir;
  ASSERT_EQ(RunReplay("abc<BS><BS><BS><Enter>" + AllEmptyAllNo().substr(7), dir).status, 0);
  EXPECT_EQ(ReadFile(dir.File("-app.nfo")).find("Handle"), std::string::npos);
}

TEST(TextField, ExtendedKeyWithOnePlaceLeftTakesOnlyItsZero) {
  // Abrevation is 2 wide: a, then F1 gives 0 (taken, a blank cell) and its scan
  // code 59 (no place left, ignored).
  const std::string toAbbreviation = "<Enter><Enter>";
  ReplayResult result = TypeIntoHandle(toAbbreviation + "a<F1>");
  EXPECT_EQ(result.dump.Char(13, 10), 'A');
  EXPECT_EQ(result.dump.Char(14, 10), 0);
  EXPECT_EQ(result.dump.cursorColumn, 15);
  ScratchDir dir;
  ASSERT_EQ(RunReplay(toAbbreviation + "a<F1><Enter>" + "<Enter><Enter><Enter><Enter><Enter>nnnnn", dir).status, 0);
  // The answer holds a and 0; the name cannot, so the 0 becomes '_' there alone.
  const std::string file = ReadFile(dir.File("a_-app.nfo"));
  EXPECT_NE(file.find(std::string("Abrevation.: a\0\r\n", 17)), std::string::npos);
}

TEST(TextField, ExtendedKeyWithRoomAddsZeroAndScanCode) {
  ReplayResult result = TypeIntoHandle("<Left>");
  EXPECT_EQ(result.dump.Char(kHandleColumn, kHandleRow), 0);
  EXPECT_EQ(result.dump.Char(kHandleColumn + 1, kHandleRow), 75);  // 'K'
  EXPECT_EQ(result.dump.Attr(kHandleColumn + 1, kHandleRow) & 0x0F, 11);
}

// The key behind Escape is dropped whole: an extended key's scan code with its 0,
// which would otherwise be typed (F1's 59 is ';').
TEST(TextField, EscapeWithAKeyTypedAheadGoesOnEditing) {
  for (const char* typed : {"ab{<Esc>x}c", "ab{<Esc><F1>}c", "ab{<Esc><Up>}c", "ab{<Esc><#0>}c"}) {
    SCOPED_TRACE(typed);
    ReplayResult result = TypeIntoHandle(typed);
    EXPECT_EQ(result.dump.Text(kHandleColumn, kHandleRow, 4), "Abc.");
    EXPECT_EQ(result.dump.cursorColumn, kHandleColumn + 3);
  }
}

TEST(TextField, LineFeedIsStoredAndMovesTheCursorDown) {
  ReplayResult result = TypeIntoHandle("a<#10>");
  EXPECT_EQ(result.dump.cursorColumn, kHandleColumn + 1);
  EXPECT_EQ(result.dump.cursorRow, kHandleRow + 1);
  ScratchDir dir;
  ASSERT_EQ(RunReplay("a<#10><#7>b<Enter>" + AllEmptyAllNo().substr(7), dir).status, 0);
  EXPECT_NE(ReadFile(dir.File("-app.nfo")).find("Handle.....: a\n\ab\r\n"), std::string::npos);
}

TEST(Escape, EndsTheProgramWithNoFileWritten) {
  const struct {
    const char* where;
    std::string keys;
    int status;
  } cases[] = {
      {"the first text field", "ab<Esc>", 1},
      {"a later text field", "<Enter><Enter>x<Esc>", 1},
      {"a yes/no field", "<Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter><Esc>", 0},
      {"a yes/no field after a refused key", "<Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter>x<Esc>", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    ScratchDir dir;
    const ReplayResult result = RunReplay(c.keys, dir);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.dump.end, std::to_string(c.status));
    EXPECT_TRUE(dir.Names().empty());
    // The screen is cleared, in the field's colours.
    for (int row = 1; row <= 25; ++row)
      EXPECT_EQ(result.dump.Text(1, row, 80), std::string(80, ' ')) << "row " << row;
    EXPECT_EQ(result.dump.cursorColumn, 1);
    EXPECT_EQ(result.dump.cursorRow, 1);
  }
}

}  // namespace
