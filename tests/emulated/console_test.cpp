// The console services of the emulated PC: writes, control codes, wrap, scroll,
// insert line and off-screen positions.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/emulated/machine.h"
#include "platform/files/run_folder.h"
#include "platform/platform.h"
#include "support/test_host.h"
#include "support/test_pc.h"

using test_support::PC;

namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    emulated::ResetMachine(test_support::PC);
    emulated::Attach(test_support::PC, host_);
    TextAttribute = 0x1E;
    // Every row carries its own letter, so moves and scrolls show.
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) Cell(column, row) = {static_cast<uint8_t>('A' + row - 1), 0x07};
  }
  static emulated::Cell& Cell(int column, int row) { return PC.cells[row - 1][column - 1]; }
  static bool RowIs(int row, uint8_t character, uint8_t attribute) {
    for (int column = 1; column <= 80; ++column)
      if (Cell(column, row).character != character || Cell(column, row).attribute != attribute) return false;
    return true;
  }
  test_support::TestHost host_;
};

struct WriteCase {
  const char* name;
  int column, row;         // cursor before
  std::string bytes;       // written with WriteText
  int endColumn, endRow;   // cursor after
  std::function<void()> check;
};

TEST_F(ConsoleTest, WriteRules) {
  auto cell = [](int c, int r) { return Cell(c, r); };
  const WriteCase cases[] = {
      {"a glyph is drawn in TextAttribute and advances", 10, 3, "x", 11, 3,
       [&] { EXPECT_EQ(cell(10, 3).character, 'x'); EXPECT_EQ(cell(10, 3).attribute, 0x1E); }},
      {"byte 0 is drawn as a cell of its own", 10, 3, std::string(1, '\0'), 11, 3,
       [&] { EXPECT_EQ(cell(10, 3).character, 0); }},
      {"7 sounds and leaves the cursor and cell", 5, 5, "\a", 5, 5,
       [&] { EXPECT_EQ(PC.bells, 1u); EXPECT_EQ(cell(5, 5).character, 'E'); }},
      {"8 steps left and erases nothing", 5, 5, "\b", 4, 5, [&] { EXPECT_EQ(cell(4, 5).character, 'E'); }},
      {"8 stops at column 1", 1, 5, "\b\b", 1, 5, [] {}},
      {"13 goes to column 1 of the same row", 40, 5, "\r", 1, 5, [] {}},
      {"10 goes one row down in the same column", 40, 5, "\n", 40, 6, [] {}},
      {"10 on row 25 scrolls up, blank in TextAttribute", 40, 25, "\n", 40, 25,
       [&] { EXPECT_TRUE(RowIs(24, 'Y', 0x07)); EXPECT_TRUE(RowIs(25, ' ', 0x1E)); EXPECT_TRUE(RowIs(1, 'B', 0x07)); }},
      {"past column 80 comes column 1 of the next row", 80, 3, "x", 1, 4,
       [&] { EXPECT_EQ(cell(80, 3).character, 'x'); EXPECT_TRUE(RowIs(4, 'D', 0x07)); }},
      {"writing column 80 of row 25 scrolls", 80, 25, "x", 1, 25,
       [&] { EXPECT_EQ(cell(80, 24).character, 'x'); EXPECT_TRUE(RowIs(25, ' ', 0x1E)); }},
      {"text runs on over the wrap", 79, 2, "xyz", 2, 3,
       [&] { EXPECT_EQ(cell(80, 2).character, 'y'); EXPECT_EQ(cell(1, 3).character, 'z'); }},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MoveCursor(static_cast<uint8_t>(c.column), static_cast<uint8_t>(c.row));
    WriteText(reinterpret_cast<const uint8_t*>(c.bytes.data()), static_cast<uint8_t>(c.bytes.size()));
    EXPECT_EQ(CursorColumn(), c.endColumn);
    EXPECT_EQ(CursorRow(), c.endRow);
    c.check();
  }
}

