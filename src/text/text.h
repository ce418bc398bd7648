// Length-prefixed texts: a length byte and then the characters. Joining texts, or
// storing a text into a smaller one, cuts the result at the target's capacity.
#pragma once
#include <stdint.h>

template <uint8_t Capacity>
struct Text {
  uint8_t length;
  uint8_t chars[Capacity];
};

using LongText = Text<255>;

template <uint8_t Capacity>
void AppendChar(Text<Capacity>& text, uint8_t character) {
  if (text.length < Capacity) text.chars[text.length++] = character;
}

template <uint8_t Capacity, uint8_t SourceCapacity>
void AppendText(Text<Capacity>& text, const Text<SourceCapacity>& source) {
  for (uint8_t i = 0; i < source.length; ++i) AppendChar(text, source.chars[i]);
}

template <uint8_t Capacity>
void AppendLiteral(Text<Capacity>& text, const char* literal) {
  for (; *literal != 0; ++literal) AppendChar(text, static_cast<uint8_t>(*literal));
}

template <uint8_t Capacity, uint8_t SourceCapacity>
void AssignText(Text<Capacity>& text, const Text<SourceCapacity>& source) {
  text.length = 0;
  AppendText(text, source);
}

// Upper-casing changes only a to z.
inline uint8_t UpperCase(uint8_t character) {
  return character >= 'a' && character <= 'z' ? static_cast<uint8_t>(character - 'a' + 'A') : character;
}
