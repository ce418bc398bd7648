// The Windows console's key events as PC keys, as a table of presses.
#include "platform/console/console_keys.h"

#include <gtest/gtest.h>

namespace {

// One row: the fields of a console key event, then what PcKey must return and store. Rows with
// typed false leave key empty, since it is not compared.
struct Press {
  const char* name;
  WORD virtualKey;
  WORD scanCode;
  wchar_t character;
  DWORD state;
  bool typed;
  emulated::Key key;
};

// Character 0 marks a key known by its scan code alone, which may differ from the console's: Up
// comes as 0x48 and stays 72, but becomes 141 with Ctrl, and F11 turns from 0x57 (87) into 133.
const Press kPresses[] = {
    {"a letter", 'A', 0x1E, L'a', 0, true, {'a', 0x1E}},
    {"Enter", VK_RETURN, 0x1C, 13, 0, true, {13, 28}},
    {"Escape", VK_ESCAPE, 0x01, 27, 0, true, {27, 1}},
    {"Backspace", VK_BACK, 0x0E, 8, 0, true, {8, 14}},
    {"Up", VK_UP, 0x48, 0, ENHANCED_KEY, true, {0, 72}},
    {"Ctrl-Up", VK_UP, 0x48, 0, ENHANCED_KEY | LEFT_CTRL_PRESSED, true, {0, 141}},
    {"Shift-F1", VK_F1, 0x3B, 0, SHIFT_PRESSED, true, {0, 84}},
    {"F11", VK_F11, 0x57, 0, 0, true, {0, 133}},
    {"Alt-F12", VK_F12, 0x58, 0, LEFT_ALT_PRESSED, true, {0, 140}},
    {"Alt-x", 'X', 0x2D, L'x', LEFT_ALT_PRESSED, true, {0, 45}},
    {"e acute, code page 437's 0x82", 0, 0x1A, L'\u00e9', 0, true, {0x82, 0x1A}},
    {"AltGr-Q on a German keyboard: @", 'Q', 0x10, L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED, true, {'@', 0x10}},
    {"the euro sign, which code page 437 lacks", 'E', 0x12, L'\u20ac', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED, false, {}},
    {"Shift alone", VK_SHIFT, 0x2A, 0, SHIFT_PRESSED, false, {}},
};

TEST(ConsoleKeys, ArePcKeys) {
  for (const Press& press : kPresses) {
    KEY_EVENT_RECORD event = {};
    event.bKeyDown = TRUE;
    event.wRepeatCount = 1;
    event.wVirtualKeyCode = press.virtualKey;
    event.wVirtualScanCode = press.scanCode;
    event.uChar.UnicodeChar = press.character;
    event.dwControlKeyState = press.state;
    // No row expects 0xEE in either field, so a PcKey that returns true without setting both fails
    // below.
    emulated::Key key = {0xEE, 0xEE};
    EXPECT_EQ(console::PcKey(event, &key), press.typed) << press.name;
    // A rejected press is judged by the return value alone.
    if (press.typed) {
      EXPECT_EQ(key.character, press.key.character) << press.name;
      EXPECT_EQ(key.scanCode, press.key.scanCode) << press.name;
    }
  }
}

}  // namespace
