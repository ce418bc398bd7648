// Small helpers for the DOS test programs: a dump file written through the
// platform's own text files, and the screen read through the video BIOS.
#pragma once
#include <stdint.h>

// Creates name (a NUL-ended literal), writes length bytes, closes; any failure
// ends the program through the I/O check.
void WriteDumpFile(const char* name, const uint8_t* bytes, uint16_t length);

// The 80 x 25 cells, character then attribute, row by row (4000 bytes), then the
// cursor's column and row (2 bytes). Leaves the cursor where it was.
enum : uint16_t { kScreenDumpSize = 4002 };
void ReadScreen(uint8_t* into);

// The command tail that DOS passed, without the leading blanks.
const uint8_t* CommandTail(uint8_t* length);
