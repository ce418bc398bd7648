// The terminals' key sequences as tables of PC keys.
#include "platform/ansi/key_tables.h"

namespace ansi {

namespace {

using namespace keys;

struct Entry {
  int code;  // a sequence's number or final byte
  int key;
};

// xterm, VTE, tmux, rxvt and the Linux console: Home 1 7, Ins 2, Del 3, End 4 8,
// PgUp 5, PgDn 6, F1-F12 11-15 17-21 23 24.
constexpr Entry kTildeKeys[] = {
    {1, kHome},       {7, kHome},       {2, kIns},        {3, kDel},        {4, kEnd},        {8, kEnd},
    {5, kPgUp},       {6, kPgDn},       {11, kF1},        {12, kF1 + 1},    {13, kF1 + 2},    {14, kF1 + 3},
    {15, kF1 + 4},    {17, kF1 + 5},    {18, kF1 + 6},    {19, kF1 + 7},    {20, kF1 + 8},    {21, kF1 + 9},
    {23, kF1 + 10},   {24, kF1 + 11},
};

// Cursor keys, Home and End, and SS3's F1-F4.
constexpr Entry kLetterKeys[] = {
    {'A', kUp},      {'B', kDown},    {'C', kRight},   {'D', kLeft},    {'H', kHome},
    {'F', kEnd},     {'P', kF1},      {'Q', kF1 + 1},  {'R', kF1 + 2},  {'S', kF1 + 3},
};

// SyncTERM and SCO: "ESC [ M" is SCO's F1 there, not a mouse report.
constexpr Entry kBbsLetterKeys[] = {
    {'@', kIns},     {'L', kIns},     {'K', kEnd},     {'V', kPgUp},    {'I', kPgUp},    {'U', kPgDn},
    {'G', kPgDn},    {'M', kF1},      {'N', kF1 + 1},  {'O', kF1 + 2},  {'P', kF1 + 3},  {'Q', kF1 + 4},
    {'R', kF1 + 5},  {'S', kF1 + 6},  {'T', kF1 + 7},  {'W', kF1 + 10}, {'X', kF1 + 11},
};

constexpr Entry kLinuxFunctionKeys[] = {
    {'A', kF1}, {'B', kF1 + 1}, {'C', kF1 + 2}, {'D', kF1 + 3}, {'E', kF1 + 4},
};

template <size_t N>
int Find(const Entry (&table)[N], int code) {
  for (const Entry& entry : table)
    if (entry.code == code) return entry.key;
  return -1;
}

}  // namespace

int TildeKey(int number) { return Find(kTildeKeys, number); }
int LetterKey(char final) { return Find(kLetterKeys, final); }
int BbsLetterKey(char final) { return Find(kBbsLetterKeys, final); }
int LinuxFunctionKey(char final) { return Find(kLinuxFunctionKeys, final); }

// xterm's bits: Shift 1, Alt 2, Ctrl 4, Meta 8. A PC has no Meta key: X puts Meta
// on the Alt key of many keyboards, so it is Alt here (kitty's Super, which it
// numbers 8 too, the same). kitty's higher bits (Hyper 16, its own Meta 32, Caps
// Lock 64, Num Lock 128) have no PC key either and change nothing: Up with Num
// Lock on is still Up. The BIOS lets Alt win over Ctrl, and Ctrl over Shift.
Modifier FromXtermModifier(int parameter) {
  if (parameter < 2) return kPlain;
  const int bits = parameter - 1;
  if (bits & (2 | 8)) return kAlt;
  if (bits & 4) return kCtrl;
  if (bits & 1) return kShift;
  return kPlain;
}

}  // namespace ansi
