// A caller who half-closes (a script that pipes every key, then shuts down its
// side) still has the keys it sent before: in the PC's key buffer, held, or
// waiting in the decoder. The run ends as a hang-up at the first key wait with
// none left, not when the end of input comes; a wait with no input to watch
// sleeps instead of waking for the end again and again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/story.h"

namespace hosttest {
namespace {

std::string Paste(const std::string& text) { return "\x1b[200~" + text + "\x1b[201~"; }

struct EndRow {
  const char* story;
  std::vector<Step> program;
  std::vector<Event> events;
  Ending ending;
  const char* trace;  // the keys the program read, and when
  int endedAtMs;      // when the story ended
};

TEST(InputEnd, TheKeysSentBeforeAHalfCloseAreReadAndTheEndComesAtTheEmptyKeyWait) {
  const std::vector<EndRow> rows = {
      {"keys typed in a pause, the end in it: read, then the end at the next wait", Then(Pauses(3, 500), {ReadKey(),
       ReadKey(), ReadKey(), PauseFor(300), ReadKey()}), {Typed(100, "abc"), HalfCloses(200)}, Ending::kStopped,
       "a@1500 b@1500 c@1500 ", 1800},
      {"keys typed at a key wait, then the end: each key read", {ReadKey(), ReadKey(), ReadKey(), ReadKey()},
       {Typed(100, "xyz"), HalfCloses(100)}, Ending::kStopped, "x@100 y@100 z@100 ", 100},
      {"a paste held past the buffer's 15: all of it read", Then({PauseFor(1000)}, std::vector<Step>(21, ReadKey())),
       {Typed(100, Paste("abcdefghijklmnopqrst")), HalfCloses(150)}, Ending::kStopped,
       "a@1000 b@1000 c@1000 d@1000 e@1000 f@1000 g@1000 h@1000 i@1000 j@1000 k@1000 l@1000 m@1000 n@1000 o@1000 "
       "p@1000 q@1000 r@1000 s@1000 t@1000 ", 1000},
      {"a lone Escape in the decoder: the key at its time-out, then the end", {ReadKey(), ReadKey()},
       {Typed(0, "\x1b"), HalfCloses(10)}, Ending::kStopped, "<27>@200 ", 200},
      {"the end with nothing sent: at once", {PauseFor(100), ReadKey()}, {HalfCloses(300)}, Ending::kStopped, "", 300},
      {"the end during a long pause with no keys: the pause runs out, then the end", {PauseFor(2000), ReadKey()},
       {HalfCloses(300)}, Ending::kStopped, "", 2000},
      {"the program needs no more keys: it runs to its end", {ReadKey(), PauseFor(500), PollKeys(), PauseFor(500)},
       {Typed(0, "a"), HalfCloses(0)}, Ending::kProgramDone, "a@0 ", 1000},
  };
  for (const EndRow& row : rows) {
    SCOPED_TRACE(row.story);
    Story story;
    story.system.Add(row.events);
    EXPECT_EQ(story.Run(row.program), row.ending);
    EXPECT_EQ(story.Trace(), row.trace);
    EXPECT_EQ(story.system.Elapsed().count(), row.endedAtMs);
    // Still written to: the frames of the keys read came after the end.
    EXPECT_FALSE(story.link.sent.empty());
  }
}

// A reset stays a hang-up at once, whatever keys wait.
TEST(InputEnd, AResetAfterKeysStillEndsAtOnce) {
  Story story;
  story.system.Add({Typed(100, "abc"), HangUp(200)});
  EXPECT_EQ(story.Run({PauseFor(1000), ReadKey()}), Ending::kStopped);
  EXPECT_EQ(story.Trace(), "");
  EXPECT_EQ(story.system.Elapsed().count(), 200);
}

}  // namespace
}  // namespace hosttest
