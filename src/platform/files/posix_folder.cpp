// The run folder's calls on a POSIX file system: a descriptor for the folder and
// every name taken relative to it, so a folder renamed or deleted meanwhile is
// still the one asked about.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "platform/files/run_folder.h"

namespace files {

static int Fd(const RunFolder& folder) { return static_cast<int>(folder.Handle()); }
static int Fd(File file) { return static_cast<int>(file); }

RunFolder::~RunFolder() {
  if (IsOpen()) close(static_cast<int>(handle_));
}

Error RunFolder::Open(const std::string& path) {
#ifndef __EMSCRIPTEN__
  // A file-size limit then shows as a failed write, not as a killed process (the
  // web page's folder, in memory, has none).
  signal(SIGXFSZ, SIG_IGN);
#endif
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  if (IsOpen()) close(static_cast<int>(handle_));
  handle_ = fd;
  return 0;
}

// Temporary files are named .morvisk-PID-N.tmp.
static std::string TemporaryName(int attempt) {
  return ".morvisk-" + std::to_string(static_cast<long>(getpid())) + "-" + std::to_string(attempt) + ".tmp";
}

Error OpenTemporary(const RunFolder& folder, File* file, std::string* name) {
  for (int attempt = 0;; ++attempt) {
    *name = TemporaryName(attempt);
    const int fd = openat(Fd(folder), name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          static_cast<mode_t>(folder.FileMode()));
    if (fd >= 0) {
      *file = fd;
      return 0;
    }
    if (errno != EEXIST || attempt >= 99) return errno;
  }
}

Error WriteAll(File file, const uint8_t* bytes, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = write(Fd(file), bytes + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

Error Sync(File file) { return fsync(Fd(file)) == 0 ? 0 : errno; }
Error Close(File file) { return close(Fd(file)) == 0 ? 0 : errno; }

NameState LookAt(const RunFolder& folder, const std::string& name) {
  NameState state;
  struct stat info;
  if (fstatat(Fd(folder), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return state;
  state.kind = S_ISREG(info.st_mode) ? NameKind::kFile : S_ISDIR(info.st_mode) ? NameKind::kFolder : NameKind::kOther;
  state.readOnly = (info.st_mode & 0222) == 0;
  state.mode = info.st_mode;
  state.owner = info.st_uid;
  state.group = info.st_gid;
  return state;
}

// The owner and group come first, as a change of owner clears set-id bits; a
// process that may not give the owner may still give a group of its own, or else
// keeps its own.
void TakeOverAccess(File file, const NameState& earlier) {
  if (fchown(Fd(file), earlier.owner, earlier.group) != 0) fchown(Fd(file), static_cast<uid_t>(-1), earlier.group);
  fchmod(Fd(file), earlier.mode & 0777);
}

Error OpenInPlace(const RunFolder& folder, const std::string& name, File* file) {
  const int fd = openat(Fd(folder), name.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  *file = fd;
  return 0;
}

Error Replace(const RunFolder& folder, File, const std::string& temporary, const std::string& target) {
  return renameat(Fd(folder), temporary.c_str(), Fd(folder), target.c_str()) == 0 ? 0 : errno;
}

Error PlaceBeside(const RunFolder& folder, File, const std::string& temporary, const std::string& name) {
  if (linkat(Fd(folder), temporary.c_str(), Fd(folder), name.c_str(), 0) == 0) {
    unlinkat(Fd(folder), temporary.c_str(), 0);
    return 0;
  }
#if defined(RENAME_NOREPLACE) && !defined(__EMSCRIPTEN__)
  // A file system without hard links may still rename without replacing.
  if ((errno == EPERM || errno == EOPNOTSUPP) &&
      renameat2(Fd(folder), temporary.c_str(), Fd(folder), name.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
#endif
  return errno;
}

void Remove(const RunFolder& folder, const std::string& name) { unlinkat(Fd(folder), name.c_str(), 0); }

void SyncFolder(const RunFolder& folder) { fsync(Fd(folder)); }

#ifndef __EMSCRIPTEN__
// A run killed while it wrote (SIGKILL, a crash, the power) leaves its temporary
// file, which may hold a whole application. The next run removes such a file once
// its process is gone and it has not changed for longer than any write takes; a
// process of that number that lives (perhaps another one by now) keeps it.
constexpr time_t kAbandonedAfterSeconds = 60;

void RemoveAbandonedTemporaries(const RunFolder& runFolder) {
  const int dirFd = Fd(runFolder);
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
#else
// The web page's folder lives in memory and starts empty with each page: no killed
// run ever left a file there, and the listing would only weigh on the page.
void RemoveAbandonedTemporaries(const RunFolder&) {}
#endif

bool NameMayContain(uint8_t byte) { return byte != 0 && byte != '/'; }
bool AlreadyExists(Error error) { return error == EEXIST; }
bool CreationRefused(Error error) { return error == EACCES || error == EPERM; }

uint8_t DosErrorCode(Error error) {
  switch (error) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case EINVAL:
    case EILSEQ:
    case ENAMETOOLONG:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EROFS:
      return kWriteProtected;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
    case EIO:
      return kDiskWriteError;
    default:
      return kAccessDenied;  // EACCES, EPERM, EISDIR, EEXIST, EBUSY, ELOOP, EBADF, ...
  }
}

const char* ErrorText(Error error) { return strerror(error); }

}  // namespace files
