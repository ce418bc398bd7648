// The terminal's palette asked for and put back; see palette.h.
#include "platform/terminal/palette.h"

#include <string.h>

#include <chrono>
#include <string>

#include "platform/host/terminal_query.h"
#include "platform/terminal/terminal.h"

namespace terminal {

namespace {

bool LinuxConsole(const char* term) {
  return term != nullptr && (strcmp(term, "linux") == 0 || strncmp(term, "linux-", 6) == 0);
}

}  // namespace

ansi::PaletteControl TakePalette(host::Connection& terminal, host::System& system, ansi::KeyDecoder& decoder,
                                 const char* term, std::vector<emulated::Key>& typed) {
  if (LinuxConsole(term)) {
    const std::string reset = ansi::PaletteResetBytes(ansi::PaletteControl::kLinuxConsole);
    GiveBackPaletteWith(reset.data(), reset.size());
    return ansi::PaletteControl::kLinuxConsole;
  }
  std::string question = "\x1b]4";
  for (int index = 0; index < 16; ++index) question += ";" + std::to_string(index) + ";?";
  question += "\x1b\\\x1b[c";
  uint16_t palette[16][3] = {};
  bool known[16] = {};
  host::AskTerminal(terminal, system, decoder, question, std::chrono::milliseconds(kPaletteWaitMs),
                    [&](const ansi::TerminalReply& reply) {
                      if (reply.kind == ansi::TerminalReply::Kind::kPaletteColour && reply.index < 16) {
                        memcpy(palette[reply.index], reply.rgb, sizeof palette[reply.index]);
                        known[reply.index] = true;
                      }
                      // Terminals answer in order: the attributes come after every entry.
                      return reply.kind == ansi::TerminalReply::Kind::kPrimaryAttributes;
                    },
                    typed);
  for (const bool entry : known)
    if (!entry) return ansi::PaletteControl::kNone;
  const std::string restore = ansi::PaletteRestoreBytes(palette);
  GiveBackPaletteWith(restore.data(), restore.size());
  return ansi::PaletteControl::kOsc4;
}

}  // namespace terminal
