// The user's terminal: taking it for the program and giving it back as it was.
//
// Taken: raw input (no echo, no line editing, no flow control, signal keys kept,
// so Ctrl-C, Ctrl-Z and Ctrl-\ still come as signals), and
//   ESC [ ? 1049 h   the alternate screen (the user's screen is kept meanwhile;
//                    tmux with alternate-screen off ignores it), where the
//                    terminal has one
//   ESC [ ? 7 l      no automatic wrap, so the bottom-right cell draws without a scroll
//   ESC [ ? 2004 h   bracketed paste, where the terminal has it
//   ESC [ ? 25 l     no cursor but where the program waits for a key
// Given back: synchronized output ended, colours reset, each mode above undone,
// the cursor shown, the palette put back where the program set it, the screen
// cleared with the cursor at its top left (so that where there is no alternate
// screen, what the program drew stays nowhere either), the alternate screen
// left, and the terminal's own modes restored.
#pragma once
#include <stddef.h>

#include "platform/terminal/features.h"

namespace terminal {

// Standard input and standard output are both terminals.
bool OnTerminal();
// Saves the terminal's modes and takes it, with those of features it has; false,
// with nothing changed, when its modes cannot be set.
bool TakeTerminal(const TerminalFeatures& features);
// Every later give-back also sends these bytes, which put back the palette the
// program is about to change (at most kLongestPaletteGiveBack bytes).
void GiveBackPaletteWith(const char* bytes, size_t length);
constexpr size_t kLongestPaletteGiveBack = 1024;
// Takes the terminal again with the modes saved before (after a stop, when the
// shell may have changed them).
bool RetakeTerminal();
// Gives the terminal back as it was taken; does nothing when it is not taken.
// Uses only write and tcsetattr, so a signal handler may call it.
void GiveTerminalBack();
// Writes all the bytes with signals held off, so that no sequence is cut in
// half; false when the terminal is gone.
bool WriteTerminal(const char* bytes, size_t length);
bool TerminalSize(int* columns, int* rows);

}  // namespace terminal
