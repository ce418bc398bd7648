// Start-up and end of a run on the emulated PC.
#include "platform/emulated/internal.h"
#include "platform/platform.h"
#include "run/program.h"

namespace emulated {

Machine* RunningPc;
static Host* ActiveHost;

Host& CurrentHost() { return *ActiveHost; }

void Attach(Machine& pc, Host& host) {
  RunningPc = &pc;
  ActiveHost = &host;
  DetachRunFolder();
}

void Attach(Machine& pc, Host& host, const files::RunFolder& folder, FilePlacement placement) {
  RunningPc = &pc;
  ActiveHost = &host;
  SetRunFolder(folder, placement);
}

void ResetMachine(Machine& pc) {
  for (auto& row : pc.cells)
    for (Cell& cell : row) cell = Cell{' ', 0x07};
  pc.cursorColumn = 1;
  pc.cursorRow = 1;
  pc.waitingForKey = false;
  pc.bells = 0;
  ResetKeyboard(pc);
  ResetVideo(pc);
  ResetConsoleDevice();
}

int RunProgramOnEmulatedPC(Machine& pc, Host& host, const files::RunFolder& folder, FilePlacement placement) {
  Attach(pc, host, folder, placement);
  ResetIOCheck();
  ResetFiles();
  // Colour text mode is already set; the console starts in the colours under the cursor.
  TextAttribute = pc.cells[pc.cursorRow - 1][pc.cursorColumn - 1].attribute & 0x7F;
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
