// The user's text screen: saved at start, wiped away, and put back at the end.
#pragma once
#include <stdint.h>

constexpr uint8_t kScreenColumns = 80;
constexpr uint8_t kScreenRows = 25;

// Character codes of the snapshot, [row - 1][column - 1].
extern uint8_t SavedChars[kScreenRows][kScreenColumns];
// Attributes of the snapshot in the low byte (high byte zero), [column - 1][row - 1].
extern uint16_t SavedAttrs[kScreenColumns][kScreenRows];
struct ScreenPosition {
  uint16_t column;  // 1 to 80
  uint16_t row;     // 1 to 25
};
extern ScreenPosition SavedCursor;

// The character of the cell under the cursor; stores its attribute in SavedAttrs.
uint8_t ReadCell();
void SaveScreen();
// Lower half slides down and off, then the upper half scrolls up and off. Leaves
// the screen blank in TextAttribute and the cursor at column 1, row 25.
void WipeScreen();
// Rows 25 up to 12, then 1 down to 11, each cell as its glyph with its attribute;
// then the cursor back where it was.
void RestoreScreen();
