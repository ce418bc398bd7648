// The live host's system on POSIX: poll, and Ctrl-Z's stop; see real_system.h.
#include "platform/host/real_system.h"

#include <limits.h>
#include <poll.h>

#include "platform/host/signals.h"

namespace host {

Ready RealSystem::Wait(const WaitOn& on, TimePoint until, bool forRoom) {
  int timeout = -1;
  if (until != TimePoint::max()) {
    const TimePoint now = Now();
    // Rounded up: waking before the deadline would only come back to wait again.
    const auto left = until > now ? std::chrono::ceil<std::chrono::milliseconds>(until - now).count() : 0;
    timeout = left < INT_MAX ? static_cast<int>(left) : INT_MAX;
  }
  // The signal handlers write to the wake pipe, so a signal ends the wait without
  // a signal mask to juggle (ppoll is not on every POSIX system).
  struct pollfd fds[3] = {{static_cast<int>(on.input.value), POLLIN, 0},
                          {static_cast<int>(SignalWake().value), POLLIN, 0},
                          {static_cast<int>(on.output.value), POLLOUT, 0}};
  Ready ready;
  if (poll(fds, forRoom ? 3 : 2, timeout) <= 0) return ready;
  ready.input = (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  ready.room = forRoom && (fds[2].revents & (POLLOUT | POLLHUP | POLLERR)) != 0;
  return ready;
}

void RealSystem::StopProcess() {
  host::StopProcess();
  TakeContinued();  // the continue that ended this stop is no one else's
}

}  // namespace host
