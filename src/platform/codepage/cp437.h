// Code page 437 and Unicode, for front ends and host file names.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string>

namespace cp437 {

// The code point of a byte's glyph. Byte 0 is U+2400 (a visible stand-in for the
// blank it shows) so that every byte keeps a glyph of its own.
char32_t Glyph(uint8_t byte);
// The byte for a code point: its glyph, and for U+0000-U+007F also the ASCII
// code itself. -1 when code page 437 has no such character.
int FromCodePoint(char32_t codePoint);

void AppendUtf8(std::string& out, char32_t codePoint);
// The length of the UTF-8 character that a byte begins, 1 to 4; 0 for a byte
// that begins none (a continuation byte, or 0xF8 and above).
int Utf8Length(uint8_t lead);
// Decodes one UTF-8 character at text[*at], advancing *at; -1 for a malformed one.
long DecodeUtf8(const std::string& text, size_t* at);

}  // namespace cp437
