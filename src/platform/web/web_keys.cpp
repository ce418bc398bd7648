// Browser key names to PC keys; the header lists what is taken.
#include "platform/web/web_keys.h"

#include "platform/codepage/cp437.h"
#include "platform/keys/pc_keys.h"

namespace web {

namespace {

using namespace keys;

struct NamedKey {
  const char* name;
  int key;  // an ExtendedKey
};

const NamedKey kNamedKeys[] = {
    {"ArrowUp", kUp},     {"ArrowDown", kDown}, {"ArrowLeft", kLeft},     {"ArrowRight", kRight},
    {"Home", kHome},      {"End", kEnd},        {"PageUp", kPgUp},        {"PageDown", kPgDn},
    {"Insert", kIns},     {"Delete", kDel},     {"F1", kF1},              {"F2", kF1 + 1},
    {"F3", kF1 + 2},      {"F4", kF1 + 3},      {"F5", kF1 + 4},          {"F6", kF1 + 5},
    {"F7", kF1 + 6},      {"F8", kF1 + 7},      {"F9", kF1 + 8},          {"F10", kF1 + 9},
    {"F11", kF1 + 10},    {"F12", kF1 + 11},
};

Modifier PcModifier(int modifiers) {
  if (modifiers & kAltKey) return kAlt;
  if (modifiers & kCtrlKey) return kCtrl;
  if (modifiers & kShiftKey) return kShift;
  return kPlain;
}

// Whether a CP437 code is a character to type: not a control code, whose glyph
// (U+2642 is 11) would act as that control key all the same.
bool IsTypedCharacter(int code) { return code >= 0x20 && code != 0x7F; }

// The one code point of a key name, or -1 when it is a name of several.
long SingleCodePoint(const std::string& key) {
  if (key.empty()) return -1;
  size_t at = 0;
  const long codePoint = cp437::DecodeUtf8(key, &at);
  return at == key.size() ? codePoint : -1;
}

}  // namespace

KeyAction KeyDown(const std::string& key, int modifiers, std::vector<emulated::Key>& keys) {
  if (modifiers & kMetaKey) return KeyAction::kForTheBrowser;
  const bool ctrl = (modifiers & kCtrlKey) != 0;
  const bool alt = (modifiers & kAltKey) != 0;
  if (key == "Cancel" || (ctrl && key == "Pause")) return KeyAction::kBreak;
  if (key == "Enter") {
    keys.push_back(kEnterKey);
  } else if (key == "Backspace") {
    keys.push_back(kBackspaceKey);
  } else if (key == "Escape") {
    keys.push_back(kEscapeKey);
  } else if (key == "Tab") {
    return KeyAction::kForTheBrowser;
  } else {
    for (const NamedKey& named : kNamedKeys) {
      if (key == named.name) {
        keys.push_back(Extended(named.key, PcModifier(modifiers)));
        return KeyAction::kTyped;
      }
    }
    const long codePoint = SingleCodePoint(key);
    if (codePoint < 0x20 || codePoint == 0x7F) return KeyAction::kForTheBrowser;
    // Ctrl with Alt is how some systems send AltGr: the character is what counts.
    if (ctrl && !alt) {
      if (modifiers & kShiftKey) return KeyAction::kForTheBrowser;
      const long lower = codePoint >= 'A' && codePoint <= 'Z' ? codePoint + 32 : codePoint;
      if (lower == 'c') return KeyAction::kBreak;
      emulated::Key control;
      if (lower == 'v' || !CtrlLetterKey(lower, &control)) return KeyAction::kForTheBrowser;
      keys.push_back(control);
      return KeyAction::kTyped;
    }
    if (alt && !ctrl) {
      emulated::Key altKey;
      if (!AltKey(codePoint, &altKey)) return KeyAction::kForTheBrowser;
      keys.push_back(altKey);
      return KeyAction::kTyped;
    }
    // U+2400 stands for byte 0 only on the screen: no key gives it. The other
    // glyphs of control codes (an arrow typed as a character, AltGr's arrows on
    // some layouts) would be Escape, Enter or Backspace: dropped, as a paste
    // drops them.
    const int code = cp437::FromCodePoint(static_cast<char32_t>(codePoint));
    if (!IsTypedCharacter(code)) return KeyAction::kForTheBrowser;
    keys.push_back({static_cast<uint8_t>(code), 0});
  }
  return KeyAction::kTyped;
}

void TypeText(const std::string& utf8, std::vector<emulated::Key>& keys) {
  size_t at = 0;
  while (at < utf8.size()) {
    const long codePoint = cp437::DecodeUtf8(utf8, &at);
    if (codePoint < 0) continue;
    // A pasted line break or tab parts words, as a space does; CR LF is one break.
    if (codePoint == '\r' || codePoint == '\n' || codePoint == '\t') {
      if (codePoint == '\r' && at < utf8.size() && utf8[at] == '\n') ++at;
      keys.push_back({' ', 0});
      continue;
    }
    const int code = cp437::FromCodePoint(static_cast<char32_t>(codePoint));
    if (IsTypedCharacter(code)) keys.push_back({static_cast<uint8_t>(code), 0});
  }
}

}  // namespace web
