// When a frame goes to a terminal: at every key wait, at a pause of at least a
// frame interval (a wipe step, a restored row), at the end of a fade, and at any
// pause once a frame interval has gone by since the last frame. One rule for the
// live host (the user's terminal, a door's caller), the recordings of
// morvisk-replay and the benchmarks; the caller keeps the clock, real or virtual.
#pragma once
#include <stdint.h>

#include <chrono>

#include "platform/emulated/machine.h"

namespace ansi {

// Frames are coalesced to about one every this many milliseconds: a fade sent
// frame by frame is more than a terminal can take in the fade's time.
constexpr int kFrameIntervalMs = 8;

class FramePolicy {
 public:
  using Time = std::chrono::nanoseconds;  // since any fixed point of the caller's clock

  // The run begins with pc's palette, where every fade-in ends.
  void Start(const emulated::Machine& pc);
  // A frame that shows pc went out at now.
  void Sent(const emulated::Machine& pc, Time now);
  // The program pauses for milliseconds at now: whether a frame goes out first.
  bool FrameBeforePause(const emulated::Machine& pc, uint16_t milliseconds, Time now) const;
  // Whether pc's palette is not the one the last frame showed.
  bool PaletteChanged(const emulated::Machine& pc) const;

 private:
  uint8_t startPalette_[64][3] = {};  // where every fade-in ends
  uint8_t shownPalette_[64][3] = {};  // the palette of the last frame
  Time lastFrame_ = Time::min() / 2;  // no frame yet: the interval has long gone by
};

}  // namespace ansi
