// Text files through DOS. The file is written under a temporary name and put in
// place at the close, so a failure never destroys an earlier file. DOS will not
// rename onto an existing file, so the old one is deleted just before the rename.
#include "platform/dos/internal.h"
#include "platform/platform.h"

namespace dos {

enum : uint8_t { kFileNotFound = 2, kBufferSize = 128 };  // a DOS text file's buffer

static struct {
  uint16_t handle;            // 0 while no file is open
  char temporaryName[13];     // MORVISnn.$$$, in the current directory
  char targetName[256];
  uint8_t buffer[kBufferSize];
  uint8_t buffered;
} OpenFile;

static bool FileCall(Registers& r, uint16_t caller) {
  r.ds = r.es = CodeSegment();
  Int21(&r);
  if ((r.flags & kCarryFlag) == 0) return true;
  SetIOFailure(static_cast<uint8_t>(r.ax), caller);
  return false;
}

static uint16_t Offset(const void* pointer) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer)); }

static void DeleteFile(const char* name) {
  Registers r = {};
  r.ax = 0x4100;
  r.dx = Offset(name);
  r.ds = CodeSegment();
  Int21(&r);
}

void AbandonOpenFiles() {
  if (OpenFile.handle != 0) {
    Registers r = {};
    r.ax = 0x3E00;
    r.bx = OpenFile.handle;
    r.ds = CodeSegment();
    Int21(&r);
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

// A file that DOS would refuse to delete must not be found out only at the close,
// after the whole file was written: a read-only file or a folder fails the create.
static bool TargetMayBeReplaced(uint16_t caller) {
  Registers r = {};
  r.ax = 0x4300;
  r.dx = Offset(OpenFile.targetName);
  r.ds = CodeSegment();
  Int21(&r);
  if ((r.flags & kCarryFlag) != 0 || (r.cx & 0x11) == 0) return true;  // absent, or a plain file
  SetIOFailure(kAccessDenied, caller);
  return false;
}

static bool CreateTemporary(uint16_t caller) {
  static const char kPattern[] = "MORVIS00.$$$";
  for (int i = 0; i < 13; ++i) OpenFile.temporaryName[i] = kPattern[i];
  for (uint8_t n = 0; n < 100; ++n) {
    OpenFile.temporaryName[6] = static_cast<char>('0' + n / 10);
    OpenFile.temporaryName[7] = static_cast<char>('0' + n % 10);
    Registers r = {};
    r.ax = 0x5B00;  // create new: fails when the name is taken
    r.dx = Offset(OpenFile.temporaryName);
    r.ds = CodeSegment();
    Int21(&r);
    if ((r.flags & kCarryFlag) == 0) {
      OpenFile.handle = r.ax;
      return true;
    }
    if (r.ax != kFileExists) {
      SetIOFailure(static_cast<uint8_t>(r.ax), caller);
      return false;
    }
  }
  SetIOFailure(kAccessDenied, caller);
  return false;
}

static bool RenameTemporary(uint16_t caller) {
  Registers r = {};
  r.ax = 0x5600;
  r.dx = Offset(OpenFile.temporaryName);
  r.di = Offset(OpenFile.targetName);
  r.ds = r.es = CodeSegment();
  Int21(&r);
  if ((r.flags & kCarryFlag) == 0) return true;
  if (r.ax == kAccessDenied) {  // the target exists: delete it, then rename
    Registers d = {};
    d.ax = 0x4100;
    d.dx = Offset(OpenFile.targetName);
    if (!FileCall(d, caller) && d.ax != kFileNotFound) return false;
    r = {};
    r.ax = 0x5600;
    r.dx = Offset(OpenFile.temporaryName);
    r.di = Offset(OpenFile.targetName);
    if (FileCall(r, caller)) return true;
    return false;
  }
  SetIOFailure(static_cast<uint8_t>(r.ax), caller);
  return false;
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
  if (!FileCall(r, caller) || !RenameTemporary(caller)) DeleteFile(OpenFile.temporaryName);
}
