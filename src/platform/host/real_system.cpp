// The live host's system, what both platforms share; see real_system.h.
#include "platform/host/real_system.h"

#include "platform/host/signals.h"

namespace host {

Signals RealSystem::TakeSignals() { return host::TakeSignals(); }

void RealSystem::ClearWake() { DrainSignalWake(); }

void RealSystem::HangUp() { EndAsHangUp(); }

}  // namespace host
