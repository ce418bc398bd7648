// Reads the terminfo entry through the system's terminfo library. Its header
// defines a macro for every capability name, so nothing else includes it.
#include "platform/terminal/terminfo.h"

#include "platform/keys/pc_keys.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace terminal {

namespace {

using namespace keys;

struct KeyCapability {
  const char* name;
  emulated::Key key;
};

const KeyCapability kKeyCapabilities[] = {
    {"kcuu1", Extended(kUp)},     {"kcud1", Extended(kDown)},   {"kcub1", Extended(kLeft)},
    {"kcuf1", Extended(kRight)},  {"khome", Extended(kHome)},   {"kend", Extended(kEnd)},
    {"kich1", Extended(kIns)},    {"kdch1", Extended(kDel)},    {"kpp", Extended(kPgUp)},
    {"knp", Extended(kPgDn)},     {"kf1", Extended(kF1)},       {"kf2", Extended(kF1 + 1)},
    {"kf3", Extended(kF1 + 2)},   {"kf4", Extended(kF1 + 3)},   {"kf5", Extended(kF1 + 4)},
    {"kf6", Extended(kF1 + 5)},   {"kf7", Extended(kF1 + 6)},   {"kf8", Extended(kF1 + 7)},
    {"kf9", Extended(kF1 + 8)},   {"kf10", Extended(kF1 + 9)},  {"kf11", Extended(kF1 + 10)},
    {"kf12", Extended(kF1 + 11)}, {"kcbt", kShiftTabKey},
};

}  // namespace

TerminfoFacts ReadTerminfo() {
  TerminfoFacts facts;
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return facts;
  facts.colours = tigetnum(const_cast<char*>("colors"));
  if (facts.colours < -1) facts.colours = -1;
  const auto has = [](const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    return value != nullptr && value != reinterpret_cast<char*>(-1);
  };
  facts.alternateScreen = has("smcup");
  facts.bracketedPaste = has("BE");
  facts.settablePalette = has("initc");
  for (const KeyCapability& capability : kKeyCapabilities) {
    const char* sequence = tigetstr(const_cast<char*>(capability.name));
    if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1)) continue;
    facts.keys.push_back(TerminfoKey{sequence, capability.key.scanCode});
  }
  // The library keeps the entry; nothing of it is needed any more.
  del_curterm(cur_term);
  return facts;
}

}  // namespace terminal
