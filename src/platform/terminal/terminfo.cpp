// Reads the terminfo entry through the system's terminfo library. Its header
// defines a macro for every capability name, so nothing else includes it.
#include "platform/terminal/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace terminal {

namespace {

struct KeyCapability {
  const char* name;
  uint8_t scanCode;
};

const KeyCapability kKeyCapabilities[] = {
    {"kcuu1", 72}, {"kcud1", 80}, {"kcub1", 75}, {"kcuf1", 77}, {"khome", 71}, {"kend", 79},
    {"kich1", 82}, {"kdch1", 83}, {"kpp", 73},   {"knp", 81},   {"kf1", 59},   {"kf2", 60},
    {"kf3", 61},   {"kf4", 62},   {"kf5", 63},   {"kf6", 64},   {"kf7", 65},   {"kf8", 66},
    {"kf9", 67},   {"kf10", 68},  {"kf11", 133}, {"kf12", 134}, {"kcbt", 15},
};

}  // namespace

TerminfoFacts ReadTerminfo() {
  TerminfoFacts facts;
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return facts;
  facts.colours = tigetnum(const_cast<char*>("colors"));
  if (facts.colours < -1) facts.colours = -1;
  for (const KeyCapability& capability : kKeyCapabilities) {
    const char* sequence = tigetstr(const_cast<char*>(capability.name));
    if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1)) continue;
    facts.keys.push_back(TerminfoKey{sequence, capability.scanCode});
  }
  // The library keeps the entry; nothing of it is needed any more.
  del_curterm(cur_term);
  return facts;
}

}  // namespace terminal
