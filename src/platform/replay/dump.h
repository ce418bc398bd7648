// The dump of the emulated PC that morvisk-replay writes when a run stops, and
// that --screen reads back as a starting screen.
#pragma once
#include <stdint.h>

#include <string>

#include "platform/emulated/machine.h"

namespace replay {

// pc's dump; status is the exit status, or emulated::kStoppedWaiting.
std::string FormatDump(const emulated::Machine& pc, uint64_t milliseconds, int status);

// Loads the screen, attributes and cursor, and the palette when present, into
// pc. On a fault returns false with a message naming its line.
bool LoadScreen(const std::string& text, emulated::Machine& pc, std::string* error);

}  // namespace replay
