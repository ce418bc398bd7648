// The board's places for calls at once, as locks on files of the run folder.
#include "platform/door/call_slot.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

namespace door {

CallSlot::~CallSlot() {
  if (fd_ >= 0) close(fd_);
}

bool CallSlot::Take(int dirFd, int most, std::string* reason) {
  for (int place = 1; place <= most; ++place) {
    const std::string name = ".morvisk-call-" + std::to_string(place) + ".lock";
    const int fd = openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      *reason = name + ": " + strerror(errno);
      return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return true;
    }
    const int error = errno;
    close(fd);
    if (error != EWOULDBLOCK) {
      *reason = name + ": " + strerror(error);
      return false;
    }
  }
  return false;
}

}  // namespace door
