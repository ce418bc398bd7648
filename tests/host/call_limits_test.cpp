// The door's limits as the live host applies them: the caller's time left ends
// the call with its notice; no key for the idle time shows a notice, and the idle
// end comes that long after the notice; a key takes the notice back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/story.h"
#include "platform/door/call_limits.h"

namespace hosttest {
namespace {

using std::chrono::seconds;

door::CallLimitSettings Settings(int timeLeftS, int idleNoticeS, int idleEndS) {
  door::CallLimitSettings settings;
  settings.timeLimited = timeLeftS >= 0;
  settings.timeLeft = seconds(timeLeftS < 0 ? 0 : timeLeftS);
  settings.idleNotice = seconds(idleNoticeS);
  settings.idleEnd = seconds(idleEndS);
  settings.timeNotice = "TIME UP";
  settings.idleText = "IDLE";
  settings.idleEndNotice = "IDLE END";
  return settings;
}

// The notices the caller was shown, each as "text@ms".
std::string Notices(const ScriptedLink& link) {
  std::string notices;
  for (size_t i = 0; i < link.sent.size(); ++i)
    for (const char* text : {"TIME UP", "IDLE END", "IDLE"})
      if (link.sent[i].find(text) != std::string::npos) {
        notices += std::string(text) + "@" + std::to_string(link.sentAt[i].count()) + " ";
        break;
      }
  return notices;
}

struct LimitsRow {
  const char* story;
  door::CallLimitSettings settings;
  std::vector<Step> program;
  std::vector<Event> events;
  const char* notices;
  host::CallEnding ending;
  Ending run;
  int endsAtMs;
};

TEST(CallLimits, TheHostAppliesTheDoorsLimits) {
  const std::vector<Step> waiting = {ReadKey(), ReadKey(), ReadKey(), ReadKey()};
  const auto kNone = host::CallEnding::kNone, kTimeUp = host::CallEnding::kTimeUp, kIdle = host::CallEnding::kIdle;
  const auto kStopped = Ending::kStopped, kProgramDone = Ending::kProgramDone, kStoryOver = Ending::kStoryOver;
  // The door's own defaults: a notice after 5 minutes without a key, the end a
  // minute after it.
  const std::vector<LimitsRow> rows = {
      {"no key: the notice, then the end a minute after it", Settings(3600, 300, 60), waiting, {},
       "IDLE@300000 IDLE END@360000 ", kIdle, kStopped, 360000},
      {"idle counted from the last key", Settings(3600, 300, 60), waiting, {Typed(10000, "a")},
       "IDLE@310000 IDLE END@370000 ", kIdle, kStopped, 370000},
      {"a key after the notice takes it back; idle counts afresh", Settings(3600, 300, 60), waiting,
       {Typed(305000, "a")}, "IDLE@300000 IDLE@605000 IDLE END@665000 ", kIdle, kStopped, 665000},
      {"a key just before the end keeps the caller", Settings(3600, 300, 60), waiting,
       {Typed(359999, "a"), HangUp(400000)}, "IDLE@300000 ", kNone, kStopped, 400000},
      {"bytes that make no key yet still count", Settings(3600, 300, 60), waiting, {Typed(20000, "\x1b[")},
       "IDLE@320000 IDLE END@380000 ", kIdle, kStopped, 380000},
      {"no time after the notice: the end comes with it", Settings(3600, 300, 0), waiting, {},
       "IDLE@300000 IDLE END@300000 ", kIdle, kStopped, 300000},
      {"the time left ends the call, whatever the idle clock says", Settings(330, 300, 60), waiting, {},
       "IDLE@300000 TIME UP@330000 ", kTimeUp, kStopped, 330000},
      {"keys do not add to the time left", Settings(45, 300, 60), waiting, {Typed(20000, "a"), Typed(40000, "b")},
       "TIME UP@45000 ", kTimeUp, kStopped, 45000},
      {"the time left runs out in a pause", Settings(5, 0, 0), Pauses(100, 1000), {}, "TIME UP@5000 ", kTimeUp,
       kStopped, 5000},
      {"the idle notice comes in a pause too", Settings(3600, 30, 60), Pauses(40, 1000), {}, "IDLE@30000 ", kNone,
       kProgramDone, 40000},
      {"no time left at all: the first key wait ends it", Settings(0, 300, 60), waiting, {}, "TIME UP@0 ", kTimeUp,
       kStopped, 0},
      {"no idle limit: only the time left", Settings(100, 0, 0), waiting, {}, "TIME UP@100000 ", kTimeUp, kStopped,
       100000},
      {"no limits at all: the wait is for ever", Settings(-1, 0, 0), waiting, {}, "", kNone, kStoryOver, 0},
  };
  for (const LimitsRow& row : rows) {
    SCOPED_TRACE(row.story);
    Story story;
    door::CallLimits limits(row.settings);
    story.host.SetLimits(limits);
    story.system.Add(row.events);
    EXPECT_EQ(story.Run(row.program), row.run);
    EXPECT_EQ(Notices(story.link), row.notices);
    EXPECT_EQ(story.host.Ending(), row.ending);
    EXPECT_EQ(story.system.Elapsed(), Ms(row.endsAtMs));
  }
}

// The notice sits on the caller's last row; the next key brings that row of the
// screen back.
TEST(CallLimits, TheNoticeIsOnTheLastRowUntilAKey) {
  Story story;
  door::CallLimits limits(Settings(3600, 30, 60));
  story.host.SetLimits(limits);
  emulated::PC.cells[23][0] = emulated::Cell{'Z', 0x07};
  story.system.Add({Typed(31000, "a")});
  ASSERT_EQ(story.Run({ReadKey(), PauseFor(10)}), Ending::kProgramDone);
  ASSERT_EQ(Notices(story.link), "IDLE@30000 ");
  size_t notice = 0;
  while (story.link.sent[notice].find("IDLE") == std::string::npos) ++notice;
  EXPECT_NE(story.link.sent[notice].find("\x1b[24;1H"), std::string::npos) << "row 24 of an 80x24 caller";
  ASSERT_GT(story.link.sent.size(), notice + 1);
  EXPECT_EQ(story.link.sentAt.back(), Ms(31000));
  EXPECT_NE(story.link.sent.back().find('Z'), std::string::npos) << "the screen's row 24 drawn again";
}

}  // namespace
}  // namespace hosttest
