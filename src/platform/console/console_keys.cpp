// The console's key events as PC keys; see console_keys.h.
#include "platform/console/console_keys.h"

#include "platform/codepage/cp437.h"
#include "platform/keys/pc_keys.h"

namespace console {

// The extended keys by their virtual-key codes, in pc_keys.h's order.
static int ExtendedKeyOf(WORD virtualKey) {
  static const WORD kVirtualKeys[keys::kExtendedKeyCount] = {
      VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_PRIOR, VK_NEXT, VK_INSERT, VK_DELETE,
      VK_F1, VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10, VK_F11, VK_F12};
  for (int key = 0; key < keys::kExtendedKeyCount; ++key)
    if (kVirtualKeys[key] == virtualKey) return key;
  return -1;
}

bool PcKey(const KEY_EVENT_RECORD& event, emulated::Key* key) {
  DWORD state = event.dwControlKeyState;
  // AltGr, which many keyboards type @, { or \ with, comes as right Alt and left
  // Ctrl: with a character, it is that character's key.
  if (event.uChar.UnicodeChar != 0 && (state & RIGHT_ALT_PRESSED) && (state & LEFT_CTRL_PRESSED))
    state &= ~static_cast<DWORD>(RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED);
  const keys::Modifier modifier = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED))     ? keys::kAlt
                                  : (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) ? keys::kCtrl
                                  : (state & SHIFT_PRESSED)                            ? keys::kShift
                                                                                       : keys::kPlain;
  const int extended = ExtendedKeyOf(event.wVirtualKeyCode);
  if (extended >= 0) {
    *key = keys::Extended(extended, modifier);
    return true;
  }
  const wchar_t character = event.uChar.UnicodeChar;
  if (character == 0) return false;  // Shift, Ctrl, Alt and the like alone
  if (modifier == keys::kAlt) return keys::AltKey(character, key);
  const int byte = cp437::FromCodePoint(character);
  if (byte < 0) return false;
  *key = emulated::Key{static_cast<uint8_t>(byte), static_cast<uint8_t>(event.wVirtualScanCode)};
  return true;
}

}  // namespace console
