// POSIX signal handlers and the wake-up pipe; the flags they set are signals.cpp's.
#include "platform/host/signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/emulated/machine.h"

namespace host {

namespace {

int WakePipe[2] = {-1, -1};
void (*GiveBackOnCrash)() = nullptr;

void Wake() {
  const int saved = errno;
  const char byte = 0;
  (void)!write(WakePipe[1], &byte, 1);  // a full pipe already wakes the main path
  errno = saved;
}

void OnSignal(int signal) {
  switch (signal) {
    case SIGINT:
      emulated::RaiseBreak();
      break;
    case SIGTSTP:
      NoteStopRequest();
      break;
    case SIGCONT:
      NoteContinued();
      break;
    case SIGWINCH:
      NoteResized();
      break;
    default:
      EndAsSignal(signal);
  }
  Wake();
}

void OnCrash(int signal) {
  if (GiveBackOnCrash != nullptr) GiveBackOnCrash();
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigaction(signal, &action, nullptr);
  raise(signal);
}

void Install(int signal, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

bool InstallSignalHandlers(void (*giveBack)()) {
  GiveBackOnCrash = giveBack;
  if (pipe(WakePipe) != 0) return false;
  for (int fd : WakePipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  // Every signal that would end the process by default ends the run instead, so
  // the terminal is given back and a door logs its ending.
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGTSTP,
                     SIGCONT, SIGWINCH})
    Install(signal, OnSignal, SA_RESTART);
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) Install(signal, OnCrash, SA_RESETHAND);
  return true;
}

void EndAsHangUp() { EndAsSignal(SIGHUP); }

WaitHandle SignalWake() { return {WakePipe[0]}; }

void DrainSignalWake() {
  char bytes[64];
  while (read(WakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

void StopProcess() {
  Install(SIGTSTP, SIG_DFL, 0);
  raise(SIGTSTP);  // returns once the shell continues the process
  Install(SIGTSTP, OnSignal, SA_RESTART);
}

}  // namespace host
