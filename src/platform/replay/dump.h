// The dump of the emulated PC that morvisk-replay writes when a run stops, and
// that --screen reads back as a starting screen.
#pragma once
#include <stdint.h>

#include <string>

namespace replay {

// status is the exit status, or emulated::kStoppedWaiting.
std::string FormatDump(uint64_t milliseconds, int status);

// Loads the screen, attributes and cursor, and the palette when present, into
// the emulated PC. On a fault returns false with a message naming its line.
bool LoadScreen(const std::string& text, std::string* error);

}  // namespace replay
