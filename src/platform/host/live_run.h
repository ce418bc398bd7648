// A run of the program live, from its start-up to its end: the one sequence of
// the terminal, the door and the Windows console.
#pragma once
#include <vector>

#include "platform/emulated/machine.h"
#include "platform/files/run_folder.h"
#include "platform/host/live_host.h"

namespace host {

// Before the connection is taken: pc set as colour text mode after a clear, and
// only then the signals armed, so that a Ctrl-C while the terminal is still
// asked its palette or its size is a Ctrl-Break the run takes at once, never one
// that a reset clears. giveBack, when given, runs on a crash from here on (see
// signals.h). False when the signals cannot be armed.
bool ArmLiveRun(emulated::Machine& pc, void (*giveBack)());

// The run itself on the host's machine: the clock starts, the first frame is
// drawn, typed (the keys typed before the run) goes ahead of what comes, and the
// program runs in folder until it ends or the host stops it. Its exit status, or
// emulated::kStoppedWaiting when a signal, a limit or a hang-up stopped it.
int RunLive(LiveHost& host, const std::vector<emulated::Key>& typed, const files::RunFolder& folder,
            emulated::FilePlacement placement = emulated::FilePlacement::kReplaceEarlier);

}  // namespace host
