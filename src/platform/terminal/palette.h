// The user's terminal's own 16 colours: whether the program may set them, so that
// a 16-colour terminal shows the PC's colours and fades by its palette, and how
// they are put back on every way out.
//
// The Linux console (TERM=linux) takes ESC ] P and puts back its own palette with
// ESC ] R; it answers no query, and would print one. Elsewhere the palette is
// asked for: OSC 4 for entries 0 to 15, then ESC [ c, which every terminal
// answers, so the wait ends at once where OSC 4 is not understood. Where all 16
// entries come back, the program sets the palette, and the give-back sets those
// 16 again, exactly: a reset (OSC 104) would lose a palette the user had set
// (a theme sets its colours so).
#pragma once
#include <vector>

#include "platform/ansi/key_decoder.h"
#include "platform/ansi/terminal_profile.h"
#include "platform/emulated/machine.h"
#include "platform/host/connection.h"
#include "platform/host/system.h"

namespace terminal {

// The longest wait for the answers; a link slower than this keeps the
// terminal's own colours.
constexpr int kPaletteWaitMs = 1000;

// Finds out how the terminal's palette can be set (kNone: not at all) and has
// every later give-back put it back, waiting on system. Keys typed meanwhile
// go to typed.
ansi::PaletteControl TakePalette(host::Connection& terminal, host::System& system, ansi::KeyDecoder& decoder,
                                 const char* term, std::vector<emulated::Key>& typed);

}  // namespace terminal
