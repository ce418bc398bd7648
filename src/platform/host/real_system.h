// The live host's system on the machine it runs on: the steady clock, one wait
// on the input, the signals' wake and (for room) the output, and the flags of
// signals.h (real_system.cpp). The wait and the stop are the platform's:
// posix_system.cpp polls descriptors, win32_system.cpp waits on handles.
#pragma once
#include "platform/host/system.h"

namespace host {

class RealSystem : public System {
 public:
  TimePoint Now() override { return Clock::now(); }
  Ready Wait(const WaitOn& on, TimePoint until, bool forRoom) override;
  Signals TakeSignals() override;
  void ClearWake() override;
  void HangUp() override;
  void StopProcess() override;
};

}  // namespace host
