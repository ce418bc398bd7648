// Start-up and exit of the platform services on DOS.
#include "platform/dos/internal.h"
#include "platform/platform.h"

namespace dos {

static bool IsTextMode(uint8_t mode) { return mode <= 3 || mode == 7; }

// The data is already zero (start.S). A graphics mode becomes colour text, and the
// console starts in the colours under the cursor, without blink.
void StartPlatform() {
  Registers r = {};
  r.ax = 0x0F00;
  Int10(&r);
  if (!IsTextMode(static_cast<uint8_t>(r.ax & 0xFF))) {
    r = {};
    r.ax = 0x0003;
    Int10(&r);
  }
  TextAttribute = static_cast<uint8_t>((BiosReadCell() >> 8) & 0x7F);
  HookBreak();
}

}  // namespace dos

void ExitProgram(uint8_t status) {
  dos::AbandonOpenFiles();
  dos::AbandonConsoleDevice();
  dos::UnhookBreak();
  Registers r = {};
  r.ax = static_cast<uint16_t>(0x4C00 | status);
  Int21(&r);
  for (;;) {
  }
}
