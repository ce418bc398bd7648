// Start-up and exit of the platform services on DOS.
#include "platform/dos/internal.h"
#include "platform/platform.h"

namespace dos {

enum : uint8_t { kColourText = 3 };

// The program draws for 80 x 25 in colour: 40 columns, monochrome, graphics and
// colour text of more rows (the 8 x 8 font's 50) are none of it.
static bool InColourText80x25() {
  Registers r = {};
  r.ax = 0x0F00;
  Int10(&r);
  if ((r.ax & 0x7F) != kColourText) return false;
  r = {};
  r.ax = 0x1130;  // font information: DL is the last row
  Int10(&r);
  return (r.dx & 0xFF) == 24;
}

// The data is already zero (start.S). Any other mode becomes 80 x 25 colour text,
// whose mode set brings its own palette; the console starts in the colours under
// the cursor, without blink.
void StartPlatform() {
  if (!InColourText80x25()) {
    Registers r = {};
    r.ax = kColourText;
    Int10(&r);
  }
  SaveFoundPalette();
  TextAttribute = static_cast<uint8_t>((BiosReadCell() >> 8) & 0x7F);
  HookBreak();
}

}  // namespace dos

void ExitProgram(uint8_t status) {
  dos::AbandonOpenFiles();
  dos::AbandonConsoleDevice();
  dos::GiveBackPalette();
  dos::UnhookBreak();
  Registers r = {};
  r.ax = static_cast<uint16_t>(0x4C00 | status);
  Int21(&r);
  for (;;) {
  }
}
