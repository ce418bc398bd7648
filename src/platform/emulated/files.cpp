// Text files of the emulated PC on the host file system, with failures reported as
// DOS error codes so that exit statuses are the same on every platform.
// A file is written under a temporary name, synced, and given its name at the
// close, so a failure never destroys an earlier file; what a killed run left, the
// next run removes. Replacing, the name is taken over an earlier file in one step,
// and the new file takes the earlier one's permissions, and its owner and group
// where the process may give them; only in a folder where no file can be made is
// an earlier file truncated and written in place, as DOS does. Beside, an earlier
// file is never touched: the file takes the first free name of a numbered series.
#include <string>

#include "platform/codepage/cp437.h"
#include "platform/emulated/internal.h"
#include "platform/files/run_folder.h"
#include "platform/platform.h"

namespace emulated {

using files::kAccessDenied;

// Where each operation reports itself in the run-time error report.
enum : uint16_t { kCreateLocation = 0x0120, kWriteLocation = 0x0160, kCloseLocation = 0x01A0 };

constexpr size_t kBufferSize = 128;  // a DOS text file's buffer
// Beside earlier files: past this many of one name, the folder is not one to keep adding to.
constexpr int kMostNumberedNames = 9999;

static struct {
  files::File file = files::kNoFile;
  std::string temporaryName;  // empty for a file written in place
  std::string targetName;
  bool inPlace = false;  // the target itself, truncated: nothing to place at the close
  uint8_t buffer[kBufferSize];
  size_t buffered = 0;
} OpenFile;

static const files::RunFolder NoFolder;  // outside a run: every operation fails
static const files::RunFolder* Folder = &NoFolder;
static FilePlacement Placement = FilePlacement::kReplaceEarlier;
static std::string WrittenName;  // for the door's log and the web page's download
static std::string FailedName;
// The reason is kept as the error's number, or a text of our own, and put in words
// only when asked: the web page never asks, so its program carries no table of
// the system's messages.
static files::Error FailedError;
static const char* FailedReason = "";

void SetRunFolder(const files::RunFolder& folder, FilePlacement placement) {
  Folder = &folder;
  Placement = placement;
}
void DetachRunFolder() { SetRunFolder(NoFolder, FilePlacement::kReplaceEarlier); }

static void CloseAndRemoveTemporary() {
  if (OpenFile.file != files::kNoFile) files::Close(OpenFile.file);
  if (!OpenFile.temporaryName.empty()) files::Remove(*Folder, OpenFile.temporaryName);
  OpenFile.file = files::kNoFile;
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
FileFailure LastFileFailure() {
  return {FailedName.c_str(), FailedError != 0 ? files::ErrorText(FailedError) : FailedReason};
}

// reason: a text that lives for the whole run.
static void Fail(uint8_t code, uint16_t location, const std::string& name, const char* reason,
                 files::Error error = 0) {
  SetIOFailure(code, location);
  FailedName = name;
  FailedReason = reason;
  FailedError = error;
  CloseAndRemoveTemporary();
}
static void FailWithError(files::Error error, uint16_t location, const std::string& name) {
  Fail(files::DosErrorCode(error), location, name, "", error);
}

static bool Flush() {
  if (const files::Error error = files::WriteAll(OpenFile.file, OpenFile.buffer, OpenFile.buffered)) {
    FailWithError(error, kWriteLocation, OpenFile.targetName);
    return false;
  }
  OpenFile.buffered = 0;
  return true;
}

static void Put(const uint8_t* chars, size_t length) {
  if (IOFailurePending()) return;
  if (OpenFile.file == files::kNoFile) {
    SetIOFailure(103, kWriteLocation);  // file not open
    return;
  }
  for (size_t i = 0; i < length; ++i) {
    if (OpenFile.buffered == kBufferSize && !Flush()) return;
    OpenFile.buffer[OpenFile.buffered++] = chars[i];
  }
}

// NAME.EXT for the first, NAME.2.EXT, NAME.3.EXT, ... after it.
static std::string NumberedName(const std::string& name, int number) {
  if (number == 1) return name;
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name + "." + std::to_string(number);
  return name.substr(0, dot) + "." + std::to_string(number) + name.substr(dot);
}

// Gives the complete file its name, after which its temporary name is gone; the
// name given, or empty with *error set.
static std::string PlaceFile(files::Error* error) {
  if (Placement == FilePlacement::kBesideEarlier) {
    // A name is taken in one step that fails if it exists, so two runs at once
    // never take the same one.
    for (int number = 1; number <= kMostNumberedNames; ++number) {
      const std::string name = NumberedName(OpenFile.targetName, number);
      *error = files::PlaceBeside(*Folder, OpenFile.file, OpenFile.temporaryName, name);
      if (*error == 0) return name;
      if (!files::AlreadyExists(*error)) return std::string();
    }
    return std::string();
  }
  // Over an earlier file in one step.
  *error = files::Replace(*Folder, OpenFile.file, OpenFile.temporaryName, OpenFile.targetName);
  return *error == 0 ? OpenFile.targetName : std::string();
}

}  // namespace emulated

using namespace emulated;

bool FileNameMayContain(uint8_t byte) { return files::NameMayContain(byte); }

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
  const files::NameState existing = replacing ? files::LookAt(*Folder, target) : files::NameState{};
  // DOS refuses a folder's name at the create, before anything is written.
  if (existing.kind == files::NameKind::kFolder)
    return Fail(kAccessDenied, kCreateLocation, target, "a folder has that name");
  const bool earlierFile = existing.kind == files::NameKind::kFile;
  // DOS will not replace a read-only file, whoever asks; the rename at the close would.
  if (earlierFile && existing.readOnly) return Fail(kAccessDenied, kCreateLocation, target, "the earlier file is read-only");
  files::RemoveAbandonedTemporaries(*Folder);
  std::string temporary;
  files::File file = files::kNoFile;
  const files::Error error = files::OpenTemporary(*Folder, &file, &temporary);
  if (error == 0) {
    if (earlierFile) files::TakeOverAccess(file, existing);
    OpenFile.file = file;
    OpenFile.temporaryName = temporary;
    OpenFile.targetName = target;
    OpenFile.buffered = 0;
    return;
  }
  if (files::CreationRefused(error) && earlierFile) {
    if (files::OpenInPlace(*Folder, target, &file) == 0) {
      OpenFile.file = file;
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
  if (OpenFile.file == files::kNoFile) {
    SetIOFailure(103, kCloseLocation);
    return;
  }
  if (!Flush()) return;
  if (const files::Error error = files::Sync(OpenFile.file)) return FailWithError(error, kCloseLocation, OpenFile.targetName);
  if (OpenFile.inPlace) {
    const files::File file = OpenFile.file;
    OpenFile.file = files::kNoFile;
    OpenFile.inPlace = false;
    if (const files::Error error = files::Close(file)) return FailWithError(error, kCloseLocation, OpenFile.targetName);
    WrittenName = OpenFile.targetName;
    CurrentHost().FileInPlace();
    return;
  }
  files::Error error = 0;
  const std::string placed = PlaceFile(&error);
  if (placed.empty()) return FailWithError(error, kCloseLocation, OpenFile.targetName);
  OpenFile.temporaryName.clear();
  // The data are on the disk (the sync said so): what close says no longer changes the file.
  files::Close(OpenFile.file);
  OpenFile.file = files::kNoFile;
  WrittenName = placed;
  files::SyncFolder(*Folder);  // the name itself reaches the disk
  CurrentHost().FileInPlace();
}
