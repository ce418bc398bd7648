// A browser's keys, turned into the keys that a PC keyboard gives: a character, or
// 0 and a scan code for a cursor, editing or function key.
//
// Pure: a keydown's key name and modifiers in, PC keys out. The page hands over
// KeyboardEvent.key as it comes; only what a PC keyboard has is taken, so that the
// page lets the browser act on everything else (a shortcut, a dead key, a key of
// an input method, a paste):
//   Enter Backspace Escape                     13 8 27
//   ArrowUp..ArrowRight Home End PageUp PageDown Insert Delete F1..F12
//                                              0 and the scan code, with Shift,
//                                              Ctrl or Alt as the BIOS gives them
//   one character                              its code page 437 code, if it has one
//                                              that is no control code (← would
//                                              be Escape, ♪ Enter: dropped)
//   Ctrl and a letter                          the control code (Ctrl-A is 1, Ctrl-I
//                                              the Tab character 9, as on a PC)
//   Alt and a letter or a digit                0 and that key's Alt scan code
//   Ctrl-C, Ctrl-Break ("Cancel", Ctrl-Pause)  the Ctrl-Break
// Left to the browser: Tab and Shift-Tab (they move the focus, so that a keyboard
// never gets stuck in the form), any key with Meta, Ctrl with Shift and a
// character, Ctrl-V (the paste comes as text), names of no PC key ("Dead",
// "Process", "Unidentified").
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/emulated/machine.h"

namespace web {

// KeyboardEvent's modifier flags, as the page packs them.
enum : int { kShiftKey = 1, kCtrlKey = 2, kAltKey = 4, kMetaKey = 8 };

enum class KeyAction {
  kForTheBrowser,  // not a key the PC takes: the browser keeps it
  kTyped,          // keys were appended
  kBreak,          // a Ctrl-Break
};

KeyAction KeyDown(const std::string& key, int modifiers, std::vector<emulated::Key>& keys);

// Text that came without a keydown of its own (a paste, an input method, an
// on-screen keyboard): each character that code page 437 has, as a key; a line
// break (CR LF one) or a tab as a space, so that words stay apart; other control
// characters are dropped, as in a terminal's paste, and so are the glyphs that
// stand for them (U+263A is 1).
void TypeText(const std::string& utf8, std::vector<emulated::Key>& keys);

}  // namespace web
