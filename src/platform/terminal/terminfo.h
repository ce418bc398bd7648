// What the terminal's terminfo entry says about it: its colours, the modes it
// has and the sequences of its keys.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

namespace terminal {

struct TerminfoKey {
  std::string sequence;
  uint8_t scanCode;  // the PC's scan code of that key
};

struct TerminfoFacts {
  int colours = -2;  // -2: no entry; -1: an entry without colours
  bool alternateScreen = false;  // smcup
  bool bracketedPaste = false;   // BE, the extended capability that starts it
  bool settablePalette = false;  // initc
  std::vector<TerminfoKey> keys;
};

// The entry of TERM, for the terminal on standard output.
TerminfoFacts ReadTerminfo();

}  // namespace terminal
