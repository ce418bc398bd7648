// The ANSI console driver behind the console device.
#include "platform/emulated/internal.h"

namespace emulated {

static uint8_t DriverAttribute = 0x07;

void ResetConsoleDevice() { DriverAttribute = 0x07; }

void ConsoleDeviceByte(uint8_t byte) {
  switch (byte) {
    case 13:
      PC.cursorColumn = 1;
      break;
    case 10:
      LineFeed(DriverAttribute);
      break;
    default:
      DrawAtCursor(byte, DriverAttribute);
  }
}

}  // namespace emulated
