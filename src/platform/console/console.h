// The Windows console that morvisk.exe runs in: taken with a screen buffer of
// its own, keys read as console input events, the PC's cells written as console
// cells, and given back as it was on every way out.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/emulated/machine.h"

namespace console {

// Takes the console: false when there is none (output or input redirected).
bool TakeConsole();
// Modes and the active screen buffer as they were; safe to call more than once
// and from the console's control handler.
void GiveConsoleBack();

// Waited on for input.
HANDLE InputHandle();
// The console's window: columns and rows.
void WindowSize(int* columns, int* rows);

// The keys that the console input holds now, the other events dropped; never
// waits. A new window size the live host asks after each input.
void ReadKeys(std::vector<emulated::Key>& keys);

// Shows pc's screen in the window's middle, in the console's 16 colours: each
// of the PC's 16 the nearest of black and the standard colours of its own hue,
// so no step of a fade brightens. Only the cells that changed are written.
// Smaller than 80 x 24, a notice instead.
void Show(const emulated::Machine& pc, bool showCursor);
// The next Show writes every cell (a resize, the console taken again).
void Invalidate();

}  // namespace console
