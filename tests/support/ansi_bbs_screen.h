// What a caller's terminal (the ANSI-BBS model) should show for a PC's screen,
// for the tests that draw on the model: in-process through the profile, and
// through the door itself.
#pragma once
#include <cstdint>
#include <string>

#include "support/ansi_bbs_terminal.h"
#include "support/replay_run.h"

namespace test_support {

// A screen as the PC holds it: code page 437 bytes, attributes, DAC entries 0-63.
struct PcScreen {
  uint8_t characters[25][80];
  uint8_t attributes[25][80];
  uint8_t dac[64][3];
};

PcScreen FromPc();
PcScreen FromDump(const Dump& dump);

// The model shows the PC's screen (its first rows on a shorter terminal), in the
// DAC's own colours with a settable palette, else the nearest standard ones (a
// blank cell's unseen foreground aside); returns the first difference, or nothing.
std::string Compare(const AnsiBbsTerminal& model, const PcScreen& pc, bool ownPalette);

// Everything the model noticed that no frame may cause: a scroll, a fault.
std::string Trouble(const AnsiBbsTerminal& model);

}  // namespace test_support
