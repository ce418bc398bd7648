// Start-up and end of a run on the emulated PC.
#include "platform/emulated/internal.h"
#include "platform/platform.h"
#include "run/program.h"

namespace emulated {

static Host* ActiveHost;

Host& CurrentHost() { return *ActiveHost; }

void AttachHost(Host& host) { ActiveHost = &host; }

void ResetMachine() {
  for (auto& row : PC.cells)
    for (Cell& cell : row) cell = Cell{' ', 0x07};
  PC.cursorColumn = 1;
  PC.cursorRow = 1;
  PC.waitingForKey = false;
  PC.bells = 0;
  ResetKeyboard();
  ResetVideo();
  ResetConsoleDevice();
}

int RunProgramOnEmulatedPC(Host& host, int dirFd) {
  ActiveHost = &host;
  SetRunDirectory(dirFd);
  ResetIOCheck();
  ResetFiles();
  // Colour text mode is already set; the console starts in the colours under the cursor.
  TextAttribute = PC.cells[PC.cursorRow - 1][PC.cursorColumn - 1].attribute & 0x7F;
  int status = 0;
  try {
    RunProgram();
  } catch (const ProgramExit& exit) {
    status = exit.status;
  } catch (const RunStopped&) {
    status = kStoppedWaiting;
  }
  AbandonOpenFiles();
  return status;
}

}  // namespace emulated

void ExitProgram(uint8_t status) {
  emulated::AbandonOpenFiles();
  throw emulated::ProgramExit{status};
}
