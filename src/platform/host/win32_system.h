// The live host's system on Windows: the steady clock, one wait on the input's
// handle and the stop event, and the flags of signals.h (the console's control
// events).
#pragma once
#include "platform/host/system.h"

namespace host {

class Win32System : public System {
 public:
  TimePoint Now() override { return Clock::now(); }
  Ready Wait(const WaitOn& on, TimePoint until, bool forRoom) override;
  Signals TakeSignals() override;
  void ClearWake() override;
  void HangUp() override;
  // Windows has no Ctrl-Z that stops a process: never asked.
  void StopProcess() override {}
};

}  // namespace host
