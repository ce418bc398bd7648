// Text files of the emulated PC on the host file system, with failures reported as
// DOS error codes so that exit statuses are the same on every platform.
// A file is written under a temporary name, synced, and given its name at the
// close, so a failure never destroys an earlier file; what a killed run left, the
// next run removes. Replacing, the name is taken over an earlier file in one step,
// and the new file takes the earlier one's permissions, and its owner and group
// where the process may give them; only in a folder where no file can be made is
// an earlier file truncated and written in place, as DOS does. Beside, an earlier
// file is never touched: the file takes the first free name of a numbered series.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/codepage/cp437.h"
#include "platform/emulated/internal.h"
#include "platform/files/run_folder.h"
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
// Beside earlier files: past this many of one name, the folder is not one to keep adding to.
constexpr int kMostNumberedNames = 9999;

static struct {
  int fd = -1;
  std::string temporaryName;  // empty for a file written in place
  std::string targetName;
  bool inPlace = false;  // the target itself, truncated: nothing to place at the close
  uint8_t buffer[kBufferSize];
  size_t buffered = 0;
} OpenFile;

static int DirectoryFd = AT_FDCWD;
static FilePlacement Placement = FilePlacement::kReplaceEarlier;
static std::string WrittenName;  // for the door's log and the web page's download
static std::string FailedName;
// The reason is kept as the error's number, or a text of our own, and put in words
// only when asked: the web page never asks, so its program carries no table of
// the system's messages.
static int FailedError;
static const char* FailedReason = "";

void SetRunDirectory(int dirFd) { DirectoryFd = dirFd; }
int RunDirectory() { return DirectoryFd; }
void SetFilePlacement(FilePlacement placement) { Placement = placement; }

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
      return kAccessDenied;  // EACCES, EPERM, EISDIR, EEXIST, EBUSY, ELOOP, ...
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
  FailedName.clear();
  FailedError = 0;
  FailedReason = "";
}

const char* WrittenFileName() { return WrittenName.c_str(); }
FileFailure LastFileFailure() { return {FailedName.c_str(), FailedError != 0 ? strerror(FailedError) : FailedReason}; }

// reason: a text that lives for the whole run.
static void Fail(uint8_t code, uint16_t location, const std::string& name, const char* reason, int error = 0) {
  SetIOFailure(code, location);
  FailedName = name;
  FailedReason = reason;
  FailedError = error;
  CloseAndRemoveTemporary();
}
static void FailWithError(int error, uint16_t location, const std::string& name) {
  Fail(DosErrorCode(error), location, name, "", error);
}

