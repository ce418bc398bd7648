// A user's screen that the snapshot and the palette must survive: every code 0 to
// 255, the control codes mid-row, blinking attributes, a full bottom row, the
// cursor away from home, and a palette that is not the standard one.
#pragma once
#include <cstdint>
#include <string>

#include "platform/emulated/machine.h"

namespace effects_test {

constexpr int kCursorColumn = 17;
constexpr int kCursorRow = 9;

// Puts the busy screen and palette into the emulated PC.
void LoadBusyScreen();
uint8_t BusyChar(int column, int row);
uint8_t BusyAttr(int column, int row);
const uint8_t* BusyPaletteEntry(int entry);
// The busy screen in the dump format, for morvisk-replay --screen.
std::string BusyScreenFile();

}  // namespace effects_test
