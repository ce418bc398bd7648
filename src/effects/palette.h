// The first 64 DAC entries: saved at start, and faded between black and them.
#pragma once
#include <stdint.h>

// DAC entries 0 to 63 as read at start: red, green, blue. Zero until SavePalette.
extern uint8_t SavedPalette[64][3];

// One DAC entry through the VGA ports, its index written before its components.
void GetDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);
void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);

void SavePalette();
// Programs entries 0 to 63 with SavedPalette scaled by level / 63, rounded down.
void SetBrightness(uint8_t level);
// Levels 63 down to 0, each followed by its pause.
void FadeOut(uint8_t pausePerLevel);
// Levels 0 up to 63, each followed by its pause.
void FadeIn(uint8_t pausePerLevel);
