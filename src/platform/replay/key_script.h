// Key scripts: the keys that morvisk-replay types into the program.
#pragma once
#include <string>
#include <vector>

#include "platform/emulated/machine.h"

namespace replay {

struct ScriptKey {
  emulated::Key key;
  bool isBreak;  // a Ctrl-Break rather than a key
};

// Keys typed together: one key outside braces, every key of a {...} group.
using ScriptStep = std::vector<ScriptKey>;

struct KeyScript {
  std::vector<ScriptStep> steps;
};

// Parses UTF-8 script text. On a fault returns false with a message that names
// its line and column.
bool ParseKeyScript(const std::string& text, KeyScript* script, std::string* error);

}  // namespace replay
