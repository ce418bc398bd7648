// Frames and notices as ANSI bytes; see ansi_screen.h.
#include "platform/host/ansi_screen.h"

#include <stdio.h>

namespace host {

bool AnsiScreen::Render(const emulated::Machine& pc, bool showCursor, bool bell) {
  frame_.clear();
  renderer_.Render(pc, showCursor, bell, frame_);
  return frame_.empty() || connection_.Send(frame_);
}

bool AnsiScreen::ShowNotice(int row, const std::string& text) {
  // Short of the last column, which would wrap and scroll on some terminals.
  char place[32];
  snprintf(place, sizeof place, "\x1b[0m\x1b[%d;%dH\x1b[1;37;41m", renderer_.Top() + row - 1, renderer_.Left());
  std::string notice = place + text.substr(0, emulated::kColumns - 1);
  notice.append(static_cast<size_t>(emulated::kColumns - 1) - text.substr(0, emulated::kColumns - 1).size(), ' ');
  notice += "\x1b[0m";
  renderer_.Overwritten(0);  // the notice stays until a key: only the pen and the cursor moved
  return connection_.Send(notice);
}

}  // namespace host
