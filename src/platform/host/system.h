// What the live host asks of the system it runs on: the time, a wait on its
// connection, and the signals that came. The terminal and the door pass the
// real one (PosixSystem); tests pass a scripted one, so that the host's rules
// run as short stories without real time or real signals.
#pragma once
#include <chrono>

#include "platform/host/connection.h"

namespace host {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

// What ended a wait.
struct Ready {
  bool input = false;  // the connection has bytes to read, or is gone
  bool room = false;   // the connection takes output again (asked for alone)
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
  // Returns when the connection has input, a signal comes, the connection has
  // room for output (when forRoom), or at until (TimePoint::max(): no time limit;
  // at or before now: only looks).
  virtual Ready Wait(const Connection& connection, TimePoint until, bool forRoom) = 0;
  virtual Signals TakeSignals() = 0;
  // The signals that came so far no longer end a Wait; they stay for TakeSignals.
  virtual void ClearWake() = 0;
  // Ends the run as that signal would (the connection hung up: SIGHUP).
  virtual void EndAsSignal(int signal) = 0;
  // Stops the process as Ctrl-Z does; returns once it is continued.
  virtual void StopProcess() = 0;
};

}  // namespace host
