// Draws a stored screen by writing its chunks to the console device, whose ANSI
// driver paints it.
#include "platform/platform.h"
#include "screens/screen_chunks.h"
#include "screens/screens.h"

void ShowScreen(uint16_t kind) {
  ClearScreen();
  OpenConsoleDevice();
  CheckIO();
  ChunkRange range = {1, 0};  // any other kind writes no chunk
  if (kind == kFormScreen) range = kFormChunks;
  if (kind == kClosingScreen) range = kClosingChunks;
  for (int n = range.first; n <= range.last; ++n) {
    const LongText& chunk = ScreenChunks[n - 1];
    WriteConsoleDevice(chunk.chars, chunk.length);
    CheckIO();
    WriteConsoleDeviceLineBreak();
    CheckIO();
  }
  CloseConsoleDevice();
  CheckIO();
}
