// The end of a call, from what the run, the limits and the signals say.
#include "platform/door/call_outcome.h"

#include "platform/door/door_platform.h"

namespace door {

namespace {

constexpr int kEscapeStatus = 1;  // Escape in a text field, and the door's limits: no file
constexpr int kBreakStatus = 255;

// What ended the call from outside the program, if anything did.
std::string Interruption(host::CallEnding limit, int signal) {
  if (signal == HangUpSignal()) return "the caller hung up";
  if (signal != 0) return "a signal ended it (SIG" + SignalName(signal) + ")";
  if (limit == host::CallEnding::kTimeUp) return "the caller's time was up";
  if (limit == host::CallEnding::kIdle) return "no key for too long";
  return "";
}

}  // namespace

CallOutcome ConcludeCall(int programStatus, host::CallEnding limit, int signal, bool written) {
  const std::string interruption = Interruption(limit, signal);
  if (written) return {0, interruption.empty() ? "completed" : "completed, then " + interruption};
  if (signal != 0) return {128 + signal, interruption + ", no file"};
  if (!interruption.empty()) return {kEscapeStatus, interruption + ", no file"};
  switch (programStatus) {
    case 0:
      return {0, "the caller left with Escape at a yes/no question, no file"};
    case kEscapeStatus:
      return {kEscapeStatus, "the caller left with Escape, no file"};
    case kBreakStatus:
      return {kBreakStatus, "Ctrl-Break, no file"};
    default:
      return {programStatus, "run-time error " + std::to_string(programStatus) + ", no file"};
  }
}

}  // namespace door
