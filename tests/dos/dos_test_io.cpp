/*
 * Writes dump files in short pieces and fills or reads the text screen cell by cell. A dump is
 * created, written and closed in that order, with the I/O check after each step that can fail. The
 * screen helpers share the one hardware cursor, so reading has to move it and put it back. The
 * command tail is handed out in place, not copied.
 */
#include "dos_test_io.h"

#include "platform/platform.h"

// The name's length is counted in a byte, so it must stay below 256 characters.
void WriteDumpFile(const char* name, const uint8_t* bytes, uint16_t length) {
  uint8_t nameLength = 0;
  while (name[nameLength] != 0) ++nameLength;
  CreateTextFile(reinterpret_cast<const uint8_t*>(name), nameLength);
  CheckIO();
  WriteDumpBytes(bytes, length);
  CloseTextFile();
  CheckIO();
}

void WriteDumpBytes(const uint8_t* bytes, uint16_t length) {
  for (uint16_t done = 0; done < length;) {
    // A single write takes a byte-sized length: 4002 bytes go out as 15 parts of 255 and one of
    // 177.
    const uint8_t part = length - done > 255 ? 255 : static_cast<uint8_t>(length - done);
    WriteTextFile(bytes + done, part);
    CheckIO();
    done = static_cast<uint16_t>(done + part);
  }
}

void FillScreen() {
  for (uint8_t row = 1; row <= 25; ++row)
    for (uint8_t column = 1; column <= 80; ++column) {
      const uint16_t n = static_cast<uint16_t>((row - 1) * 80 + (column - 1));
      PlaceCell(column, row, static_cast<uint8_t>(n), static_cast<uint8_t>(n * 7 + row));
    }
  for (uint8_t entry = 0; entry < 64; ++entry) {
    // The index is set once per entry; the three data writes that follow are its red, green and
    // blue, each from 0 to 63.
    PortOut(0x3C8, entry);
    PortOut(0x3C9, entry);
    PortOut(0x3C9, static_cast<uint8_t>(63 - entry));
    PortOut(0x3C9, static_cast<uint8_t>((entry * 5) & 63));
  }
  MoveCursor(17, 9);
}

void ReadScreen(uint8_t* into) {
  const uint8_t column = CursorColumn(), row = CursorRow();
  for (uint8_t r = 1; r <= 25; ++r)
    for (uint8_t c = 1; c <= 80; ++c) {
      MoveCursor(c, r);
      const uint16_t cell = BiosReadCell();
      *into++ = static_cast<uint8_t>(cell & 0xFF);
      *into++ = static_cast<uint8_t>(cell >> 8);
    }
  // The loops have moved into past the 4000 cell bytes, so these are bytes 4000 and 4001.
  into[0] = column;
  into[1] = row;
  MoveCursor(column, row);
}

const uint8_t* CommandTail(uint8_t* length) {
  // The program segment prefix: the tail's length at 80h, its text from 81h.
  // Hidden from the compiler, which takes so low an address for a null pointer's.
  uintptr_t tail = 0x80;
  asm("" : "+r"(tail));
  uint8_t n = *reinterpret_cast<const uint8_t*>(tail);
  const uint8_t* text = reinterpret_cast<const uint8_t*>(tail + 1);
  while (n > 0 && *text == ' ') ++text, --n;
  *length = n;
  return text;
}
