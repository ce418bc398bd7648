// morvisk-replay's --screen reader on any text.
//
// What must hold: a text it loads leaves the cursor on the screen, and the dump
// written from that PC loads again to the same cells, cursor and palette; a text
// it refuses gets a message that names a line of the text (or the one after its
// last) and leaves the PC as it was.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/run_folder.h"
#include "platform/emulated/machine.h"
#include "platform/replay/dump.h"

using fuzz_support::Finding;

namespace {

// Cells, cursor and palette: what a screen file holds.
bool SameScreen(const emulated::Machine& a, const emulated::Machine& b) {
  return std::memcmp(a.cells, b.cells, sizeof a.cells) == 0 && a.cursorColumn == b.cursorColumn &&
         a.cursorRow == b.cursorRow && std::memcmp(a.dac.entries, b.dac.entries, 64 * 3) == 0;
}

void CheckMessage(const std::string& text, const std::string& error) {
  size_t lines = !text.empty() && text.back() != '\n';  // a last line without its line break
  for (char c : text) lines += c == '\n';
  size_t line = 0, at = 5;
  if (error.compare(0, 5, "line ") != 0) Finding("a message that names no line: " + error);
  for (; at < error.size() && error[at] >= '0' && error[at] <= '9' && line <= lines + 2; ++at)
    line = line * 10 + static_cast<size_t>(error[at] - '0');
  if (at >= error.size() || error.compare(at, 2, ": ") != 0 || at + 2 == error.size())
    Finding("a message that names no fault: " + error);
  if (line < 1 || line > lines + 1) Finding("a message that names a line the text lacks: " + error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static emulated::Machine pc, before, loaded;
  emulated::ResetMachine(pc);
  const std::string text(reinterpret_cast<const char*>(data), size);
  before = pc;
  std::string error;
  if (!replay::LoadScreen(text, pc, &error)) {
    CheckMessage(text, error);
    if (!SameScreen(before, pc)) Finding("a refused screen changed the PC");
    return 0;
  }
  loaded = pc;
  if (loaded.cursorColumn < 1 || loaded.cursorColumn > emulated::kColumns || loaded.cursorRow < 1 ||
      loaded.cursorRow > emulated::kRows)
    Finding("the cursor off the screen at " + std::to_string(loaded.cursorColumn) + "," +
            std::to_string(loaded.cursorRow));
  const std::string dump = replay::FormatDump(loaded, 0, 0);
  emulated::ResetMachine(pc);
  if (!replay::LoadScreen(dump, pc, &error)) Finding("the dump of a loaded screen does not load: " + error);
  if (!SameScreen(loaded, pc)) Finding("the dump of a loaded screen loads as another screen");
  return 0;
}
