// The door's limits as the live host applies them: the caller's time left ends
// the call with its notice, a warning coming before; no key for the idle time,
// counted from the first key wait, shows a notice, and the idle end comes that
// long after the notice; a key takes the notice back. Once the application is
// saved, nothing more is asked of the caller and the time up says it is saved.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/story.h"
#include "platform/ansi/terminal_profile.h"
#include "platform/door/call_limits.h"
#include "platform/door/call_outcome.h"
#include "platform/emulated/machine.h"
#include "platform/files/run_folder.h"
#include "support/example_run.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/test_pc.h"

namespace hosttest {
namespace {

using std::chrono::seconds;

door::CallLimitSettings Settings(int timeLeftS, int idleNoticeS, int idleEndS, int warningS = 0) {
  door::CallLimitSettings settings;
  settings.timeLimited = timeLeftS >= 0;
  settings.timeLeft = seconds(timeLeftS < 0 ? 0 : timeLeftS);
  settings.timeWarning = seconds(warningS);
  settings.idleNotice = seconds(idleNoticeS);
  settings.idleEnd = seconds(idleEndS);
  settings.timeNotice = "TIME UP";
  settings.savedTimeNotice = "SAVED";
  settings.idleText = "IDLE";
  settings.idleEndNotice = "IDLE END";
  settings.timeWarningText = [](int minutes) { return "WARN " + std::to_string(minutes); };
  return settings;
}

// The notices the caller was shown, each as "text@ms".
std::string Notices(const ScriptedLink& link) {
  std::string notices;
  for (size_t i = 0; i < link.sent.size(); ++i)
    for (const char* text : {"TIME UP", "SAVED", "IDLE END", "IDLE", "WARN 1", "WARN 2", "WARN 5"})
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
  int savedAtMs = -1;  // when the application file is written; -1: never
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
      {"the idle notice comes in a pause too", Settings(3600, 30, 60), Then({ReadKey()}, Pauses(40, 1000)),
       {Typed(0, "a")}, "IDLE@30000 ", kNone, kProgramDone, 40000},
      {"the opening's pauses are not idle: the clock starts at the first key wait", Settings(3600, 1, 2),
       Then(Pauses(11, 100), waiting), {}, "IDLE@2100 IDLE END@4100 ", kIdle, kStopped, 4100},
      {"no key wait at all: never idle", Settings(3600, 1, 2), Pauses(50, 100), {}, "", kNone, kProgramDone, 5000},
      {"a warning two minutes before the time runs out", Settings(600, 0, 0, 120), waiting, {},
       "WARN 2@480000 TIME UP@600000 ", kTimeUp, kStopped, 600000},
      {"less time than the warning's lead: the warning at once, the minutes rounded up", Settings(61, 0, 0, 120),
       waiting, {}, "WARN 2@0 TIME UP@61000 ", kTimeUp, kStopped, 61000},
      {"a minute left", Settings(50, 0, 0, 120), waiting, {}, "WARN 1@0 TIME UP@50000 ", kTimeUp, kStopped, 50000},
      {"the warning once, keys or not", Settings(400, 0, 0, 300), waiting, {Typed(150000, "a"), Typed(200000, "b")},
       "WARN 5@100000 TIME UP@400000 ", kTimeUp, kStopped, 400000},
      {"saved: the time up says so, and no warning comes after", Settings(600, 0, 0, 120), waiting, {},
       "SAVED@600000 ", kTimeUp, kStopped, 600000, 100000},
      // Saved in a wait (here, as the story's clock says so): the wait ends when it
      // was to, and nothing more is due, without spinning.
      {"saved: no idle notice or end", Settings(-1, 30, 60), waiting, {}, "", kNone, kStoryOver, 30000, 10000},
      {"saved after the idle notice: no idle end", Settings(-1, 30, 60), waiting, {}, "IDLE@30000 ", kNone, kStoryOver,
       90000, 40000},
      {"no time left at all: the first key wait ends it", Settings(0, 300, 60), waiting, {}, "TIME UP@0 ", kTimeUp,
       kStopped, 0},
      {"no idle limit: only the time left", Settings(100, 0, 0), waiting, {}, "TIME UP@100000 ", kTimeUp, kStopped,
       100000},
      {"no limits at all: the wait is for ever", Settings(-1, 0, 0), waiting, {}, "", kNone, kStoryOver, 0},
  };
  for (const LimitsRow& row : rows) {
    SCOPED_TRACE(row.story);
    Story story;
    door::CallLimitSettings settings = row.settings;
    const int savedAt = row.savedAtMs;
    settings.saved = [&story, savedAt] { return savedAt >= 0 && story.system.Elapsed() >= Ms(savedAt); };
    door::CallLimits limits(settings);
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
  test_support::PC.cells[23][0] = emulated::Cell{'Z', 0x07};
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

// A whole call on the scripted clock, with the door's own limits: the program
// itself, the example typed at typedAtMs (with a key after it when afterKeys),
// the time left running out where it falls, the closing screen kept up to
// closingHoldS; a key at keyAtMs when that is not negative. The limits are told
// the moment the file is in place.
struct WholeCall {
  door::CallOutcome outcome{0, ""};
  std::string notices;  // each as "what@ms"
  Ms writtenAt{-1};     // when the program had written its file; -1: never
  Ms endedAt{0};
};

WholeCall RunWholeCall(int typedAtMs, int timeLeftS, int closingHoldS = 0, int keyAtMs = -1,
                       const std::string& afterKeys = "") {
  const test_support::ScratchDir folder;
  files::RunFolder runFolder;
  runFolder.Open(folder.path());
  WholeCall call;
  Story story(ansi::AnsiBbsProfile(true));
  door::CallLimitSettings settings =
      door::DoorCallLimits(seconds(timeLeftS), seconds(300), seconds(60), seconds(closingHoldS));
  settings.fileInPlace = [&] {
    EXPECT_LT(call.writtenAt, Ms(0)) << "told twice";
    call.writtenAt = story.system.Elapsed();
  };
  door::CallLimits limits(settings);
  story.host.SetLimits(limits);
  story.system.Add({Typed(typedAtMs, test_support::ExampleTyped() + afterKeys)});
  if (keyAtMs >= 0) story.system.Add({Typed(keyAtMs, " ")});
  int status = emulated::kStoppedWaiting;
  try {
    story.host.Start();
    status = emulated::RunProgramOnEmulatedPC(test_support::PC, story.host, runFolder,
                                              emulated::FilePlacement::kBesideEarlier);
  } catch (const emulated::RunStopped&) {
  }
  const bool written = emulated::WrittenFileName()[0] != 0;
  EXPECT_EQ(written, folder.Names() == std::vector<std::string>{"ab-app.nfo"});
  call.outcome = door::ConcludeCall(status, story.host.Ending(), 0, written);
  for (size_t i = 0; i < story.link.sent.size(); ++i)
    for (const auto& [text, name] : {std::pair{"is up: the form closes without saving.", "UNSAVED"},
                                     std::pair{"is up. Your application is saved.", "SAVED"},
                                     std::pair{"left on the board", "WARN"},
                                     std::pair{"Press a key once you have read", "HOLD"}})
      if (story.link.sent[i].find(text) != std::string::npos)
        call.notices += std::string(name) + "@" + std::to_string(story.link.sentAt[i].count()) + " ";
  call.endedAt = story.system.Elapsed();
  return call;
}

// The time up just before the file is written and just after it, in the closing
// effects: the first a call without a file and the notice that says so, the
// second a complete call whose notice says the application is saved.
TEST(CallLimits, TheTimeUpJustBeforeAndJustAfterTheWrite) {
  const WholeCall free = RunWholeCall(2000, 3600);
  ASSERT_EQ(free.outcome.status, 0) << free.outcome.text;
  ASSERT_GE(free.writtenAt, Ms(2000));
  // The virtual clock makes every call the same: the write and the end come this
  // long after the keys.
  const int toWrite = static_cast<int>((free.writtenAt - Ms(2000)).count());
  const int toEnd = static_cast<int>((free.endedAt - Ms(2000)).count());
  ASSERT_GT(toEnd - toWrite, 2) << "the closing effects take time after the write";
  const struct {
    const char* moment;
    int writeAtMs;  // with the time up at 60 s, and so a warning at the start
    int status;
    const char* text;
    const char* notices;
  } kMoments[] = {
      {"a millisecond before the write", 60001, 1, "the caller's time was up, no file", "WARN@0 UNSAVED@60000 "},
      {"a millisecond after the write", 59999, 0, "completed, then the caller's time was up", "WARN@0 SAVED@60000 "},
  };
  for (const auto& m : kMoments) {
    SCOPED_TRACE(m.moment);
    const WholeCall call = RunWholeCall(m.writeAtMs - toWrite, 60);
    EXPECT_EQ(call.outcome.status, m.status);
    EXPECT_EQ(call.outcome.text, m.text);
    EXPECT_EQ(call.notices, m.notices);
    EXPECT_EQ(call.endedAt, Ms(60000));
  }
}

// The closing screen, which says where to send the application, kept in a door
// with its notice until a key, at most the hold and never past the time left; a
// key typed ahead skips it. The effects after it take their usual time.
TEST(CallLimits, TheClosingScreenIsKeptUntilAKeyOrItsTime) {
  const WholeCall free = RunWholeCall(2000, 3600);
  ASSERT_GE(free.writtenAt, Ms(2000));
  const int toWrite = static_cast<int>((free.writtenAt - Ms(2000)).count());
  const int closing = static_cast<int>((free.endedAt - free.writtenAt).count());
  const int writeAt = 2000 + toWrite;
  const struct {
    const char* story;
    int holdS, timeLeftS, keyAtMs;
    std::string afterKeys;
    int heldMs;
    const char* text;
    const char* notices;
  } kCases[] = {
      {"no key: the whole hold", 60, 3600, -1, "", 60000, "completed", "HOLD@W "},
      {"a key after 5 s", 60, 3600, writeAt + 5000, "", 5000, "completed", "HOLD@W "},
      {"the time left ends it", 60, 20, -1, "", 20000 - writeAt, "completed, then the caller's time was up",
       "WARN@0 HOLD@W SAVED@20000 "},
      {"a key typed ahead", 60, 3600, -1, " ", 0, "completed", ""},
      {"no hold", 0, 3600, -1, "", 0, "completed", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.story);
    const WholeCall call = RunWholeCall(2000, c.timeLeftS, c.holdS, c.keyAtMs, c.afterKeys);
    EXPECT_EQ(call.outcome.status, 0);
    EXPECT_EQ(call.outcome.text, c.text);
    EXPECT_EQ(call.writtenAt, Ms(writeAt));
    std::string notices = c.notices;
    if (const size_t at = notices.find("@W"); at != std::string::npos) notices.replace(at, 2, "@" + std::to_string(writeAt));
    EXPECT_EQ(call.notices, notices);
    // The time up ends the effects where it falls.
    if (c.timeLeftS >= 3600) EXPECT_EQ(call.endedAt, Ms(writeAt + c.heldMs + closing));
    else EXPECT_EQ(call.endedAt, Ms(c.timeLeftS * 1000));
  }
}

}  // namespace
}  // namespace hosttest
