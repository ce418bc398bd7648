// How a call ends, against the sysop's guide's statuses: the status is 0 exactly when
// the application was written (and for Escape at a yes/no question, the one 0
// without a file), whatever ended the call once the file was there.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "platform/door/call_outcome.h"
#include "platform/emulated/machine.h"

namespace {

using host::CallEnding;

constexpr int kStopped = emulated::kStoppedWaiting;

// Each way a call is ended from outside, as the door sees it once the run is
// over: a FIN, a reset and an EIO all reach it as SIGHUP, as the host's own does.
struct Way {
  const char* name;
  CallEnding limit;
  int signal;
  int statusWithoutFile;
  const char* text;
};
const Way kWays[] = {
    {"a hang-up (FIN, RST, EIO or the host's SIGHUP)", CallEnding::kNone, SIGHUP, 129, "the caller hung up"},
    {"SIGTERM", CallEnding::kNone, SIGTERM, 143, "a signal ended it (SIGTERM)"},
    {"the time up", CallEnding::kTimeUp, 0, 1, "the caller's time was up"},
    {"no key for too long", CallEnding::kIdle, 0, 1, "no key for too long"},
};

// Before the first key and in the middle of a field the file is not there; in the
// write, the host acts on a signal only at the pause after it, so the file is
// there then, as after the write.
TEST(CallOutcome, EachEndingAtEachMoment) {
  const struct {
    const char* moment;
    int programStatus;
    bool written;
  } kMoments[] = {
      {"before the first key", kStopped, false},
      {"in the middle of a field", kStopped, false},
      {"during the write", kStopped, true},
      {"after the write, in the closing effects", kStopped, true},
  };
  for (const Way& way : kWays)
    for (const auto& moment : kMoments) {
      SCOPED_TRACE(std::string(way.name) + ", " + moment.moment);
      const door::CallOutcome outcome = door::ConcludeCall(moment.programStatus, way.limit, way.signal, moment.written);
      if (moment.written) {
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.text, std::string("completed, then ") + way.text);
      } else {
        EXPECT_EQ(outcome.status, way.statusWithoutFile);
        EXPECT_EQ(outcome.text, std::string(way.text) + ", no file");
      }
    }
}

TEST(CallOutcome, TheProgramsOwnEndings) {
  const struct {
    int programStatus;
    bool written;
    int status;
    const char* text;
  } kCases[] = {
      {0, true, 0, "completed"},
      {0, false, 0, "the caller left with Escape at a yes/no question, no file"},
      {1, false, 1, "the caller left with Escape, no file"},
      {255, false, 255, "Ctrl-Break, no file"},
      {5, false, 5, "run-time error 5, no file"},
      {101, false, 101, "run-time error 101, no file"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const door::CallOutcome outcome = door::ConcludeCall(c.programStatus, CallEnding::kNone, 0, c.written);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.text, c.text);
  }
}

}  // namespace
