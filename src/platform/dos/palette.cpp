// The palette the program found: DAC entries 0 to 63, the ones its fades change,
// read at start-up and put back at every exit, so that an end in the middle of a
// fade never leaves the user's prompt black on black.
#include "platform/dos/internal.h"
#include "platform/platform.h"

namespace dos {

enum : uint16_t { kDacReadIndex = 0x3C7, kDacWriteIndex = 0x3C8, kDacData = 0x3C9 };
enum : uint8_t { kEntries = 64 };

static uint8_t FoundPalette[kEntries * 3];
static bool Found;  // a program that never started the platform has none to give back

void SaveFoundPalette() {
  PortOut(kDacReadIndex, 0);
  for (uint8_t& component : FoundPalette) component = PortIn(kDacData);
  Found = true;
}

void GiveBackPalette() {
  if (!Found) return;
  PortOut(kDacWriteIndex, 0);
  for (const uint8_t component : FoundPalette) PortOut(kDacData, component);
}

}  // namespace dos
