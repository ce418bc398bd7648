// The sysop's log on POSIX: the time, standard error and the log file.
#include "platform/door/sysop_log.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace door {

namespace {

bool SameFile(int a, int b) {
  struct stat first, second;
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino && first.st_rdev == second.st_rdev;
}

// Writes all of text in one write where the file takes it so; waits a little on
// a descriptor that is non-blocking (standard error may share a terminal that is).
void WriteWhole(int fd, const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    const ssize_t written = write(fd, text.data() + at, text.size() - at);
    if (written > 0) {
      at += static_cast<size_t>(written);
    } else if (written < 0 && errno == EAGAIN) {
      struct pollfd ready = {fd, POLLOUT, 0};
      if (poll(&ready, 1, 1000) <= 0) return;
    } else if (!(written < 0 && errno == EINTR)) {
      return;
    }
  }
}

}  // namespace

// 2025-03-01T18:04:05.123+0100.
std::string SysopLog::TimeStamp() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local;
  localtime_r(&now.tv_sec, &local);
  char date[32], zone[8], stamp[64];
  strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  strftime(zone, sizeof zone, "%z", &local);
  snprintf(stamp, sizeof stamp, "%s.%03ld%s", date, now.tv_nsec / 1000000, zone);
  return stamp;
}

SysopLog::SysopLog() { CallerOn(STDIN_FILENO, STDOUT_FILENO); }

SysopLog::~SysopLog() {
  if (file_ != kNoFile) close(static_cast<int>(file_));
}

void SysopLog::CallerOn(int input, int output) {
  // Once the caller's, always: standard I/O may still be shown to the caller
  // when the call itself runs on a socket.
  callersStandardError_ =
      callersStandardError_ || SameFile(STDERR_FILENO, input) || SameFile(STDERR_FILENO, output);
}

bool SysopLog::AppendTo(const char* path, std::string* reason) {
  // Private to the sysop: the lines name callers. Opened without blocking, and
  // only a file or a device: a FIFO that nobody reads would hold the call before
  // the caller saw anything, at the open or at the first line.
  struct stat info;
  if (stat(path, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode)) {
    *reason = "it is not a regular file or a terminal";
    return false;
  }
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0640);
  if (fd < 0) {
    *reason = strerror(errno);
    return false;
  }
  if (fstat(fd, &info) != 0 || (!S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode))) {
    *reason = "it is not a regular file or a terminal";
    close(fd);
    return false;
  }
  file_ = fd;
  return true;
}

long SysopLog::ProcessId() { return getpid(); }

void SysopLog::WriteToStandardError(const std::string& text) { WriteWhole(STDERR_FILENO, text); }

void SysopLog::WriteToFile(const std::string& text) { WriteWhole(static_cast<int>(file_), text); }

}  // namespace door
