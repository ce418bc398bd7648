// The first 64 DAC entries: saved at start, and faded between black and them.
#pragma once
#include <stdint.h>

void SavePalette();
void SetBrightness(uint8_t level);
void FadeOut(uint8_t pausePerLevel);
void FadeIn(uint8_t pausePerLevel);
