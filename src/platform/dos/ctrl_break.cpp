// Ctrl-Break: the BIOS's int 1Bh and DOS's int 23h only set a flag, and the console
// acts on it at its next key read or write. The vectors are put back before every exit.
#include "platform/dos/internal.h"
#include "platform/platform.h"

extern "C" volatile uint8_t BreakRequested;
volatile uint8_t BreakRequested;

namespace dos {

static const uint8_t kBreakVectors[2] = {0x1B, 0x23};
static uint16_t SavedOffset[2];
static uint16_t SavedSegment[2];
static bool Hooked;

void HookBreak() {
  for (int i = 0; i < 2; ++i) {
    Registers r = {};
    r.ax = static_cast<uint16_t>(0x3500 | kBreakVectors[i]);
    Int21(&r);
    SavedOffset[i] = r.bx;
    SavedSegment[i] = r.es;
  }
  Hooked = true;
  for (int i = 0; i < 2; ++i) {
    Registers r = {};
    r.ax = static_cast<uint16_t>(0x2500 | kBreakVectors[i]);
    r.ds = CodeSegment();
    r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&BreakHandler));
    Int21(&r);
  }
}

void UnhookBreak() {
  if (!Hooked) return;
  for (int i = 0; i < 2; ++i) {
    Registers r = {};
    r.ax = static_cast<uint16_t>(0x2500 | kBreakVectors[i]);
    r.ds = SavedSegment[i];
    r.dx = SavedOffset[i];
    Int21(&r);
  }
  Hooked = false;
}

void TakeBreakIfPending() {
  if (!BreakRequested) return;
  BreakRequested = 0;
  EmptyKeyBuffer();
  ConsoleWrite('^');
  ConsoleWrite('C');
  ConsoleWrite(13);
  ConsoleWrite(10);
  ExitProgram(255);
}

}  // namespace dos
