// The run folder: where a run's application file is made, by a temporary name,
// written whole and given its name only when complete. This header is every
// file-system call the emulated PC's files and the folder's check make; each
// platform answers them in a file of its own (posix_folder.cpp), chosen by the
// build, so that the files' rules are written once.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

namespace files {

// The platform's error number (errno on POSIX); 0 for none.
using Error = int;
// An open file (a descriptor on POSIX); kNoFile for none.
using File = intptr_t;
constexpr File kNoFile = -1;

class RunFolder {
 public:
  RunFolder() = default;
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  // Opens the folder at path; 0 or the error. From then on a file-size limit
  // shows as a failed write, not as a killed process.
  Error Open(const std::string& path);
  bool IsOpen() const { return handle_ != kNoFile; }
  // The platform's own handle (a descriptor on POSIX), for the calls below.
  intptr_t Handle() const { return handle_; }
  // The mode the files made here get, less the umask: 0666 unless set (one
  // person's own folder); a door keeps its callers' files to its own account.
  void SetFileMode(unsigned mode) { fileMode_ = mode; }
  unsigned FileMode() const { return fileMode_; }

 private:
  intptr_t handle_ = kNoFile;
  unsigned fileMode_ = 0666;
};

// A file of a temporary name (.morvisk-PID-N.tmp) in the folder, for writing,
// with the folder's file mode.
Error OpenTemporary(const RunFolder& folder, File* file, std::string* name);
// Writes all of bytes, looping on short writes (a full disk or a size limit shows
// first as one, and its error comes with the next).
Error WriteAll(File file, const uint8_t* bytes, size_t length);
// The data reach the disk.
Error Sync(File file);
Error Close(File file);

// What a name in the folder is now; a link there is never followed.
enum class NameKind { kNone, kFile, kFolder, kOther };
struct NameState {
  NameKind kind = NameKind::kNone;
  bool readOnly = false;
  // Its permissions, owner and group as the platform keeps them, for TakeOverAccess.
  uint32_t mode = 0;
  uint32_t owner = 0;
  uint32_t group = 0;
};
NameState LookAt(const RunFolder& folder, const std::string& name);
// The new file gets an earlier one's permissions, and its owner and group where
// the process may give them.
void TakeOverAccess(File file, const NameState& earlier);
// The earlier file itself, truncated, for writing in place (never through a link).
Error OpenInPlace(const RunFolder& folder, const std::string& name, File* file);

// The temporary file takes the name target, over an earlier file, in one step.
Error Replace(const RunFolder& folder, File file, const std::string& temporary, const std::string& target);
// The temporary file takes the name, which must not exist yet (AlreadyExists
// then); after it, the temporary name is gone.
Error PlaceBeside(const RunFolder& folder, File file, const std::string& temporary, const std::string& name);
void Remove(const RunFolder& folder, const std::string& name);
// A name given reaches the disk; a folder that cannot sync loses nothing.
void SyncFolder(const RunFolder& folder);
// Removes the temporary files that killed runs left in the folder (not on the
// web page, whose folder lives in memory and starts empty).
void RemoveAbandonedTemporaries(const RunFolder& folder);

// Whether a byte of the program's file name may stand in a name here.
bool NameMayContain(uint8_t byte);
bool AlreadyExists(Error error);
// The folder will not take a new file, though an earlier one may be writable.
bool CreationRefused(Error error);
// The DOS error codes that a run-time error reports, so that exit statuses are
// the same on every platform.
enum : uint8_t {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kDiskWriteError = 101,
  kWriteProtected = 150,
};
uint8_t DosErrorCode(Error error);
// The system's words for the error.
const char* ErrorText(Error error);

// Whether the run folder can take the program's files, asked before a run: a
// folder where the application file cannot be made is refused before anything
// is shown, instead of losing every answer at the write.
//
// Makes and removes a file of its own in the folder, as a run's would be, leaving
// nothing; with written, that many bytes are written to it first, since a full
// disk still lets a file be made (the door, which must not take a caller's
// answers it cannot keep, asks so; the terminal leaves a full disk to the write's
// own run-time error, as DOS does). 0 when that works, else the error (on POSIX
// EACCES, EROFS, ENOENT for a folder since deleted, ENOSPC, EFBIG, ...).
Error FolderRefusal(const RunFolder& folder, size_t written = 0);

}  // namespace files
