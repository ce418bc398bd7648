// Signal handlers, the wake-up pipe and the flags of the main path.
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
volatile sig_atomic_t Ending = 0;
volatile sig_atomic_t StopRequested = 0;
volatile sig_atomic_t Continued = 0;
volatile sig_atomic_t Resized = 0;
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
      StopRequested = 1;
      break;
    case SIGCONT:
      Continued = 1;
      break;
    case SIGWINCH:
      Resized = 1;
      break;
    default:
      if (!Ending) Ending = signal;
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

int SignalWakeFd() { return WakePipe[0]; }

void DrainSignalWake() {
  char bytes[64];
  while (read(WakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

int EndingSignal() { return Ending; }

void EndAsSignal(int signal) {
  if (!Ending) Ending = signal;
}

static bool Take(volatile sig_atomic_t& flag) {
  if (!flag) return false;
  flag = 0;
  return true;
}

bool TakeStopRequest() { return Take(StopRequested); }
bool TakeContinued() { return Take(Continued); }
bool TakeResized() { return Take(Resized); }

void StopProcess() {
  Install(SIGTSTP, SIG_DFL, 0);
  raise(SIGTSTP);  // returns once the shell continues the process
  Install(SIGTSTP, OnSignal, SA_RESTART);
}

}  // namespace host
