// The rule for when a frame goes to the terminal; see frame_policy.h.
#include "platform/ansi/frame_policy.h"

#include <string.h>

#include "platform/frames/fade_end.h"

namespace ansi {

void FramePolicy::Start(const emulated::Machine& pc) {
  memcpy(startPalette_, pc.dac.entries, sizeof startPalette_);
  memcpy(shownPalette_, pc.dac.entries, sizeof shownPalette_);
}

void FramePolicy::Sent(const emulated::Machine& pc, Time now) {
  lastFrame_ = now;
  memcpy(shownPalette_, pc.dac.entries, sizeof shownPalette_);
}

bool FramePolicy::FrameBeforePause(const emulated::Machine& pc, uint16_t milliseconds, Time now) const {
  return milliseconds >= kFrameIntervalMs || now - lastFrame_ >= std::chrono::milliseconds(kFrameIntervalMs) ||
         frames::FadeEnded(pc.dac.entries, shownPalette_, startPalette_);
}

bool FramePolicy::PaletteChanged(const emulated::Machine& pc) const {
  return memcmp(pc.dac.entries, shownPalette_, sizeof shownPalette_) != 0;
}

}  // namespace ansi
