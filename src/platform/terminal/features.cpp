#include "platform/terminal/features.h"

#include <string.h>

namespace terminal {

TerminalFeatures FeaturesOf(const char* term, const TerminfoFacts& terminfo) {
  if (terminfo.colours == -2) return TerminalFeatures{};
  // xterm answers the palette query whatever its entry says (Debian's TERM=xterm
  // has no initc), and so do the terminals that call themselves one (VTE,
  // Konsole, kitty as xterm-kitty); they take bracketed paste too.
  const bool xterm = term != nullptr && strncmp(term, "xterm", 5) == 0;
  return TerminalFeatures{terminfo.alternateScreen, terminfo.bracketedPaste || xterm, terminfo.settablePalette || xterm};
}

}  // namespace terminal
