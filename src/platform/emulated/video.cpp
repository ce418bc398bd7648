// The VGA DAC behind ports 0x3C7-0x3C9, the attribute controller's colour map and
// the video BIOS cell read.
#include "platform/emulated/internal.h"
#include "platform/platform.h"

namespace emulated {

static const uint8_t kStandardAttributeMap[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// The 64 colours that colour text mode loads: each of red, green and blue from a
// primary bit (2/3 intensity) and a secondary bit (1/3).
static void StandardEntry(int index, uint8_t rgb[3]) {
  const int primary[3] = {(index >> 2) & 1, (index >> 1) & 1, index & 1};
  const int secondary[3] = {(index >> 5) & 1, (index >> 4) & 1, (index >> 3) & 1};
  for (int c = 0; c < 3; ++c) rgb[c] = static_cast<uint8_t>(primary[c] * 42 + secondary[c] * 21);
}

void ResetVideo(Machine& pc) {
  Dac& dac = pc.dac;
  // Entries above 63 repeat the text palette, so nothing reads as an unwritten zero.
  for (int i = 0; i < 256; ++i) StandardEntry(i & 63, dac.entries[i]);
  dac.readIndex = dac.writeIndex = 0;
  dac.readComponent = dac.writeComponent = 0;
  for (int c = 0; c < 16; ++c) pc.attributeMap[c] = kStandardAttributeMap[c];
}

void DisplayedColour(const Machine& pc, uint8_t textColour, uint8_t rgb[3]) {
  const uint8_t* entry = pc.dac.entries[pc.attributeMap[textColour & 15]];
  for (int c = 0; c < 3; ++c) rgb[c] = entry[c];
}

uint8_t EightBitLevel(uint8_t sixBit) { return static_cast<uint8_t>(((sixBit & 63) * 255 + 31) / 63); }

}  // namespace emulated

using namespace emulated;

uint8_t PortIn(uint16_t port) {
  Dac& dac = Pc().dac;
  switch (port) {
    case 0x3C8:
      return dac.writeIndex;
    case 0x3C9: {
      uint8_t value = dac.entries[dac.readIndex][dac.readComponent];
      if (++dac.readComponent == 3) {
        dac.readComponent = 0;
        ++dac.readIndex;
      }
      return value;
    }
    default:
      return 0xFF;  // nothing answers
  }
}

void PortOut(uint16_t port, uint8_t value) {
  Dac& dac = Pc().dac;
  switch (port) {
    case 0x3C7:
      dac.readIndex = value;
      dac.readComponent = 0;
      break;
    case 0x3C8:
      dac.writeIndex = value;
      dac.writeComponent = 0;
      break;
    case 0x3C9:
      // The DAC takes a colour once all three components have come.
      dac.pendingWrite[dac.writeComponent] = value & 0x3F;
      if (++dac.writeComponent == 3) {
        for (int c = 0; c < 3; ++c) dac.entries[dac.writeIndex][c] = dac.pendingWrite[c];
        dac.writeComponent = 0;
        ++dac.writeIndex;
      }
      break;
    default:
      break;
  }
}

uint16_t BiosReadCell() {
  const Cell& cell = Pc().cells[Pc().cursorRow - 1][Pc().cursorColumn - 1];
  return static_cast<uint16_t>(cell.attribute << 8 | cell.character);
}
