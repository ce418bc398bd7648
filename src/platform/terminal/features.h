// What the user's terminal is sent beyond cursor addressing and colours, each
// only where its terminfo entry has it or the terminal is known to: a VT100 is
// sent none of them, where it would show their bytes or take them for others.
#pragma once
#include "platform/terminal/terminfo.h"

namespace terminal {

struct TerminalFeatures {
  bool alternateScreen = true;  // ESC [ ? 1049 h: the entry's smcup
  bool bracketedPaste = true;   // ESC [ ? 2004 h: the entry's BE, or an xterm
  bool palette = true;          // asked for with OSC 4, or the Linux console's: the entry's initc, or an xterm
};

// For TERM term with its entry. With no entry at all the terminal is taken for
// the xterm-like one that nearly every terminal today is.
TerminalFeatures FeaturesOf(const char* term, const TerminfoFacts& terminfo);

}  // namespace terminal
