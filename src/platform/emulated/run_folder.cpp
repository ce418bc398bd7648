// The run folder's check; see run_folder.h.
#include "platform/emulated/run_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace emulated {

int FolderRefusal(int dirFd) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    snprintf(name, sizeof name, ".morvisk-%ld-check-%d.tmp", static_cast<long>(getpid()), attempt);
    const int fd = openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    close(fd);
    unlinkat(dirFd, name, 0);
    return 0;
  }
  return EEXIST;
}

}  // namespace emulated
