// The console device: DOS's "CON" opened for writing, so that the ANSI driver
// sees every byte. Unbuffered: each text reaches the device at once.
#include "platform/dos/internal.h"
#include "platform/platform.h"

namespace dos {

static uint16_t DeviceHandle;  // 0 while closed

static bool DeviceCall(Registers& r, uint16_t caller) {
  r.ds = r.es = CodeSegment();
  Int21(&r);
  if ((r.flags & kCarryFlag) == 0) return true;
  SetIOFailure(static_cast<uint8_t>(r.ax), caller);
  return false;
}

static void WriteDevice(const uint8_t* chars, uint8_t length, uint16_t caller) {
  if (IOFailurePending() || length == 0) return;
  if (DeviceHandle == 0) return SetIOFailure(kFileNotOpen, caller);
  Registers r = {};
  r.ax = 0x4000;
  r.bx = DeviceHandle;
  r.cx = length;
  r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(chars));
  if (DeviceCall(r, caller) && r.ax < length) SetIOFailure(kDiskWriteError, caller);
}

void AbandonConsoleDevice() {
  if (DeviceHandle == 0) return;
  Registers r = {};
  r.ax = 0x3E00;
  r.bx = DeviceHandle;
  DeviceHandle = 0;
  Int21(&r);
}

}  // namespace dos

using namespace dos;

void OpenConsoleDevice() {
  const uint16_t caller = DOS_CALLER();
  if (IOFailurePending()) return;
  AbandonConsoleDevice();
  static const char kName[] = "CON";
  Registers r = {};
  r.ax = 0x3D01;  // open for writing
  r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(kName));
  if (DeviceCall(r, caller)) DeviceHandle = r.ax;
}

void WriteConsoleDevice(const uint8_t* chars, uint8_t length) { WriteDevice(chars, length, DOS_CALLER()); }

void WriteConsoleDeviceLineBreak() {
  static const uint8_t kLineBreak[2] = {13, 10};
  WriteDevice(kLineBreak, 2, DOS_CALLER());
}

void CloseConsoleDevice() {
  const uint16_t caller = DOS_CALLER();
  if (IOFailurePending()) return;
  if (DeviceHandle == 0) return SetIOFailure(kFileNotOpen, caller);
  Registers r = {};
  r.ax = 0x3E00;
  r.bx = DeviceHandle;
  DeviceHandle = 0;
  DeviceCall(r, caller);
}
