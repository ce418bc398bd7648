// Text files of the emulated PC on the host file system, with failures reported as
// DOS error codes so that exit statuses are the same on every platform.
// A file is written under a temporary name in the same folder, synced, and renamed
// over the target at the close, so a failure never destroys an earlier file. The
// new file takes the earlier one's permissions, and its owner and group where the
// process may give them. Only in a folder where no file can be made, an earlier
// file that may be written is truncated and written in place, as DOS does.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/emulated/cp437.h"
#include "platform/emulated/internal.h"
#include "platform/platform.h"

namespace emulated {

// Where each operation reports itself in the run-time error report.
enum : uint16_t { kCreateLocation = 0x0120, kWriteLocation = 0x0160, kCloseLocation = 0x01A0 };

enum : uint8_t {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kDiskWriteError = 101,
  kWriteProtected = 150,
};

constexpr size_t kBufferSize = 128;  // a DOS text file's buffer

static struct {
  int fd = -1;
  std::string temporaryName;
  std::string targetName;
  bool inPlace = false;  // the target itself, truncated: no rename at the close
  uint8_t buffer[kBufferSize];
  size_t buffered = 0;
} OpenFile;

static int DirectoryFd = AT_FDCWD;
static std::string WrittenName;  // for the door's log and the web page's download

void SetRunDirectory(int dirFd) { DirectoryFd = dirFd; }
int RunDirectory() { return DirectoryFd; }

uint8_t DosErrorCode(int error) {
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
      return kAccessDenied;  // EACCES, EPERM, EISDIR, EEXIST, EBUSY, ...
  }
}

static void CloseAndRemoveTemporary() {
  if (OpenFile.fd >= 0) close(OpenFile.fd);
  if (!OpenFile.temporaryName.empty()) unlinkat(DirectoryFd, OpenFile.temporaryName.c_str(), 0);
  OpenFile.fd = -1;
  OpenFile.temporaryName.clear();
  OpenFile.inPlace = false;
  OpenFile.buffered = 0;
}

void AbandonOpenFiles() { CloseAndRemoveTemporary(); }
void ResetFiles() {
  CloseAndRemoveTemporary();
  WrittenName.clear();
}

const char* WrittenFileName() { return WrittenName.c_str(); }

static void Fail(uint8_t code, uint16_t location) {
  SetIOFailure(code, location);
  CloseAndRemoveTemporary();
}

// Loops on short writes: a full disk or a size limit shows first as a short write,
// and its error comes with the next one.
static bool Flush() {
  size_t done = 0;
  while (done < OpenFile.buffered) {
    ssize_t n = write(OpenFile.fd, OpenFile.buffer + done, OpenFile.buffered - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail(n < 0 ? DosErrorCode(errno) : uint8_t{kDiskWriteError}, kWriteLocation);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  OpenFile.buffered = 0;
  return true;
}

static void Put(const uint8_t* chars, size_t length) {
  if (IOFailurePending()) return;
  if (OpenFile.fd < 0) {
    SetIOFailure(103, kWriteLocation);  // file not open
    return;
  }
  for (size_t i = 0; i < length; ++i) {
    if (OpenFile.buffered == kBufferSize && !Flush()) return;
    OpenFile.buffer[OpenFile.buffered++] = chars[i];
  }
}

// The new file gets the earlier one's permissions, owner and group. The owner and
// group come first, as a change of owner clears set-id bits; a process that may not
// give the owner may still give a group of its own, or else keeps its own.
static void TakeOverAccess(int fd, const struct stat& earlier) {
  const bool owned = fchown(fd, earlier.st_uid, earlier.st_gid) == 0 ||
                     fchown(fd, static_cast<uid_t>(-1), earlier.st_gid) == 0;
  (void)owned;
  fchmod(fd, earlier.st_mode & 0777);
}

}  // namespace emulated

using namespace emulated;

bool FileNameMayContain(uint8_t byte) { return byte != 0 && byte != '/'; }

void CreateTextFile(const uint8_t* name, uint8_t length) {
  if (IOFailurePending()) return;
  CloseAndRemoveTemporary();
  // The host name shows the code page 437 glyphs that were typed.
  std::string target;
  for (int i = 0; i < length; ++i) {
    uint8_t byte = FileNameMayContain(name[i]) ? name[i] : '_';
    cp437::AppendUtf8(target, cp437::Glyph(byte));
  }
  struct stat existing;
  const bool exists = fstatat(DirectoryFd, target.c_str(), &existing, 0) == 0;
  // DOS refuses a folder's name at the create, before anything is written.
  if (exists && S_ISDIR(existing.st_mode)) {
    SetIOFailure(kAccessDenied, kCreateLocation);
    return;
  }
  const bool earlierFile = exists && S_ISREG(existing.st_mode);
  // DOS will not replace a read-only file, whoever asks; the rename below would.
  if (earlierFile && (existing.st_mode & 0222) == 0) {
    SetIOFailure(kAccessDenied, kCreateLocation);
    return;
  }
  for (int attempt = 0;; ++attempt) {
    char temporary[64];
    snprintf(temporary, sizeof temporary, ".morvisk-%ld-%d.tmp", static_cast<long>(getpid()), attempt);
    int fd = openat(DirectoryFd, temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (earlierFile) TakeOverAccess(fd, existing);
      OpenFile.fd = fd;
      OpenFile.temporaryName = temporary;
      OpenFile.targetName = target;
      OpenFile.buffered = 0;
      return;
    }
    const int error = errno;
    if (error == EEXIST && attempt < 99) continue;
    if ((error == EACCES || error == EPERM) && earlierFile) {
      fd = openat(DirectoryFd, target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      if (fd >= 0) {
        OpenFile.fd = fd;
        OpenFile.targetName = target;
        OpenFile.inPlace = true;
        OpenFile.buffered = 0;
        return;
      }
    }
    SetIOFailure(DosErrorCode(error), kCreateLocation);
    return;
  }
}

void WriteTextFile(const uint8_t* chars, uint8_t length) { Put(chars, length); }

void WriteTextFileLineBreak() {
  static const uint8_t kLineBreak[2] = {13, 10};
  Put(kLineBreak, 2);
}

void CloseTextFile() {
  if (IOFailurePending()) return;
  if (OpenFile.fd < 0) {
    SetIOFailure(103, kCloseLocation);
    return;
  }
  if (!Flush()) return;
  if (fsync(OpenFile.fd) != 0) return Fail(DosErrorCode(errno), kCloseLocation);
  int fd = OpenFile.fd;
  OpenFile.fd = -1;
  if (close(fd) != 0) return Fail(DosErrorCode(errno), kCloseLocation);
  if (OpenFile.inPlace) {
    OpenFile.inPlace = false;
    WrittenName = OpenFile.targetName;
    return;
  }
  if (renameat(DirectoryFd, OpenFile.temporaryName.c_str(), DirectoryFd, OpenFile.targetName.c_str()) != 0)
    return Fail(DosErrorCode(errno), kCloseLocation);
  OpenFile.temporaryName.clear();
  WrittenName = OpenFile.targetName;
  fsync(DirectoryFd);  // the rename itself reaches the disk; a folder that cannot sync loses nothing here
}
