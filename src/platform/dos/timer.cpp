// Pause, timed by the PIT's channel 0: the BIOS's own waits (int 15h function 86h)
// do not keep time everywhere, DOSBox among them.
#include "platform/dos/internal.h"
#include "platform/platform.h"

namespace dos {

enum : uint16_t { kPitData = 0x40, kPitCommand = 0x43 };

// The counter runs at 1,193,182 Hz from 65536 down: one step per clock in mode 2,
// two per clock in mode 3 (the BIOS's usual square wave).
static uint8_t CounterStep;

static uint16_t ReadCounter() {
  uint16_t flags;
  asm volatile("pushfw; cli; popw %0" : "=r"(flags));
  PortOut(kPitCommand, 0x00);  // latch channel 0
  const uint8_t low = PortIn(kPitData);
  const uint8_t high = PortIn(kPitData);
  if (flags & 0x0200) asm volatile("sti");
  return static_cast<uint16_t>(high << 8 | low);
}

// In mode 3 with the full 65536 count every value read is even.
static void LearnCounterStep() {
  CounterStep = 2;
  for (int i = 0; i < 32; ++i)
    if (ReadCounter() & 1) CounterStep = 1;
}

}  // namespace dos

using namespace dos;

void Pause(uint16_t milliseconds) {
  if (milliseconds == 0) return;
  if (CounterStep == 0) LearnCounterStep();
  const uint32_t clocks = uint32_t{milliseconds} * 1193 + uint32_t{milliseconds} * 182 / 1000;
  const uint32_t steps = clocks * CounterStep;
  // Summing the differences of successive reads covers any length; the loop reads
  // far more often than the counter wraps (every 27 ms at the slowest).
  uint32_t elapsed = 0;
  uint16_t last = ReadCounter();
  while (elapsed < steps) {
    const uint16_t now = ReadCounter();
    elapsed += static_cast<uint16_t>(last - now);
    last = now;
  }
}
