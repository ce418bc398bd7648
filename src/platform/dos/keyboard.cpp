// Keys through the keyboard BIOS. An extended key comes as 0 and then its scan code.
#include "platform/dos/internal.h"
#include "platform/platform.h"

namespace dos {

static bool ScanCodePending;
static uint8_t PendingScanCode;

static bool BiosKeyReady() {
  Registers r = {};
  r.ax = 0x0100;
  Int16(&r);
  return (r.flags & kZeroFlag) == 0;
}

static uint16_t BiosReadKey() {
  Registers r = {};
  r.ax = 0x0000;  // the compatible read: gray keys come as 0 and a scan code too
  Int16(&r);
  return r.ax;
}

void EmptyKeyBuffer() {
  while (BiosKeyReady()) BiosReadKey();
  ScanCodePending = false;
}

}  // namespace dos

using namespace dos;

uint8_t ReadKeyChar() {
  TakeBreakIfPending();
  if (ScanCodePending) {
    ScanCodePending = false;
    return PendingScanCode;
  }
  // Polled rather than blocking in the BIOS, so that a break is taken while waiting.
  while (!BiosKeyReady()) TakeBreakIfPending();
  TakeBreakIfPending();  // the break may have come with the key that ended the wait
  const uint16_t key = BiosReadKey();
  const uint8_t character = static_cast<uint8_t>(key & 0xFF);
  if (character == 0) {
    ScanCodePending = true;
    PendingScanCode = static_cast<uint8_t>(key >> 8);
  }
  return character;
}

bool KeyWaiting() { return ScanCodePending || BiosKeyReady(); }
