/*
 * Compares 64 palette entries with the shown palette, the starting one, then black.
 */
#include "platform/frames/fade_end.h"

#include <string.h>

namespace frames {

bool FadeEnded(const uint8_t entries[][3], const uint8_t shown[64][3], const uint8_t start[64][3]) {
  // Must come first: black or the starting palette, once shown, is no new end.
  if (memcmp(entries, shown, 64 * 3) == 0) return false;
  if (memcmp(entries, start, 64 * 3) == 0) return true;
  for (int entry = 0; entry < 64; ++entry)
    for (int component = 0; component < 3; ++component)
      if (entries[entry][component] != 0) return false;
  return true;
}

}  // namespace frames
