#include "platform/keys/pc_keys.h"

namespace keys {

namespace {

// The scan codes of the letter keys a to z.
const uint8_t kLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// A letter's place in a to z, or -1.
int LetterIndex(long character) {
  if (character >= 'a' && character <= 'z') return static_cast<int>(character - 'a');
  if (character >= 'A' && character <= 'Z') return static_cast<int>(character - 'A');
  return -1;
}

}  // namespace

bool AltKey(long character, Key* key) {
  const int letter = LetterIndex(character);
  if (letter >= 0) {
    *key = Key{0, kLetterScanCodes[letter]};
  } else if (character >= '1' && character <= '9') {
    *key = Key{0, static_cast<uint8_t>(120 + character - '1')};
  } else if (character == '0') {
    *key = Key{0, 129};
  } else {
    return false;
  }
  return true;
}

bool CtrlLetterKey(long character, Key* key) {
  const int letter = LetterIndex(character);
  if (letter < 0) return false;
  *key = Key{static_cast<uint8_t>(letter + 1), kLetterScanCodes[letter]};
  return true;
}

}  // namespace keys
