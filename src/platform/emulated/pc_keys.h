// The scan codes that a PC's enhanced keyboard gives, for the front ends that turn
// their own keys (terminal sequences, browser key names) into PC keys.
#pragma once
#include <stdint.h>

namespace emulated::pc {

enum PcKey { kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kF1, kPcKeyCount = kF1 + 12 };

// The BIOS lets Alt win over Ctrl, and Ctrl over Shift.
enum Modifier { kPlain, kShift, kCtrl, kAlt };

// An extended key's scan code: alone, with Shift, with Ctrl, with Alt.
extern const uint8_t kScanCodes[kPcKeyCount][4];
// Scan codes of the letter keys a-z, for Alt and a letter.
extern const uint8_t kLetterScanCodes[26];

}  // namespace emulated::pc
