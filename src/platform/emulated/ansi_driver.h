// What the console device's ANSI driver holds between bytes, so that tests can
// see where a stream leaves it.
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

}  // namespace emulated
