// The colours that the emulated DAC shows, as a terminal can be told them.
#pragma once
#include <stdint.h>

#include <string>

namespace ansi {

enum class ColourMode {
  kTrueColour,   // 24-bit colour, exactly as the DAC gives it
  kIndexed256,   // the nearest of xterm's colours 16 to 255
  kStandard16,   // one of the 16 standard colours (8 for backgrounds): black or the
                 // nearest of the colour's own hue, as NearestStandard picks it
};

// COLORTERM "truecolor" or "24bit" gives true colour; otherwise the number of
// colours of the terminal's terminfo entry (-1 for an entry without colours, -2
// when there is no entry, which leaves the name to decide): 256 or more gives the
// 256 colours, fewer the 16 standard ones.
ColourMode ChooseColourMode(const char* colorterm, const char* term, int terminfoColours);

// A 6-bit DAC component as 8 bits: 42 is 170, 21 is 85, 63 is 255.
uint8_t EightBit(uint8_t sixBit);

// The colour of a cell's foreground or background as sent in a mode: a code that
// two cells share exactly when the terminal shows them in the same colour.
// True colour: 0xRRGGBB; otherwise the colour's index.
uint32_t ColourCode(ColourMode mode, const uint8_t rgb6[3], bool background);

// Nearest by squared distance; ties go to the lower index.
uint8_t Nearest256(uint8_t red, uint8_t green, uint8_t blue);
// An ANSI index (0 black, 1 red, 2 green, 3 brown, 4 blue, 5 magenta, 6 cyan,
// 7 grey, 8-15 their bright forms) of the VGA's own 16 colours, among the first
// count (8 or 16): the nearest of black and those of the colour's hue, so that
// the steps of a fade never brighten on the way down nor change hue.
uint8_t NearestStandard(uint8_t red, uint8_t green, uint8_t blue, int count);
// The 8-bit colour of an ANSI index as the VGA shows it.
void StandardColour(uint8_t index, uint8_t rgb[3]);

// The SGR parameters that select a code ("38;2;r;g;b", "38;5;n", "31", "95", ...).
void AppendColourParameters(std::string& out, ColourMode mode, uint32_t code, bool background);

}  // namespace ansi
