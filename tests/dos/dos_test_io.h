// Small helpers for the DOS test programs: a dump file written through the
// platform's own text files, and the screen read through the video BIOS.
#pragma once
#include <stdint.h>

// Creates name (a NUL-ended literal), writes length bytes, closes; any failure
// ends the program through the I/O check.
void WriteDumpFile(const char* name, const uint8_t* bytes, uint16_t length);
// Writes length bytes to the text file that is open.
void WriteDumpBytes(const uint8_t* bytes, uint16_t length);

// A user's screen that is hard to put back: every code, the control codes 7, 8,
// 10 and 13 among them, in attributes that include blink, a glyph in the
// bottom-right cell too, a palette of the user's own, the cursor at column 17, row 9.
void FillScreen();

// The 80 x 25 cells, character then attribute, row by row (4000 bytes), then the
// cursor's column and row (2 bytes). Leaves the cursor where it was.
enum : uint16_t { kScreenDumpSize = 4002 };
void ReadScreen(uint8_t* into);

// The command tail that DOS passed, without the leading blanks.
const uint8_t* CommandTail(uint8_t* length);
