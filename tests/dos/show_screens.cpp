// SHOWSCR.COM: draws each stored screen through DOS's console device and dumps
// what its ANSI driver left in video memory: FORM.DMP and CLOSING.DMP.
#include "dos_test_io.h"
#include "platform/platform.h"
#include "screens/screens.h"

static uint8_t Screen[kScreenDumpSize];

static void ShowAndDump(uint16_t kind, const char* name) {
  ShowScreen(kind);
  ReadScreen(Screen);
  WriteDumpFile(name, Screen, kScreenDumpSize);
}

extern "C" [[noreturn]] void DosMain() {
  TextAttribute = 0x07;  // as the emulated PC starts
  ShowAndDump(kFormScreen, "FORM.DMP");
  ShowAndDump(kClosingScreen, "CLOSING.DMP");
  ClearScreen();
  ExitProgram(0);
}
