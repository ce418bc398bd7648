// The host on a screen and key source that are not an ANSI terminal's, as a
// console's are: what it asks of the screen (a frame with the cursor only while
// a key is awaited, the bell once, a new size, a full redraw after a stop), the
// keys as the source gives them, with no lone Escape to wait for, and the
// source's end as a hang-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/story.h"

namespace hosttest {
namespace {

struct SidesRow {
  const char* story;
  bool bell;  // rung before the run
  std::vector<Step> program;
  std::vector<Event> events;
  Ending ending;
  const char* trace;
  const char* screen;  // what the host asked of the screen
};

TEST(OwnSides, TheHostDrawsAndReadsThroughThemAsThroughATerminal) {
  const std::vector<SidesRow> rows = {
      {"a key wait: the cursor shown", false, {ReadKey()}, {Typed(100, "a")}, Ending::kProgramDone, "a@100 ",
       "size 80x24@0 frame@0 frame+cursor@0 "},
      {"the bell rings in one frame", true, {ReadKey()}, {Typed(100, "a")}, Ending::kProgramDone, "a@100 ",
       "size 80x24@0 frame+bell@0 frame+cursor@0 "},
      {"an Escape is a key at once", false, {ReadKey()}, {Typed(100, "\x1b")}, Ending::kProgramDone, "<27>@100 ",
       "size 80x24@0 frame@0 frame+cursor@0 "},
      {"a new size: laid out and drawn", false, {ReadKey()}, {Resized(50, 100, 30), Typed(100, "a")},
       Ending::kProgramDone, "a@100 ", "size 80x24@0 frame@0 frame+cursor@0 size 100x30@50 frame+cursor@50 "},
      {"a stop: given back, taken again, drawn anew", false, {ReadKey()}, {StopFor(50, 1000), Typed(2000, "a")},
       Ending::kProgramDone, "a@2000 ",
       "size 80x24@0 frame@0 frame+cursor@0 give-back@50 retake@1050 anew@1050 frame+cursor@1050 "},
      {"the source ends: a hang-up", false, {ReadKey()}, {HangUp(100)}, Ending::kStopped, "",
       "size 80x24@0 frame@0 frame+cursor@0 "},
  };
  for (const SidesRow& row : rows) {
    SCOPED_TRACE(row.story);
    Story story(Sides::kRecording);
    story.system.Add(row.events);
    if (row.bell) story.host.Bell();
    EXPECT_EQ(story.Run(row.program), row.ending);
    EXPECT_EQ(story.Trace(), row.trace);
    EXPECT_EQ(story.recordingScreen.log, row.screen);
    EXPECT_EQ(story.system.TakeSignals().ending, row.ending == Ending::kStopped ? kHangUpEnding : 0);
  }
}

}  // namespace
}  // namespace hosttest
