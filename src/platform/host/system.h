// What the live host asks of the system it runs on: the time, a wait on its
// input, and the signals that came. The terminal, the door and the console pass
// the real one (RealSystem); tests pass a scripted one, so that the host's rules
// run as short stories without real time or real signals.
#pragma once
#include <chrono>

#include "platform/host/wait_handle.h"

namespace host {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

// What ended a wait.
struct Ready {
  bool input = false;  // the input has something to read, or is gone
  bool room = false;   // the output takes bytes again (asked for alone)
};

// The signals that came since the last look.
struct Signals {
  int ending = 0;          // the signal that ends the run (it stays once set), else 0
  bool stop = false;       // Ctrl-Z: give the terminal back and stop
  bool continued = false;  // continued after a stop the host did not make
  bool resized = false;    // the window changed its size
};

class System {
 public:
  virtual ~System() = default;
  virtual TimePoint Now() = 0;
  // Returns when on.input has input, a signal comes, on.output has room (when
  // forRoom), or at until (TimePoint::max(): no time limit; at or before now:
  // only looks).
  virtual Ready Wait(const WaitOn& on, TimePoint until, bool forRoom) = 0;
  virtual Signals TakeSignals() = 0;
  // The signals that came so far no longer end a Wait; they stay for TakeSignals.
  virtual void ClearWake() = 0;
  // The other side is gone: the run ends as this system ends a hang-up (on
  // POSIX, as SIGHUP would).
  virtual void HangUp() = 0;
  // Stops the process as Ctrl-Z does; returns once it is continued.
  virtual void StopProcess() = 0;
};

}  // namespace host
