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

void RunRows(const std::vector<EscapeRow>& rows) {
  for (const EscapeRow& row : rows) {
    SCOPED_TRACE(row.story);
    Story story(ansi::XtermProfile(ansi::ColourMode::kTrueColour, true), row.timeoutMs);
    story.system.Add(row.events);
    EXPECT_EQ(story.Run(row.program), Ending::kProgramDone);
    EXPECT_EQ(story.Trace(), row.trace);
    EXPECT_EQ(story.KeysLeft(), row.keysLeft);
  }
}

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
  RunRows(rows);
}

// Escape and a key that opens a terminal's reply string (Alt-], Alt-_, Alt-^,
// Alt-Shift-P, Alt-Shift-X) holds back nothing typed after it; Meta is Alt.
TEST(EscapeTimeout, AltAndMetaKeysHoldNothingBack) {
  const std::vector<EscapeRow> rows = {
      {"Alt-] gives nothing, the key after it comes at once", 200, {ReadKey()}, {Typed(0, "\x1b]a")}, "a@0 ", ""},
      {"Alt-_ and Alt-^: the keys after them come when typed", 200, {ReadKey(), ReadKey()},
       {Typed(0, "\x1b_"), Typed(50, "b\x1b^"), Typed(100, "c")}, "b@50 c@100 ", ""},
      {"Alt-Shift-P is Alt-P, and the key after it comes at once", 200, {ReadKey(), ReadKey(), ReadKey()},
       {Typed(0, "\x1bPq")}, "<0>@0 <25>@0 q@0 ", ""},
      {"Alt-] and a digit, as a reply begins: the digit at the time-out", 200, {ReadKey()}, {Typed(0, "\x1b]4")},
       "4@200 ", ""},
      {"Meta-Up is Alt-Up", 200, {ReadKey(), ReadKey()}, {Typed(0, "\x1b[1;9A")}, "<0>@0 <152>@0 ", ""},
  };
  RunRows(rows);
}

}  // namespace
}  // namespace hosttest
