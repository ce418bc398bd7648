// The profiles of the terminals we draw on; see terminal_profile.h.
#include "platform/ansi/terminal_profile.h"

#include <stdio.h>

namespace ansi {

TerminalProfile XtermProfile(ColourMode colours, bool utf8, PaletteControl palette) {
  TerminalProfile profile;
  profile.colours = colours;
  profile.utf8 = utf8;
  profile.palette = colours == ColourMode::kStandard16 ? palette : PaletteControl::kNone;
  return profile;
}

TerminalProfile AnsiBbsProfile(bool settablePalette) {
  TerminalProfile profile;
  profile.style = TerminalStyle::kAnsiBbs;
  profile.colours = ColourMode::kStandard16;
  profile.utf8 = false;
  profile.palette = settablePalette ? PaletteControl::kOsc4 : PaletteControl::kNone;
  return profile;
}

// All 16 entries in one OSC 4, or in 16 of the console's: a fade step is one
// short burst and no cell is redrawn.
void AppendPaletteSetting(std::string& out, PaletteControl control, const uint8_t palette[16][3]) {
  if (control == PaletteControl::kNone) return;
  if (control == PaletteControl::kOsc4) out += "\x1b]4";
  for (int index = 0; index < 16; ++index) {
    char entry[40];
    if (control == PaletteControl::kOsc4)
      snprintf(entry, sizeof entry, ";%d;rgb:%02x/%02x/%02x", index, palette[index][0], palette[index][1],
               palette[index][2]);
    else
      snprintf(entry, sizeof entry, "\x1b]P%x%02x%02x%02x\x1b\\", index, palette[index][0], palette[index][1],
               palette[index][2]);
    out += entry;
  }
  if (control == PaletteControl::kOsc4) out += "\x1b\\";
}

std::string PaletteResetBytes(PaletteControl control) {
  switch (control) {
    case PaletteControl::kOsc4:
      return "\x1b]104\x1b\\";
    case PaletteControl::kLinuxConsole:
      return "\x1b]R\x1b\\";
    case PaletteControl::kNone:
      break;
  }
  return "";
}

std::string PaletteRestoreBytes(const uint16_t palette[16][3]) {
  std::string out = "\x1b]4";
  for (int index = 0; index < 16; ++index) {
    char entry[40];
    snprintf(entry, sizeof entry, ";%d;rgb:%04x/%04x/%04x", index, palette[index][0], palette[index][1],
             palette[index][2]);
    out += entry;
  }
  return out + "\x1b\\";
}

std::string FarewellBytes(const TerminalProfile& profile) {
  if (profile.style != TerminalStyle::kAnsiBbs) return "";
  return "\x1b[0m\x1b[?25h\x1b[?7h" + PaletteResetBytes(profile.palette) + "\r\n";
}

}  // namespace ansi
