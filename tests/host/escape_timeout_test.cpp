// A lone Escape is the Escape key once nothing has followed it for the escape
// time-out (200 ms unless ESCDELAY says otherwise); the rest of a sequence that
// comes sooner makes it a cursor or function key. The time-out runs the same at
// a key wait, in a pause, and across the boundary from one to the other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/story.h"

namespace hosttest {
namespace {

struct EscapeRow {
  const char* story;
  int timeoutMs;
  std::vector<Step> program;
  std::vector<Event> events;
  const char* trace;
  const char* keysLeft;
};

TEST(EscapeTimeout, ALoneEscapeIsAKeyOnceTheTimeOutHasPassed) {
  const std::vector<EscapeRow> rows = {
      {"at a key wait, nothing after it", 200, {ReadKey()}, {Typed(0, "\x1b")}, "<27>@200 ", ""},
      {"at a key wait, the rest 199 ms after", 200, {ReadKey(), ReadKey()}, {Typed(0, "\x1b"), Typed(199, "[A")},
       "<0>@199 <72>@199 ", ""},
      {"at a key wait, the rest 201 ms after", 200, {ReadKey(), ReadKey(), ReadKey()},
       {Typed(0, "\x1b"), Typed(201, "[A")}, "<27>@200 [@201 A@201 ", ""},
      {"a key wait that began after the Escape came", 200, {PauseFor(150), ReadKey()}, {Typed(100, "\x1b")},
       "<27>@300 ", ""},
      {"in a pause: into the buffer at the time-out", 200, {PauseFor(250), ReadKey()}, {Typed(0, "\x1b")}, "<27>@250 ",
       ""},
      {"in a pause that ends before the time-out: at the key wait after", 200, {PauseFor(100), ReadKey()},
       {Typed(50, "\x1b")}, "<27>@250 ", ""},
      {"in a pause, the rest in the next pause in time", 200, {PauseFor(100), PauseFor(100), ReadKey(), ReadKey()},
       {Typed(50, "\x1b"), Typed(150, "OP")}, "<0>@200 <59>@200 ", ""},
      {"ESCDELAY=25: the rest 30 ms after is too late", 25, {PauseFor(100)}, {Typed(0, "\x1b"), Typed(30, "[A")}, "",
       "<27>[A"},
      {"ESCDELAY=25: 20 ms after is in time", 25, {PauseFor(100)}, {Typed(0, "\x1b"), Typed(20, "[A")}, "", "<0><72>"},
      {"two Escapes: the first at once, the second at its time-out", 200, {ReadKey(), ReadKey()},
       {Typed(0, "\x1b\x1b")}, "<27>@0 <27>@200 ", ""},
  };
  for (const EscapeRow& row : rows) {
    SCOPED_TRACE(row.story);
    Story story(ansi::XtermProfile(ansi::ColourMode::kTrueColour, true), row.timeoutMs);
    story.system.Add(row.events);
    EXPECT_EQ(story.Run(row.program), Ending::kProgramDone);
    EXPECT_EQ(story.Trace(), row.trace);
    EXPECT_EQ(story.KeysLeft(), row.keysLeft);
  }
}

}  // namespace
}  // namespace hosttest
