// The door's process on POSIX.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "platform/door/door_platform.h"

namespace door {

// A host may close every descriptor but the socket (Synchronet's socket doors):
// the first files opened would then take 0 to 2, and a log line would land in one.
void PrepareProcess() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      const int null = open("/dev/null", O_RDWR);
      if (null >= 0 && null != fd) {
        dup2(null, fd);
        close(null);
      }
    }
}

// The caller's end is the one way a hang-up shows on a socket; SIGPIPE would kill first.
void IgnoreBrokenPipes() { signal(SIGPIPE, SIG_IGN); }

void IgnoreStopKey() { signal(SIGTSTP, SIG_IGN); }

int HangUpSignal() { return SIGHUP; }

std::string SignalName(int signal) { return sigabbrev_np(signal); }

}  // namespace door
