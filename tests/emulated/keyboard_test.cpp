// The keyboard of the emulated PC: extended keys, the buffer, and Ctrl-Break.
#include <gtest/gtest.h>

#include "platform/emulated/machine.h"
#include "platform/platform.h"
#include "support/test_host.h"
#include "support/test_pc.h"

using test_support::PC;

namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    emulated::ResetMachine(test_support::PC);
    emulated::Attach(test_support::PC, host_);
    TextAttribute = 0x07;
  }
  test_support::TestHost host_;
};

TEST_F(KeyboardTest, ExtendedKeyGivesZeroThenItsScanCodeWithoutWaiting) {
  emulated::PushKey({0, 59});
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyChar(), 0);
  EXPECT_TRUE(KeyWaiting());  // the scan code is pending
  EXPECT_EQ(ReadKeyChar(), 59);
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeyboardTest, KeysComeInOrderAndTheBufferHoldsFifteen) {
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(emulated::PushKey({static_cast<uint8_t>('a' + i), 0}));
  EXPECT_FALSE(emulated::PushKey({'z', 0}));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(ReadKeyChar(), 'a' + i);
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeyboardTest, ReadKeyCharWaitsThroughTheHost) {
  host_.Type("q");
  EXPECT_EQ(ReadKeyChar(), 'q');
  EXPECT_THROW(ReadKeyChar(), emulated::RunStopped);
}

// A break is taken at the next key read or console write: the buffer is emptied,
// "^C" and a line break are written, and the program ends with 255.
TEST_F(KeyboardTest, BreakIsTakenAtKeyReadsAndConsoleWrites) {
  const struct {
    const char* name;
    void (*operation)();
  } takers[] = {
      {"ReadKeyChar", [] { ReadKeyChar(); }},
      {"WriteChar", [] { WriteChar('x'); }},
      {"WriteText", [] { WriteText(reinterpret_cast<const uint8_t*>("xy"), 2); }},
      {"WriteLineBreak", [] { WriteLineBreak(); }},
      {"PlaceCell", [] { PlaceCell(1, 1, 'x', 7); }},
  };
  for (const auto& taker : takers) {
    SCOPED_TRACE(taker.name);
    SetUp();
    MoveCursor(5, 7);
    emulated::PushKey({'k', 0});
    emulated::RaiseBreak();
    int status = -1;
    try {
      taker.operation();
    } catch (const emulated::ProgramExit& exit) {
      status = exit.status;
    }
    EXPECT_EQ(status, 255);
    EXPECT_EQ(PC.cells[6][4].character, '^');
    EXPECT_EQ(PC.cells[6][5].character, 'C');
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 8);
    EXPECT_FALSE(KeyWaiting());
    EXPECT_FALSE(emulated::BreakPending());
  }
}

TEST_F(KeyboardTest, BreakWaitsThroughMovesInsertsPausesAndKeyTests) {
  emulated::RaiseBreak();
  MoveCursor(3, 3);
  InsertLine();
  Pause(40);
  KeyWaiting();
  ClearScreen();
  EXPECT_TRUE(emulated::BreakPending());
}

}  // namespace
