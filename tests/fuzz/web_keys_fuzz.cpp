// The page's key mapping on any key name and any text.
//
// Input: the first byte's low four bits are the modifiers; the rest is both a
// keydown's key name and a text that came without keydowns.
// What must hold: a keydown left to the browser or taken as a break types
// nothing, one typed gives one whole key (an extended key has a scan code, a
// character is no control code unless Ctrl made it one, not even through the
// glyph that stands for it: ← is 27), any key with Meta and Tab with any
// modifiers are left alone; a text types at most one key per character, never a
// control character nor the byte 0, a line break (CR LF one) or a tab as a space,
// and each other character exactly as the same character's keydown without
// modifiers types it.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/run_folder.h"
#include "platform/codepage/cp437.h"
#include "platform/web/web_keys.h"

using fuzz_support::Finding;

namespace {

using Keys = std::vector<emulated::Key>;

std::string Show(const Keys& keys) {
  std::string text;
  for (const emulated::Key& key : keys) text += std::to_string(key.character) + "/" + std::to_string(key.scanCode) + " ";
  return text;
}

void CheckKeyDown(const std::string& name, int modifiers) {
  Keys keys;
  const web::KeyAction action = web::KeyDown(name, modifiers, keys);
  // Tab moves the focus: taken, it would hold a keyboard in the form.
  if (name == "Tab" && action != web::KeyAction::kForTheBrowser) Finding("Tab was taken");
  if (action != web::KeyAction::kTyped) {
    if (!keys.empty()) Finding("a key left or taken as a break typed " + Show(keys));
    return;
  }
  if (modifiers & web::kMetaKey) Finding("a key with Meta was taken");
  if (keys.size() != 1) Finding("one keydown typed " + Show(keys));
  for (const emulated::Key& key : keys) {
    if (key.character == 0 && key.scanCode == 0) Finding("a key of character 0 and scan code 0");
    const bool control = key.character > 0 && (key.character < 32 || key.character == 127);
    const bool named = name == "Enter" || name == "Backspace" || name == "Escape";
    // Not even from the glyph that stands for it (an arrow is Escape's).
    if (control && !named && !(modifiers & web::kCtrlKey))
      Finding("a control code from \"" + name + "\" " + Show(keys));
  }
}

void CheckText(const std::string& text) {
  Keys keys;
  web::TypeText(text, keys);
  Keys expected;
  size_t characters = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t from = at;
    const long codePoint = cp437::DecodeUtf8(text, &at);
    if (codePoint < 0) continue;
    ++characters;
    // A line break (CR LF one) or a tab is a space.
    if (codePoint == '\r' || codePoint == '\n' || codePoint == '\t') {
      if (codePoint == '\r' && at < text.size() && text[at] == '\n') ++at;
      expected.push_back({' ', 0});
      continue;
    }
    Keys one;
    if (web::KeyDown(text.substr(from, at - from), 0, one) == web::KeyAction::kTyped && one[0].scanCode == 0 &&
        one[0].character >= 32 && one[0].character != 127)
      expected.insert(expected.end(), one.begin(), one.end());
  }
  if (keys.size() > characters) Finding("more keys than characters: " + Show(keys));
  for (const emulated::Key& key : keys)
    if (key.character < 32 || key.character == 127 || key.scanCode != 0) Finding("a text typed " + Show({key}));
  if (Show(keys) != Show(expected)) Finding("text: " + Show(keys) + "\nkeydowns: " + Show(expected));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  CheckKeyDown(rest, data[0] & 15);
  CheckText(rest);
  return 0;
}
