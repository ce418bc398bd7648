// The key script parser of morvisk-replay, on any text. A script that parses must
// say the same keys again when written back out in the script language; one that
// does not must get a message naming a line and column that exist.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/run_folder.h"
#include "platform/replay/key_script.h"

using fuzz_support::Finding;

namespace {

// The named keys, written out again from the key script language.
struct Name {
  const char* text;
  uint8_t character, scanCode;
};
const Name kNames[] = {
    {"Enter", 13, 28}, {"Esc", 27, 1},   {"BS", 8, 14},    {"Tab", 9, 15},   {"Space", 32, 57},  {"Up", 0, 72},
    {"Down", 0, 80},   {"Left", 0, 75},  {"Right", 0, 77}, {"Home", 0, 71},  {"End", 0, 79},     {"PgUp", 0, 73},
    {"PgDn", 0, 81},   {"Ins", 0, 82},   {"Del", 0, 83},   {"F1", 0, 59},    {"F2", 0, 60},      {"F3", 0, 61},
    {"F4", 0, 62},     {"F5", 0, 63},    {"F6", 0, 64},    {"F7", 0, 65},    {"F8", 0, 66},      {"F9", 0, 67},
    {"F10", 0, 68},    {"F11", 0, 133},  {"F12", 0, 134},
};

std::string Spell(const replay::ScriptKey& key) {
  if (key.isBreak) return "<Break>";
  if (key.key.scanCode == 0) return "<#" + std::to_string(key.key.character) + ">";
  for (const Name& name : kNames)
    if (name.character == key.key.character && name.scanCode == key.key.scanCode) return std::string("<") + name.text + ">";
  Finding("the parser made a key that no script can name: " + std::to_string(key.key.character) + "/" +
          std::to_string(key.key.scanCode));
}

std::string Spell(const replay::KeyScript& script) {
  std::string text;
  for (const replay::ScriptStep& step : script.steps) {
    if (step.size() == 1) {
      text += Spell(step[0]);
      continue;
    }
    text += "{";
    for (const replay::ScriptKey& key : step) text += Spell(key);
    text += "}";
  }
  return text;
}

bool SameKeys(const replay::KeyScript& a, const replay::KeyScript& b) {
  if (a.steps.size() != b.steps.size()) return false;
  for (size_t s = 0; s < a.steps.size(); ++s) {
    if (a.steps[s].size() != b.steps[s].size()) return false;
    for (size_t k = 0; k < a.steps[s].size(); ++k) {
      const replay::ScriptKey &x = a.steps[s][k], &y = b.steps[s][k];
      if (x.isBreak != y.isBreak || x.key.character != y.key.character || x.key.scanCode != y.key.scanCode) return false;
    }
  }
  return true;
}

// "line L, column C: what", with line L in the text and column C at most one past its last character.
void CheckMessage(const std::string& text, const std::string& error) {
  size_t line = 0, column = 0;
  int consumed = 0;
  if (std::sscanf(error.c_str(), "line %zu, column %zu: %n", &line, &column, &consumed) != 2 || consumed == 0 ||
      static_cast<size_t>(consumed) >= error.size())
    Finding("a message that names no place or no fault: \"" + error + "\"");
  size_t start = 0;
  for (size_t l = 1; l < line; ++l) {
    start = text.find('\n', start);
    if (start == std::string::npos) Finding("message names line " + std::to_string(line) + " past the end: " + error);
    ++start;
  }
  size_t end = text.find('\n', start);
  if (end == std::string::npos) end = text.size();
  size_t characters = 0;  // columns count characters: UTF-8 continuation bytes are none
  for (size_t i = start; i < end; ++i) characters += (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80;
  if (column < 1 || column > characters + 1) Finding("message names a column outside its line: " + error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  replay::KeyScript script;
  std::string error;
  if (!replay::ParseKeyScript(text, &script, &error)) {
    CheckMessage(text, error);
    return 0;
  }
  size_t keys = 0;
  for (const replay::ScriptStep& step : script.steps) keys += step.size();
  if (keys > size) Finding("more keys than bytes");
  const std::string again = Spell(script);
  replay::KeyScript reparsed;
  if (!replay::ParseKeyScript(again, &reparsed, &error)) Finding("a script written back out does not parse: " + error);
  if (!SameKeys(script, reparsed)) Finding("a script written back out says other keys: " + again);
  return 0;
}
