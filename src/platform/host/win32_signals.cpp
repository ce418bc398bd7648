// The console's control handler and the stop event; the flags it sets are
// signals.cpp's.
#include <windows.h>

#include "platform/emulated/machine.h"
#include "platform/host/signals.h"

namespace host {

namespace {

HANDLE Stop = nullptr;
void (*GiveBackOnClose)() = nullptr;

// Runs on a thread of its own that Windows starts for the event.
BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      emulated::RaiseBreak();
      SetEvent(Stop);
      return TRUE;
    default:
      EndAsHangUp();
      SetEvent(Stop);
      // Windows ends the process a few seconds after the handler returns, or at
      // once: the console is given back first.
      if (GiveBackOnClose != nullptr) GiveBackOnClose();
      return FALSE;
  }
}

}  // namespace

bool InstallSignalHandlers(void (*giveBack)()) {
  GiveBackOnClose = giveBack;
  Stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return Stop != nullptr && SetConsoleCtrlHandler(OnControl, TRUE);
}

// As POSIX numbers SIGHUP.
void EndAsHangUp() { EndAsSignal(1); }

WaitHandle SignalWake() { return {reinterpret_cast<intptr_t>(Stop)}; }

void DrainSignalWake() { ResetEvent(Stop); }

}  // namespace host
