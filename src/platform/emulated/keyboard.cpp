// The keyboard of the emulated PC: the BIOS key buffer and the break flag.
#include "platform/emulated/internal.h"
#include "platform/platform.h"

namespace emulated {

static volatile sig_atomic_t BreakFlag;

void ResetKeyboard(Machine& pc) {
  pc.keyCount = 0;
  pc.scanCodePending = false;
  pc.pendingScanCode = 0;
  BreakFlag = 0;
}

bool PushKey(Key key) {
  if (Pc().keyCount == kKeyBufferSize) return false;
  Pc().keys[Pc().keyCount++] = key;
  return true;
}

void RaiseBreak() { BreakFlag = 1; }
bool BreakPending() { return BreakFlag != 0; }

static Key PopKey() {
  Key key = Pc().keys[0];
  for (int i = 1; i < Pc().keyCount; ++i) Pc().keys[i - 1] = Pc().keys[i];
  --Pc().keyCount;
  return key;
}

}  // namespace emulated

using namespace emulated;

uint8_t ReadKeyChar() {
  TakeBreakIfPending();
  if (Pc().scanCodePending) {
    Pc().scanCodePending = false;
    return Pc().pendingScanCode;
  }
  while (Pc().keyCount == 0) {
    Pc().waitingForKey = true;
    try {
      CurrentHost().WaitForKey();
    } catch (...) {
      Pc().waitingForKey = false;
      throw;
    }
    Pc().waitingForKey = false;
    TakeBreakIfPending();
  }
  Key key = PopKey();
  if (key.character == 0) {
    Pc().scanCodePending = true;
    Pc().pendingScanCode = key.scanCode;
  }
  return key.character;
}

bool KeyWaiting() {
  CurrentHost().PollKeys();
  return Pc().scanCodePending || Pc().keyCount > 0;
}
