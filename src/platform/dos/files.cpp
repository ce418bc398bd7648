// Text files through DOS. The file is written under a temporary name and put in
// place at the close, so a failure never destroys an earlier file. DOS will not
// rename onto an existing file: the earlier one is moved aside to a name of its
// own first and deleted only once the new one is in place, so that a failure at
// any step leaves one whole application.
#include "platform/dos/internal.h"
#include "platform/platform.h"

namespace dos {

enum : uint8_t { kFileNotFound = 2, kBufferSize = 128 };  // a DOS text file's buffer

static struct {
  uint16_t handle;            // 0 while no file is open
  char temporaryName[13];     // MORVISnn.$$$, in the current directory
  char asideName[13];         // MORVISnn.OLD: the earlier file while the new one goes in
  char targetName[256];
  uint8_t buffer[kBufferSize];
  uint8_t buffered;
} OpenFile;

// The call's DOS error code, 0 when it succeeded; recorded by the caller, which
// alone knows whether the error is a failure.
static uint8_t DosCall(Registers& r) {
  r.ds = r.es = CodeSegment();
  Int21(&r);
  return (r.flags & kCarryFlag) == 0 ? 0 : static_cast<uint8_t>(r.ax);
}

static bool FileCall(Registers& r, uint16_t caller) {
  const uint8_t error = DosCall(r);
  if (error != 0) SetIOFailure(error, caller);
  return error == 0;
}

static uint16_t Offset(const void* pointer) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer)); }

static uint8_t DeleteFile(const char* name) {
  Registers r = {};
  r.ax = 0x4100;
  r.dx = Offset(name);
  return DosCall(r);
}

static uint8_t RenameFile(const char* from, const char* to) {
  Registers r = {};
  r.ax = 0x5600;
  r.dx = Offset(from);
  r.di = Offset(to);
  return DosCall(r);
}

static bool FileExists(const char* name) {
  Registers r = {};
  r.ax = 0x4300;
  r.dx = Offset(name);
  return DosCall(r) == 0;
}

// MORVISnn.EXT with the number n, 0 to 99.
static void NumberedName(char* name, const char* extension, uint8_t n) {
  static const char kStem[] = "MORVIS00.";
  for (int i = 0; i < 9; ++i) name[i] = kStem[i];
  for (int i = 0; i < 4; ++i) name[9 + i] = extension[i];
  name[6] = static_cast<char>('0' + n / 10);
  name[7] = static_cast<char>('0' + n % 10);
}
enum : uint8_t { kNumberedNames = 100 };

void AbandonOpenFiles() {
  if (OpenFile.handle != 0) {
    Registers r = {};
    r.ax = 0x3E00;
    r.bx = OpenFile.handle;
    DosCall(r);
    OpenFile.handle = 0;
    DeleteFile(OpenFile.temporaryName);
  }
  OpenFile.buffered = 0;
}

static void Fail(uint8_t code, uint16_t caller) {
  SetIOFailure(code, caller);
  AbandonOpenFiles();
}

static bool Flush(uint16_t caller) {
  if (OpenFile.buffered == 0) return true;
  Registers r = {};
  r.ax = 0x4000;
  r.bx = OpenFile.handle;
  r.cx = OpenFile.buffered;
  r.dx = Offset(OpenFile.buffer);
  if (!FileCall(r, caller)) {
    AbandonOpenFiles();
    return false;
  }
  if (r.ax < OpenFile.buffered) {  // the disk took fewer bytes than given: full
    Fail(kDiskWriteError, caller);
    return false;
  }
  OpenFile.buffered = 0;
  return true;
}

static void Put(const uint8_t* chars, uint8_t length, uint16_t caller) {
  if (IOFailurePending()) return;
  if (OpenFile.handle == 0) return SetIOFailure(kFileNotOpen, caller);
  for (uint8_t i = 0; i < length; ++i) {
    if (OpenFile.buffered == kBufferSize && !Flush(caller)) return;
    OpenFile.buffer[OpenFile.buffered++] = chars[i];
  }
}

