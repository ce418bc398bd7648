// How a call ended, as its exit status and the sysop's line say it. The file
// decides: once the application is written the run is complete, whatever ends
// the call after that (a hang-up, the time up, a signal during the closing
// effects), so the status is 0 exactly when a file was written, and Escape at a
// yes/no question (the program's own 0) is the one 0 without a file.
#pragma once
#include <string>

#include "platform/host/run_limits.h"

namespace door {

struct CallOutcome {
  int status;
  std::string text;  // for "ended: ..."
};

// programStatus: the program's exit status, or emulated::kStoppedWaiting when the
// host stopped it; limit: a limit that ended it; signal: the signal that ended it,
// else 0; written: the application file is in the folder.
CallOutcome ConcludeCall(int programStatus, host::CallEnding limit, int signal, bool written);

}  // namespace door
