// The PC's keys that every front end shares: Alt and Ctrl with a letter or a digit
// follow the keyboard's rows, as the BIOS numbers the keys.
#include "platform/keys/pc_keys.h"

#include <gtest/gtest.h>

namespace {

using namespace keys;

// The letter keys' scan codes run along the keyboard's three rows of letters.
struct LetterRow {
  const char* letters;
  uint8_t firstScanCode;
};
const LetterRow kLetterRows[] = {{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};

TEST(PcKeys, AltOrCtrlAndALetterGiveThatKeysScanCode) {
  int letters = 0;
  for (const LetterRow& row : kLetterRows) {
    for (int i = 0; row.letters[i] != 0; ++i, ++letters) {
      const char letter = row.letters[i];
      const uint8_t scanCode = static_cast<uint8_t>(row.firstScanCode + i);
      for (const char typed : {letter, static_cast<char>(letter - 32)}) {
        emulated::Key key{99, 99};
        ASSERT_TRUE(AltKey(typed, &key)) << typed;
        EXPECT_EQ(key.character, 0) << typed;
        EXPECT_EQ(key.scanCode, scanCode) << "Alt-" << typed;
        ASSERT_TRUE(CtrlLetterKey(typed, &key)) << typed;
        EXPECT_EQ(key.character, letter - 'a' + 1) << "Ctrl-" << typed;
        EXPECT_EQ(key.scanCode, scanCode) << "Ctrl-" << typed;
      }
    }
  }
  EXPECT_EQ(letters, 26);
}

TEST(PcKeys, AltAndADigitFollowTheDigitRowFromOneToZero) {
  const char kDigitRow[] = "1234567890";
  for (int i = 0; kDigitRow[i] != 0; ++i) {
    emulated::Key key{99, 99};
    ASSERT_TRUE(AltKey(kDigitRow[i], &key));
    EXPECT_EQ(key.character, 0);
    EXPECT_EQ(key.scanCode, 120 + i) << "Alt-" << kDigitRow[i];
  }
  emulated::Key key;
  EXPECT_FALSE(CtrlLetterKey('1', &key));
}

TEST(PcKeys, NoOtherCharacterHasAnAltOrCtrlLetterKey) {
  for (const long character : {-1L, 0L, long{' '}, long{'@'}, long{'['}, long{'`'}, long{'{'}, 0xE9L, 0x430L}) {
    emulated::Key key;
    EXPECT_FALSE(AltKey(character, &key)) << character;
    EXPECT_FALSE(CtrlLetterKey(character, &key)) << character;
  }
}

}  // namespace
