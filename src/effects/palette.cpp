#include "effects/palette.h"

// The palette effects are still to come.
void SavePalette() {}
void SetBrightness(uint8_t) {}
void FadeOut(uint8_t) {}
void FadeIn(uint8_t) {}
