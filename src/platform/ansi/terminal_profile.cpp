// The profiles of the terminals we draw on; see terminal_profile.h.
#include "platform/ansi/terminal_profile.h"

namespace ansi {

TerminalProfile XtermProfile(ColourMode colours, bool utf8) {
  TerminalProfile profile;
  profile.colours = colours;
  profile.utf8 = utf8;
  return profile;
}

TerminalProfile AnsiBbsProfile(bool settablePalette) {
  TerminalProfile profile;
  profile.style = TerminalStyle::kAnsiBbs;
  profile.colours = ColourMode::kStandard16;
  profile.utf8 = false;
  profile.settablePalette = settablePalette;
  return profile;
}

std::string FarewellBytes(const TerminalProfile& profile) {
  if (profile.style != TerminalStyle::kAnsiBbs) return "";
  std::string bytes = "\x1b[0m\x1b[?25h\x1b[?7h";
  if (profile.settablePalette) bytes += "\x1b]104\x1b\\";
  return bytes + "\r\n";
}

}  // namespace ansi
