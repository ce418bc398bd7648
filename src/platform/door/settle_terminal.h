// The start of a call: telnet set up where no board did it, and the caller's
// terminal asked for its size and whether its palette can be set.
#pragma once
#include <vector>

#include "platform/ansi/key_decoder.h"
#include "platform/door/drop_file.h"
#include "platform/door/link.h"
#include "platform/door/options.h"
#include "platform/emulated/machine.h"

namespace door {

struct Settled {
  int columns = 80, rows = 24;
  const char* source = "assumed";
  bool palette = false;
  std::vector<emulated::Key> typed;  // keys the caller typed while the door asked
};

// Asks the terminal for its attributes and, with the cursor sent as far as it
// goes, for the cursor's place, which is the screen's size; waits for the answer
// no longer than --reply-wait. Terminals answer in order, so once the cursor
// report is in, an attributes answer has come or never will. Without a report,
// the size is the command line's, the drop file's rows, or the window size the
// telnet client or the pseudo-terminal gave by then, in that order.
Settled SettleTerminal(Link& link, ansi::KeyDecoder& decoder, const Options& options, const DropFile& drop);

}  // namespace door
