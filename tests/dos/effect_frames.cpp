// FRAMES.COM: the screen effects frame by frame, as a user sees them. The screen
// that SCRDUMP F fills is saved, wiped and restored by the program's own effects
// on the DOS console; this Pause, in place of the timer's, records the screen and
// the cursor that each pause shows into FRAMES.DMP (4002 bytes a frame: the one
// before the wipe, one per pause, and the one the restore ends on).
#include "dos_test_io.h"
#include "effects/snapshot.h"
#include "platform/platform.h"

static uint8_t Frame[kScreenDumpSize];

static void RecordFrame() {
  ReadScreen(Frame);
  WriteDumpBytes(Frame, kScreenDumpSize);
}

void Pause(uint16_t) { RecordFrame(); }

extern "C" [[noreturn]] void DosMain() {
  TextAttribute = 0x07;  // the wipe's blank rows
  FillScreen();
  static const uint8_t kName[] = "FRAMES.DMP";
  CreateTextFile(kName, sizeof kName - 1);
  CheckIO();
  RecordFrame();
  SaveScreen();
  WipeScreen();
  RestoreScreen();
  RecordFrame();
  CloseTextFile();
  CheckIO();
  ExitProgram(0);
}
