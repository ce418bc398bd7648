// MORVISK.COM: start.S calls DosMain with the data zeroed.
#include "platform/dos/internal.h"
#include "run/program.h"

extern "C" [[noreturn]] void DosMain() {
  dos::StartPlatform();
  RunProgram();
}
