// What the front end knows of the terminal at the other end, chosen once when the
// frame renderer and the key decoder are made: one diffing and one decoding for
// every kind of terminal, with the differences here.
//
// Xterm-like (the local terminal): UTF-8 or code page 437 glyphs, the colour mode
// of colours.h, synchronized output, automatic wrap turned off by the terminal's
// owner (platform/terminal/terminal.h), UTF-8 keys. With 16 colours on a terminal
// whose palette can be set (xterm, VTE, the Linux console), the cells keep their
// colours' indices and the palette is set instead, as on an ANSI-BBS terminal that
// can.
//
// ANSI-BBS (a caller on SyncTERM, fTelnet, NetRunner, through a BBS's door):
//   output  code page 437 bytes only, never 255 and no control code but ESC, CR,
//           LF, BS and BEL; SGR 0 1 5 30-37 40-47 (bright foregrounds as 1 + 30-37);
//           ESC [ row ; column H, ESC [ 2 J, ESC [ D, ESC [ @, ESC [ ? 7 l,
//           ESC [ ? 25 l / h; OSC 4 and OSC 104 only with a settable palette.
//           No alternate screen, no other private mode.
//           Such terminals wrap at once when the last column is written, so the
//           bottom-right cell is drawn one column left and pushed into place with
//           ESC [ @ (works with or without ESC [ ? 7 l, which fTelnet ignores).
//           The PC's rows 1-24 on a 24-row caller: the form and the closing screen
//           use rows 2-23, so both stay whole.
//   colours with a settable palette, each cell keeps its PC colour's index (ANSI
//           order) and every change of the DAC sends all 16 entries at once; the
//           fades are then a few bytes a step. Without it, cells are recoloured to
//           the nearest of the 16 standard colours, as kStandard16 does.
//           A blank cell (space, 0 or 255, not blinking) is not redrawn when only
//           its foreground, which cannot be seen, changes.
//   keys    code page 437 bytes as themselves; ANSI, SyncTERM's (End ESC [ K,
//           PgUp ESC [ V, PgDn ESC [ U, Ins ESC [ @) and SCO's (F1-F8 ESC [ M-T,
//           F11 F12 ESC [ W X, PgUp ESC [ I, PgDn ESC [ G, Ins ESC [ L) cursor and
//           function keys; CR, CR LF and CR NUL as one Enter; the terminal's
//           answers to the door's queries reported (key_decoder.h), not typed.
#pragma once
#include <stdint.h>

#include <string>

#include "platform/ansi/colours.h"

namespace ansi {

enum class TerminalStyle { kXterm, kAnsiBbs };

// How the terminal's own 16 colours are set, if they can be.
//   kOsc4          ESC ] 4 ; n ; rgb:rr/gg/bb ... ESC \   and OSC 104 to reset
//   kLinuxConsole  ESC ] P n rr gg bb   and ESC ] R to reset, each followed by
//                  ESC \, which the console ignores and which ends the string
//                  for any other terminal that takes it for an OSC
// n is the ANSI index in both.
enum class PaletteControl { kNone, kOsc4, kLinuxConsole };

struct TerminalProfile {
  TerminalStyle style = TerminalStyle::kXterm;
  ColourMode colours = ColourMode::kTrueColour;  // xterm-like only: ANSI-BBS is 16 colours
  bool utf8 = true;                              // xterm-like only: ANSI-BBS is code page 437
  PaletteControl palette = PaletteControl::kNone;  // 16 colours only
};

// The palette is only ever set with 16 colours: in true colour and 256 colours
// the cells take the DAC's colours themselves.
TerminalProfile XtermProfile(ColourMode colours, bool utf8, PaletteControl palette = PaletteControl::kNone);
// settablePalette: the terminal's ESC [ < ... c answer listed 3. Only the frame
// renderer uses it, so a door can make its key decoder before the answer comes
// (the decoder is what reads the answer) and the renderer once it has come or
// the wait for it has ended.
TerminalProfile AnsiBbsProfile(bool settablePalette);

// The bytes that set the terminal's 16 entries, by ANSI index, 8 bits a component.
void AppendPaletteSetting(std::string& out, PaletteControl control, const uint8_t palette[16][3]);
// The bytes that set them back to the terminal's configured palette.
std::string PaletteResetBytes(PaletteControl control);
// OSC 4 bytes that set the 16 entries to colours of 16 bits a component, as a
// palette query reported them: the terminal's palette put back exactly.
std::string PaletteRestoreBytes(const uint16_t palette[16][3]);

// The bytes that leave the terminal sane on any way out, after the last frame:
// colours reset, the cursor shown, automatic wrap back on and the palette reset
// (ANSI-BBS), and the cursor on a fresh line. Empty for the xterm-like profile,
// whose owner gives the terminal back itself (platform/terminal/terminal.h).
std::string FarewellBytes(const TerminalProfile& profile);

}  // namespace ansi
