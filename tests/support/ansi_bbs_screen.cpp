// The screen a caller's terminal should show for a PC's; see ansi_bbs_screen.h.
#include "support/ansi_bbs_screen.h"

#include <cstring>

#include "platform/ansi/colours.h"
#include "platform/ansi/frame_renderer.h"
#include "platform/emulated/machine.h"
#include "support/test_pc.h"

namespace test_support {

namespace {

// The colour a caller should see for a text colour: the DAC's own with a settable
// palette, else the nearest of the 16 (8 for backgrounds) standard colours.
void WantedColour(const PcScreen& pc, int textColour, bool background, bool ownPalette, uint8_t rgb[3]) {
  static const uint8_t kAttributeMap[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  const uint8_t* entry = pc.dac[kAttributeMap[textColour]];
  const uint8_t red = ansi::EightBit(entry[0]), green = ansi::EightBit(entry[1]),
                blue = ansi::EightBit(entry[2]);
  if (ownPalette) {
    rgb[0] = red, rgb[1] = green, rgb[2] = blue;
    return;
  }
  AnsiBbsTerminal::DefaultColour(ansi::NearestStandard(red, green, blue, background ? 8 : 16), rgb);
}

// The glyph byte a code page 437 terminal gets for a PC byte.
uint8_t WantedGlyph(uint8_t character) { return static_cast<uint8_t>(ansi::GlyphBytes(character, false)[0]); }

}  // namespace

PcScreen FromPc() {
  PcScreen screen;
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column) {
      screen.characters[row][column] = test_support::PC.cells[row][column].character;
      screen.attributes[row][column] = test_support::PC.cells[row][column].attribute;
    }
  memcpy(screen.dac, test_support::PC.dac.entries, sizeof screen.dac);
  return screen;
}

PcScreen FromDump(const Dump& dump) {
  PcScreen screen;
  memcpy(screen.characters, dump.characters, sizeof screen.characters);
  memcpy(screen.attributes, dump.attributes, sizeof screen.attributes);
  memcpy(screen.dac, dump.palette, sizeof screen.dac);
  return screen;
}

std::string Compare(const AnsiBbsTerminal& model, const PcScreen& pc, bool ownPalette) {
  const int rows = model.rows() < 25 ? model.rows() : 25;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const AnsiBbsTerminal::Cell& have = model.At(column, row);
      const uint8_t character = pc.characters[row - 1][column - 1], attribute = pc.attributes[row - 1][column - 1];
      const std::string where = "cell " + std::to_string(column) + "," + std::to_string(row) + ": ";
      if (have.character != WantedGlyph(character))
        return where + "byte " + std::to_string(have.character) + " for " + std::to_string(character);
      uint8_t want[3], shown[3];
      WantedColour(pc, attribute & 15, false, ownPalette, want);
      model.Colour(have.foreground, shown);
      // A blank cell's foreground cannot be seen, so it is not compared there (the
      // profile leaves it as it was).
      const bool blank = have.character == ' ' && !have.blink;
      if (!blank && memcmp(want, shown, 3) != 0) return where + "foreground of attribute " + std::to_string(attribute);
      WantedColour(pc, attribute >> 4 & 7, true, ownPalette, want);
      model.Colour(have.background, shown);
      if (memcmp(want, shown, 3) != 0) return where + "background of attribute " + std::to_string(attribute);
      if (have.blink != ((attribute & 0x80) != 0)) return where + "blink";
    }
  }
  return "";
}

std::string Trouble(const AnsiBbsTerminal& model) {
  if (model.Scrolls() != 0) return "the screen scrolled " + std::to_string(model.Scrolls()) + " times";
  if (!model.Faults().empty()) return "sent " + model.Faults()[0];
  return "";
}

}  // namespace test_support
