// Ctrl-Break: the BIOS's int 1Bh and DOS's int 23h only set a flag, and the console
// acts on it at its next key read or write. The vectors are put back before every exit.
#include "platform/dos/internal.h"
#include "platform/platform.h"

extern "C" volatile uint8_t BreakRequested;
volatile uint8_t BreakRequested;

namespace dos {

// DOS's critical-error handler (int 24h) is hooked too: its "Abort" would end the
// program behind our back, with int 1Bh still pointing here. Ours answers "Fail",
// so the failing call returns an error code and the I/O check reports it.
enum { kVectors = 3 };
static const uint8_t kBreakVectors[kVectors] = {0x1B, 0x23, 0x24};
static uint16_t SavedOffset[kVectors];
static uint16_t SavedSegment[kVectors];
static bool Hooked;

void HookBreak() {
  void (*const handlers[kVectors])() = {&BreakHandler, &BreakHandler, &CriticalErrorHandler};
  for (int i = 0; i < kVectors; ++i) {
    Registers r = {};
    r.ax = static_cast<uint16_t>(0x3500 | kBreakVectors[i]);
    Int21(&r);
    SavedOffset[i] = r.bx;
    SavedSegment[i] = r.es;
  }
  Hooked = true;
  for (int i = 0; i < kVectors; ++i) {
    Registers r = {};
    r.ax = static_cast<uint16_t>(0x2500 | kBreakVectors[i]);
    r.ds = CodeSegment();
    r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handlers[i]));
    Int21(&r);
  }
}

void UnhookBreak() {
  if (!Hooked) return;
  for (int i = 0; i < kVectors; ++i) {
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
