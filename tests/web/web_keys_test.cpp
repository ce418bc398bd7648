// The page's key mapping against the KeyboardEvent.key values that browsers send.
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using emulated::Key;
using web::KeyAction;

constexpr int kShift = web::kShiftKey, kCtrl = web::kCtrlKey, kAlt = web::kAltKey, kMeta = web::kMetaKey;

struct Case {
  const char* key;
  int modifiers;
  KeyAction action;
  std::vector<Key> keys;
};

Key Ext(uint8_t scanCode) { return Key{0, scanCode}; }
Key Chr(uint8_t character, uint8_t scanCode = 0) { return Key{character, scanCode}; }

const Case kCases[] = {
    // The keys of the form.
    {"a", 0, KeyAction::kTyped, {Chr('a')}},
    {"Z", kShift, KeyAction::kTyped, {Chr('Z')}},
    {" ", 0, KeyAction::kTyped, {Chr(' ')}},
    {"Enter", 0, KeyAction::kTyped, {Chr(13, 28)}},
    {"Backspace", 0, KeyAction::kTyped, {Chr(8, 14)}},
    {"Escape", 0, KeyAction::kTyped, {Chr(27, 1)}},
    // Characters outside ASCII: their code page 437 code, or nothing.
    {"\xc3\xa9", 0, KeyAction::kTyped, {Chr(130)}},           // é
    {"\xc3\x9c", kShift, KeyAction::kTyped, {Chr(154)}},      // Ü
    {"\xe2\x96\x91", 0, KeyAction::kTyped, {Chr(176)}},       // ░
    {"\xc2\xa0", 0, KeyAction::kTyped, {Chr(255)}},           // no-break space
    {"\xe2\x82\xac", 0, KeyAction::kForTheBrowser, {}},                // € has no code
    {"\xe2\x90\x80", 0, KeyAction::kForTheBrowser, {}},                // U+2400 only stands for byte 0
    // The glyphs of control codes, dropped as a paste drops them: ← is 27 (Escape),
    // ♪ 13 (Enter), ◘ 8 (Backspace), → 26; AltGr's ← on a German layout.
    {"\xe2\x86\x90", 0, KeyAction::kForTheBrowser, {}},
    {"\xe2\x99\xaa", 0, KeyAction::kForTheBrowser, {}},
    {"\xe2\x97\x98", kShift, KeyAction::kForTheBrowser, {}},
    {"\xe2\x86\x92", 0, KeyAction::kForTheBrowser, {}},
    {"\xe2\x86\x90", kCtrl | kAlt, KeyAction::kForTheBrowser, {}},
    {"\xf0\x9f\x98\x80", 0, KeyAction::kForTheBrowser, {}},
    // AltGr as Ctrl with Alt: the character counts.
    {"@", kCtrl | kAlt, KeyAction::kTyped, {Chr('@')}},
    // Cursor, editing and function keys with each modifier.
    {"ArrowUp", 0, KeyAction::kTyped, {Ext(72)}},
    {"ArrowLeft", kCtrl, KeyAction::kTyped, {Ext(115)}},
    {"ArrowDown", kAlt, KeyAction::kTyped, {Ext(160)}},
    {"ArrowRight", kShift, KeyAction::kTyped, {Ext(77)}},
    {"Home", 0, KeyAction::kTyped, {Ext(71)}},
    {"End", kCtrl, KeyAction::kTyped, {Ext(117)}},
    {"PageUp", 0, KeyAction::kTyped, {Ext(73)}},
    {"PageDown", kCtrl, KeyAction::kTyped, {Ext(118)}},
    {"Insert", 0, KeyAction::kTyped, {Ext(82)}},
    {"Delete", kAlt, KeyAction::kTyped, {Ext(163)}},
    {"F1", 0, KeyAction::kTyped, {Ext(59)}},
    {"F10", kShift, KeyAction::kTyped, {Ext(93)}},
    {"F11", 0, KeyAction::kTyped, {Ext(133)}},
    {"F12", kAlt | kCtrl, KeyAction::kTyped, {Ext(140)}},  // Alt wins, as in the BIOS
    // Ctrl and Alt with letters and digits.
    {"a", kCtrl, KeyAction::kTyped, {Chr(1, 30)}},
    {"i", kCtrl, KeyAction::kTyped, {Chr(9, 23)}},  // the PC's Tab character, since Tab moves the focus
    {"Z", kCtrl, KeyAction::kTyped, {Chr(26, 44)}},
    {"x", kAlt, KeyAction::kTyped, {Ext(45)}},
    {"X", kAlt | kShift, KeyAction::kTyped, {Ext(45)}},
    {"1", kAlt, KeyAction::kTyped, {Ext(120)}},
    {"0", kAlt, KeyAction::kTyped, {Ext(129)}},
    {"-", kAlt, KeyAction::kForTheBrowser, {}},
    // Ctrl-C and Ctrl-Break.
    {"c", kCtrl, KeyAction::kBreak, {}},
    {"C", kCtrl, KeyAction::kBreak, {}},
    {"Cancel", kCtrl, KeyAction::kBreak, {}},
    {"Pause", kCtrl, KeyAction::kBreak, {}},
    // Left to the browser: the focus keys, shortcuts, the paste, dead keys, keys of no PC key.
    {"Tab", 0, KeyAction::kForTheBrowser, {}},
    {"Tab", kShift, KeyAction::kForTheBrowser, {}},
    {"v", kCtrl, KeyAction::kForTheBrowser, {}},
    {"r", kMeta, KeyAction::kForTheBrowser, {}},
    {"ArrowUp", kMeta, KeyAction::kForTheBrowser, {}},
    {"I", kCtrl | kShift, KeyAction::kForTheBrowser, {}},
    {"Pause", 0, KeyAction::kForTheBrowser, {}},
    {"Dead", 0, KeyAction::kForTheBrowser, {}},
    {"Process", 0, KeyAction::kForTheBrowser, {}},
    {"Unidentified", 0, KeyAction::kForTheBrowser, {}},
    {"Shift", kShift, KeyAction::kForTheBrowser, {}},
    {"F13", 0, KeyAction::kForTheBrowser, {}},
    {"", 0, KeyAction::kForTheBrowser, {}},
    {"ab", 0, KeyAction::kForTheBrowser, {}},
};

