// SCRDUMP.COM: "F" fills the screen, the cursor and the palette with a user's
// screen that is hard to put back (FillScreen); "M HH" sets video mode HH (hex),
// "L" colour text of 50 rows; "D NAME" dumps what a run must leave as it found:
// the cells, the cursor, all 256 DAC entries, the vectors 1Bh and 23h, this
// program's code segment (the same as a program of as long a name run next), the
// video mode and the text's columns and rows.
#include "dos_test_io.h"
#include "platform/dos/internal.h"
#include "platform/platform.h"

static uint8_t Dump[kScreenDumpSize + 768 + 8 + 2 + 3];

static void DumpState(const char* name) {
  uint8_t* at = Dump;
  ReadScreen(at);
  at += kScreenDumpSize;
  for (uint16_t entry = 0; entry < 256; ++entry) {
    PortOut(0x3C7, static_cast<uint8_t>(entry));
    for (int c = 0; c < 3; ++c) *at++ = PortIn(0x3C9);
  }
  static const uint8_t kVectors[2] = {0x1B, 0x23};
  for (uint8_t vector : kVectors) {
    Registers r = {};
    r.ax = static_cast<uint16_t>(0x3500 | vector);
    Int21(&r);
    *at++ = static_cast<uint8_t>(r.bx & 0xFF);
    *at++ = static_cast<uint8_t>(r.bx >> 8);
    *at++ = static_cast<uint8_t>(r.es & 0xFF);
    *at++ = static_cast<uint8_t>(r.es >> 8);
  }
  const uint16_t segment = dos::CodeSegment();
  *at++ = static_cast<uint8_t>(segment & 0xFF);
  *at++ = static_cast<uint8_t>(segment >> 8);
  Registers r = {};
  r.ax = 0x0F00;
  Int10(&r);
  *at++ = static_cast<uint8_t>(r.ax & 0x7F);
  *at++ = static_cast<uint8_t>(r.ax >> 8);
  r = {};
  r.ax = 0x1130;  // font information: DL is the last row
  Int10(&r);
  *at++ = static_cast<uint8_t>((r.dx & 0xFF) + 1);
  WriteDumpFile(name, Dump, static_cast<uint16_t>(at - Dump));
}

static uint8_t HexDigit(uint8_t c) { return static_cast<uint8_t>(c <= '9' ? c - '0' : (c & 0xDF) - 'A' + 10); }

extern "C" [[noreturn]] void DosMain() {
  uint8_t length;
  const uint8_t* tail = CommandTail(&length);
  if (length >= 1 && tail[0] == 'F') {
    FillScreen();
  } else if (length >= 4 && tail[0] == 'M') {
    Registers r = {};
    r.ax = static_cast<uint16_t>(HexDigit(tail[2]) << 4 | HexDigit(tail[3]));
    Int10(&r);
  } else if (length >= 1 && tail[0] == 'L') {
    Registers r = {};
    r.ax = 0x0003;
    Int10(&r);
    r = {};
    r.ax = 0x1112;  // the 8 x 8 font: 50 rows
    Int10(&r);
  } else if (length >= 3 && tail[0] == 'D') {
    static char name[64];
    uint8_t n = 0;
    for (uint8_t i = 2; i < length && n < 63 && tail[i] != ' ' && tail[i] != 13; ++i) name[n++] = static_cast<char>(tail[i]);
    name[n] = 0;
    DumpState(name);
  } else {
    ExitProgram(2);
  }
  ExitProgram(0);
}
