// The live host's system on Windows: WaitForMultipleObjects, and no Ctrl-Z; see
// real_system.h.
#include "platform/host/real_system.h"

#include <windows.h>

#include "platform/host/signals.h"

namespace host {

Ready RealSystem::Wait(const WaitOn& on, TimePoint until, bool forRoom) {
  DWORD timeout = INFINITE;
  if (until != TimePoint::max()) {
    const TimePoint now = Now();
    // Rounded up: waking before the deadline would only come back to wait again.
    const auto left = until > now ? std::chrono::ceil<std::chrono::milliseconds>(until - now).count() : 0;
    timeout = left < INFINITE ? static_cast<DWORD>(left) : INFINITE - 1;
  }
  // The control handler sets the stop event, so a Ctrl-C or a closed window ends
  // the wait as a signal's byte in the wake pipe does on POSIX.
  // A socket's one event stands for its input and its room alike (Windows takes
  // no handle twice in a wait): waited on once, it makes both ready, and the
  // read and the write that follow find out which.
  // An ended input (-1) is left out: as a handle it would be the process's own.
  const bool waitInput = on.input.value != -1;
  const bool oneHandle = waitInput && on.output.value == on.input.value;
  const bool waitOutput = forRoom && on.output.value != -1 && !oneHandle;
  HANDLE handles[3];
  DWORD count = 0;
  if (waitInput) handles[count++] = reinterpret_cast<HANDLE>(on.input.value);
  handles[count++] = reinterpret_cast<HANDLE>(SignalWake().value);
  if (waitOutput) handles[count++] = reinterpret_cast<HANDLE>(on.output.value);
  const DWORD woken = WaitForMultipleObjects(count, handles, FALSE, timeout);
  Ready ready;
  ready.input = waitInput && woken == WAIT_OBJECT_0;
  ready.room = (waitOutput && woken == WAIT_OBJECT_0 + count - 1) || (forRoom && oneHandle && ready.input);
  return ready;
}

// Windows has no Ctrl-Z that stops a process: never asked.
void RealSystem::StopProcess() {}

}  // namespace host
