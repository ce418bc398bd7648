// The yes/no field editor: what it shows, which keys end it, what it stores.
#include <gtest/gtest.h>

#include <string>

#include "answers/answers.h"
#include "fields/fields.h"
#include "platform/emulated/machine.h"
#include "platform/platform.h"
#include "support/replay_run.h"
#include "support/test_host.h"
#include "support/test_pc.h"

using namespace test_support;

namespace {

const std::string kToArtist = "<Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter>";
constexpr int kArtistColumn = 18, kArtistRow = 15;

TEST(YesNoField, RefusedKeyIsCoveredByTheDotAgain) {
  ScratchDir dir;
  const ReplayResult result = RunReplay(kToArtist + "x", dir);
  ASSERT_EQ(result.status, 124);
  EXPECT_EQ(result.dump.Char(kArtistColumn, kArtistRow), '.');
  EXPECT_EQ(result.dump.Attr(kArtistColumn, kArtistRow) & 0x0F, 7);
  EXPECT_EQ(result.dump.cursorColumn, kArtistColumn);
  EXPECT_EQ(result.dump.cursorRow, kArtistRow);
}

TEST(YesNoField, YesIsShownInWhiteAndOpensTheGroup) {
  ScratchDir dir;
  const ReplayResult result = RunReplay(kToArtist + "xy", dir);
  ASSERT_EQ(result.status, 124);
  EXPECT_EQ(result.dump.Char(kArtistColumn, kArtistRow), 'y');
  EXPECT_EQ(result.dump.Attr(kArtistColumn, kArtistRow) & 0x0F, 15);
  EXPECT_EQ(result.dump.cursorColumn, 23);  // the artist's next field
  EXPECT_EQ(result.dump.cursorRow, 16);
}

TEST(YesNoField, EnterLeavesTheDotAndReadsAsNo) {
  ScratchDir dir;
  const ReplayResult result = RunReplay(kToArtist + "<Enter>", dir);
  ASSERT_EQ(result.status, 124);
  EXPECT_EQ(result.dump.Char(kArtistColumn, kArtistRow), '.');
  EXPECT_EQ(result.dump.cursorColumn, 19);  // the courier gate: the artist group stays shut
  EXPECT_EQ(result.dump.cursorRow, 19);
}

// In-process, where a key can carry any scan code: an extended key gives 0, which
// is refused, and then its scan code, judged like a typed character.
TEST(YesNoField, ExtendedKeyIsJudgedByItsScanCode) {
  const struct {
    uint8_t scanCode;
    bool ends;
  } cases[] = {{'y', true}, {'N', true}, {59, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scanCode);
    emulated::ResetMachine(test_support::PC);
    TestHost host;
    emulated::Attach(test_support::PC, host);
    host.keys = {{0, c.scanCode}};
    if (!c.ends) host.keys.push_back({'n', 0});
    Answers[9] = {};
    ReadYesNoField(kArtistColumn, kArtistRow, 9);
    EXPECT_EQ(Answers[9].length, 1);
    EXPECT_EQ(Answers[9].chars[0], c.ends ? c.scanCode : 'n');
    EXPECT_TRUE(host.keys.empty());
  }
}

}  // namespace
