// What the console device's ANSI driver holds between bytes, so that tests can
// see where a stream leaves it, and a failure that tests can set on the device.
#pragma once
#include <stdint.h>

namespace emulated {

struct ConsoleDeviceState {
  uint8_t attribute;    // what the next character is drawn in
  uint8_t background;   // 0-7, as the last colour parameters left it
  uint8_t savedColumn;  // the position that ESC "[u" returns to
  uint8_t savedRow;
  bool inSequence;      // an escape sequence has begun and not yet ended
};

ConsoleDeviceState ReadConsoleDeviceState();

// Makes the operation-th operation on the console device (open, write, line
// break or close, counted from 1 since the machine's reset) fail with a DOS error
// code, which the next I/O check reports.
void FailConsoleDeviceOperation(int operation, uint8_t code);
void ResetConsoleDeviceFaults();

}  // namespace emulated
