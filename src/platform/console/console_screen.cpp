// The console as the live host's screen and key source; see console_screen.h.
#include "platform/console/console_screen.h"

#include "platform/console/console.h"

namespace console {

bool ConsoleScreen::Size(int* columns, int* rows) {
  WindowSize(columns, rows);
  return true;
}

void ConsoleScreen::Resize(int, int) { console::Invalidate(); }

bool ConsoleScreen::Render(const emulated::Machine& pc, bool showCursor, bool bell) {
  if (bell) MessageBeep(MB_OK);
  Show(pc, showCursor);
  return true;
}

void ConsoleScreen::Invalidate() { console::Invalidate(); }

host::WaitHandle ConsoleKeys::Input() const { return {reinterpret_cast<intptr_t>(InputHandle())}; }

bool ConsoleKeys::Read(std::vector<host::ArrivedKey>& keys, bool* arrived) {
  read_.clear();
  ReadKeys(read_);
  *arrived = !read_.empty();
  // A console has no paste of its own: every key is typed.
  for (const emulated::Key& key : read_) keys.push_back({key, false});
  return true;
}

}  // namespace console
