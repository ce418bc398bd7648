// The VGA picture: the emulated PC's text screen as a VGA's video output stage
// turns it into pixels. Plain computation over the machine's state, no I/O, so
// morvisk-replay and the web page draw exactly the same picture.
#pragma once
#include <stdint.h>

#include "platform/emulated/machine.h"

namespace vga {

constexpr int kPictureHeight = 400;
constexpr int kGlyphHeight = 16;

// The sequencer's dot clock: 8-dot characters (640x400) or 9-dot (720x400).
enum class DotClock { kEightDots, kNineDots };
int PictureWidth(DotClock dots);  // 640 or 720

// The VGA's blink and cursor phases at this time since the mode was set.
struct Phase {
  bool blinkOn;   // blinking characters show their foreground
  bool cursorOn;  // the cursor is in its visible half
};
Phase PhaseAt(uint64_t milliseconds);

// Draws pc as a VGA shows it into rgba (PictureWidth(dots) * 400 * 4 bytes: red,
// green, blue, alpha). showCursor: the program awaits a key, so the cursor is drawn
// (in its visible half of the phase) on the cell under it.
void DrawPicture(const emulated::Machine& pc, DotClock dots, Phase phase, bool showCursor, uint8_t* rgba);

// The glyphs of the font, 16 rows of 8 dots each (bit 7 the leftmost), in code
// page 437 order; generated at build time from Debian's console-data.
extern const uint8_t kFont[256][kGlyphHeight];
// The font's licence, for anything that ships the font: one paragraph of plain text.
extern const char kFontNotice[];

}  // namespace vga
