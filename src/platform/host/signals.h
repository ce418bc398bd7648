// Signals while the program owns the terminal or the caller's link. The handlers only set a flag and
// wake the main path's wait (a byte to a pipe on POSIX, an event on Windows); the main path does the work.
//   SIGINT (Ctrl-C)             a Ctrl-Break of the emulated PC
//   SIGTERM, SIGHUP, SIGQUIT    the run ends; the terminal is given back first
//   SIGTSTP (Ctrl-Z), SIGCONT   the terminal is given back, the process stops,
//                               and on resume it is taken again and redrawn
//   SIGWINCH                    the screen is laid out anew
//   SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT
//                               giveBack runs, then the default action
// On Windows the console's control events: Ctrl-C and Ctrl-Break a Ctrl-Break of
// the emulated PC; a closed window, a logoff or a shutdown end the run, giveBack
// running first. The handlers are posix_signals.cpp's and win32_signals.cpp's.
#pragma once
#include "platform/host/system.h"
#include "platform/host/wait_handle.h"

namespace host {

// False when the wake cannot be made. giveBack, when given, runs on a crash
// (on Windows, a closed window) before the process dies: it may only call what
// a signal handler may.
bool InstallSignalHandlers(void (*giveBack)() = nullptr);
// Ready once a signal has come; DrainSignalWake empties it.
WaitHandle SignalWake();
void DrainSignalWake();

// SIGTERM, SIGHUP or SIGQUIT when one has asked the run to end, else 0.
int EndingSignal();
// Ends the run as that signal would.
void EndAsSignal(int signal);
// Ends the run as a hang-up: SIGHUP on POSIX; on Windows its number too, for a
// closed window or a lost link.
void EndAsHangUp();
// Set by the handlers.
void NoteStopRequest();
void NoteContinued();
void NoteResized();
// Each of these is true once after its signal came, however often it came since
// the last look: signals of one kind coalesce into one flag.
bool TakeStopRequest();
bool TakeContinued();
bool TakeResized();
// All of them at once, the wake emptied first.
Signals TakeSignals();
// Stops the process as Ctrl-Z does; returns when it is continued (POSIX).
void StopProcess();

}  // namespace host
