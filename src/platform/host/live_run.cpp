// The start-up and the run of a live front end; see live_run.h.
#include "platform/host/live_run.h"

#include "platform/host/signals.h"

namespace host {

bool ArmLiveRun(emulated::Machine& pc, void (*giveBack)()) {
  emulated::ResetMachine(pc);
  return InstallSignalHandlers(giveBack);
}

int RunLive(LiveHost& host, const std::vector<emulated::Key>& typed, const files::RunFolder& folder,
            emulated::FilePlacement placement) {
  try {
    host.Start();
    host.TypeAhead(typed);
    return emulated::RunProgramOnEmulatedPC(host.Pc(), host, folder, placement);
  } catch (const emulated::RunStopped&) {
    return emulated::kStoppedWaiting;  // a signal before the program began
  }
}

}  // namespace host
