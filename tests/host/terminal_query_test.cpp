// A question to the terminal before a run ends on its answer or at its ceiling,
// whatever signals come meanwhile: they stay for the run, and a resize while
// the palette is asked no longer leaves the palette unset.
#include "platform/host/terminal_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/scripted_system.h"
#include "platform/ansi/terminal_profile.h"

namespace hosttest {
namespace {

const char kAttributes[] = "\x1b[?62;22c";

struct QueryRow {
  const char* story;
  std::vector<Event> events;
  bool answered;
  int endsAtMs;
  bool resizedAfter;  // the signal still there for the run
};

TEST(TerminalQuery, EndsOnlyOnItsAnswerOrItsCeiling) {
  const std::vector<QueryRow> rows = {
      {"answered", {Typed(300, kAttributes)}, true, 300, false},
      {"a resize before the answer", {Resized(100, 100, 30), Typed(300, kAttributes)}, true, 300, true},
      {"SIGTERM before the answer", {EndSignal(100), Typed(300, kAttributes)}, true, 300, false},
      {"continued before the answer", {ContinuedBySomeoneElse(100), Typed(300, kAttributes)}, true, 300, false},
      {"no answer, a resize", {Resized(100, 100, 30)}, false, 1000, true},
      {"keys, then the answer", {Typed(100, "ab"), Typed(300, kAttributes)}, true, 300, false},
  };
  for (const QueryRow& row : rows) {
    SCOPED_TRACE(row.story);
    ScriptedLink link;
    ScriptedSystem system(link);
    system.Add(row.events);
    ansi::KeyDecoder decoder(ansi::XtermProfile(ansi::ColourMode::kStandard16, true));
    std::vector<emulated::Key> typed;
    bool answered = false;
    host::AskTerminal(link, system, decoder, "\x1b[c", std::chrono::milliseconds(1000),
                      [&](const ansi::TerminalReply& reply) {
                        answered = reply.kind == ansi::TerminalReply::Kind::kPrimaryAttributes;
                        return answered;
                      },
                      typed);
    EXPECT_EQ(answered, row.answered);
    EXPECT_EQ(system.Elapsed(), Ms(row.endsAtMs));
    EXPECT_EQ(system.TakeSignals().resized, row.resizedAfter);
    EXPECT_EQ(link.sent, std::vector<std::string>{"\x1b[c"});
  }
}

}  // namespace
}  // namespace hosttest
