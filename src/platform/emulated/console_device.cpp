// The console device "CON" of the emulated PC: text goes to its ANSI driver.
#include "platform/emulated/ansi_driver.h"
#include "platform/emulated/internal.h"
#include "platform/platform.h"

namespace emulated {

// Where each operation reports itself in the run-time error report.
enum : uint16_t { kOpenLocation = 0x0040, kWriteLocation = 0x0060, kCloseLocation = 0x0080 };

// The device never fails by itself; tests make one operation fail.
static int OperationCount;    // operations since the machine's reset
static int FailingOperation;  // 0 for none
static uint8_t FailingCode;

void FailConsoleDeviceOperation(int operation, uint8_t code) {
  FailingOperation = operation;
  FailingCode = code;
}

void ResetConsoleDeviceFaults() {
  OperationCount = 0;
  FailingOperation = 0;
}

// A failure already waiting to be checked stops every operation, as on DOS.
static bool Refused(uint16_t location) {
  if (IOFailurePending()) return true;
  if (++OperationCount != FailingOperation) return false;
  SetIOFailure(FailingCode, location);
  return true;
}

}  // namespace emulated

using namespace emulated;

void OpenConsoleDevice() { Refused(kOpenLocation); }

void WriteConsoleDevice(const uint8_t* chars, uint8_t length) {
  if (Refused(kWriteLocation)) return;
  for (int i = 0; i < length; ++i) ConsoleDeviceByte(chars[i]);
}

void WriteConsoleDeviceLineBreak() {
  if (Refused(kWriteLocation)) return;
  ConsoleDeviceByte(13);
  ConsoleDeviceByte(10);
}

void CloseConsoleDevice() { Refused(kCloseLocation); }
