// The snapshot, wipe and restore, called directly on the emulated PC.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "busy_screen.h"
#include "effects/palette.h"
#include "effects/snapshot.h"
#include "platform/emulated/machine.h"
#include "platform/platform.h"
#include "support/test_host.h"
#include "support/test_pc.h"

using test_support::PC;
using namespace effects_test;

namespace {

struct PauseHost : test_support::TestHost {
  std::function<void()> onPause;
  int pauses = 0;
  void Pause(uint16_t ms) override {
    TestHost::Pause(ms);
    ++pauses;
    if (onPause) onPause();
  }
};

class SnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    emulated::ResetMachine(test_support::PC);
    emulated::Attach(test_support::PC, host_);
    LoadBusyScreen();
    TextAttribute = 0x1E;
  }
  static const emulated::Cell& Cell(int column, int row) { return PC.cells[row - 1][column - 1]; }
  static bool RowIsBusy(int row) {
    for (int column = 1; column <= 80; ++column)
      if (Cell(column, row).character != BusyChar(column, row) || Cell(column, row).attribute != BusyAttr(column, row))
        return false;
    return true;
  }
  static bool RowIsBlank(int row, uint8_t attribute) {
    for (int column = 1; column <= 80; ++column)
      if (Cell(column, row).character != ' ' || Cell(column, row).attribute != attribute) return false;
    return true;
  }
  // Runs f and gives the status it exits with, or -1 when it returns.
  static int ExitStatusOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const emulated::ProgramExit& exit) {
      return exit.status;
    }
    return -1;
  }

  PauseHost host_;
};

TEST_F(SnapshotTest, SaveScreenKeepsEveryCellAndTheCursorAndChangesNothing) {
  SaveScreen();
  EXPECT_EQ(SavedCursor.column, kCursorColumn);
  EXPECT_EQ(SavedCursor.row, kCursorRow);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_TRUE(RowIsBusy(row)) << "row " << row;
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(SavedChars[row - 1][column - 1], BusyChar(column, row)) << column << "," << row;
      ASSERT_EQ(SavedAttrs[column - 1][row - 1], BusyAttr(column, row)) << column << "," << row;
    }
  }
  EXPECT_EQ(CursorColumn(), 80);
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(host_.milliseconds, 0u);
}

TEST_F(SnapshotTest, ReadCellFilesTheAttributeUnderTheCursor) {
  MoveCursor(33, 7);
  EXPECT_EQ(ReadCell(), BusyChar(33, 7));
  EXPECT_EQ(SavedAttrs[32][6], BusyAttr(33, 7));
}

TEST_F(SnapshotTest, WipeSlidesTheLowerHalfOffThenScrollsTheUpperHalfOff) {
  bool checkedMidway = false;
  host_.onPause = [&] {
    if (host_.pauses != 14) return;
    checkedMidway = true;
    for (int row = 1; row <= 11; ++row) EXPECT_TRUE(RowIsBusy(row)) << "row " << row;
    for (int row = 12; row <= 25; ++row) EXPECT_TRUE(RowIsBlank(row, 0x1E)) << "row " << row;
  };
  WipeScreen();
  EXPECT_TRUE(checkedMidway);
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(RowIsBlank(row, 0x1E)) << "row " << row;
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(host_.pauses, 26);
  EXPECT_EQ(host_.milliseconds, 26u * 40);
}

TEST_F(SnapshotTest, RestorePutsBackEveryCellRowByRowAndTheCursorLast) {
  SaveScreen();
  WipeScreen();
  TextAttribute = 0x4E;  // the closing screen's colours must not leak into the restore
  ClearScreen();
  host_.pauses = 0;
  host_.milliseconds = 0;
  const int order[25] = {25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  host_.onPause = [&] {
    std::vector<bool> restored(26, false);
    for (int i = 0; i < host_.pauses; ++i) restored[order[i]] = true;
    for (int row = 1; row <= 25; ++row) {
      if (restored[row])
        EXPECT_TRUE(RowIsBusy(row)) << "row " << row << " after " << host_.pauses << " rows";
      else
        EXPECT_TRUE(RowIsBlank(row, 0x4E)) << "row " << row << " after " << host_.pauses << " rows";
    }
  };
  RestoreScreen();
  EXPECT_EQ(host_.pauses, 25);
  EXPECT_EQ(host_.milliseconds, 25u * 40);
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(RowIsBusy(row)) << "row " << row;
  EXPECT_EQ(CursorColumn(), kCursorColumn);
  EXPECT_EQ(CursorRow(), kCursorRow);
  EXPECT_EQ(PC.bells, 0u);  // the 7s are glyphs
}

TEST_F(SnapshotTest, BreakDuringTheWipeIsTakenAtTheFirstLineBreak) {
  host_.onPause = [&] {
    if (host_.pauses == 3) emulated::RaiseBreak();
  };
  EXPECT_EQ(ExitStatusOf(WipeScreen), 255);
  EXPECT_EQ(host_.pauses, 14);  // the inserts do not take it
  // Only the break's own line feed on row 25 has moved the upper half.
  for (int column = 1; column <= 80; ++column) ASSERT_EQ(Cell(column, 10).character, BusyChar(column, 11));
  EXPECT_EQ(Cell(1, 24).character, '^');
}

TEST_F(SnapshotTest, BreakDuringTheRestoreIsTakenAtTheNextCellWritten) {
  SaveScreen();
  WipeScreen();
  host_.pauses = 0;
  host_.onPause = [&] {
    if (host_.pauses == 1) emulated::RaiseBreak();
  };
  EXPECT_EQ(ExitStatusOf(RestoreScreen), 255);
  EXPECT_EQ(host_.pauses, 1);
  EXPECT_TRUE(RowIsBusy(25));
  // Taken before row 24's first cell: only the break's own caret and C are there.
  EXPECT_EQ(Cell(1, 24).character, '^');
  EXPECT_EQ(Cell(2, 24).character, 'C');
  for (int column = 3; column <= 80; ++column) ASSERT_EQ(Cell(column, 24).character, ' ') << "column " << column;
  for (int row = 1; row <= 23; ++row) EXPECT_TRUE(RowIsBlank(row, 0x1E)) << "row " << row;
}

TEST_F(SnapshotTest, SnapshotAndFadesLeaveAPendingBreakForLater) {
  emulated::RaiseBreak();
  EXPECT_EQ(ExitStatusOf([] {
              SavePalette();
              SaveScreen();
              FadeOut(1);
              FadeIn(1);
            }),
            -1);
  EXPECT_TRUE(emulated::BreakPending());
}

}  // namespace
