// The console device "CON" of the emulated PC: text goes to its ANSI driver.
#include "platform/emulated/internal.h"
#include "platform/platform.h"

using namespace emulated;

// The device itself never fails here; a failure already waiting to be checked
// stops every operation, as on DOS.
void OpenConsoleDevice() {}

void WriteConsoleDevice(const uint8_t* chars, uint8_t length) {
  if (IOFailurePending()) return;
  for (int i = 0; i < length; ++i) ConsoleDeviceByte(chars[i]);
}

void WriteConsoleDeviceLineBreak() {
  if (IOFailurePending()) return;
  ConsoleDeviceByte(13);
  ConsoleDeviceByte(10);
}

void CloseConsoleDevice() {}