// A file that DOS would not let us replace must not be found out only at the
// close, after the whole file was written: a read-only file or a folder fails the create.
static bool TargetMayBeReplaced(uint16_t caller) {
  Registers r = {};
  r.ax = 0x4300;
  r.dx = Offset(OpenFile.targetName);
  if (DosCall(r) != 0 || (r.cx & 0x11) == 0) return true;  // absent, or a plain file
  SetIOFailure(kAccessDenied, caller);
  return false;
}

static bool CreateTemporary(uint16_t caller) {
  for (uint8_t n = 0; n < kNumberedNames; ++n) {
    NumberedName(OpenFile.temporaryName, "$$$", n);
    Registers r = {};
    r.ax = 0x5B00;  // create new: fails when the name is taken
    r.dx = Offset(OpenFile.temporaryName);
    const uint8_t error = DosCall(r);
    if (error == 0) {
      OpenFile.handle = r.ax;
      return true;
    }
    if (error != kFileExists) {
      SetIOFailure(error, caller);
      return false;
    }
  }
  SetIOFailure(kAccessDenied, caller);
  return false;
}

// Moves the earlier file to the first MORVISnn.OLD that nothing holds: DOS
// refuses a rename onto a taken name, so only such a refusal tries the next.
static uint8_t MoveEarlierAside() {
  for (uint8_t n = 0; n < kNumberedNames; ++n) {
    NumberedName(OpenFile.asideName, "OLD", n);
    const uint8_t error = RenameFile(OpenFile.targetName, OpenFile.asideName);
    if (error != kAccessDenied || !FileExists(OpenFile.asideName)) return error;
  }
  return kAccessDenied;
}

// Puts the closed temporary file in place: the DOS error that ended it, or 0.
// On every failure one whole application is left: the earlier one under its
// own name (under MORVISnn.OLD only if even moving it back failed), or the new
// one once it is in place.
static uint8_t PlaceTemporary() {
  uint8_t error = RenameFile(OpenFile.temporaryName, OpenFile.targetName);
  if (error != kAccessDenied) return error;  // in place, or a failure that touched nothing
  error = MoveEarlierAside();
  // Gone since the refusal (deleted by another program): nothing to set aside.
  if (error == kFileNotFound) return RenameFile(OpenFile.temporaryName, OpenFile.targetName);
  if (error != 0) return error;
  error = RenameFile(OpenFile.temporaryName, OpenFile.targetName);
  if (error != 0) {
    RenameFile(OpenFile.asideName, OpenFile.targetName);
    return error;
  }
  // The new file is in place; a failure here leaves the earlier one beside it.
  return DeleteFile(OpenFile.asideName);
}

}  // namespace dos

using namespace dos;

// DOS names may not hold controls or "*+,/:;<=>?[\]|; a path would leave the folder.
bool FileNameMayContain(uint8_t byte) {
  if (byte < 32) return false;
  for (const char* p = "\"*+,/:;<=>?[\\]|"; *p != 0; ++p)
    if (byte == static_cast<uint8_t>(*p)) return false;
  return true;
}

void CreateTextFile(const uint8_t* name, uint8_t length) {
  const uint16_t caller = DOS_CALLER();
  if (IOFailurePending()) return;
  AbandonOpenFiles();
  for (uint8_t i = 0; i < length; ++i) OpenFile.targetName[i] = static_cast<char>(name[i]);
  OpenFile.targetName[length] = 0;
  if (!TargetMayBeReplaced(caller)) return;
  CreateTemporary(caller);
}

void WriteTextFile(const uint8_t* chars, uint8_t length) { Put(chars, length, DOS_CALLER()); }

void WriteTextFileLineBreak() {
  static const uint8_t kLineBreak[2] = {13, 10};
  Put(kLineBreak, 2, DOS_CALLER());
}

void CloseTextFile() {
  const uint16_t caller = DOS_CALLER();
  if (IOFailurePending()) return;
  if (OpenFile.handle == 0) return SetIOFailure(kFileNotOpen, caller);
  if (!Flush(caller)) return;
  Registers r = {};
  r.ax = 0x3E00;
  r.bx = OpenFile.handle;
  OpenFile.handle = 0;
  uint8_t error = DosCall(r);
  if (error == 0) error = PlaceTemporary();
  if (error == 0) return;
  SetIOFailure(error, caller);
  DeleteFile(OpenFile.temporaryName);  // gone already once it was put in place
}
