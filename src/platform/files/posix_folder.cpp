// The run folder's calls on a POSIX file system.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "platform/files/run_folder.h"

namespace files {

// Temporary files are named .morvisk-PID-N.tmp.
static std::string TemporaryName(int attempt) {
  return ".morvisk-" + std::to_string(static_cast<long>(getpid())) + "-" + std::to_string(attempt) + ".tmp";
}

int OpenTemporary(int dirFd, std::string* name) {
  for (int attempt = 0;; ++attempt) {
    *name = TemporaryName(attempt);
    const int fd = openat(dirFd, name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST || attempt >= 99) return -1;
  }
}

int WriteAll(int fd, const uint8_t* bytes, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = write(fd, bytes + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

#ifndef __EMSCRIPTEN__
// A run killed while it wrote (SIGKILL, a crash, the power) leaves its temporary
// file, which may hold a whole application. The next run removes such a file once
// its process is gone and it has not changed for longer than any write takes; a
// process of that number that lives (perhaps another one by now) keeps it.
constexpr time_t kAbandonedAfterSeconds = 60;

void RemoveAbandonedTemporaries(int dirFd) {
  const int listing = dup(dirFd);
  DIR* folder = listing >= 0 ? fdopendir(listing) : nullptr;
  if (folder == nullptr) {
    if (listing >= 0) close(listing);
    return;
  }
  const time_t now = time(nullptr);
  while (const struct dirent* entry = readdir(folder)) {
    long pid = 0;
    int attempt = 0, length = 0;
    if (sscanf(entry->d_name, ".morvisk-%ld-%d.tmp%n", &pid, &attempt, &length) != 2 ||
        entry->d_name[length] != 0 || pid <= 0)
      continue;
    struct stat info;
    if (fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        now - info.st_mtime < kAbandonedAfterSeconds)
      continue;
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) unlinkat(dirFd, entry->d_name, 0);
  }
  closedir(folder);
}
#endif

}  // namespace files
