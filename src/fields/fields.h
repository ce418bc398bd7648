// The field editors: one answer read at a fixed cell of the form.
#pragma once
#include <stdint.h>

// Free text; takes a character while it holds at most limit of them. Returns after
// Enter with the answer set; Escape ends the program with status 1.
void ReadTextField(uint8_t column, uint8_t row, uint8_t limit, uint8_t answer);
// One cell; returns after y, n (either case) or Enter, with the answer holding that
// key. Escape ends the program with status 0.
void ReadYesNoField(uint8_t column, uint8_t row, uint8_t answer);

// The echo colours.
enum : uint8_t {
  kPlainColour = 3,        // cyan
  kDotColour = 7,          // light grey, as the form draws its dots
  kSecondLetterColour = 11,  // light cyan
  kFirstLetterColour = 15,   // white; also the yes/no echo
};
