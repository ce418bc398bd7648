// The live host's system on a POSIX machine: the steady clock, poll, and the
// flags and wake-up pipe of signals.h.
#pragma once
#include "platform/host/system.h"

namespace host {

class PosixSystem : public System {
 public:
  TimePoint Now() override { return Clock::now(); }
  Ready Wait(const WaitOn& on, TimePoint until, bool forRoom) override;
  Signals TakeSignals() override;
  void ClearWake() override;
  void HangUp() override;
  void StopProcess() override;
};

}  // namespace host
