// The Windows console's key events as the keys a PC's BIOS gives.
#pragma once
#include <windows.h>

#include "platform/emulated/machine.h"

namespace console {

// A key press as a PC key: the console's scan code straight through, a cursor,
// editing or function key as 0 and its scan code with the modifier held, the
// character from UTF-16 to code page 437. False for a key a PC would not give
// (Shift, Ctrl or Alt alone, a character code page 437 lacks).
bool PcKey(const KEY_EVENT_RECORD& event, emulated::Key* key);

}  // namespace console
