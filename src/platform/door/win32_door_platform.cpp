// The door's process on Windows.
#include "platform/door/door_platform.h"

namespace door {

// A process started without standard handles writes nowhere, which is harmless.
void PrepareProcess() {}

// A send to a gone caller fails with an error; Windows has no SIGPIPE.
void IgnoreBrokenPipes() {}

// Windows has no Ctrl-Z that stops a process.
void IgnoreStopKey() {}

// The number host::EndAsHangUp gives a lost link on Windows too.
int HangUpSignal() { return 1; }

std::string SignalName(int signal) { return signal == 1 ? "HUP" : std::to_string(signal); }

}  // namespace door
