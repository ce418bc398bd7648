// When a front end that coalesces frames must show one: at the end of a fade.
#pragma once
#include <stdint.h>

namespace frames {

// Whether the DAC, changed since the palette last shown, has reached the end of a
// fade: black, or the palette the run began with. A fade's steps between may be
// coalesced, but its last step must always be shown.
bool FadeEnded(const uint8_t dac[][3], const uint8_t shown[64][3], const uint8_t start[64][3]);

}  // namespace frames
