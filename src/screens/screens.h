#pragma once
#include <stdint.h>

enum : uint16_t { kFormScreen = 1, kClosingScreen = 2 };

// Draws one of the stored screens through the console device; any other kind
// draws nothing.
void ShowScreen(uint16_t kind);
