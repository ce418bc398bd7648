// The effects as the user meets them: whole runs of morvisk-replay started from a
// busy screen with a palette of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "busy_screen.h"
#include "platform/emulated/machine.h"
#include "platform/files/run_folder.h"
#include "support/replay_run.h"
#include "support/test_host.h"
#include "support/test_pc.h"

using namespace effects_test;
using test_support::Dump;
using test_support::RunReplay;
using test_support::ScratchDir;

namespace {

// Eight text fields left empty, then no at all five gates.
const char kCompleteRun[] = "<Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter>nnnnn";

class RunEffectsTest : public ::testing::Test {
 protected:
  test_support::ReplayResult Run(const std::string& script) {
    test_support::WriteFile(work_.File("busy.screen"), BusyScreenFile());
    test_support::ReplayOptions options;
    options.extraArgs = {"--screen", work_.File("busy.screen")};
    return RunReplay(script, runDir_, options);
  }
  static void ExpectBusyPalette(const Dump& dump) {
    for (int entry = 0; entry < 64; ++entry)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(dump.palette[entry][c], BusyPaletteEntry(entry)[c]) << "entry " << entry << " component " << c;
  }
  ScratchDir work_, runDir_;
};

TEST_F(RunEffectsTest, ACompleteRunPutsTheScreenCursorAndPaletteBack) {
  const test_support::ReplayResult result = Run(kCompleteRun);
  ASSERT_EQ(result.status, 0) << result.standardError;
  ASSERT_TRUE(result.dumped);
  const Dump& dump = result.dump;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(dump.Char(column, row), BusyChar(column, row)) << "cell " << column << "," << row;
      ASSERT_EQ(dump.Attr(column, row), BusyAttr(column, row)) << "cell " << column << "," << row;
    }
  EXPECT_EQ(dump.cursorColumn, kCursorColumn);
  EXPECT_EQ(dump.cursorRow, kCursorRow);
  ExpectBusyPalette(dump);
  // Four fades of 64 levels at 1 ms, two wipes of 26 steps and a restore of 25 at 40 ms.
  EXPECT_EQ(dump.milliseconds, 4 * 64 + 2 * 26 * 40 + 25 * 40);
  EXPECT_EQ(dump.milliseconds, 3336);
}

TEST_F(RunEffectsTest, TheFirstFieldIsAskedAfterTheWipeAndOneFadeOutAndIn) {
  const test_support::ReplayResult result = Run("");
  ASSERT_EQ(result.status, 124) << result.standardError;
  EXPECT_EQ(result.dump.end, "waiting");
  EXPECT_EQ(result.dump.milliseconds, 26 * 40 + 2 * 64);
  EXPECT_EQ(result.dump.milliseconds, 1168);
  ExpectBusyPalette(result.dump);  // the fields are asked at full brightness
}

TEST_F(RunEffectsTest, EscapeLeavesThePaletteFullAndTheScreenClearedNotRestored) {
  const test_support::ReplayResult result = Run("<Esc>");
  ASSERT_EQ(result.status, 1) << result.standardError;
  ExpectBusyPalette(result.dump);
  const uint8_t blank = result.dump.Attr(1, 1);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(result.dump.Char(column, row), ' ') << "cell " << column << "," << row;
      ASSERT_EQ(result.dump.Attr(column, row), blank) << "cell " << column << "," << row;
    }
  EXPECT_EQ(result.dump.milliseconds, 1168);
}

// The bell and DAC entries 64 to 255 are not in the dump, so this run is in-process.
TEST_F(RunEffectsTest, ACompleteRunSoundsNoBellAndTouchesNoEntryAbove63) {
  emulated::ResetMachine(test_support::PC);
  LoadBusyScreen();
  for (int entry = 64; entry < 256; ++entry)
    for (int c = 0; c < 3; ++c) test_support::PC.dac.entries[entry][c] = static_cast<uint8_t>((entry + c * 7) & 63);
  uint8_t start[256][3];
  std::memcpy(start, test_support::PC.dac.entries, sizeof start);
  test_support::TestHost host;
  host.Type(std::string(8, '\r') + "nnnnn");
  files::RunFolder runFolder;
  ASSERT_EQ(runFolder.Open(runDir_.path()), 0);
  EXPECT_EQ(emulated::RunProgramOnEmulatedPC(test_support::PC, host, runFolder), 0);
  EXPECT_EQ(test_support::PC.bells, 0u);
  EXPECT_EQ(test_support::PC.cells[0][7].character, 7);
  EXPECT_EQ(host.milliseconds, 3336u);
  EXPECT_EQ(0, std::memcmp(start, test_support::PC.dac.entries, sizeof start));
}

}  // namespace
