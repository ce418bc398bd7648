// Signals while the program owns the terminal or the caller's link. The handlers only set a flag and
// write a byte to a pipe that the main path polls; the main path does the work.
//   SIGINT (Ctrl-C)             a Ctrl-Break of the emulated PC
//   SIGTERM, SIGHUP, SIGQUIT    the run ends; the terminal is given back first
//   SIGTSTP (Ctrl-Z), SIGCONT   the terminal is given back, the process stops,
//                               and on resume it is taken again and redrawn
//   SIGWINCH                    the screen is laid out anew
//   SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT
//                               giveBack runs, then the default action
#pragma once

namespace host {

// False when the pipe cannot be made. giveBack, when given, runs on a crash
// before the process dies: it may only call what a signal handler may.
bool InstallSignalHandlers(void (*giveBack)() = nullptr);
// Readable once a signal has come; DrainSignalWake empties it.
int SignalWakeFd();
void DrainSignalWake();

// SIGTERM, SIGHUP or SIGQUIT when one has asked the run to end, else 0.
int EndingSignal();
// Ends the run as that signal would (the terminal hung up: SIGHUP).
void EndAsSignal(int signal);
// Each of these is true once after its signal came, however often it came since
// the last look: signals of one kind coalesce into one flag.
bool TakeStopRequest();
bool TakeContinued();
bool TakeResized();
// Stops the process as Ctrl-Z does; returns when it is continued.
void StopProcess();

}  // namespace host
