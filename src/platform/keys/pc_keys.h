// The keys of a PC's enhanced keyboard as the BIOS gives them: a character and its
// key's scan code, or 0 and the scan code for a cursor, editing or function key.
// The one table for every front end that turns its own keys into PC keys
// (terminal sequences, terminfo's capabilities, browser key names, key scripts).
#pragma once
#include <stdint.h>

#include "platform/emulated/machine.h"

namespace keys {

using emulated::Key;

// Keys with a character of their own.
constexpr Key kEnterKey{13, 28};  // the keypad's Enter too
constexpr Key kEscapeKey{27, 1};
constexpr Key kBackspaceKey{8, 14};
constexpr Key kTabKey{9, 15};
constexpr Key kShiftTabKey{0, 15};
constexpr Key kSpaceKey{32, 57};
constexpr Key kCtrlAtKey{0, 3};  // Ctrl-@, which a PC gives for Ctrl-2

// The extended keys, whose scan code depends on the modifier held.
enum ExtendedKey { kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kF1, kExtendedKeyCount = kF1 + 12 };

// The BIOS lets Alt win over Ctrl, and Ctrl over Shift.
enum Modifier { kPlain, kShift, kCtrl, kAlt };

// An extended key's scan code: alone, with Shift, with Ctrl, with Alt.
inline constexpr uint8_t kScanCodes[kExtendedKeyCount][4] = {
    {72, 72, 141, 152},  {80, 80, 145, 160},  {75, 75, 115, 155},  {77, 77, 116, 157},
    {71, 71, 119, 151},  {79, 79, 117, 159},  {73, 73, 132, 153},  {81, 81, 118, 161},
    {82, 82, 146, 162},  {83, 83, 147, 163},  {59, 84, 94, 104},   {60, 85, 95, 105},
    {61, 86, 96, 106},   {62, 87, 97, 107},   {63, 88, 98, 108},   {64, 89, 99, 109},
    {65, 90, 100, 110},  {66, 91, 101, 111},  {67, 92, 102, 112},  {68, 93, 103, 113},
    {133, 135, 137, 139}, {134, 136, 138, 140},
};

// An extended key (kUp to kF1 + 11) with a modifier: 0 and its scan code.
constexpr Key Extended(int key, Modifier modifier = kPlain) { return Key{0, kScanCodes[key][modifier]}; }

// Alt and a letter (either case) or a digit: 0 and that key's Alt scan code.
// False for any other character.
bool AltKey(long character, Key* key);
// Ctrl and a letter (either case): its control code (Ctrl-A is 1) and the letter
// key's scan code. False for any other character.
bool CtrlLetterKey(long character, Key* key);

}  // namespace keys
