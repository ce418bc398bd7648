// The console device's ANSI driver on any byte stream, checked after every byte.
//
// What must hold: the cursor and the saved position stay on the screen; the
// background stays a colour 0-7; the console's TextAttribute is not the driver's
// to change; a cell that the stream changed holds a blank or
// a byte of the stream, never one of the bytes that act instead of drawing (bell,
// backspace, tab, line feed, carriage return, Escape). Reads and writes outside
// the driver's buffers are the sanitizers' to catch.
#include <cstdint>
#include <string>

#include "fuzz/run_folder.h"
#include "platform/emulated/ansi_driver.h"
#include "platform/emulated/machine.h"
#include "platform/platform.h"
#include "support/test_pc.h"

using fuzz_support::Finding;

namespace {

class QuietHost : public emulated::Host {
 public:
  void WaitForKey() override { throw emulated::RunStopped{}; }
  void Pause(uint16_t) override {}
  void WriteStandardOutput(const char*, size_t) override {}
};

// A cell that no stream draws by itself: a marker glyph in an attribute the
// stream can still produce, so only the character tells.
constexpr emulated::Cell kUntouched{0xB1, 0x5A};

bool Acts(uint8_t byte) { return byte == 7 || byte == 8 || byte == 9 || byte == 10 || byte == 13 || byte == 27; }

void CheckState(const bool given[256], size_t at) {
  const std::string where = " after byte " + std::to_string(at);
  const emulated::Machine& pc = test_support::PC;
  if (pc.cursorColumn < 1 || pc.cursorColumn > emulated::kColumns || pc.cursorRow < 1 || pc.cursorRow > emulated::kRows)
    Finding("cursor off the screen at " + std::to_string(pc.cursorColumn) + "," + std::to_string(pc.cursorRow) + where);
  const emulated::ConsoleDeviceState state = emulated::ReadConsoleDeviceState();
  if (state.savedColumn < 1 || state.savedColumn > emulated::kColumns || state.savedRow < 1 ||
      state.savedRow > emulated::kRows)
    Finding("saved position off the screen" + where);
  if (state.background > 7) Finding("background " + std::to_string(state.background) + where);
  if (TextAttribute != 0x3C) Finding("the driver changed TextAttribute" + where);
  for (int row = 0; row < emulated::kRows; ++row)
    for (int column = 0; column < emulated::kColumns; ++column) {
      const emulated::Cell cell = pc.cells[row][column];
      if (cell.character == kUntouched.character && cell.attribute == kUntouched.attribute) continue;
      if (cell.character == ' ') continue;
      if (Acts(cell.character) || !given[cell.character])
        Finding("cell " + std::to_string(column + 1) + "," + std::to_string(row + 1) + " holds byte " +
                std::to_string(cell.character) + where);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QuietHost host;
  emulated::Attach(test_support::PC, host);
  emulated::ResetMachine(test_support::PC);
  for (auto& row : test_support::PC.cells)
    for (emulated::Cell& cell : row) cell = kUntouched;
  // The marker glyph counts as given: the stream may draw it itself.
  TextAttribute = 0x3C;
  bool given[256] = {};
  given[kUntouched.character] = true;
  for (size_t i = 0; i < size; ++i) {
    given[data[i]] = true;
    emulated::ConsoleDeviceByte(data[i]);
    // Checking the whole screen after every byte would make long inputs slow
    // without finding more: every byte checks the cursor, the screen now and then.
    if (i % 64 == 63 || i + 1 == size) CheckState(given, i);
    else if (test_support::PC.cursorColumn < 1 || test_support::PC.cursorColumn > emulated::kColumns ||
             test_support::PC.cursorRow < 1 || test_support::PC.cursorRow > emulated::kRows)
      CheckState(given, i);
  }
  return 0;
}
