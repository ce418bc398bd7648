// The keyboard of the emulated PC: the BIOS key buffer and the break flag.
#include "platform/emulated/internal.h"
#include "platform/platform.h"

namespace emulated {

static volatile sig_atomic_t BreakFlag;

void ResetKeyboard() {
  PC.keyCount = 0;
  PC.scanCodePending = false;
  PC.pendingScanCode = 0;
  BreakFlag = 0;
}

bool PushKey(Key key) {
  if (PC.keyCount == kKeyBufferSize) return false;
  PC.keys[PC.keyCount++] = key;
  return true;
}

void RaiseBreak() { BreakFlag = 1; }
bool BreakPending() { return BreakFlag != 0; }

static Key PopKey() {
  Key key = PC.keys[0];
  for (int i = 1; i < PC.keyCount; ++i) PC.keys[i - 1] = PC.keys[i];
  --PC.keyCount;
  return key;
}

}  // namespace emulated

using namespace emulated;

uint8_t ReadKeyChar() {
  TakeBreakIfPending();
  if (PC.scanCodePending) {
    PC.scanCodePending = false;
    return PC.pendingScanCode;
  }
  while (PC.keyCount == 0) {
    PC.waitingForKey = true;
    try {
      CurrentHost().WaitForKey();
    } catch (...) {
      PC.waitingForKey = false;
      throw;
    }
    PC.waitingForKey = false;
    TakeBreakIfPending();
  }
  Key key = PopKey();
  if (key.character == 0) {
    PC.scanCodePending = true;
    PC.pendingScanCode = key.scanCode;
  }
  return key.character;
}

bool KeyWaiting() {
  CurrentHost().PollKeys();
  return PC.scanCodePending || PC.keyCount > 0;
}