static bool Flush() {
  if (const int error = files::WriteAll(OpenFile.fd, OpenFile.buffer, OpenFile.buffered)) {
    FailWithError(error, kWriteLocation, OpenFile.targetName);
    return false;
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
  if (fchown(fd, earlier.st_uid, earlier.st_gid) != 0) fchown(fd, static_cast<uid_t>(-1), earlier.st_gid);
  fchmod(fd, earlier.st_mode & 0777);
}

// The open file's name beside its temporary one, which must not exist yet; 0 or
// the system's error.
static int LinkOpenFile(const std::string& name) {
  if (linkat(DirectoryFd, OpenFile.temporaryName.c_str(), DirectoryFd, name.c_str(), 0) == 0) return 0;
#if defined(RENAME_NOREPLACE) && !defined(__EMSCRIPTEN__)
  // A file system without hard links may still rename without replacing.
  if ((errno == EPERM || errno == EOPNOTSUPP) &&
      renameat2(DirectoryFd, OpenFile.temporaryName.c_str(), DirectoryFd, name.c_str(), RENAME_NOREPLACE) == 0) {
    OpenFile.temporaryName.clear();
    return 0;
  }
#endif
  return errno;
}

// NAME.EXT for the first, NAME.2.EXT, NAME.3.EXT, ... after it.
static std::string NumberedName(const std::string& name, int number) {
  if (number == 1) return name;
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name + "." + std::to_string(number);
  return name.substr(0, dot) + "." + std::to_string(number) + name.substr(dot);
}

// Gives the complete file its name; the name given, or empty with *error set.
static std::string PlaceFile(int* error) {
  if (Placement == FilePlacement::kBesideEarlier) {
    // A name is taken in one step that fails if it exists, so two runs at once
    // never take the same one.
    for (int number = 1; number <= kMostNumberedNames; ++number) {
      const std::string name = NumberedName(OpenFile.targetName, number);
      *error = LinkOpenFile(name);
      if (*error == 0) return name;
      if (*error != EEXIST) return std::string();
    }
    return std::string();
  }
  // Over an earlier file in one step.
  if (renameat(DirectoryFd, OpenFile.temporaryName.c_str(), DirectoryFd, OpenFile.targetName.c_str()) != 0) {
    *error = errno;
    return std::string();
  }
  OpenFile.temporaryName.clear();
  return OpenFile.targetName;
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
  const bool replacing = Placement == FilePlacement::kReplaceEarlier;
  // What the name is now; a symbolic link there is a name to replace, never a file to write through.
  struct stat existing;
  const bool exists = replacing && fstatat(DirectoryFd, target.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  // DOS refuses a folder's name at the create, before anything is written.
  if (exists && S_ISDIR(existing.st_mode)) return Fail(kAccessDenied, kCreateLocation, target, "a folder has that name");
  const bool earlierFile = exists && S_ISREG(existing.st_mode);
  // DOS will not replace a read-only file, whoever asks; the rename at the close would.
  if (earlierFile && (existing.st_mode & 0222) == 0)
    return Fail(kAccessDenied, kCreateLocation, target, "the earlier file is read-only");
#ifndef __EMSCRIPTEN__
  // The web page's folder lives in memory and starts empty with each page: no
  // killed run ever left a file there, and the listing would only weigh on the page.
  files::RemoveAbandonedTemporaries(DirectoryFd);
#endif
  std::string temporary;
  int fd = files::OpenTemporary(DirectoryFd, &temporary);
  if (fd >= 0) {
    if (earlierFile) TakeOverAccess(fd, existing);
    OpenFile.fd = fd;
    OpenFile.temporaryName = temporary;
    OpenFile.targetName = target;
    OpenFile.buffered = 0;
    return;
  }
  const int error = errno;
  if ((error == EACCES || error == EPERM) && earlierFile) {
    fd = openat(DirectoryFd, target.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      OpenFile.fd = fd;
      OpenFile.targetName = target;
      OpenFile.inPlace = true;
      OpenFile.buffered = 0;
      return;
    }
  }
  FailWithError(error, kCreateLocation, target);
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
  if (fsync(OpenFile.fd) != 0) return FailWithError(errno, kCloseLocation, OpenFile.targetName);
  if (OpenFile.inPlace) {
    const int fd = OpenFile.fd;
    OpenFile.fd = -1;
    OpenFile.inPlace = false;
    if (close(fd) != 0) return FailWithError(errno, kCloseLocation, OpenFile.targetName);
    WrittenName = OpenFile.targetName;
    return;
  }
  int error = 0;
  const std::string placed = PlaceFile(&error);
  if (placed.empty()) return FailWithError(error, kCloseLocation, OpenFile.targetName);
  // The data are on the disk (the sync said so): what close says no longer changes the file.
  close(OpenFile.fd);
  OpenFile.fd = -1;
  if (!OpenFile.temporaryName.empty()) unlinkat(DirectoryFd, OpenFile.temporaryName.c_str(), 0);  // linked beside
  OpenFile.temporaryName.clear();
  WrittenName = placed;
  fsync(DirectoryFd);  // the name itself reaches the disk; a folder that cannot sync loses nothing here
}
