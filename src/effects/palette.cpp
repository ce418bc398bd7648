// Palette save and fades over DAC entries 0 to 63, the only entries a text colour
// can map to; entries 64 to 255 are never read or written.
#include "effects/palette.h"

#include "platform/platform.h"

constexpr uint16_t kDacReadIndexPort = 0x3C7;
constexpr uint16_t kDacWriteIndexPort = 0x3C8;
constexpr uint16_t kDacDataPort = 0x3C9;
constexpr uint8_t kPaletteEntries = 64;
constexpr uint8_t kFullBrightness = 63;

uint8_t SavedPalette[64][3];

// The entry that SavePalette or SetBrightness is at; shared, so neither may run
// inside the other.
static uint8_t PaletteEntry;

void GetDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  PortOut(kDacReadIndexPort, index);
  red = PortIn(kDacDataPort);
  green = PortIn(kDacDataPort);
  blue = PortIn(kDacDataPort);
}

void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  PortOut(kDacWriteIndexPort, index);
  PortOut(kDacDataPort, red);
  PortOut(kDacDataPort, green);
  PortOut(kDacDataPort, blue);
}

void SavePalette() {
  for (PaletteEntry = 0; PaletteEntry < kPaletteEntries; ++PaletteEntry) {
    uint8_t* saved = SavedPalette[PaletteEntry];
    GetDacEntry(PaletteEntry, saved[0], saved[1], saved[2]);
  }
}

// The 16-bit product of the two unsigned bytes, divided as a signed 16-bit value:
// for levels up to 63 that is simply rounding down.
static uint8_t Scaled(uint8_t level, uint8_t component) {
  const int16_t product = static_cast<int16_t>(static_cast<uint16_t>(level * component));
  return static_cast<uint8_t>(product / kFullBrightness);
}

void SetBrightness(uint8_t level) {
  for (PaletteEntry = 0; PaletteEntry < kPaletteEntries; ++PaletteEntry) {
    const uint8_t* saved = SavedPalette[PaletteEntry];
    SetDacEntry(PaletteEntry, Scaled(level, saved[0]), Scaled(level, saved[1]), Scaled(level, saved[2]));
  }
}

void FadeOut(uint8_t pausePerLevel) {
  for (uint8_t level = kFullBrightness + 1; level-- > 0;) {
    SetBrightness(level);
    Pause(pausePerLevel);
  }
}

void FadeIn(uint8_t pausePerLevel) {
  for (uint8_t level = 0; level <= kFullBrightness; ++level) {
    SetBrightness(level);
    Pause(pausePerLevel);
  }
}