std::string Show(const std::vector<Key>& keys) {
  std::string text;
  for (const Key& key : keys) text += std::to_string(key.character) + "/" + std::to_string(key.scanCode) + " ";
  return text;
}

TEST(WebKeys, KeyDownGivesWhatAPcKeyboardGives) {
  for (const Case& c : kCases) {
    std::vector<Key> keys;
    const KeyAction action = web::KeyDown(c.key, c.modifiers, keys);
    EXPECT_EQ(action, c.action) << "key \"" << c.key << "\" modifiers " << c.modifiers;
    EXPECT_EQ(Show(keys), Show(c.keys)) << "key \"" << c.key << "\" modifiers " << c.modifiers;
  }
}

TEST(WebKeys, TextTypesItsCharactersWithBreaksAsSpaces) {
  const struct {
    const char* text;
    std::vector<Key> keys;
  } cases[] = {
      {"ab c", {Chr('a'), Chr('b'), Chr(' '), Chr('c')}},
      // Line breaks and tabs part words as spaces; other control characters vanish.
      {"li\r\nn\re\no\tt\x1b" "e\x7f", {Chr('l'), Chr('i'), Chr(' '), Chr('n'), Chr(' '), Chr('e'), Chr(' '), Chr('o'),
                                       Chr(' '), Chr('t'), Chr('e')}},
      {"caf\xc3\xa9 \xe2\x82\xac!", {Chr('c'), Chr('a'), Chr('f'), Chr(130), Chr(' '), Chr('!')}},
      {"\xc3x\x80y\xe2\x90\x80", {Chr('x'), Chr('y')}},  // broken UTF-8, U+2400
      {"\xe2\x99\x82\xe2\x8c\x82=", {Chr('=')}},  // the glyphs of 11 and 127
      {"", {}},
  };
  for (const auto& c : cases) {
    std::vector<Key> keys;
    web::TypeText(c.text, keys);
    EXPECT_EQ(Show(keys), Show(c.keys)) << c.text;
  }
}

}  // namespace
