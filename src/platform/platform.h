// The machine as the program sees it. Everything outside src/platform/ reaches the
// PC through this header alone; each backend implements all of it, and a build links one.
#pragma once
#include <stdint.h>

// ---- Console services (the whole screen: columns 1-80, rows 1-25) ----

// Attribute of every cell that the console writes, clears or scrolls in.
extern uint8_t TextAttribute;

// Sets the foreground bits of TextAttribute, keeps the background, clears blink.
void SetForeground(uint8_t colour);
// Blanks the screen in TextAttribute; cursor to column 1, row 1.
void ClearScreen();
// A position off the screen is ignored.
void MoveCursor(uint8_t column, uint8_t row);
uint8_t CursorColumn();
uint8_t CursorRow();
// Rows from the cursor row down move down one, row 25 is lost, the cursor row is
// blanked in TextAttribute; the cursor stays.
void InsertLine();
// Writes at the cursor in TextAttribute: 7 sounds, 8 steps left (not past column 1),
// 13 goes to column 1, 10 one row down; every other byte is drawn and advances.
// Past column 80 comes column 1 of the next row; below row 25 the screen scrolls.
void WriteChar(uint8_t character);
void WriteText(const uint8_t* chars, uint8_t length);
// Carriage return, then line feed; scrolls at row 25.
void WriteLineBreak();
// Puts a glyph with its attribute into one cell: no control codes, no cursor
// move, no scroll. A console write like WriteChar, so it takes a pending break.
void PlaceCell(uint8_t column, uint8_t row, uint8_t character, uint8_t attribute);

// Waits about the given milliseconds; 0 returns at once.
void Pause(uint16_t milliseconds);
// Waits for a key, no echo. An extended key gives 0 now and its scan code next.
uint8_t ReadKeyChar();
// Whether a key character, or the scan code that follows a 0, can be read at once.
bool KeyWaiting();

// Ends the program with that status; the screen and the program's palette stay as
// they are, and wherever the fades reach the user's own palette it is given back
// (on DOS the DAC entries found at start-up), so that an end in mid-fade never
// leaves the prompt black on black.
[[noreturn]] void ExitProgram(uint8_t status);

// ---- The console device "CON": its ANSI driver interprets escape sequences ----

void OpenConsoleDevice();
void WriteConsoleDevice(const uint8_t* chars, uint8_t length);
void WriteConsoleDeviceLineBreak();
void CloseConsoleDevice();

// ---- Text files, by a relative name in the current directory ----

// Whether the platform's file names may hold this byte.
bool FileNameMayContain(uint8_t byte);
// Creates or replaces the file. The platform writes it under a temporary name and
// puts it in place at the close, so that a failure leaves an earlier file whole (on
// DOS, which will not rename onto a file, the earlier one is moved aside first and
// deleted only once the new one is in place). Only where no file can be made in the
// folder may a host truncate an earlier file and write it in place, as a plain DOS
// program would; a failure there loses it. A folder of that name is refused here,
// as DOS does.
void CreateTextFile(const uint8_t* name, uint8_t length);
void WriteTextFile(const uint8_t* chars, uint8_t length);
void WriteTextFileLineBreak();
void CloseTextFile();

// ---- The I/O check ----

// Follows every console-device and file operation. After a failure it writes
// "Runtime error NNN at SSSS:OOOO." to standard output and exits with the code.
// While a failure waits to be checked, further device and file operations do nothing.
void CheckIO();

// ---- Hardware doors used by the screen effects ----

uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);
// Video BIOS int 10h function 08h on page 0: AH = attribute, AL = character
// of the cell under the cursor.
uint16_t BiosReadCell();
