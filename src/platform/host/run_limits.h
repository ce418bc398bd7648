// Limits a host puts on a run (a door's time left and inactivity), as that host's
// policy: the live host tells it what happens, asks it at every step of a pause
// or a key wait, and shows the notices it gives. The user's own terminal has none.
#pragma once
#include <string>

#include "platform/host/system.h"

namespace host {

enum class CallEnding { kNone, kTimeUp, kIdle };

// What the limits say at a moment: a notice for the caller (empty: none) and
// whether the run ends with it.
struct LimitVerdict {
  std::string notice;
  CallEnding ending = CallEnding::kNone;
};

// What a host keeps on the screen once the program's file is in place: a notice,
// and how long at most the screen stays as it is (a key ends it sooner).
struct ScreenHold {
  std::string notice;
  Clock::duration length{};
};

class RunLimits {
 public:
  virtual ~RunLimits() = default;
  // The run starts: its first frame has gone.
  virtual void Started(TimePoint now) = 0;
  // The program begins to wait for a key.
  virtual void WaitingForKey(TimePoint) {}
  // Bytes came from the caller: a key, or the start of one.
  virtual void KeyTyped(TimePoint now) = 0;
  // Asked again while it gives a notice that does not end the run, so each
  // notice is given once.
  virtual LimitVerdict Check(TimePoint now) = 0;
  // The program's file is in place, its closing screen standing.
  virtual ScreenHold FileInPlace(TimePoint) { return {}; }
  // The soonest Check may say something new (TimePoint::max(): never); the host's
  // waits end by then.
  virtual TimePoint NextCheck() const = 0;
};

}  // namespace host