TEST_F(ConsoleTest, OffScreenPositionsAreIgnored) {
  MoveCursor(7, 8);
  const int positions[][2] = {{0, 5}, {81, 5}, {5, 0}, {5, 26}, {255, 255}};
  for (const auto& p : positions) {
    MoveCursor(static_cast<uint8_t>(p[0]), static_cast<uint8_t>(p[1]));
    EXPECT_EQ(CursorColumn(), 7);
    EXPECT_EQ(CursorRow(), 8);
  }
  PlaceCell(81, 1, 'x', 0x4F);
  PlaceCell(1, 26, 'x', 0x4F);
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(RowIs(row, static_cast<uint8_t>('A' + row - 1), 0x07));
}

TEST_F(ConsoleTest, LineBreakScrollsOnlyOnTheBottomRow) {
  MoveCursor(30, 10);
  WriteLineBreak();
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 11);
  EXPECT_TRUE(RowIs(11, 'K', 0x07));
  MoveCursor(30, 25);
  WriteLineBreak();
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_TRUE(RowIs(24, 'Y', 0x07));
  EXPECT_TRUE(RowIs(25, ' ', 0x1E));
}

TEST_F(ConsoleTest, InsertLinePushesRowsDownFromTheCursorRow) {
  MoveCursor(33, 12);
  InsertLine();
  EXPECT_EQ(CursorColumn(), 33);
  EXPECT_EQ(CursorRow(), 12);
  EXPECT_TRUE(RowIs(11, 'K', 0x07));
  EXPECT_TRUE(RowIs(12, ' ', 0x1E));
  EXPECT_TRUE(RowIs(13, 'L', 0x07));
  EXPECT_TRUE(RowIs(25, 'X', 0x07));  // the old row 25 is gone
}

TEST_F(ConsoleTest, InsertLineOnTheBottomRowBlanksIt) {
  MoveCursor(1, 25);
  InsertLine();
  EXPECT_TRUE(RowIs(24, 'X', 0x07));
  EXPECT_TRUE(RowIs(25, ' ', 0x1E));
}

TEST_F(ConsoleTest, ClearScreenBlanksInTextAttributeAndHomes) {
  MoveCursor(50, 20);
  ClearScreen();
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(RowIs(row, ' ', 0x1E));
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(ConsoleTest, SetForegroundKeepsBackgroundAndClearsBlink) {
  TextAttribute = 0xF4;
  SetForeground(3);
  EXPECT_EQ(TextAttribute, 0x73);
  SetForeground(15);
  EXPECT_EQ(TextAttribute, 0x7F);
}

TEST_F(ConsoleTest, PlaceCellDrawsControlCodesAsGlyphsWithoutScrolling) {
  MoveCursor(3, 4);
  const uint8_t codes[] = {7, 8, 10, 13};
  for (uint8_t i = 0; i < 4; ++i) PlaceCell(static_cast<uint8_t>(77 + i), 25, codes[i], 0x8F);
  EXPECT_EQ(CursorColumn(), 3);
  EXPECT_EQ(CursorRow(), 4);
  EXPECT_EQ(PC.bells, 0u);
  for (uint8_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Cell(77 + i, 25).character, codes[i]);
    EXPECT_EQ(Cell(77 + i, 25).attribute, 0x8F);
  }
  EXPECT_TRUE(RowIs(24, 'X', 0x07));
}

TEST_F(ConsoleTest, StartingAttributeIsTheCellUnderTheCursorWithoutBlink) {
  // The program is not run here: the start-up reads the attribute and the first
  // thing the program does is a key wait that stops the run.
  struct StopAtOnce : test_support::TestHost {
  } host;
  emulated::ResetMachine(test_support::PC);
  PC.cursorColumn = 4;
  PC.cursorRow = 2;
  PC.cells[1][3].attribute = 0xCE;
  TextAttribute = 0;
  const files::RunFolder noFolder;
  EXPECT_EQ(emulated::RunProgramOnEmulatedPC(PC, host, noFolder), emulated::kStoppedWaiting);
  // The field editors set only the foreground, so the background shows the start.
  EXPECT_EQ(TextAttribute & 0xF0, 0x40);
}

}  // namespace
